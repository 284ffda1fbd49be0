// A marked-up text as the markup walks read it: its characters by position (the terminating
// zero at its length and past it), the argument ends and the decimal numbers of its arguments.
#pragma once

#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text/text_markup_api.h"

namespace tavo::frontend::ui {

class MarkupText {
 public:
  explicit MarkupText(uint32_t text)
      : text_(text), length_(MarkupTextLength(text)), terminator_(*kArgumentTerminator) {
    // A text that lies on one side of the physical view's start and does not wrap is one run of
    // host memory: its characters are read through one pointer.
    const uint64_t end = uint64_t{text} + length_;
    const bool below = text < vdk::mem::kPhysicalViewStart;
    if (length_ != 0 && end <= 0x100000000ull &&
        below == (end - 1 < vdk::mem::kPhysicalViewStart)) {
      host_ = vdk::guest::HostOf(text);
    }
  }

  uint32_t address() const { return text_; }
  uint32_t length() const { return length_; }
  // The character at a position; 0 at the length and past it (nothing there is read).
  uint8_t At(uint32_t i) const {
    if (i >= length_) return 0;
    return host_ != nullptr ? host_[i] : *vdk::guest::HostOf(text_ + i);
  }

  // The first position at or after from holding the character; the length when none does.
  uint32_t Find(uint8_t c, uint32_t from) const {
    if (from >= length_) return length_;
    if (host_ != nullptr) {
      const void* found = std::memchr(host_ + from, c, length_ - from);
      return found == nullptr ? length_
                              : static_cast<uint32_t>(static_cast<const uint8_t*>(found) - host_);
    }
    for (uint32_t i = from; i < length_; ++i) {
      if (*vdk::guest::HostOf(text_ + i) == c) return i;
    }
    return length_;
  }

  // The end of an argument that starts at the position: the first terminator at or after it,
  // else the first backslash, else the length. Walks ask for growing starts, so each search
  // resumes from the last one's answer while that still lies at or after the start.
  uint32_t ArgumentEnd(uint32_t start) {
    if (start >= length_) return length_;
    if (!(terminator_searched_ && start >= terminator_from_ && next_terminator_ >= start)) {
      next_terminator_ = Find(terminator_, start);
      terminator_from_ = start;
      terminator_searched_ = true;
    }
    if (next_terminator_ < length_) return next_terminator_;
    if (!(escape_searched_ && start >= escape_from_ && next_escape_ >= start)) {
      next_escape_ = Find(kMarkupEscape, start);
      escape_from_ = start;
      escape_searched_ = true;
    }
    return next_escape_;
  }

  // The argument from start to end read as decimal: value x 10 + (character - '0') for each of
  // at most the buffer's 95 characters, in wrapping 32-bit arithmetic.
  int32_t Number(uint32_t start, uint32_t end) const {
    uint32_t value = 0;
    if (end > length_) end = length_;
    if (end <= start) return 0;
    const uint32_t count =
        end - start < kMarkupArgumentBytes - 1 ? end - start : kMarkupArgumentBytes - 1;
    for (uint32_t k = 0; k < count; ++k) {
      value = value * 10u + (static_cast<uint32_t>(At(start + k)) - static_cast<uint32_t>('0'));
    }
    return static_cast<int32_t>(value);
  }

 private:
  uint32_t text_;
  uint32_t length_;
  const uint8_t* host_ = nullptr;
  uint8_t terminator_;
  bool terminator_searched_ = false;
  bool escape_searched_ = false;
  uint32_t terminator_from_ = 0;
  uint32_t next_terminator_ = 0;
  uint32_t escape_from_ = 0;
  uint32_t next_escape_ = 0;
};

}  // namespace tavo::frontend::ui
