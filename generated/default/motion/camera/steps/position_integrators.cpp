// The position integrators of the moving-object update: gravity on the vertical axis, the drift
// along the stored direction and the pending offset.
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

// stateFlags: no vertical integration this frame.
constexpr uint32_t kNoGravity = 0x8000;

// Current translation += v, the kind word left as it is.
void AddToCurrentTranslation(MotionRecord& r, HostVec v) {
  Vector3& t = TranslationOf(r.current);
  Store(t, Load(t) + v);
}

}  // namespace

void IntegrateHeightWithGravity(uint32_t record, float dt) {
  vdk::guest::Enter(kIntegrateHeightWithGravity);
  MotionRecord& r = RecordAt(record);
  if ((r.state_flags & kNoGravity) != 0) return;
  // The image's gravity constant is an acceleration along z that the gravity factor scales.
  const float acceleration = *image::kMinusOne * r.gravity_factor;
  const float vz = static_cast<float>(vdk::ppc::MultiplyAddSingle(acceleration, dt, r.velocity.z));
  const float z = static_cast<float>(vdk::ppc::MultiplyAddSingle(vz, dt, r.previous.matrix.m[14]));
  if (r.current.kind == engine::transform::kKindIdentity) {
    r.current.kind = engine::transform::kKindTranslation;
  }
  r.current.matrix.m[14] = z;
}
VDK_GUEST_FUNCTION(kIntegrateHeightWithGravity, IntegrateHeightWithGravity);

void ApplyDriftOffset(uint32_t record, float dt, uint32_t flag) {
  vdk::guest::Enter(kApplyDriftOffset);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  vdk::guest::StackLocal<Vector3> step;
  kComputeDriftStep(step.address(), record, dt, flag);
  AddToCurrentTranslation(r, Load(*step.ptr()));
}
VDK_GUEST_FUNCTION(kApplyDriftOffset, ApplyDriftOffset);

void AddPositionOffset(uint32_t record) {
  vdk::guest::Enter(kAddPositionOffset);
  MotionRecord& r = RecordAt(record);
  AddToCurrentTranslation(r, Load(r.pending_offset));
}
VDK_GUEST_FUNCTION(kAddPositionOffset, AddPositionOffset);

}  // namespace tavo::motion::camera
