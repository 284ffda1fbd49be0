// 3-vector length, normalisation and interpolation, and the 3x3 matrix products, in single
// precision with the fused multiply-adds the image's code uses.
#include <cmath>
#include <cstdint>
#include <utility>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "image_constants.h"
#include "motion/animation/maths/rotation_math_api.h"

namespace tavo::motion::animation {
namespace {

using vdk::ppc::Fmadd;

// Below this length a vector normalises to zero.
inline constexpr vdk::GuestPtr<vdk::be_f32> kNormalizeThreshold{0x82837510};

vdk::be_f32& F32(uint32_t base, uint32_t index) {
  return vdk::guest::At<vdk::be_f32>(base + 4 * index);
}

// Sum over k of a[ai + k * as] * b[bi + k * bs]: the first product, then two fused.
float Dot3(uint32_t a, uint32_t ai, uint32_t as, uint32_t b, uint32_t bi, uint32_t bs) {
  // Indices and strides count floats, so stride 1 walks a matrix row and stride 3 a column. Each
  // step rounds once, so reordering the terms can change the last bit.
  float sum = F32(a, ai) * F32(b, bi);
  sum = Fmadd(F32(a, ai + as), F32(b, bi + bs), sum);
  return Fmadd(F32(a, ai + 2 * as), F32(b, bi + 2 * bs), sum);
}

}  // namespace

float Vec3Length(uint32_t vector) {
  vdk::guest::Enter(kVec3Length);
  const float x = F32(vector, 0), y = F32(vector, 1), z = F32(vector, 2);
  float sum = y * y;
  sum = Fmadd(x, x, sum);
  sum = Fmadd(z, z, sum);
  return vdk::crt::Sqrtf(sum);
}
VDK_GUEST_FUNCTION(kVec3Length, Vec3Length);

void Vec3NormalizeOrZero(uint32_t vector) {
  vdk::guest::Enter(kVec3NormalizeOrZero);
  const float length = Vec3Length(vector);
  // A NaN length fails this test and goes on to the division, which leaves NaN in all three
  // components.
  if (std::fabs(length) < *kNormalizeThreshold) {
    for (uint32_t c = 0; c < 3; ++c)
      F32(vector, c) = *image::kZero;
    return;
  }
  const float factor = *image::kOne / length;
  for (uint32_t c = 0; c < 3; ++c)
    F32(vector, c) = F32(vector, c) * factor;
}
VDK_GUEST_FUNCTION(kVec3NormalizeOrZero, Vec3NormalizeOrZero);

void Vec3TimesMatrix3(uint32_t out, uint32_t m, uint32_t v) {
  vdk::guest::Enter(kVec3TimesMatrix3);
  for (uint32_t j = 0; j < 3; ++j)
    F32(out, j) = Dot3(v, 0, 1, m, j, 3);
}
VDK_GUEST_FUNCTION(kVec3TimesMatrix3, Vec3TimesMatrix3);

void MultiplyMatrix3(uint32_t out, uint32_t f, uint32_t g) {
  vdk::guest::Enter(kMultiplyMatrix3);
  // The left factor is g, the last argument: element [1][2] is g[3] * f[2] + g[4] * f[5] + g[5] *
  // f[8].
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j)
      F32(out, 3 * i + j) = Dot3(g, 3 * i, 1, f, j, 3);
}
VDK_GUEST_FUNCTION(kMultiplyMatrix3, MultiplyMatrix3);

// Each element is read just before its own slot is written, so out may be m; v is read again for
// later elements and must lie outside out.
void ScaleMatrixColumns(uint32_t out, uint32_t v, uint32_t m) {
  for (uint32_t j = 0; j < 3; ++j)
    for (uint32_t i = 0; i < 3; ++i)
      F32(out, 3 * i + j) = F32(m, 3 * i + j) * F32(v, j);
}

void ScaleMatrixRows(uint32_t out, uint32_t m, uint32_t v) {
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t j = 0; j < 3; ++j)
      F32(out, 3 * i + j) = F32(v, i) * F32(m, 3 * i + j);
}

void RotateDiagonalMatrix3(uint32_t out, uint32_t m, uint32_t s) {
  vdk::guest::Enter(kRotateDiagonalMatrix3);
  const uint32_t t = kDiagonalScratch.address();
  // T = M diag(s), so row i of M dotted with row j of T sums m[i][k] * s[k] * m[j][k] over k.
  ScaleMatrixColumns(t, s, m);
  // out[i][j] = row i of M dotted with row j of T, for the lower triangle but out[2][2].
  for (const auto& [i, j] : {std::pair{0u, 0u}, {1u, 0u}, {2u, 0u}, {1u, 1u}, {2u, 1u}})
    F32(out, 3 * i + j) = Dot3(m, 3 * i, 1, t, 3 * j, 1);
  F32(out, 1) = F32(out, 3);
  F32(out, 2) = F32(out, 6);
  F32(out, 5) = F32(out, 7);
  const float trace = (F32(s, 1) + F32(s, 2)) + F32(s, 0);
  // The result's trace equals the sum of s only while M's columns have unit length, as in a
  // rotation. With s = (1, 2, 3), out[0] = 2 and out[4] = 1, this gives 6 - 2 - 1 = 3.
  F32(out, 8) = (trace - F32(out, 0)) - F32(out, 4);
}
VDK_GUEST_FUNCTION(kRotateDiagonalMatrix3, RotateDiagonalMatrix3);

void Vec3Lerp(uint32_t out, uint32_t a, uint32_t b, float t) {
  vdk::guest::Enter(kVec3Lerp);
  for (uint32_t c = 0; c < 3; ++c) {
    const float from = F32(a, c);
    // Both inputs' component c is read before it is written, so out may be a or b. With a = 2, b =
    // 6, t = 0.25: 4 * 0.25 + 2 = 3.
    F32(out, c) = Fmadd(F32(b, c) - from, t, from);
  }
}
VDK_GUEST_FUNCTION(kVec3Lerp, Vec3Lerp);

}  // namespace tavo::motion::animation
