// Integer texts for the text builder: decimal (signed and unsigned, as "%d", "%u", "%lld",
// "%llu" print them) and upper-case hexadecimal without leading zeros ("%X", "%llX"). Each writes
// its n characters (at most 21: a sign and 20 digits; no terminator) at the start of `out` and
// returns n. The length is known first, so the digits are stored in place from the last one
// back, two decimal digits at a time through one two-byte copy (one store per pair also in code
// built with exceptions on every memory access), with no buffer to copy from.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tavo::online::foundation::text {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint64_t kPowersOfTen[20] = {1ull,
                                              10ull,
                                              100ull,
                                              1000ull,
                                              10000ull,
                                              100000ull,
                                              1000000ull,
                                              10000000ull,
                                              100000000ull,
                                              1000000000ull,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};

// The number of decimal digits of the value (1 for 0).
inline uint32_t DecimalLength(uint64_t value) {
  // log10(2) ~ 1233 / 4096: the estimate is exact or one too many.
  // Setting bit 0 changes no digit count (every power of ten from 10 up is even) and counts 0 as 1.
  const uint64_t odd = value | 1;
  const uint32_t estimate = (static_cast<uint32_t>(std::bit_width(odd)) * 1233) >> 12;
  return estimate + (odd >= kPowersOfTen[estimate] ? 1 : 0);
}

inline uint32_t UnsignedDecimal(uint64_t value, char* out) {
  const uint32_t n = DecimalLength(value);
  char* p = out + n;
  while (value >= 100) {
    const auto pair = static_cast<uint32_t>(value % 100);
    value /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * value, 2);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return n;
}

inline uint32_t SignedDecimal(int64_t value, char* out) {
  if (value >= 0) return UnsignedDecimal(static_cast<uint64_t>(value), out);
  out[0] = '-';
  return 1 + UnsignedDecimal(0 - static_cast<uint64_t>(value), out + 1);
}

inline uint32_t UpperHexadecimal(uint64_t bits, char* out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const uint32_t n = bits == 0 ? 1 : (static_cast<uint32_t>(std::bit_width(bits)) + 3) / 4;
  for (uint32_t i = n; i-- > 0;) {
    out[i] = kDigits[bits & 0xF];
    bits >>= 4;
  }
  return n;
}

}  // namespace tavo::online::foundation::text
