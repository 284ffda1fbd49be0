// Vector primitives: constructors, component-wise arithmetic, length and the finiteness and zero
// tests.
#include "engine/transform/transform_constants.h"
#include "engine/transform/transform_internal.h"
#include "engine/transform/transform_ops_internal.h"
#include "engine/transform/vector_api.h"

namespace tavo::engine::transform {

namespace {

constexpr uint32_t kExponentMask = 0x7F800000u;

// The sign and fraction bits are masked away, so both infinities and every NaN fail alike. For
// example, 1.0 is 0x3F800000, which differs from the mask, while infinity is 0x7F800000 and equals
// it.
bool IsFiniteWord(uint32_t word) {
  return (word & kExponentMask) != kExponentMask;
}

}  // namespace

// Each component depends only on the same component of the inputs, which is why out may be a or b.
// The w store lands just past a 12-byte Vector3, so writing over an element of a packed array also
// overwrites the next element's x.
void AddVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a, vdk::GuestPtr<Vector3> b) {
  vdk::guest::Enter<"AddVectors">();
  out->x = a->x + b->x;
  out->y = a->y + b->y;
  out->z = a->z + b->z;
  detail::SetOne(out->w);
}

void SubtractVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a,
                     vdk::GuestPtr<Vector3> b) {
  vdk::guest::Enter<"SubtractVectors">();
  out->x = a->x - b->x;
  out->y = a->y - b->y;
  out->z = a->z - b->z;
  detail::SetOne(out->w);
}

// The product is taken per component, neither dot nor cross: (1, 2, 3) and (4, 5, 6) give (4, 10,
// 18, 1).
void MultiplyVectors(vdk::GuestPtr<Vector4> out, vdk::GuestPtr<Vector3> a,
                     vdk::GuestPtr<Vector3> b) {
  vdk::guest::Enter<"MultiplyVectors">();
  out->x = a->x * b->x;
  out->y = a->y * b->y;
  out->z = a->z * b->z;
  detail::SetOne(out->w);
}

void SplatVector(vdk::GuestPtr<Vector4> out, float s) {
  vdk::guest::Enter<"SplatVector">();
  out->x = s;
  out->y = s;
  out->z = s;
  detail::SetOne(out->w);
}

void SetVector(vdk::GuestPtr<Vector4> out, float x, float y, float z) {
  vdk::guest::Enter<"SetVector">();
  out->x = x;
  out->y = y;
  out->z = z;
  detail::SetOne(out->w);
}

namespace {

// (a, b, c, 1.0) from the shared constants, a to c each 1.0 when set, else 0.0.
void WriteConstantVector(Vector4& out, bool x_one, bool y_one, bool z_one) {
  x_one ? detail::SetOne(out.x) : detail::SetZero(out.x);
  y_one ? detail::SetOne(out.y) : detail::SetZero(out.y);
  z_one ? detail::SetOne(out.z) : detail::SetZero(out.z);
  detail::SetOne(out.w);
}

}  // namespace

void ZeroVector(vdk::GuestPtr<Vector4> out) {
  vdk::guest::Enter<"ZeroVector">();
  WriteConstantVector(*out, false, false, false);
}

void UnitVectorX(vdk::GuestPtr<Vector4> out) {
  vdk::guest::Enter<"UnitVectorX">();
  WriteConstantVector(*out, true, false, false);
}

void UnitVectorY(vdk::GuestPtr<Vector4> out) {
  vdk::guest::Enter<"UnitVectorY">();
  WriteConstantVector(*out, false, true, false);
}

void UnitVectorZ(vdk::GuestPtr<Vector4> out) {
  vdk::guest::Enter<"UnitVectorZ">();
  WriteConstantVector(*out, false, false, true);
}

// The argument order fixes where the fused sum starts, and so how it rounds; (3, 4, 0) gives 5.
float VectorLength(vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"VectorLength">();
  const Vector3& vector = *v;
  return ops::Length3(vector.x, vector.y, vector.z);
}

// Repeats the computation of VectorLength under its own entry instead of forwarding to it, so a
// change to one must be made in both to keep the results identical.
float VectorMagnitude(vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"VectorMagnitude">();
  const Vector3& vector = *v;
  return ops::Length3(vector.x, vector.y, vector.z);
}

// No tolerance applies: a component of 1e-30 makes the vector nonzero, although its square would
// underflow to zero in single precision.
uint32_t IsZeroVector(vdk::GuestPtr<Vector3> v) {
  vdk::guest::Enter<"IsZeroVector">();
  const Vector3& vector = *v;
  return IsZeroWord(vector.x) && IsZeroWord(vector.y) && IsZeroWord(vector.z) ? 1 : 0;
}

// Works on the bits of the float, so the answer does not depend on how comparisons treat a NaN.
uint32_t IsFiniteFloat(float f) {
  vdk::guest::Enter<"IsFiniteFloat">();
  return IsFiniteWord(std::bit_cast<uint32_t>(f)) ? 1 : 0;
}

// Stops at the first component that is not finite. Unlike IsZeroVector it reads w as well, so the
// pointer must refer to a full 16-byte vector.
uint32_t IsFiniteVector4(vdk::GuestPtr<Vector4> v) {
  vdk::guest::Enter<"IsFiniteVector4">();
  const Vector4& vector = *v;
  return IsFiniteWord(WordOf(vector.x)) && IsFiniteWord(WordOf(vector.y)) &&
                 IsFiniteWord(WordOf(vector.z)) && IsFiniteWord(WordOf(vector.w))
             ? 1
             : 0;
}

}  // namespace tavo::engine::transform
