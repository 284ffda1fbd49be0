// Vector routines of the effects: cross products, the perpendicular pair, the direction basis,
// the exact comparison, the heading offset, the focus position and the table-reached helpers.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/vectors/vectors_api.h"
#include "frontend/ui/ui_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace {

using vdk::guest::At;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

struct Cross {
  float x, y, z;
};

// a x b, each component one rounded product subtracted from a fused one.
Cross CrossOf(float ax, float ay, float az, float bx, float by, float bz) {
  return {Fmsub(ay, bz, az * by), Fmsub(az, bx, ax * bz), Fmsub(ax, by, ay * bx)};
}

// The candidate across v with the largest squared length (c1 before c2 before c3 on ties).
struct Candidate {
  float x, y, z, length_sq;
};
Candidate LongestAcross(float x, float y, float z) {
  const float zero = *image::kZero;
  Candidate best{-y, x, zero, Fmadd(y, y, x * x)};
  const float l2 = Fmadd(z, z, y * y);
  if (best.length_sq < l2) best = {zero, -z, y, l2};
  const float l3 = Fmadd(z, z, x * x);
  if (best.length_sq < l3) best = {-z, zero, x, l3};
  return best;
}

}  // namespace

PerpendicularAxes ComputePerpendicularAxes(float x, float y, float z) {
  const Candidate c = LongestAcross(x, y, z);
  const float k = *image::kOne / std::sqrt(c.length_sq);
  PerpendicularAxes axes{{k * c.x, k * c.y, k * c.z}, {}};
  const float* a = axes.a;
  axes.b[0] = Fmsub(a[2], y, a[1] * z);
  axes.b[1] = Fmsub(z, a[0], x * a[2]);
  axes.b[2] = Fmsub(x, a[1], y * a[0]);
  return axes;
}

void EffectCrossProduct(uint32_t dst, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kEffectCrossProduct);
  const auto& va = At<engine::transform::Vector3>(a);
  const auto& vb = At<engine::transform::Vector3>(b);
  // Both inputs are read whole before the destination changes (it may be either of them).
  const Cross c = CrossOf(va.x, va.y, va.z, vb.x, vb.y, vb.z);
  auto& out = At<engine::transform::Vector4>(dst);
  out.x = c.x;
  out.y = c.y;
  out.z = c.z;
  out.w = *image::kOne;
}
VDK_GUEST_FUNCTION(kEffectCrossProduct, EffectCrossProduct);

void PerpendicularVector(uint32_t v, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kPerpendicularVector);
  auto& in = At<engine::transform::Vector3>(v);
  const Candidate c = LongestAcross(in.x, in.y, in.z);
  const float k = *image::kOne / std::sqrt(c.length_sq);
  const float ax = k * c.x;
  const float ay = k * c.y;
  const float az = k * c.z;
  // b first, each component reading v again as it is stored; then a.
  auto& out_b = At<engine::transform::Vector3>(b);
  out_b.x = Fmsub(az, in.y, ay * in.z);
  out_b.y = Fmsub(in.z, ax, in.x * az);
  out_b.z = Fmsub(in.x, ay, in.y * ax);
  auto& out_a = At<engine::transform::Vector3>(a);
  out_a.x = ax;
  out_a.y = ay;
  out_a.z = az;
}
VDK_GUEST_FUNCTION(kPerpendicularVector, PerpendicularVector);

void BuildDirectionBasis(uint32_t d, uint32_t side, uint32_t third) {
  vdk::guest::Enter(kBuildDirectionBasis);
  const auto& dir = At<engine::transform::Vector3>(d);
  const float dx = dir.x;
  const float dy = dir.y;
  const float dz = dir.z;
  const float s = *image::kOne / std::sqrt(Fmadd(dy, dy, dx * dx));
  const float sx = -dy * s;
  const float sy = dx * s;
  const float sz = *image::kZero * s;
  const Cross t = CrossOf(dx, dy, dz, sx, sy, sz);
  auto& out_third = At<engine::transform::Vector3>(third);
  out_third.x = t.x;
  out_third.y = t.y;
  out_third.z = t.z;
  auto& out_side = At<engine::transform::Vector3>(side);
  out_side.x = sx;
  out_side.y = sy;
  out_side.z = sz;
}
VDK_GUEST_FUNCTION(kBuildDirectionBasis, BuildDirectionBasis);

int32_t Vec3Equal(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kVec3Equal);
  const auto& va = At<engine::transform::Vector3>(a);
  const auto& vb = At<engine::transform::Vector3>(b);
  // Component by component; the first pair that differs (or is unordered) ends the test.
  if (!(static_cast<float>(va.x) == static_cast<float>(vb.x))) return 0;
  if (!(static_cast<float>(va.y) == static_cast<float>(vb.y))) return 0;
  if (!(static_cast<float>(va.z) == static_cast<float>(vb.z))) return 0;
  return 1;
}
VDK_GUEST_FUNCTION(kVec3Equal, Vec3Equal);

void OffsetAlongDirection(uint32_t p, uint32_t d) {
  vdk::guest::Enter(kOffsetAlongDirection);
  auto& point = At<engine::transform::Vector3>(p);
  const auto& heading = At<engine::transform::Vector3>(d);
  const float forward = *image::kImageFloatF3AC;
  const float sideways = *image::kImageFloat9990;
  // Forward along the heading, up, then sideways along (d.y, -d.x); d is read as each step needs
  // it, so a p that is d sees its own earlier stores.
  const float x1 = Fmadd(heading.x, forward, point.x);
  point.x = x1;
  const float y1 = Fmadd(heading.y, forward, point.y);
  point.y = y1;
  point.z = Fmadd(heading.z, *image::kImageFloat56A4, point.z) + *image::kImageFloat5D9C;
  point.y = Fmadd(-heading.x, sideways, y1);
  point.x = Fmadd(heading.y, sideways, x1);
}
VDK_GUEST_FUNCTION(kOffsetAlongDirection, OffsetAlongDirection);

void ReadFocusPosition(uint32_t out) {
  vdk::guest::Enter(kReadFocusPosition);
  // The engine's current object handle, its object, and the object's transform; a missing
  // handle or object counts as no transform.
  const uint32_t handle = *kFocusRecords;
  if (handle == 0) return;
  const uint32_t object = At<vdk::be_u32>(handle + 4);
  if (object == 0) return;
  const uint32_t transform = At<vdk::be_u32>(object + 36);
  if (transform == 0) return;
  auto& destination = At<engine::transform::Vector3>(out);
  const auto& translation = At<engine::transform::Vector3>(transform + 52);
  destination.x = translation.x;
  destination.y = translation.y;
  destination.z = translation.z;
}
VDK_GUEST_FUNCTION(kReadFocusPosition, ReadFocusPosition);

float DotProduct3(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"DotProduct3">();
  const auto& va = At<engine::transform::Vector3>(a);
  const auto& vb = At<engine::transform::Vector3>(b);
  return Fmadd(va.z, vb.z, Fmadd(va.y, vb.y, va.x * vb.x));
}

void CopyVector4(uint32_t dst, uint32_t src) {
  vdk::guest::Enter<"CopyVector4">();
  CopyWords(dst, src, 4);
}

void AddScaledVector(uint32_t a, uint32_t b, float s) {
  vdk::guest::Enter<"AddScaledVector">();
  auto& va = At<engine::transform::Vector3>(a);
  const auto& vb = At<engine::transform::Vector3>(b);
  va.x = Fmadd(vb.x, s, va.x);
  va.y = Fmadd(vb.y, s, va.y);
  va.z = Fmadd(vb.z, s, va.z);
}

void ForwardRefreshTextEntries() {
  vdk::guest::Enter(kForwardRefreshTextEntries);
  frontend::ui::kRefreshTextEntryVisibility();
}
VDK_GUEST_FUNCTION(kForwardRefreshTextEntries, ForwardRefreshTextEntries);

void ForwardResetTextEntries(uint32_t value) {
  vdk::guest::Enter(kForwardResetTextEntries);
  frontend::ui::kResetTextEntries(value);
}
VDK_GUEST_FUNCTION(kForwardResetTextEntries, ForwardResetTextEntries);

// The empty routines of the effects module (one body, each entry point registered).
void EffectNoOp() { vdk::guest::Enter(kEffectNoOps); }
VDK_GUEST_FUNCTION(kEffectNoOps, EffectNoOp);

}  // namespace tavo::effects::particles
