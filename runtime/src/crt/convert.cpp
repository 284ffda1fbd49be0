/*
 * Converts between guest text and numbers. The strto family shares ParseInteger, which reads
 * through a text cursor, saturates out-of-range values and stores where parsing stopped; the ato
 * forms pass 0 for the end cell to skip that store. Floating-point text is first collected into a
 * host string and then parsed in a fixed locale. The integer-to-text functions reduce their value
 * to a magnitude and a sign and leave the digits to WriteDigits.
 */
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>

#include <locale.h>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>

#include "crt_log.h"
#include "number_text.h"

namespace vdk::crt {

namespace detail {

double ParseFloatText(const std::string& text) {
  // The fixed C locale keeps the decimal point a dot whatever locale the process has set. It is
  // created once and kept for the life of the process.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace detail

namespace {

void StoreEnd(uint32_t end_cell, uint32_t address) {
  if (end_cell != 0) mem::Store32(guest::Base(), end_cell, address);
}

// strtol and its relatives: the magnitude in range [0, limit] for the sign, saturated (or, for
// the unsigned forms, negated) as the console does.
template <typename T>
T ParseInteger(uint32_t text, uint32_t end_cell, int32_t base) {
  using Unsigned = std::make_unsigned_t<T>;
  // Base 0 is let through to ReadIntegerText; the bases refused here give 0 with the end cell at
  // the start of the text.
  if (base < 0 || base == 1 || base > 36) {
    StoreEnd(end_cell, text);
    return 0;
  }
  detail::TextCursor cursor(guest::Base(), text);
  cursor.SkipSpace();
  // Unsigned forms accept any magnitude of the type; signed ones one more below zero than above.
  constexpr uint64_t kUnsignedLimit = std::numeric_limits<Unsigned>::max();
  // For 32 bits this is 2147483648, the magnitude of the lowest value.
  constexpr uint64_t kSignedLimit = uint64_t{std::numeric_limits<Unsigned>::max()} / 2 + 1;
  const detail::IntegerText parsed =
      detail::ReadIntegerText(cursor, base, std::is_signed_v<T> ? kSignedLimit : kUnsignedLimit);
  if (!parsed.any_digits) {
    // The end goes back to the original start, before any space that was skipped.
    StoreEnd(end_cell, text);
    return 0;
  }
  StoreEnd(end_cell, cursor.address());
  if constexpr (std::is_signed_v<T>) {
    // The limit passed above fits negative numbers, so positive ones need this extra check:
    // "2147483648" as int32_t gives 2147483647, while "-2147483648" is exact.
    const bool too_big =
        parsed.beyond_limit || (!parsed.negative && parsed.magnitude > kSignedLimit - 1);
    if (too_big)
      return parsed.negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    const Unsigned magnitude = static_cast<Unsigned>(parsed.magnitude);
    // Negating as unsigned avoids signed overflow: 0 - 0x80000000 stays 0x80000000, which converts
    // to the minimum.
    return static_cast<T>(parsed.negative ? Unsigned{0} - magnitude : magnitude);
  } else {
    if (parsed.beyond_limit) return std::numeric_limits<T>::max();
    const T magnitude = static_cast<T>(parsed.magnitude);
    // A minus sign wraps instead of failing: "-1" gives 4294967295 in 32 bits.
    return parsed.negative ? static_cast<T>(T{0} - magnitude) : magnitude;
  }
}

// Writes the digits of magnitude (with a leading minus when negative) into the guest buffer.
uint32_t WriteDigits(uint64_t magnitude, bool negative, uint32_t buffer, int32_t radix) {
  uint8_t* base = guest::Base();
  if (radix < 2 || radix > 36) {
    VDK_LOG_WARN(detail::CrtLog(), "Integer to text with radix {} (valid: 2 to 36)", radix);
    mem::Store8(base, buffer, 0);
    return buffer;
  }
  // Radix 2 needs the most room, 64 digits for a 64-bit value.
  char digits[72];
  size_t n = 0;
  // The body runs at least once, so 0 gives "0". Digits come out lowest first and are copied
  // backwards below.
  do {
    const auto d = static_cast<int>(magnitude % static_cast<uint64_t>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<uint64_t>(radix);
  } while (magnitude != 0);
  uint32_t at = buffer;
  if (negative) mem::Store8(base, at++, '-');
  while (n > 0)
    mem::Store8(base, at++, static_cast<uint8_t>(digits[--n]));
  mem::Store8(base, at, 0);
  return buffer;
}

}  // namespace

int32_t Strtol(uint32_t text, uint32_t end_cell, int32_t base) {
  return ParseInteger<int32_t>(text, end_cell, base);
}
uint32_t Strtoul(uint32_t text, uint32_t end_cell, int32_t base) {
  return ParseInteger<uint32_t>(text, end_cell, base);
}
int64_t Strtoi64(uint32_t text, uint32_t end_cell, int32_t base) {
  return ParseInteger<int64_t>(text, end_cell, base);
}
uint64_t Strtoui64(uint32_t text, uint32_t end_cell, int32_t base) {
  return ParseInteger<uint64_t>(text, end_cell, base);
}
int32_t Atoi(uint32_t text) {
  return Strtol(text, 0, 10);
}
int32_t Atol(uint32_t text) {
  return Strtol(text, 0, 10);
}
int64_t Atoi64(uint32_t text) {
  return Strtoi64(text, 0, 10);
}

double Strtod(uint32_t text, uint32_t end_cell) {
  detail::TextCursor cursor(guest::Base(), text);
  cursor.SkipSpace();
  std::string number;
  if (!detail::ReadFloatText(cursor, number)) {
    StoreEnd(end_cell, text);
    return 0.0;
  }
  StoreEnd(end_cell, cursor.address());
  return detail::ParseFloatText(number);
}

double Atof(uint32_t text) {
  return Strtod(text, 0);
}

uint32_t Itoa(int32_t value, uint32_t buffer, int32_t radix) {
  // Only radix 10 shows a sign: -1 is "-1" there but "ffffffff" in radix 16.
  const bool negative = radix == 10 && value < 0;
  const uint32_t bits = static_cast<uint32_t>(value);
  return WriteDigits(negative ? 0u - bits : bits, negative, buffer, radix);
}
uint32_t Ltoa(int32_t value, uint32_t buffer, int32_t radix) {
  return Itoa(value, buffer, radix);
}
uint32_t Ultoa(uint32_t value, uint32_t buffer, int32_t radix) {
  return WriteDigits(value, false, buffer, radix);
}
uint32_t I64toa(int64_t value, uint32_t buffer, int32_t radix) {
  const bool negative = radix == 10 && value < 0;
  // As in Itoa, the negation is done on unsigned bits, so the lowest value has a valid magnitude.
  const uint64_t bits = static_cast<uint64_t>(value);
  return WriteDigits(negative ? 0u - bits : bits, negative, buffer, radix);
}
uint32_t Ui64toa(uint64_t value, uint32_t buffer, int32_t radix) {
  return WriteDigits(value, false, buffer, radix);
}

}  // namespace vdk::crt
