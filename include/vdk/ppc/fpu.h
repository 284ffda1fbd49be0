// Floating-point behaviour of the console: the lazily switched host control register (MXCSR),
// the guest rounding mode, saturating conversions, single-precision rounding and the fused
// multiply-add family.
//
// The whole project compiles with -ffp-contract=off (and never -ffast-math): an a * b + c written
// in guest code must round twice, and only the helpers below fuse.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <immintrin.h>

#include <vdk/ppc/context.h>

namespace vdk::ppc {

// ---- Host control register -------------------------------------------------------------------
// ctx.fpcr is the image of the MXCSR in force on the context's thread; the switches below test
// the image, never the host register, and load the host register only when the mode changes.
// Scalar code runs with denormals kept (IEEE, as the console's FPU); vector code runs with
// flush-to-zero and denormals-are-zero, as the console's vector unit does.

inline constexpr uint32_t kMxcsrFlushToZero = 0x8000;
inline constexpr uint32_t kMxcsrDenormalsAreZero = 0x0040;
inline constexpr uint32_t kMxcsrDenormalControl = kMxcsrFlushToZero | kMxcsrDenormalsAreZero;
inline constexpr uint32_t kMxcsrRoundingField = 0x6000;
// The host's power-on value: all exceptions masked, round to nearest, denormals kept.
inline constexpr uint32_t kDefaultFpcr = 0x1F80;

// Puts the context and its thread's host register into the default mode; a thread does this
// before it first runs guest code, so that image and host register agree.
inline void ResetFpMode(PPCContext& ctx) {
  ctx.fpcr = kDefaultFpcr;
  _mm_setcsr(ctx.fpcr);
}

// Before a scalar floating-point instruction.
inline void EnsureScalarFpMode(PPCContext& ctx) {
  if (ctx.fpcr & kMxcsrDenormalControl) {
    ctx.fpcr &= ~kMxcsrDenormalControl;
    _mm_setcsr(ctx.fpcr);
  }
}

// Before a vector floating-point instruction.
inline void EnsureVectorFpMode(PPCContext& ctx) {
  if ((ctx.fpcr & kMxcsrDenormalControl) != kMxcsrDenormalControl) {
    ctx.fpcr |= kMxcsrDenormalControl;
    _mm_setcsr(ctx.fpcr);
  }
}

// Host rounding bits for the guest FPSCR's two-bit rounding mode: to nearest, toward zero,
// toward +infinity, toward -infinity.
inline constexpr uint32_t kHostRoundingForGuestMode[4] = {0x0000, 0x6000, 0x4000, 0x2000};

// A write of the FPSCR's rounding field (mtfsf, mtfsfi, mtfsb0/1 on bits 30 and 31).
inline void SetFpscrRounding(PPCContext& ctx, uint32_t guest_mode) {
  ctx.fpcr = (ctx.fpcr & ~kMxcsrRoundingField) | kHostRoundingForGuestMode[guest_mode & 3];
  _mm_setcsr(ctx.fpcr);
}

// The guest rounding mode the image holds (for a read of the FPSCR).
inline uint32_t FpscrRounding(const PPCContext& ctx) {
  switch (ctx.fpcr & kMxcsrRoundingField) {
    case 0x6000:
      return 1;
    case 0x4000:
      return 2;
    case 0x2000:
      return 3;
    default:
      return 0;
  }
}

// ---- Conversions -----------------------------------------------------------------------------
// Out-of-range values saturate as the console does; the host's own conversion would give the
// "integer indefinite" value for both ends, and the C++ cast would be undefined.

// fctiwz: NaN gives 0x80000000, 2147483647.0 and above 0x7FFFFFFF, else truncation toward zero
// (which saturates at the most negative value).
inline int32_t ConvertToInt32TowardZero(double value) {
  if (std::isnan(value)) return std::numeric_limits<int32_t>::min();
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// fctidz: NaN gives 0x8000000000000000, 2^63 and above 0x7FFFFFFFFFFFFFFF, else truncation.
inline int64_t ConvertToInt64TowardZero(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(value)) return std::numeric_limits<int64_t>::min();
  if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// fctiw, fctid: round in the current rounding mode first, then saturate as above.
inline int32_t ConvertToInt32(double value) {
  return ConvertToInt32TowardZero(std::nearbyint(value));
}
inline int64_t ConvertToInt64(double value) {
  return ConvertToInt64TowardZero(std::nearbyint(value));
}

// ---- Single precision ------------------------------------------------------------------------
// Single-precision instructions compute in double and round the result to single precision; the
// register keeps the rounded value as a double.

// frsp, and the final step of every single-precision instruction.
inline double RoundToSingle(double value) {
  return static_cast<float>(value);
}

// ---- Multiply-add ----------------------------------------------------------------------------
// Arguments in the order of the arithmetic: product operands first, then the addend. For
// fmadd frD, frA, frC, frB the call is MultiplyAdd(frA, frC, frB). The product is not rounded
// before the addition.

// fmadd: a * b + c.
inline double MultiplyAdd(double a, double b, double c) {
  return std::fma(a, b, c);
}
// fmsub: a * b - c. A NaN addend comes back with its sign, as on the console: negated first, it
// would come back negated wherever the compiler does not fold the negation into the instruction
// (without optimisation, for one), so the result would depend on the build.
inline double MultiplySubtract(double a, double b, double c) {
  return std::fma(a, b, std::isnan(c) ? c : -c);
}

// The negated forms negate the rounded result; a NaN result keeps its sign, as on the console.
inline double NegateUnlessNan(double value) {
  return std::isnan(value) ? value : -value;
}

// fnmadd: -(a * b + c).
inline double NegativeMultiplyAdd(double a, double b, double c) {
  return NegateUnlessNan(MultiplyAdd(a, b, c));
}
// fnmsub: -(a * b - c).
inline double NegativeMultiplySubtract(double a, double b, double c) {
  return NegateUnlessNan(MultiplySubtract(a, b, c));
}

// fmadds, fmsubs, fnmadds, fnmsubs: the fused result rounded to single precision.
inline double MultiplyAddSingle(double a, double b, double c) {
  return RoundToSingle(MultiplyAdd(a, b, c));
}
inline double MultiplySubtractSingle(double a, double b, double c) {
  return RoundToSingle(MultiplySubtract(a, b, c));
}
inline double NegativeMultiplyAddSingle(double a, double b, double c) {
  return NegateUnlessNan(MultiplyAddSingle(a, b, c));
}
inline double NegativeMultiplySubtractSingle(double a, double b, double c) {
  return NegateUnlessNan(MultiplySubtractSingle(a, b, c));
}

// The same three on host floats, for guest code that keeps single-precision values in floats
// (named after the instructions). A float widens to double exactly, so each gives the register
// form's result bit for bit; always inlined, as they sit in the hottest loops.
// fmadds: a * b + c.
[[gnu::always_inline]] inline float Fmadd(float a, float b, float c) {
  return static_cast<float>(MultiplyAddSingle(a, b, c));
}
// fmsubs: a * b - c.
[[gnu::always_inline]] inline float Fmsub(float a, float b, float c) {
  return static_cast<float>(MultiplySubtractSingle(a, b, c));
}
// fnmsubs: c - a * b (the negated a * b - c).
[[gnu::always_inline]] inline float Fnmsub(float a, float b, float c) {
  return static_cast<float>(NegativeMultiplySubtractSingle(a, b, c));
}

// ---- Square root and estimates ---------------------------------------------------------------

// fsqrt
inline double SquareRoot(double value) {
  return std::sqrt(value);
}
// fsqrts
inline double SquareRootSingle(double value) {
  return std::sqrt(static_cast<float>(value));
}

// vlogefp: log2 of each lane.
inline PPCVRegister VectorLog2Estimate(const PPCVRegister& value) {
  PPCVRegister result;
  for (int lane = 0; lane < 4; ++lane)
    result.f32[lane] = std::log2(value.f32[lane]);
  return result;
}

}  // namespace vdk::ppc
