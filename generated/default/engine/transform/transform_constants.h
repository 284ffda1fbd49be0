// Constants of the transform library's axes, scale, angle and series operations: the floats of
// the console image that only this library reads (read at their addresses), and the values of
// the console's data whose address is not known (kept here as values), with the raw-word access
// those operations use.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::transform {

// The factor GetTransformMaxScale applies to the longest row of a general (kind 8) transform.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGeneralScaleFactor{0x82012C2C};
// The axis-angle rotations' half-angle factor: angle x factor is half the rotation angle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kHalfAngleFactor{0x820057A8};

// The angle unit of SetTransformAngles and GetTransformAngles (degrees), to and from radians.
inline constexpr float kAngleUnitToRadians = 0.017453292f;  // pi / 180
inline constexpr float kRadiansToAngleUnit = 57.2957802f;   // 180 / pi
// Half a turn in radians, and its negative: an arc sine reflected to the other half circle.
inline constexpr float kHalfTurn = 3.14159274f;
inline constexpr float kNegativeHalfTurn = -3.14159274f;
// The Y angle of a transform whose X axis lies along Z.
inline constexpr float kPoleAngle = 1.57079637f;

// The series orthonormalisation's coefficients: entry k - 1 multiplies the k-th power of
// (m mT - I). They are the binomial coefficients of (1 + x)^(-1/2), exact in single precision.
inline constexpr int kSeriesTermLimit = 10;
inline constexpr float kSeriesCoefficients[kSeriesTermLimit - 1] = {
    -0.5f,         0.375f,          -0.3125f,           0.2734375f,          -0.24609375f,
    0.2255859375f, -0.20947265625f, 0.196380615234375f, -0.1854705810546875f};

// The 32-bit pattern of a float field, read as an integer (a NaN's payload intact).
inline uint32_t WordOf(const vdk::be_f32& field) {
  return reinterpret_cast<const vdk::be_u32&>(field);
}
// Zero of either sign: the pattern without its sign bit is 0.
inline bool IsZeroWord(const vdk::be_f32& field) {
  return (WordOf(field) & 0x7FFFFFFFu) == 0;
}

}  // namespace tavo::engine::transform
