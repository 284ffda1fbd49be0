#include "format_float.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vdk::crt::detail {

namespace {

constexpr int kSignificantDigits = 17;

// |value| as d0.d1...d16 x 10^exponent (all zeros and exponent 0 for zero).
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double magnitude) {
  Decimal out;
  if (magnitude == 0.0) {
    out.digits.assign(kSignificantDigits, '0');
    return out;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.16e", magnitude);
  // text: d.dddddddddddddddde[+-]xxx
  out.digits.push_back(text[0]);
  out.digits.append(text + 2, kSignificantDigits - 1);
  out.exponent = std::atoi(text + 2 + kSignificantDigits - 1 + 1);
  return out;
}

// Adds one unit at the end of the digit string; false when it carried out of the first digit
// (the string is then all zeros).
bool Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return true;
    }
  }
  return false;
}

// The first count significant digits (count may be 0 or negative: nothing kept), rounded half up
// from the next digit; zeros beyond the 17 known digits. May raise the exponent by one.
Decimal RoundTo(const Decimal& value, int count) {
  Decimal out;
  out.exponent = value.exponent;
  if (count < 0) return out;
  const int known = static_cast<int>(value.digits.size());
  for (int i = 0; i < count; ++i)
    out.digits.push_back(i < known ? value.digits[i] : '0');
  if (count < known && value.digits[count] >= '5' && !Increment(out.digits)) {
    // All nines became zeros: the value rounds to the next power of ten.
    out.digits.assign(count > 0 ? static_cast<size_t>(count) : 1, '0');
    out.digits[0] = '1';
    ++out.exponent;
  }
  return out;
}

void AppendExponent(std::string& out, char letter, int exponent) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%c%03d", letter, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  out += text;
}

// Fixed notation of significant digits whose first digit is at 10^exponent.
std::string Fixed(const Decimal& d, int precision, bool alternate) {
  std::string out;
  const int length = static_cast<int>(d.digits.size());
  auto digit_at = [&](int index) { return index >= 0 && index < length ? d.digits[index] : '0'; };
  if (d.exponent >= 0) {
    for (int i = 0; i <= d.exponent; ++i)
      out.push_back(digit_at(i));
  } else {
    out.push_back('0');
  }
  if (precision > 0 || alternate) out.push_back('.');
  for (int i = 1; i <= precision; ++i)
    out.push_back(digit_at(d.exponent + i));
  return out;
}

std::string Scientific(const Decimal& d, int precision, bool alternate, char letter) {
  std::string out(1, d.digits.empty() ? '0' : d.digits[0]);
  if (precision > 0 || alternate) out.push_back('.');
  for (int i = 1; i <= precision; ++i)
    out.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0');
  AppendExponent(out, letter, d.exponent);
  return out;
}

// Drops trailing zeros of the fraction (before any exponent), and the point when nothing is left.
void StripZeros(std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos) return;
  size_t end = text.find_first_of("eE", point);
  if (end == std::string::npos) end = text.size();
  size_t last = end;
  while (last > point + 1 && text[last - 1] == '0')
    --last;
  if (last == point + 1) last = point;
  text.erase(last, end - last);
}

// 1.#INF and its relatives: the letters take the place of the fraction's digits.
std::string SpecialText(double value, char conversion, int precision, bool alternate) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t mantissa = bits & 0x000FFFFFFFFFFFFFull;
  const char* name = "#INF";
  if (std::isnan(value)) {
    const bool quiet = (mantissa & 0x0008000000000000ull) != 0;
    if (std::signbit(value) && mantissa == 0x0008000000000000ull) {
      name = "#IND";
    } else {
      name = quiet ? "#QNAN" : "#SNAN";
    }
  }
  const char lower = static_cast<char>(conversion | 0x20);
  const int fraction = lower == 'g' ? (precision > 0 ? precision - 1 : 0) : precision;
  std::string digits = std::string("1") + name;
  digits.resize(static_cast<size_t>(fraction) + 1 > digits.size()
                    ? static_cast<size_t>(fraction) + 1
                    : digits.size(),
                '0');
  std::string kept = digits.substr(0, static_cast<size_t>(fraction) + 1);
  if (kept.size() < digits.size() && digits[kept.size()] >= '5') Increment(kept);
  std::string out(1, kept[0]);
  if (fraction > 0 || alternate) out.push_back('.');
  out.append(kept, 1, std::string::npos);
  if (lower == 'e') AppendExponent(out, conversion == 'E' ? 'E' : 'e', 0);
  if (lower == 'g' && !alternate) StripZeros(out);
  return out;
}

}  // namespace

std::string FloatText(double value, char conversion, int precision, bool alternate) {
  if (!std::isfinite(value)) return SpecialText(value, conversion, precision, alternate);
  const Decimal exact = ToDecimal(std::fabs(value));
  switch (conversion) {
    case 'e':
    case 'E':
      return Scientific(RoundTo(exact, precision + 1), precision, alternate, conversion);
    case 'f': {
      Decimal rounded = RoundTo(exact, exact.exponent + 1 + precision);
      // A carry into a new leading digit keeps the number of decimals.
      if (static_cast<int>(rounded.digits.size()) < rounded.exponent + 1 + precision) {
        rounded.digits.push_back('0');
      }
      return Fixed(rounded, precision, alternate);
    }
    default: {  // g, G
      const int significant = precision == 0 ? 1 : precision;
      const Decimal rounded = RoundTo(exact, significant);
      const int x = exact.digits[0] == '0' ? 0 : rounded.exponent;
      std::string out = x < -4 || x >= significant ? Scientific(rounded, significant - 1, alternate,
                                                                conversion == 'G' ? 'E' : 'e')
                                                   : Fixed(rounded, significant - 1 - x, alternate);
      if (!alternate) StripZeros(out);
      return out;
    }
  }
}

}  // namespace vdk::crt::detail
