// The displacement steps of the moving-object update: the linear vertical step, the velocity
// override of chosen components, the record's scale, the clamp of the displacement to the
// velocity, the pending turn, the drift step and the frame offset; and the start frame's inverse
// made on first need.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/steps/steps_internal.h"
#include "motion/camera/camera_api.h"

namespace tavo::motion::camera {

namespace {

using namespace step_math;

// stateFlags: no vertical integration this frame.
constexpr uint32_t kNoVerticalStep = 0x8000;
// behaviourFlags: the override vectors are in world axes (else start-frame axes).
constexpr uint32_t kOverrideWorldAxes = 0x4000;
// The value equals kNoVerticalStep, but this bit is tested in behaviour_flags and that one in
// state_flags. This bit and the next match kSetInWorldAxes and kAddInWorldAxes in
// axis_velocity.cpp, so each pair has to change together.
constexpr uint32_t kSecondOverrideWorldAxes = 0x8000;
constexpr uint32_t kThirdOverrideWorldAxes = 0x10000;
// behaviourFlags: the displacement's x, y, z replaced by the velocity override.
constexpr uint32_t kOverrideX = 0x20000;
constexpr uint32_t kOverrideY = 0x40000;
constexpr uint32_t kOverrideZ = 0x80000;

}  // namespace

// The new z is built from the previous transform, not from the current one, so a z already written
// to current is replaced. With a previous z of 10, a velocity z of -3 and dt 0.5 it becomes 8.5.
void IntegrateHeightLinear(uint32_t record, float dt) {
  vdk::guest::Enter(kIntegrateHeightLinear);
  MotionRecord& r = RecordAt(record);
  if ((r.state_flags & kNoVerticalStep) != 0) return;
  const float z =
      static_cast<float>(vdk::ppc::MultiplyAddSingle(r.velocity.z, dt, r.previous.matrix.m[14]));
  // The identity kind can't describe a matrix with a moved z, so it is raised to a translation
  // first; other kinds stay as they are.
  if (r.current.kind == engine::transform::kKindIdentity) {
    r.current.kind = engine::transform::kKindTranslation;
  }
  r.current.matrix.m[14] = z;  // the homogeneous element is left as it is
}
VDK_GUEST_FUNCTION(kIntegrateHeightLinear, IntegrateHeightLinear);

void OverrideDisplacementComponents(uint32_t record, float dt, uint32_t start,
                                    uint32_t start_inverse) {
  vdk::guest::Enter(kOverrideDisplacementComponents);
  MotionRecord& r = RecordAt(record);
  const HostVec v = Load(r.velocity_override) * dt;
  const uint32_t behaviour = r.behaviour_flags;
  const bool local = (behaviour & kOverrideWorldAxes) == 0;
  HostVec d = StepDisplacement(r);
  // A zero displacement is the same in either frame, so neither the turn nor the inverse is
  // needed.
  if (local && !IsZeroBits(d)) {
    EnsureInverse(r, start_inverse, start);
    d = Rotate(start_inverse, d);
  }
  if ((behaviour & kOverrideX) != 0) d.x = v.x;
  if ((behaviour & kOverrideY) != 0) d.y = v.y;
  if ((behaviour & kOverrideZ) != 0) d.z = v.z;
  // Tested again because the overrides may have made a zero displacement non-zero, or the reverse.
  // The components were set along the start frame's axes and have to be turned back before
  // PlaceStep.
  if (local && !IsZeroBits(d)) d = Rotate(start, d);
  PlaceStep(r, d);
}
VDK_GUEST_FUNCTION(kOverrideDisplacementComponents, OverrideDisplacementComponents);

void ScaleVectorByMotionScale(uint32_t record, uint32_t v) {
  vdk::guest::Enter(kScaleVectorByMotionScale);
  Vector3& out = VectorAt(v);
  Store(out, Multiply(Load(out), Load(RecordAt(record).scale)));
}
VDK_GUEST_FUNCTION(kScaleVectorByMotionScale, ScaleVectorByMotionScale);

// Scales the step along the start frame's axes: turned in, multiplied per component, turned back.
// The scaled overrides are stored in the record itself, so a second call on the same values scales
// them again: a factor of 2 gives 4.
void ApplyScaleToMotion(uint32_t record, uint32_t start, uint32_t start_inverse) {
  vdk::guest::Enter(kApplyScaleToMotion);
  MotionRecord& r = RecordAt(record);
  const HostVec scale = Load(r.scale);
  EnsureInverse(r, start_inverse, start);
  PlaceStep(r, Rotate(start, Multiply(Rotate(start_inverse, StepDisplacement(r)), scale)));

  // The overrides given in world axes are scaled along the start frame's axes too.
  auto scale_override = [&](Vector3& field, uint32_t world_axes_bit) {
    // An override already in start-frame axes is multiplied directly; only a world-axes one makes
    // the round trip.
    const bool world = (r.behaviour_flags & world_axes_bit) != 0;
    HostVec v = Load(field);
    if (world) {
      EnsureInverse(r, start_inverse, start);
      v = Rotate(start_inverse, v);
    }
    v = Multiply(v, scale);
    if (world) v = Rotate(start, v);
    Store(field, v);
  };
  scale_override(r.velocity_override, kOverrideWorldAxes);
  scale_override(r.second_velocity_override, kSecondOverrideWorldAxes);
  if (HasExtendedPart(r)) scale_override(r.third_velocity_override, kThirdOverrideWorldAxes);
}
VDK_GUEST_FUNCTION(kApplyScaleToMotion, ApplyScaleToMotion);

// Keeps the direction of the displacement but takes its length from the velocity's component along
// it, times dt. For a displacement (3, 4, 0), velocity (10, 0, 0) and dt 0.1, u is (0.6, 0.8, 0),
// s is 0.6 and the step becomes (0.36, 0.48, 0). A velocity pointing against the displacement
// makes s negative and reverses the step.
void ClampDisplacementToVelocity(uint32_t record, float dt) {
  vdk::guest::Enter(kClampDisplacementToVelocity);
  MotionRecord& r = RecordAt(record);
  const HostVec d = StepDisplacement(r);
  HostVec u = Zero();
  {
    vdk::guest::StackLocal<Vector3> local;
    Store(*local.ptr(), d);
    // For a near-zero displacement u stays zero, which avoids dividing by its length and places a
    // zero step.
    if (kIsNearZeroVector(local.address()) != 1) {
      u = d * (*image::kOne / std::sqrt(Dot(d, d)));
    }
  }
  const float s = Dot(Load(r.velocity), u) * dt;
  PlaceStep(r, u * s);
}
VDK_GUEST_FUNCTION(kClampDisplacementToVelocity, ClampDisplacementToVelocity);

// Takes back the angle that ApplyTurnStep has accumulated in pending_turn, by turning the current
// transform the opposite way about the same (0, 1, 0) axis.
void ApplyPendingTurn(uint32_t record) {
  vdk::guest::Enter(kApplyPendingTurn);
  MotionRecord& r = RecordAt(record);
  if (!HasFullPart(r)) return;
  const float angle = r.pending_turn;
  if (angle == *image::kZero) return;  // a NaN angle turns
  // Saved before the turn and put back after it, so that only the orientation changes and the
  // position stays.
  const Vector3 kept = TranslationOf(r.current);
  vdk::guest::StackLocal<Vector3> axis;
  Store(*axis.ptr(), {*image::kZero, *image::kOne, *image::kZero});
  engine::transform::kRotateTransformAxisAngleWithTranslation(
      engine::transform::TransformPtr(AddressOf(r.current)), axis.ptr(), -angle);
  PlaceTranslationRaw(r.current, kept);
  // Cleared so that a second call doesn't turn the object back again.
  r.pending_turn = *image::kZero;
}
VDK_GUEST_FUNCTION(kApplyPendingTurn, ApplyPendingTurn);

void ComputeDriftStep(uint32_t out, uint32_t record, float dt, uint32_t flag) {
  vdk::guest::Enter(kComputeDriftStep);
  MotionRecord& r = RecordAt(record);
  // The output is written here too, so the caller can read it whichever part the record has.
  if (!HasExtendedPart(r)) {
    Store(VectorAt(out), Zero());
    return;
  }
  HostVec step = Load(r.drift_direction) * (r.drift_speed * dt);
  // With speed 4, dt 0.5 and a ground factor of 0.25, a unit direction gives a step of length 2
  // without the flag and 0.5 with it.
  if (flag != 0) step = step * r.last_ground_factor;
  Store(VectorAt(out), step);
}
VDK_GUEST_FUNCTION(kComputeDriftStep, ComputeDriftStep);

void RecordFrameOffset(uint32_t record, float dt) {
  vdk::guest::Enter(kRecordFrameOffset);
  MotionRecord& r = RecordAt(record);
  if (!HasExtendedPart(r)) return;
  // Only a selector of exactly 1.0 leaves the ground factor out; any other value, NaN included,
  // applies it.
  const uint32_t use_factor = r.drift_selector == *image::kOne ? 0 : 1;
  vdk::guest::StackLocal<Vector3> step;
  ComputeDriftStep(step.address(), record, dt, use_factor);
  // Overwrites the last frame's offset instead of adding to it; pending_offset is read but not
  // cleared here.
  Store(r.frame_offset, Load(*step.ptr()) + Load(r.pending_offset));
}
VDK_GUEST_FUNCTION(kRecordFrameOffset, RecordFrameOffset);

}  // namespace tavo::motion::camera
