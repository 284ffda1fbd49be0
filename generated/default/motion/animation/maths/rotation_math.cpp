// Quaternion slerps, the sine table and its angle indices, the period wrap and the rotations
// about one fixed axis composed into a Transform.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "motion/animation/maths/rotation_math_api.h"

namespace tavo::motion::animation {
namespace {

using engine::transform::Transform;
using engine::transform::Vector3;
using vdk::ppc::Fmadd;

vdk::be_f32& F32(uint32_t base, uint32_t index) {
  return vdk::guest::At<vdk::be_f32>(base + 4 * index);
}

// The sine table's entry at k mod 8192, read as signed.
int32_t TableSine(int32_t k) {
  return kSineTable[static_cast<uint32_t>(k) & (kSineTableSize - 1)];
}

// Sums the products of the components in the order given: the first product, then each further
// one fused in.
template <size_t N>
float OrderedDot(uint32_t a, uint32_t b, const uint32_t (&order)[N]) {
  float sum = F32(a, order[0]) * F32(b, order[0]);
  for (size_t k = 1; k < N; ++k)
    sum = Fmadd(F32(a, order[k]), F32(b, order[k]), sum);
  return sum;
}

// The sine table index of the angle whose cosine is d.
uint32_t AngleIndexOfCosine(float d) {
  const float angle = vdk::crt::Acosf(d);
  const float units = angle * kRadiansToAngleUnits;
  const int32_t n = vdk::ppc::ConvertToInt32TowardZero(units);
  return (static_cast<uint32_t>(n) >> 3) & (kSineTableSize - 1);
}

// transform = transform composed with the rotation whose axis rows are built by make from the
// angle's cosine and sine (each snapped to zero below the image's tolerance).
template <typename MakeAxes>
void ComposeAxisRotation(uint32_t transform, float angle, MakeAxes make) {
  vdk::guest::StackLocal<Transform> rotation;
  vdk::guest::StackLocal<Vector3> x, y, z;
  engine::transform::kSetTransformIdentity(rotation.ptr());
  float c = vdk::crt::Cosf(angle);
  float s = vdk::crt::Sinf(angle);
  const float snap = *image::kTransformTolerance;
  if (std::fabs(c) < snap) c = *image::kZero;
  if (std::fabs(s) < snap) s = *image::kZero;
  make(c, s, *x, *y, *z);
  engine::transform::kSetTransformAxes(rotation.ptr(), x.ptr(), y.ptr(), z.ptr());
  const vdk::GuestPtr<Transform> target(transform);
  engine::transform::kMultiplyTransforms(target, target, rotation.ptr());
}

void SetAxis(Vector3& axis, float x, float y, float z) {
  axis.x = x;
  axis.y = y;
  axis.z = z;
}

}  // namespace

// ---- Slerps ------------------------------------------------------------------------------------

void SlerpQuatTable(uint32_t out, uint32_t qa, uint32_t qb, uint32_t /*unused*/, uint32_t angle,
                    float t) {
  vdk::guest::Enter(kSlerpQuatTable);
  const float one = *image::kOne;
  int32_t theta = static_cast<int16_t>(angle);
  int32_t cosine = TableSine(theta + static_cast<int32_t>(kSineTableQuarterTurn));
  float sign = one;
  if (cosine < 0) {
    cosine = -cosine;
    theta = static_cast<int16_t>(0x1000 - theta);  // half a turn less the angle
    sign = *image::kMinusOne;
  }
  float wa, wb;
  const int32_t sine = TableSine(theta);
  if (cosine < 0x7FBC && sine != 0) {
    const int32_t part = vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(theta) * t);
    const float inverse = one / static_cast<float>(sine);
    wa = static_cast<float>(TableSine(theta - part)) * inverse;
    wb = inverse * static_cast<float>(TableSine(part));
  } else {
    wa = one - t;
    wb = t;
  }
  const float signed_wb = wb * sign;
  for (uint32_t c = 0; c < 4; ++c)
    F32(out, c) = Fmadd(F32(qa, c), wa, F32(qb, c) * signed_wb);
}
VDK_GUEST_FUNCTION(kSlerpQuatTable, SlerpQuatTable);

void SlerpQuaternion(uint32_t out, uint32_t a, uint32_t b, float t) {
  const float one = *image::kOne;
  float d = OrderedDot(a, b, {2u, 0u, 1u, 3u});
  float sign = one;
  if (d < *image::kZero) {
    d = -d;
    sign = *image::kMinusOne;
  }
  float wa = one - t;
  float wb = t * sign;
  if (kSlerpParallelCosine > d) {
    const float theta = vdk::crt::Acosf(d);
    const float sigma = vdk::crt::Sinf(theta);
    if (sigma != *image::kZero) {
      const float k = one / sigma;
      const float t_theta = t * theta;
      wa = vdk::crt::Sinf(theta - t_theta) * k;
      wb = (vdk::crt::Sinf(t_theta) * k) * sign;
    }
  }
  for (uint32_t c = 0; c < 4; ++c) {
    const float from = F32(a, c), to = F32(b, c);
    F32(out, c) = Fmadd(wa, from, wb * to);
  }
}

// ---- The sine table and angle indices ----------------------------------------------------------

void BuildSineTable() {
  vdk::guest::Enter(kBuildSineTable);
  for (uint32_t i = 0; i < kSineTableSize; ++i) {
    const float angle = (static_cast<float>(i) * kSineTableStepFraction) * kSineTableTurn;
    // Round half away from zero: the sine is negative on the second half turn.
    const double offset = i < kSineTableSize / 2 ? 0.5 : -0.5;
    const double value =
        vdk::ppc::MultiplyAdd(vdk::crt::Sin(angle), kSineTableAmplitude, offset);
    kSineTable[i] = static_cast<int16_t>(vdk::ppc::ConvertToInt32TowardZero(value));
  }
}
VDK_GUEST_FUNCTION(kBuildSineTable, BuildSineTable);

uint32_t VectorAngleIndex(uint32_t a, uint32_t b) {
  return AngleIndexOfCosine(OrderedDot(a, b, {1u, 2u, 0u}));
}

uint32_t QuaternionAngleIndex(uint32_t a, uint32_t b) {
  return AngleIndexOfCosine(OrderedDot(a, b, {2u, 3u, 1u, 0u}));
}

// ---- The period wrap ---------------------------------------------------------------------------

WrappedValue WrapToPeriod(float x, float p) {
  if (p > x) return {x, p - p};
  float sum = p;
  // The sum grows by p while it is not above x; a step that no longer grows it (a period that is
  // not positive, or one below the sum's precision) ends the search where it stands.
  while (sum <= x) {
    const float next = sum + p;
    if (!(next > sum)) break;
    sum = next;
  }
  const float amount = sum - p;
  return {x - amount, amount};
}

void WrapToPeriodEntry(vdk::PPCContext& ctx, uint8_t* /*base*/) {
  vdk::guest::Enter(kWrapToPeriod, ctx);
  const WrappedValue wrapped = WrapToPeriod(static_cast<float>(ctx.f1.f64),
                                            static_cast<float>(ctx.f2.f64));
  ctx.f1.f64 = wrapped.value;
  ctx.f0.f64 = wrapped.amount;
}
VDK_GUEST_FUNCTION(kWrapToPeriod, WrapToPeriodEntry);

// ---- Rotations about a fixed axis --------------------------------------------------------------

void SetTransformRotationZ(uint32_t transform, float angle) {
  vdk::guest::Enter(kSetTransformRotationZ);
  const float turned = angle + *image::kImageFloat5DC8;
  const float c = vdk::crt::Cosf(turned);
  const float s = vdk::crt::Sinf(turned);
  const float zero = *image::kZero;
  vdk::guest::StackLocal<Vector3> x, y, z;
  SetAxis(*x, c, s, zero);
  SetAxis(*y, std::bit_cast<float>(std::bit_cast<uint32_t>(s) ^ 0x80000000u), c, zero);
  SetAxis(*z, zero, zero, *image::kOne);
  engine::transform::kSetTransformAxes(vdk::GuestPtr<Transform>(transform), x.ptr(), y.ptr(),
                                       z.ptr());
}
VDK_GUEST_FUNCTION(kSetTransformRotationZ, SetTransformRotationZ);

void ApplyAxisRotationA(uint32_t transform, float angle) {
  vdk::guest::Enter(kApplyAxisRotationA);
  ComposeAxisRotation(transform, angle, [](float c, float s, Vector3& x, Vector3& y, Vector3& z) {
    const float zero = *image::kZero;
    SetAxis(x, *image::kOne, zero, zero);
    SetAxis(y, zero, c, s);
    SetAxis(z, zero, -s, c);
  });
}
VDK_GUEST_FUNCTION(kApplyAxisRotationA, ApplyAxisRotationA);

void RotateTransformY(uint32_t transform, float angle) {
  vdk::guest::Enter(kRotateTransformY);
  ComposeAxisRotation(transform, angle, [](float c, float s, Vector3& x, Vector3& y, Vector3& z) {
    const float zero = *image::kZero;
    SetAxis(x, c, zero, -s);
    SetAxis(y, zero, *image::kOne, zero);
    SetAxis(z, s, zero, c);
  });
}
VDK_GUEST_FUNCTION(kRotateTransformY, RotateTransformY);

void ApplyAxisRotationB(uint32_t transform, float angle) {
  vdk::guest::Enter(kApplyAxisRotationB);
  ComposeAxisRotation(transform, angle, [](float c, float s, Vector3& x, Vector3& y, Vector3& z) {
    const float zero = *image::kZero;
    SetAxis(x, c, s, zero);
    SetAxis(y, -s, c, zero);
    SetAxis(z, zero, zero, *image::kOne);
  });
}
VDK_GUEST_FUNCTION(kApplyAxisRotationB, ApplyAxisRotationB);

}  // namespace tavo::motion::animation
