// Half-precision (16-bit) floating-point values: bit 15 the sign, bits 10 to 14 the exponent
// (bias 15), bits 0 to 9 the mantissa. A half in a record is a be_u16 field, converted
// explicitly with one of two rules:
//
// - IeeeToFloat / IeeeFromFloat: IEEE 754 binary16. Widening is exact (subnormals, infinities,
//   and a NaN keeps its payload and its quiet bit); narrowing rounds to nearest, ties to even,
//   overflows to infinity, and gives a quiet NaN with the payload's top ten bits.
// - RebiasToFloat / RebiasFromFloat: the game's own conversion, which only moves the fields and
//   rebiases the exponent (by 112). Exponent 31 is an ordinary finite exponent (0x7C00 widens to
//   65536), and exponent 0 maps to exponent 0 both ways with the mantissa moved as it is (a half
//   0x0001 widens to a float subnormal, a float subnormal narrows to its top mantissa bits).
//   Narrowing truncates the mantissa, gives a signed zero for other values below 2^-15, and
//   0x7C00 with the sign from 2^17 up, infinity and NaN included.
//
//   const float x = vdk::half::RebiasToFloat(transform->halves[k]);
//
// All four are integer operations on the bit patterns: the host's floating-point mode (flush to
// zero, rounding) does not affect them.
#pragma once

#include <bit>
#include <cstdint>

namespace vdk::half {

constexpr float IeeeToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
  const uint32_t exponent = (half >> 10) & 0x1F;
  uint32_t mantissa = half & 0x3FF;
  if (exponent == 0x1F) return std::bit_cast<float>(sign | 0x7F800000 | (mantissa << 13));
  if (exponent != 0)
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
  if (mantissa == 0) return std::bit_cast<float>(sign);
  // Subnormal: mantissa * 2^-24, normalised so that its leading one becomes the implicit bit.
  const int leading = std::bit_width(mantissa) - 1;  // 0 ... 9
  mantissa = (mantissa << (23 - leading)) & 0x7FFFFF;
  return std::bit_cast<float>(sign | (static_cast<uint32_t>(leading + 103) << 23) | mantissa);
}

constexpr uint16_t IeeeFromFloat(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t mantissa = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    if (mantissa == 0) return sign | 0x7C00;
    return static_cast<uint16_t>(sign | 0x7E00 | (mantissa >> 13));
  }
  const int exponent = static_cast<int>(biased) - 127;
  if (exponent > 15) return sign | 0x7C00;
  if (exponent < -25) return sign;  // below half the smallest subnormal (float subnormals too)
  // The significand with its implicit bit, and how far it moves right to land on the half's
  // last mantissa bit (13 for normal halves, more for subnormal ones).
  const uint32_t significand = mantissa | 0x800000;
  const int shift = exponent >= -14 ? 13 : -exponent - 1;
  uint32_t result = exponent >= -14
                        ? (static_cast<uint32_t>(exponent + 15) << 10) | (mantissa >> 13)
                        : significand >> shift;
  const uint32_t rest = significand & ((uint32_t{1} << shift) - 1);
  const uint32_t halfway = uint32_t{1} << (shift - 1);
  // A carry out of the mantissa raises the exponent, up to infinity: still the right encoding.
  if (rest > halfway || (rest == halfway && (result & 1) != 0)) ++result;
  return static_cast<uint16_t>(sign | result);
}

constexpr float RebiasToFloat(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
  const uint32_t exponent = (half >> 10) & 0x1F;
  const uint32_t exponent_bits = exponent != 0 ? (exponent + 112) << 23 : 0;
  return std::bit_cast<float>(sign | exponent_bits | (static_cast<uint32_t>(half & 0x3FF) << 13));
}

constexpr uint16_t RebiasFromFloat(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  const auto mantissa = static_cast<uint16_t>((bits & 0x7FFFFF) >> 13);
  if (exponent == 0) return sign | mantissa;
  if (exponent <= 111) return sign;
  if (exponent <= 143) return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | mantissa);
  return sign | 0x7C00;
}

}  // namespace vdk::half
