// A FrameworkString word on the guest stack holding a short host text (at most 31 characters)
// for the length of a call: the module texts, key texts and registered names the protocol types
// hand to framework calls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>

#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {

class StackString {
 public:
  explicit StackString(std::string_view text) {
    const size_t length = text.size() < 31 ? text.size() : 31;
    for (size_t i = 0; i < 32; ++i) (*chars_)[i] = i < length ? text[i] : '\0';
    *word_ = 0;
    strings::StringFromCString(word_.address(), chars_.address());
  }
  ~StackString() { strings::StringDestroy(word_.address()); }
  StackString(const StackString&) = delete;
  StackString& operator=(const StackString&) = delete;
  uint32_t address() const { return word_.address(); }

 private:
  vdk::guest::StackLocal<std::array<char, 32>> chars_;
  vdk::guest::StackLocal<vdk::be_u32> word_;
};

}  // namespace tavo::online::protocol_types
