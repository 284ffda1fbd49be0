// Constant texts of the online framework in guest memory.
//
// The framework keeps a few fixed texts in the console image's read-only data (the result-source
// identifier every result record points at, the names of codes, result texts); the records that
// use them hold their guest addresses. A FrameworkConstantText copies its text, with the
// terminating zero, into the guest heap the first time its address is asked for in a framework
// generation (state.h), as the class tables are built (class.h).
//
//   constinit const FrameworkConstantText kName{"name"};
//   record.name = kName.Address();
#pragma once

#include <cstdint>
#include <string_view>

#include "online/foundation/framework/generation_address.h"

namespace tavo::online::foundation {

class FrameworkConstantText {
 public:
  constexpr explicit FrameworkConstantText(std::string_view text) : text_(text) {}
  FrameworkConstantText(const FrameworkConstantText&) = delete;
  FrameworkConstantText& operator=(const FrameworkConstantText&) = delete;

  // The guest address of the text, copied on first use in the current generation. Thread-safe.
  // 0, logged, when the guest heap refuses the copy.
  uint32_t Address() const;

  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  GenerationAddress built_;
};

}  // namespace tavo::online::foundation
