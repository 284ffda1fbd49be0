// Reading numbers from guest text, shared by the conversions (strtol, strtod, atoi ...) and the
// scan family. A TextCursor walks a guest string byte by byte, a HostTextCursor host
// text; both can be limited to a field width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/ctype.h>

namespace vdk::crt::detail {

class TextCursor {
 public:
  TextCursor(uint8_t* base, uint32_t address, uint64_t width = UINT64_MAX)
      : base_(base), start_(address), address_(address), width_(width) {}

  // The character offset characters ahead, or -1 past the width. Reads stop at the terminator.
  int Peek(uint32_t offset = 0) const {
    if (offset >= width_) return -1;
    for (uint32_t i = 0; i <= offset; ++i) {
      if (*mem::Host(base_, address_ + i) == 0) return -1;
    }
    return *mem::Host(base_, address_ + offset);
  }
  void Advance(uint32_t count = 1) {
    address_ += count;
    width_ -= count;
  }
  uint32_t address() const { return address_; }
  // Characters passed since the start.
  size_t position() const { return address_ - start_; }
  // Characters still allowed by the width.
  uint64_t width() const { return width_; }
  void set_width(uint64_t width) { width_ = width; }

  void SkipSpace() {
    while (IsSpace(Peek()))
      Advance();
  }

 private:
  uint8_t* base_;
  uint32_t start_;
  uint32_t address_;
  uint64_t width_;
};

// The same over host text (for streams read into host memory).
class HostTextCursor {
 public:
  explicit HostTextCursor(std::string_view text, uint64_t width = UINT64_MAX)
      : text_(text), width_(width) {}

  int Peek(uint32_t offset = 0) const {
    if (offset >= width_ || position_ + offset >= text_.size()) return -1;
    const auto c = static_cast<unsigned char>(text_[position_ + offset]);
    return c == 0 ? -1 : c;
  }
  void Advance(uint32_t count = 1) {
    position_ += count;
    width_ -= count;
  }
  size_t position() const { return position_; }
  uint64_t width() const { return width_; }
  void set_width(uint64_t width) { width_ = width; }

  void SkipSpace() {
    while (IsSpace(Peek()))
      Advance();
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
  uint64_t width_;
};

// Value of c as a digit, or 99 when it is none.
inline int DigitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

struct IntegerText {
  bool negative = false;
  bool any_digits = false;
  // The magnitude wrapped to 64 bits, and whether it went beyond limit on the way.
  uint64_t magnitude = 0;
  bool beyond_limit = false;
};

// Reads [sign][0x]digits in the base (0: decimal, octal after a leading 0, hex after 0x) from the
// cursor, leaving it after the last digit. "0x" is taken only when a hex digit follows it. Without
// digits the cursor stands wherever the sign left it; the caller rewinds.
template <typename Cursor>
inline IntegerText ReadIntegerText(Cursor& text, int base, uint64_t limit) {
  IntegerText out;
  const int sign = text.Peek();
  if (sign == '-' || sign == '+') {
    out.negative = sign == '-';
    text.Advance();
  }
  const bool hex_prefix = text.Peek() == '0' && (text.Peek(1) == 'x' || text.Peek(1) == 'X') &&
                          DigitValue(text.Peek(2)) < 16;
  if (base == 0) base = hex_prefix ? 16 : (text.Peek() == '0' ? 8 : 10);
  if (base == 16 && hex_prefix) text.Advance(2);
  for (int d; (d = DigitValue(text.Peek())) < base; text.Advance()) {
    out.any_digits = true;
    if (!out.beyond_limit) {
      const uint64_t next = out.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      if (out.magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
        out.beyond_limit = true;
      }
      out.magnitude = next;
    } else {
      out.magnitude = out.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
  }
  return out;
}

// Reads a decimal floating-point number as the console's strtod takes it: [sign] digits [. digits]
// [e|E|d|D [sign] digits], at least one mantissa digit; no hex forms, no infinity or NaN texts.
// On success appends the text in C syntax to out and leaves the cursor after it; otherwise the
// cursor may have moved and false is returned.
template <typename Cursor>
inline bool ReadFloatText(Cursor& text, std::string& out) {
  const int sign = text.Peek();
  if (sign == '-' || sign == '+') {
    out.push_back(static_cast<char>(sign));
    text.Advance();
  }
  bool any_digits = false;
  while (IsDigit(text.Peek())) {
    out.push_back(static_cast<char>(text.Peek()));
    text.Advance();
    any_digits = true;
  }
  if (text.Peek() == '.') {
    out.push_back('.');
    text.Advance();
    while (IsDigit(text.Peek())) {
      out.push_back(static_cast<char>(text.Peek()));
      text.Advance();
      any_digits = true;
    }
  }
  if (!any_digits) return false;
  const int e = text.Peek();
  if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
    const int s = text.Peek(1);
    const uint32_t digits_at = (s == '+' || s == '-') ? 2 : 1;
    if (IsDigit(text.Peek(digits_at))) {
      out.push_back('e');
      if (digits_at == 2) out.push_back(static_cast<char>(s));
      text.Advance(digits_at);
      while (IsDigit(text.Peek())) {
        out.push_back(static_cast<char>(text.Peek()));
        text.Advance();
      }
    }
  }
  return true;
}

// The double of a text ReadFloatText produced (C locale, whatever the process locale).
double ParseFloatText(const std::string& text);

}  // namespace vdk::crt::detail
