// Single-precision vector, 3x3 matrix and rotation routines the animation layer and its
// neighbours share: 3-vector length, normalisation and interpolation, 3x3 products, quaternion
// slerp (by the fixed-point sine table and by the arc cosine), the period wrap, rotations about
// one fixed axis composed into a Transform, the sine table's builder and the four-float vector
// routines that the replay's tables reach.
//
// Vectors are three f32 (x, y, z), or four for the four-float routines; a 3x3 matrix is nine f32
// row by row (element [i][j] at 3i + j); a quaternion is four f32 (x, y, z, w). Arguments are
// guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::animation {

// The sine table: 8192 signed 16-bit entries over one full turn (2048 a quarter turn), entry k
// the sine of k/8192 of a turn times kSineTableAmplitude. The cosine of index k is entry
// (k + 2048) mod 8192.
inline constexpr vdk::GuestPtr<vdk::be_s16> kSineTable{0x82BC96A0};
inline constexpr uint32_t kSineTableSize = 8192;
inline constexpr uint32_t kSineTableQuarterTurn = 2048;
// The table's scale (full scale: the table's value of a quarter turn), its builder's angle step
// (one 8192th of a turn, in two factors) and the radians-to-16-bit-angle scale: values of this
// program, which the image keeps at addresses no description gives.
inline constexpr double kSineTableAmplitude = 32767.0;
inline constexpr float kSineTableStepFraction = 1.0f / 8192.0f;
inline constexpr float kSineTableTurn = 6.28318548f;  // 2 pi in single precision
inline constexpr float kRadiansToAngleUnits = 10430.3779f;  // 65536 / (2 pi)
// The scratch matrix of RotateDiagonalMatrix3 (nine f32).
inline constexpr vdk::GuestPtr<vdk::be_f32> kDiagonalScratch{0x828866C0};

// ---- 3-vectors and 3x3 matrices

// sqrt(x*x + y*y + z*z): y*y first, then x*x and z*z fused in.
inline constexpr vdk::guest::Entry<0x8213FAE8, float(uint32_t vector)> kVec3Length;
// Unit length in place; a vector shorter than the image's threshold becomes (0, 0, 0).
inline constexpr vdk::guest::Entry<0x8213FB08, void(uint32_t vector)> kVec3NormalizeOrZero;
// out = v (a row vector) times m. out must not overlap the inputs.
inline constexpr vdk::guest::Entry<0x8213FB90, void(uint32_t out, uint32_t m, uint32_t v)>
    kVec3TimesMatrix3;
// out = G x F. out must not overlap the inputs.
inline constexpr vdk::guest::Entry<0x8213FD10, void(uint32_t out, uint32_t f, uint32_t g)>
    kMultiplyMatrix3;
// out = M diag(s) M^T (the symmetric result; the last element from the trace), with the column
// scaling in the scratch matrix. out must not overlap the inputs.
inline constexpr vdk::guest::Entry<0x8213FE80, void(uint32_t out, uint32_t m, uint32_t s)>
    kRotateDiagonalMatrix3;
// out = (b - a) * t + a per component (fused); t is not clamped.
inline constexpr vdk::guest::Entry<0x821400A0, void(uint32_t out, uint32_t a, uint32_t b, float t)>
    kVec3Lerp;
// out = m diag(v) (column j times v[j]) and out = diag(v) m (row i times v[i]); out may be m.
void ScaleMatrixColumns(uint32_t out, uint32_t v, uint32_t m);
void ScaleMatrixRows(uint32_t out, uint32_t m, uint32_t v);

// ---- Quaternions and angles

// Slerp of unit quaternions with the sines from the table, along the shorter arc; nearly equal
// rotations (or a zero sine) interpolate linearly. angle: the angle between them in table units
// (r7, low 16 bits, signed); r6 is not read.
inline constexpr vdk::guest::Entry<0x821400E0, void(uint32_t out, uint32_t qa, uint32_t qb,
                                                    uint32_t unused, uint32_t angle, float t)>
    kSlerpQuatTable;
// Slerp by the arc cosine of the dot product, along the shorter arc (b's weight negated); nearly
// parallel inputs interpolate linearly. out may be a or b; t is not clamped, nothing normalised.
void SlerpQuaternion(uint32_t out, uint32_t a, uint32_t b, float t);
// The cosine at or above which SlerpQuaternion takes two rotations for parallel (the program's
// value).
inline constexpr float kSlerpParallelCosine = 0.9999f;
// The sine table index (0 .. 8191) of the angle between two unit 3-vectors or two quaternions.
uint32_t VectorAngleIndex(uint32_t a, uint32_t b);
uint32_t QuaternionAngleIndex(uint32_t a, uint32_t b);
// Fills the sine table (entries rounded to nearest, halves away from zero). Also known as
// FillLookupTable16.
inline constexpr vdk::guest::Entry<0x8213F860, void()> kBuildSineTable;
inline constexpr auto& kFillLookupTable16 = kBuildSineTable;

// x less the largest multiple of p (found by adding p) that is not above it, in f1, and that
// multiple in f0. Also known as WrapFramePosition. A period that is not positive, or a sum that
// stops growing, ends the search where it stands.
inline constexpr vdk::guest::Entry<0x82140228, vdk::guest::RawSignature> kWrapToPeriod;
inline constexpr auto& kWrapFramePosition = kWrapToPeriod;
struct WrappedValue {
  float value;
  float amount;
};
WrappedValue WrapToPeriod(float x, float p);

// ---- Rotations about a fixed axis composed into a Transform (angles in radians)

// The rotation part becomes a rotation about Z by the angle plus the image's angle offset; the
// translation stays.
inline constexpr vdk::guest::Entry<0x82140398, void(uint32_t transform, float angle)>
    kSetTransformRotationZ;
// transform = transform composed with a rotation about X, Y or Z (a near-zero sine or cosine
// snapped to zero). RotateTransformY is also known as ApplyAxisRotationC.
inline constexpr vdk::guest::Entry<0x82140468, void(uint32_t transform, float angle)>
    kApplyAxisRotationA;
inline constexpr vdk::guest::Entry<0x82140578, void(uint32_t transform, float angle)>
    kRotateTransformY;
inline constexpr auto& kApplyAxisRotationC = kRotateTransformY;
inline constexpr vdk::guest::Entry<0x82140688, void(uint32_t transform, float angle)>
    kApplyAxisRotationB;

// ---- Four-float vectors (x, y, z, w; results get w = 1.0) and field routines the replay's tables
// reach

// 1 when each of x, y, z of a - b is within the tolerance (a NaN difference counts as within).
uint32_t VectorsNearlyEqual(uint32_t a, uint32_t b);
float SquareScalar(float s);
void ScaleVector3(uint32_t out, uint32_t unused, uint32_t v, float s);
void CrossVector3(uint32_t out, uint32_t a, uint32_t b);
float VectorLengthSquared(uint32_t v);
// A zero vector gives infinite or NaN components.
void NormalizeVector3(uint32_t out, uint32_t v);
void SetVector4(uint32_t out, float x, float y, float z, float w);
float GetVectorX(uint32_t v);
float GetVectorY(uint32_t v);
float GetVectorZ(uint32_t v);
// The record's words 8 and 11 (+32, +44); words 0 and 1 are kGetRecordWord0 and kGetRecordWord1.
uint32_t GetRecordWord8(uint32_t record);
uint32_t GetRecordWord11(uint32_t record);
// The scene node's opacity float.
void SetNodeOpacityValue(uint32_t node, float value);
// The tolerance: |kNearlyEqualScale * d| <= kNearlyEqualTolerance (the program's values).
inline constexpr double kNearlyEqualScale = 1.0;
inline constexpr double kNearlyEqualTolerance = 1.0e-4;

}  // namespace tavo::motion::animation
