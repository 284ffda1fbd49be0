// The four-float vector routines and field routines that the replay's tables reach: comparison,
// scaling, cross product, length, normalisation and component getters. A vector a routine makes
// gets w = 1.0.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/scene/scene_records.h"
#include "image_constants.h"
#include "motion/animation/maths/rotation_math_api.h"

namespace tavo::motion::animation {
namespace {

vdk::be_f32& F32(uint32_t base, uint32_t index) {
  return vdk::guest::At<vdk::be_f32>(base + 4 * index);
}

void StoreVector(uint32_t out, float x, float y, float z) {
  F32(out, 0) = x;
  F32(out, 1) = y;
  F32(out, 2) = z;
  F32(out, 3) = *image::kOne;
}

}  // namespace

uint32_t VectorsNearlyEqual(uint32_t a, uint32_t b) {
  for (uint32_t c = 0; c < 3; ++c) {
    const float d = F32(a, c) - F32(b, c);
    // A NaN difference fails the comparison and so counts as within.
    if (std::fabs(kNearlyEqualScale * d) > kNearlyEqualTolerance) return 0;
  }
  return 1;
}

float SquareScalar(float s) {
  return s * s;
}

void ScaleVector3(uint32_t out, uint32_t /*unused*/, uint32_t v, float s) {
  StoreVector(out, F32(v, 0) * s, F32(v, 1) * s, F32(v, 2) * s);
}

void CrossVector3(uint32_t out, uint32_t a, uint32_t b) {
  const float ax = F32(a, 0), ay = F32(a, 1), az = F32(a, 2);
  const float bx = F32(b, 0), by = F32(b, 1), bz = F32(b, 2);
  // Each component: the first product rounded, the second subtracted from it fused.
  StoreVector(out, vdk::ppc::Fnmsub(az, by, ay * bz), vdk::ppc::Fnmsub(ax, bz, az * bx),
              vdk::ppc::Fnmsub(ay, bx, ax * by));
}

float VectorLengthSquared(uint32_t v) {
  const float x = F32(v, 0), y = F32(v, 1), z = F32(v, 2);
  float sum = x * x;
  sum = vdk::ppc::Fmadd(y, y, sum);
  return vdk::ppc::Fmadd(z, z, sum);
}

void NormalizeVector3(uint32_t out, uint32_t v) {
  const float factor = *image::kOne / vdk::crt::Sqrtf(VectorLengthSquared(v));
  StoreVector(out, F32(v, 0) * factor, F32(v, 1) * factor, F32(v, 2) * factor);
}

void SetVector4(uint32_t out, float x, float y, float z, float w) {
  F32(out, 0) = x;
  F32(out, 1) = y;
  F32(out, 2) = z;
  F32(out, 3) = w;
}

float GetVectorX(uint32_t v) {
  return F32(v, 0);
}
float GetVectorY(uint32_t v) {
  return F32(v, 1);
}
float GetVectorZ(uint32_t v) {
  return F32(v, 2);
}

uint32_t GetRecordWord8(uint32_t record) {
  return vdk::guest::At<vdk::be_u32>(record + 4 * 8);
}
uint32_t GetRecordWord11(uint32_t record) {
  return vdk::guest::At<vdk::be_u32>(record + 4 * 11);
}

void SetNodeOpacityValue(uint32_t node, float value) {
  engine::scene::NodePtr(node)->opacity = value;
}

}  // namespace tavo::motion::animation
