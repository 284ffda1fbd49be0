// Small vector routines of the animation code: an inverse length, three matrix rows made
// orthonormal, and a zero test.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_records.h"
#include "motion/animation/placement/node_placement_api.h"

namespace tavo::motion::animation {

namespace {

using engine::transform::Vector3;
using engine::transform::Vector4;

// y*y + x*x, then z*z added (each fused, rounded to single).
float SquaredLength(float x, float y, float z) {
  return vdk::ppc::Fmadd(z, z, vdk::ppc::Fmadd(y, y, x * x));
}

float InverseLengthOf(float x, float y, float z) {
  return *image::kOne / vdk::crt::Sqrtf(SquaredLength(x, y, z));
}

void ScaleRow(Vector4& row) {
  const float k = InverseLengthOf(row.x, row.y, row.z);
  row.x = row.x * k;
  row.y = row.y * k;
  row.z = row.z * k;
  row.w = *image::kOne;
}

// out = a x b, out.w = 1.0; the products fused as a*b - (c*d).
void Cross(Vector4& out, const Vector4& a, const Vector4& b) {
  const float ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
  out.x = vdk::ppc::Fmsub(ay, bz, az * by);
  out.y = vdk::ppc::Fmsub(az, bx, ax * bz);
  out.z = vdk::ppc::Fmsub(ax, by, ay * bx);
  out.w = *image::kOne;
}

}  // namespace

float InverseLength(uint32_t vector) {
  vdk::guest::Enter(kInverseLength);
  const Vector3& v = vdk::guest::At<Vector3>(vector);
  return InverseLengthOf(v.x, v.y, v.z);
}
VDK_GUEST_FUNCTION(kInverseLength, InverseLength);

void OrthonormaliseRows(uint32_t rows) {
  vdk::guest::Enter(kOrthonormaliseRows);
  Vector4* row = &vdk::guest::At<Vector4>(rows);
  ScaleRow(row[0]);
  ScaleRow(row[1]);
  Cross(row[2], row[0], row[1]);
  Cross(row[1], row[2], row[0]);
}
VDK_GUEST_FUNCTION(kOrthonormaliseRows, OrthonormaliseRows);

uint32_t IsFloatZero(float value) {
  vdk::guest::Enter(kIsFloatZero);
  return (std::bit_cast<uint32_t>(value) & 0x7FFFFFFFu) == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsFloatZero, IsFloatZero);

}  // namespace tavo::motion::animation
