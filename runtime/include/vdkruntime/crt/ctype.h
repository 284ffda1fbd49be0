// Character classes of the console C runtime's C locale: ASCII only. The argument is the int the
// guest passes (a byte, or a negative value from a signed char); every value outside 0..127
// belongs to no class and is left unchanged by the case conversions.
#pragma once

#include <cstdint>

namespace vdk::crt {

constexpr bool IsAscii(int32_t c) {
  return c >= 0 && c < 0x80;
}
constexpr int32_t IsDigit(int32_t c) {
  return c >= '0' && c <= '9';
}
constexpr int32_t IsUpper(int32_t c) {
  return c >= 'A' && c <= 'Z';
}
constexpr int32_t IsLower(int32_t c) {
  return c >= 'a' && c <= 'z';
}
constexpr int32_t IsAlpha(int32_t c) {
  return IsUpper(c) || IsLower(c);
}
constexpr int32_t IsAlnum(int32_t c) {
  return IsAlpha(c) || IsDigit(c);
}
constexpr int32_t IsXDigit(int32_t c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr int32_t IsSpace(int32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}
constexpr int32_t IsCntrl(int32_t c) {
  return (c >= 0 && c < 0x20) || c == 0x7F;
}
constexpr int32_t IsPrint(int32_t c) {
  return c >= 0x20 && c < 0x7F;
}
constexpr int32_t IsGraph(int32_t c) {
  return c > 0x20 && c < 0x7F;
}
constexpr int32_t IsPunct(int32_t c) {
  return IsGraph(c) && !IsAlnum(c);
}
constexpr int32_t ToUpper(int32_t c) {
  return IsLower(c) ? c - 'a' + 'A' : c;
}
constexpr int32_t ToLower(int32_t c) {
  return IsUpper(c) ? c - 'A' + 'a' : c;
}

}  // namespace vdk::crt
