// Damping of the moving-object update: the displacement blended axis by axis, in the start
// frame, with the displacement the velocity would give, then snapped to a grid whose size follows
// the update rate.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;

// behaviourFlags: the first and the second blend.
constexpr uint32_t kFirstBlend = 0x400;
constexpr uint32_t kSecondBlend = 0x20;
// stateFlags: the second blend is allowed (the last floor contact gives a ground factor); the
// self-propelled displacement is not taken off the inertia displacement.
constexpr uint32_t kSecondBlendAllowed = 0x20000;
constexpr uint32_t kKeepSelfPropelled = 0x10;

}  // namespace

float GridStepForTimeStep(float dt) {
  const float rate = *image::kOne / dt;
  const float p = (rate - *kGridRateConstant) * kGridFactorD;
  const float q = (kGridRateA - rate) * kGridFactorC;
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(p, kGridFactorE, q * kGridFactorE));
}

void SnapVectorToGrid(uint32_t v, float step) {
  vdk::guest::Enter<"SnapVectorToGrid">();
  Vector3& out = VectorAt(v);
  out.x = kTruncateToMultiple(out.x, step);
  out.y = kTruncateToMultiple(out.y, step);
  out.z = kTruncateToMultiple(out.z, step);
}

void DampStepDisplacement(uint32_t record, float dt, float fx, float fy, float fz, uint32_t start,
                          uint32_t start_inverse) {
  vdk::guest::Enter(kDampStepDisplacement);
  MotionRecord& r = RecordAt(record);
  const HostVec d = StepDisplacement(r);
  EnsureInverse(r, start_inverse, start);
  HostVec v = Load(r.velocity) * dt;
  // The self-propelled displacement lives in the extended part; a smaller record has none.
  if ((r.state_flags & kKeepSelfPropelled) == 0 && HasExtendedPart(r)) {
    v = v - Load(r.frame_offset);
  }
  const HostVec dl = Rotate(start_inverse, d);
  const HostVec vl = Rotate(start_inverse, v);
  auto blend = [](float dl_a, float vl_a, float f) {
    return static_cast<float>(vdk::ppc::MultiplyAddSingle(vl_a - dl_a, f, dl_a));
  };
  const HostVec w =
      Rotate(start, {blend(dl.x, vl.x, fx), blend(dl.y, vl.y, fy), blend(dl.z, vl.z, fz)});
  vdk::guest::StackLocal<Vector3> snapped;
  Store(*snapped.ptr(), w);
  SnapVectorToGrid(snapped.address(), GridStepForTimeStep(dt));
  PlaceStep(r, Load(*snapped.ptr()));
}
VDK_GUEST_FUNCTION(kDampStepDisplacement, DampStepDisplacement);

void ApplyRateSteps(uint32_t record, float dt, uint32_t start, uint32_t start_inverse) {
  vdk::guest::Enter(kApplyRateSteps);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  if ((r.behaviour_flags & kFirstBlend) != 0) {
    const HostVec f = Load(r.rates);
    DampStepDisplacement(record, dt, kEaseOutFraction(f.x, 1), kEaseOutFraction(f.y, 1),
                         kEaseOutFraction(f.z, 1), start, start_inverse);
  }
  if ((r.behaviour_flags & kSecondBlend) != 0 && (r.state_flags & kSecondBlendAllowed) != 0) {
    const float s = kEaseOutFraction(r.last_ground_factor, 1);
    const HostVec f = Load(r.ground_rates);
    DampStepDisplacement(record, dt, kEaseOutFraction(f.x, 0) * s, kEaseOutFraction(f.y, 0) * s,
                         kEaseOutFraction(f.z, 0) * s, start, start_inverse);
  }
}
VDK_GUEST_FUNCTION(kApplyRateSteps, ApplyRateSteps);

}  // namespace tavo::motion::camera
