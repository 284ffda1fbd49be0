// Fixed-point instructions whose result differs from the plain host operation: carries into
// XER.ca, shifts by 32 or more, rotate-and-mask, high products and division. Nothing here traps.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include <vdk/ppc/context.h>

namespace vdk::ppc {

// ---- Carrying arithmetic ---------------------------------------------------------------------
// The word forms compute in 32 bits and set XER.ca to the carry out of bit 31, as the console's
// 32-bit code expects; the doubleword forms carry out of bit 63. Subtraction is ~a + b + 1, so
// its carry is 1 exactly when no borrow occurs (b >= a unsigned).

inline uint32_t AddWithCarryIn32(PPCXERRegister& xer, uint32_t a, uint32_t b, uint32_t carry_in) {
  const uint64_t sum = uint64_t{a} + b + carry_in;
  xer.ca = static_cast<uint8_t>(sum >> 32);
  return static_cast<uint32_t>(sum);
}

inline uint64_t AddWithCarryIn64(PPCXERRegister& xer, uint64_t a, uint64_t b, uint64_t carry_in) {
  uint64_t partial;
  uint64_t sum;
  const bool first = __builtin_add_overflow(a, b, &partial);
  const bool second = __builtin_add_overflow(partial, carry_in, &sum);
  xer.ca = first || second;
  return sum;
}

// addc, addic: a + b.
inline uint32_t AddCarrying32(PPCXERRegister& xer, uint32_t a, uint32_t b) {
  return AddWithCarryIn32(xer, a, b, 0);
}
// adde: a + b + ca.
inline uint32_t AddExtended32(PPCXERRegister& xer, uint32_t a, uint32_t b) {
  return AddWithCarryIn32(xer, a, b, xer.ca);
}
// addze: a + ca.
inline uint32_t AddToZeroExtended32(PPCXERRegister& xer, uint32_t a) {
  return AddWithCarryIn32(xer, a, 0, xer.ca);
}
// addme: a + ca - 1.
inline uint32_t AddToMinusOneExtended32(PPCXERRegister& xer, uint32_t a) {
  return AddWithCarryIn32(xer, a, 0xFFFFFFFFu, xer.ca);
}
// subfc, subfic: b - a.
inline uint32_t SubtractFromCarrying32(PPCXERRegister& xer, uint32_t a, uint32_t b) {
  return AddWithCarryIn32(xer, ~a, b, 1);
}
// subfe: ~a + b + ca.
inline uint32_t SubtractFromExtended32(PPCXERRegister& xer, uint32_t a, uint32_t b) {
  return AddWithCarryIn32(xer, ~a, b, xer.ca);
}
// subfze: ~a + ca.
inline uint32_t SubtractFromZeroExtended32(PPCXERRegister& xer, uint32_t a) {
  return AddWithCarryIn32(xer, ~a, 0, xer.ca);
}
// subfme: ~a + ca - 1.
inline uint32_t SubtractFromMinusOneExtended32(PPCXERRegister& xer, uint32_t a) {
  return AddWithCarryIn32(xer, ~a, 0xFFFFFFFFu, xer.ca);
}

inline uint64_t AddCarrying64(PPCXERRegister& xer, uint64_t a, uint64_t b) {
  return AddWithCarryIn64(xer, a, b, 0);
}
inline uint64_t AddExtended64(PPCXERRegister& xer, uint64_t a, uint64_t b) {
  return AddWithCarryIn64(xer, a, b, xer.ca);
}
inline uint64_t SubtractFromCarrying64(PPCXERRegister& xer, uint64_t a, uint64_t b) {
  return AddWithCarryIn64(xer, ~a, b, 1);
}
inline uint64_t SubtractFromExtended64(PPCXERRegister& xer, uint64_t a, uint64_t b) {
  return AddWithCarryIn64(xer, ~a, b, xer.ca);
}

// ---- Shifts ----------------------------------------------------------------------------------
// The word shifts take the amount from the low six bits of the register: 32 to 63 shift every
// bit out (the host would use the amount modulo 32). The doubleword shifts use seven bits.

// slw
inline uint32_t ShiftLeftWord(uint32_t value, uint64_t amount) {
  const uint32_t n = amount & 0x3F;
  return n >= 32 ? 0u : value << n;
}
// srw
inline uint32_t ShiftRightWord(uint32_t value, uint64_t amount) {
  const uint32_t n = amount & 0x3F;
  return n >= 32 ? 0u : value >> n;
}
// sraw, srawi: arithmetic shift; ca = 1 when the value is negative and one bits were shifted out.
// Amounts of 32 or more fill with the sign.
inline int32_t ShiftRightAlgebraicWord(PPCXERRegister& xer, int32_t value, uint64_t amount) {
  const uint32_t n = amount & 0x3F;
  if (n >= 32) {
    xer.ca = value < 0;
    return value < 0 ? -1 : 0;
  }
  const uint32_t lost = static_cast<uint32_t>(value) & ((uint32_t{1} << n) - 1);
  xer.ca = value < 0 && lost != 0;
  return value >> n;
}

// sld
inline uint64_t ShiftLeftDoubleword(uint64_t value, uint64_t amount) {
  const uint32_t n = amount & 0x7F;
  return n >= 64 ? 0u : value << n;
}
// srd
inline uint64_t ShiftRightDoubleword(uint64_t value, uint64_t amount) {
  const uint32_t n = amount & 0x7F;
  return n >= 64 ? 0u : value >> n;
}
// srad, sradi
inline int64_t ShiftRightAlgebraicDoubleword(PPCXERRegister& xer, int64_t value, uint64_t amount) {
  const uint32_t n = amount & 0x7F;
  if (n >= 64) {
    xer.ca = value < 0;
    return value < 0 ? -1 : 0;
  }
  const uint64_t lost = static_cast<uint64_t>(value) & ((uint64_t{1} << n) - 1);
  xer.ca = value < 0 && lost != 0;
  return value >> n;
}

// ---- Rotate and mask -------------------------------------------------------------------------
// Bits are numbered as the processor does: bit 0 is the most significant of the 64-bit register.

// The mask with ones from bit mb to bit me inclusive, wrapping around when mb > me.
constexpr uint64_t Mask64(unsigned mb, unsigned me) {
  const uint64_t from_mb = ~uint64_t{0} >> (mb & 63);
  const uint64_t to_me = ~uint64_t{0} << (63 - (me & 63));
  return (mb & 63) <= (me & 63) ? (from_mb & to_me) : (from_mb | to_me);
}

// The mask of the word rotates for their 5-bit mb and me, which address the low word. When
// mb > me the mask wraps through the high word, which then receives the rotated word as well.
constexpr uint64_t RotateWordMask(unsigned mb, unsigned me) {
  return Mask64((mb & 31) + 32, (me & 31) + 32);
}

// The low word rotated left by n (modulo 32), copied into both halves of the result.
constexpr uint64_t RotateLeftWord(uint64_t source, uint64_t n) {
  const uint64_t rotated = std::rotl(static_cast<uint32_t>(source), static_cast<int>(n & 31));
  return rotated | (rotated << 32);
}

// rlwinm (immediate n) and rlwnm (n from a register).
constexpr uint64_t RotateLeftWordAndMask(uint64_t source, uint64_t n, unsigned mb, unsigned me) {
  return RotateLeftWord(source, n) & RotateWordMask(mb, me);
}

// rlwimi: the rotated word replaces the bits of target that the mask selects.
constexpr uint64_t RotateLeftWordAndInsert(uint64_t target, uint64_t source, uint64_t n,
                                           unsigned mb, unsigned me) {
  const uint64_t mask = RotateWordMask(mb, me);
  return (RotateLeftWord(source, n) & mask) | (target & ~mask);
}

// ---- Counting --------------------------------------------------------------------------------

// cntlzw: 32 for a zero word.
inline uint32_t CountLeadingZerosWord(uint32_t value) {
  return static_cast<uint32_t>(std::countl_zero(value));
}
// cntlzd: 64 for zero.
inline uint32_t CountLeadingZerosDoubleword(uint64_t value) {
  return static_cast<uint32_t>(std::countl_zero(value));
}

// ---- High products ---------------------------------------------------------------------------

// mulhw: high word of the signed 64-bit product.
inline int32_t MultiplyHighWord(int32_t a, int32_t b) {
  return static_cast<int32_t>((int64_t{a} * int64_t{b}) >> 32);
}
// mulhwu: high word of the unsigned 64-bit product.
inline uint32_t MultiplyHighWordUnsigned(uint32_t a, uint32_t b) {
  return static_cast<uint32_t>((uint64_t{a} * uint64_t{b}) >> 32);
}
// mulhd
inline int64_t MultiplyHighDoubleword(int64_t a, int64_t b) {
  __extension__ using Wide = __int128;
  return static_cast<int64_t>((static_cast<Wide>(a) * b) >> 64);
}
// mulhdu
inline uint64_t MultiplyHighDoublewordUnsigned(uint64_t a, uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<uint64_t>((static_cast<Wide>(a) * b) >> 64);
}

// ---- Division --------------------------------------------------------------------------------
// The processor never traps on division: a divide by zero and the one overflowing signed divide
// (the most negative value by -1) leave an undefined result. The host would raise SIGFPE for
// both, so they are decided here: a divide by zero gives 0, and the most negative value divided
// by -1 gives the most negative value (the two's-complement wrap of the true quotient). Guest code
// that cares tests the divisor itself, usually with a trap instruction before the divide.

// divw
inline int32_t DivideWord(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}
// divwu
inline uint32_t DivideWordUnsigned(uint32_t a, uint32_t b) {
  return b == 0 ? 0u : a / b;
}
// divd
inline int64_t DivideDoubleword(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if (b == -1) return static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(a));
  return a / b;
}
// divdu
inline uint64_t DivideDoublewordUnsigned(uint64_t a, uint64_t b) {
  return b == 0 ? 0u : a / b;
}

}  // namespace vdk::ppc
