// Condition fields and the fixed-point exception register: integer and floating-point compares,
// record forms, and moves between XER (and the whole condition register) and a general register.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace vdk::ppc {

namespace detail {
template <typename T>
inline void Compare(PPCCRRegister& cr, T a, T b, const PPCXERRegister& xer) {
  cr.lt = a < b;
  cr.gt = a > b;
  cr.eq = a == b;
  cr.so = xer.so;
}
}  // namespace detail

// cmplw / cmplwi: unsigned compare of the low words.
inline void CompareUnsigned32(PPCCRRegister& cr, uint32_t a, uint32_t b,
                              const PPCXERRegister& xer) {
  detail::Compare(cr, a, b, xer);
}

// cmpw / cmpwi: signed compare of the low words.
inline void CompareSigned32(PPCCRRegister& cr, int32_t a, int32_t b, const PPCXERRegister& xer) {
  detail::Compare(cr, a, b, xer);
}

// cmpd / cmpdi: signed compare of whole doublewords.
inline void CompareSigned64(PPCCRRegister& cr, int64_t a, int64_t b, const PPCXERRegister& xer) {
  detail::Compare(cr, a, b, xer);
}

// Record forms (the instructions with a trailing dot) compare their result with zero into CR0.
// The 32-bit form looks at the low word only; the 64-bit form at the whole register, as the
// processor does in 64-bit mode.
inline void RecordCompare32(PPCContext& ctx, int32_t result) {
  CompareSigned32(ctx.cr0, result, 0, ctx.xer);
}
inline void RecordCompare64(PPCContext& ctx, int64_t result) {
  CompareSigned64(ctx.cr0, result, 0, ctx.xer);
}

// fcmpu / fcmpo: lt, gt and eq from the two doubles; so marks an unordered pair (a NaN operand).
inline void CompareFloat(PPCCRRegister& cr, double a, double b) {
  cr.lt = a < b;
  cr.gt = a > b;
  cr.eq = a == b;
  cr.so = a != a || b != b;
}

// XER bits in a general register: so is bit 31, ov bit 30, ca bit 29. The byte-count field of the
// string instructions is not kept and reads as zero.
inline constexpr uint32_t kXerSummaryOverflowBit = 0x80000000;
inline constexpr uint32_t kXerOverflowBit = 0x40000000;
inline constexpr uint32_t kXerCarryBit = 0x20000000;

// mtxer
inline void MoveToXer(PPCXERRegister& xer, uint32_t source) {
  xer.so = (source & kXerSummaryOverflowBit) != 0;
  xer.ov = (source & kXerOverflowBit) != 0;
  xer.ca = (source & kXerCarryBit) != 0;
}

// mfxer
inline uint32_t ReadXer(const PPCXERRegister& xer) {
  return (xer.so ? kXerSummaryOverflowBit : 0u) | (xer.ov ? kXerOverflowBit : 0u) |
         (xer.ca ? kXerCarryBit : 0u);
}

// The whole condition register as one word: CR0 in the top nibble down to CR7 in the lowest, and
// in each nibble lt, gt, eq, so from high to low bit.
inline uint32_t ReadConditionField(const PPCCRRegister& cr) {
  return (cr.lt ? 8u : 0u) | (cr.gt ? 4u : 0u) | (cr.eq ? 2u : 0u) | (cr.so ? 1u : 0u);
}
inline void WriteConditionField(PPCCRRegister& cr, uint32_t nibble) {
  cr.lt = (nibble & 8) != 0;
  cr.gt = (nibble & 4) != 0;
  cr.eq = (nibble & 2) != 0;
  cr.so = (nibble & 1) != 0;
}

// mfcr
inline uint32_t ReadConditionRegister(const PPCContext& ctx) {
  uint32_t value = 0;
  for (unsigned n = 0; n < 8; ++n)
    value |= ReadConditionField(ctx.Cr(n)) << (28 - 4 * n);
  return value;
}

// mtcrf: field n is written when bit (7 - n) of the 8-bit field mask is set (mtcr writes all).
inline void MoveToConditionFields(PPCContext& ctx, uint32_t field_mask, uint32_t source) {
  for (unsigned n = 0; n < 8; ++n) {
    if (field_mask & (0x80u >> n)) WriteConditionField(ctx.Cr(n), source >> (28 - 4 * n));
  }
}

}  // namespace vdk::ppc
