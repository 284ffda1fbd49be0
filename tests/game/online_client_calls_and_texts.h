// The client calls and FrameworkString words a case makes for the id-mapping client's tests
// (FrameworkNew blocks of the current instance), released together by Release() in the instance
// that made them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>

#include "online/client_proxies/calls/client_call.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"

class OnlineClientCallsAndTexts {
 public:
  static constexpr uint32_t kClientCallSize = 96;

  uint32_t NewCall() {
    namespace on = tavo::online;
    const uint32_t call = on::core_runtime::FrameworkNew(kClientCallSize, 0, 0);
    on::client_proxies::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }

  // A FrameworkString word holding `text`.
  uint32_t Text(const std::string& text) {
    namespace on = tavo::online;
    const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
    const uint32_t chars = on::core_runtime::FrameworkNew(size, 0, 0);
    for (uint32_t i = 0; i < size; ++i)
      vdk::guest::At<char>(chars + i) = i < text.size() ? text[i] : '\0';
    const uint32_t word = on::core_runtime::FrameworkNew(4, 0, 0);
    vdk::guest::At<vdk::be_u32>(word) = 0;
    on::strings::StringFromCString(word, chars);
    on::core_runtime::FrameworkDelete(chars);
    texts_.push_back(word);
    return word;
  }

  void Release() {
    namespace on = tavo::online;
    for (const uint32_t call : calls_) on::client_proxies::DeleteClientCall(call, 1);
    for (const uint32_t text : texts_) {
      on::strings::StringDestroy(text);
      on::core_runtime::FrameworkDelete(text);
    }
    calls_.clear();
    texts_.clear();
  }

 private:
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> texts_;
};
