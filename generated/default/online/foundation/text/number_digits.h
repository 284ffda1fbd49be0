// Integer texts for the text builder: decimal (signed and unsigned, as "%d", "%u", "%lld",
// "%llu" print them) and upper-case hexadecimal without leading zeros ("%X", "%llX"). Each returns
// the count n of characters (no terminator) at the start of `out`. `out` must have room for 21
// bytes (sign and 20 digits): the text moves there in one fixed-size copy, so bytes after the n
// characters may be written too. Decimal digits are made two at a time through one two-byte copy,
// so that code built with exceptions on every memory access still makes one store per pair.
#pragma once

#include <cstdint>
#include <cstring>

namespace tavo::online::foundation::text {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint32_t kMaxDigits = 20;

inline uint32_t UnsignedDecimal(uint64_t value, char* out) {
  char digits[2 * kMaxDigits] = {};
  char* p = digits + kMaxDigits;
  while (value >= 100) {
    const auto pair = static_cast<uint32_t>(value % 100);
    value /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  const auto n = static_cast<uint32_t>(digits + kMaxDigits - p);
  std::memcpy(out, p, kMaxDigits);
  return n;
}

inline uint32_t SignedDecimal(int64_t value, char* out) {
  if (value >= 0) return UnsignedDecimal(static_cast<uint64_t>(value), out);
  out[0] = '-';
  return 1 + UnsignedDecimal(0 - static_cast<uint64_t>(value), out + 1);
}

inline uint32_t UpperHexadecimal(uint64_t bits, char* out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[32] = {};
  char* p = digits + 16;
  do {
    *--p = kDigits[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
  const auto n = static_cast<uint32_t>(digits + 16 - p);
  std::memcpy(out, p, 16);
  return n;
}

}  // namespace tavo::online::foundation::text
