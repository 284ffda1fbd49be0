// Dispatcher A: one update step of a view motion record. It refreshes the step's inputs and
// tuning, probes above the driven object, steers pitch and yaw from the controller inputs, aims
// the reticle (free or subject mode), lowers the current distance where the situation asks for
// it, and publishes distance, pitch and yaw as state variables of the driven object.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_a_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

namespace {

inline constexpr uint32_t kSetOp = 1;
inline constexpr uint32_t kPermanent = 0;
inline constexpr uint32_t kSnapshotOnly = 1;
inline constexpr uint32_t kDistanceMinVariable = 573;
inline constexpr uint32_t kDistanceMaxVariable = 574;
inline constexpr uint32_t kPitchVariable = 579;
inline constexpr uint32_t kYawVariable = 577;
inline constexpr uint32_t kFreeTurnVariables[] = {584, 581};

void Publish(uint32_t id, float value) {
  SetStateFloatById(kMotionGlobals->current_state_record, id, kPermanent, kSetOp, value);
}

// The subject is in the record's second state (tested first) or its focus state.
bool SubjectInSteeringState(MotionRecordRef record) {
  return vectors::kHasCurrentStateId(record->subject_node, record->second_state) != 0 ||
         vectors::kHasCurrentStateId(record->subject_node, record->focus_state) != 0;
}

}  // namespace

uint32_t MotionStepA(uint32_t record_address) {
  vdk::guest::Enter(kMotionStepA);
  const MotionRecordRef record(record_address);

  ResetMotionRecordIfRequested(record_address);
  NegatedNodeAxisY(record.Field(&ViewMotionRecord::look_direction).address(), record->driven_node);
  vectors::kReadAimInputs(record_address);
  vectors::kApplyFollowPresetA(record_address);
  vectors::kApplySubjectStateTuning(record_address);
  const uint32_t axis = record.Field(&ViewMotionRecord::subject_axis).address();
  GetNodeAxisY(axis, record->subject_node);
  vectors::kSetStateVectorsAndFlag4000(kMotionGlobals->current_state_record, kPermanent, 1, axis,
                                       kReferenceAxis.address());
  // The overhead probe: its hit point (zeros for none) into the record every step.
  vectors::kTraceFromFollowTarget(record_address);

  UpdatePitchFromInput(record_address);
  const bool free_mode = record->free_mode != 0;
  if (SubjectInSteeringState(record)) {
    if (free_mode) {
      vectors::kStepYawLinear(record_address);
    } else {
      vectors::kStepYawCurved(record_address);
    }
  } else {
    *record.Field(&ViewMotionRecord::yaw_offset).As<vdk::be_u32>() =
        uint32_t{*image::kZero.As<vdk::be_u32>()};
  }
  if (free_mode) {
    UpdateReticleFreeMode(record_address);
  } else {
    UpdateReticleSubjectMode(record_address);
  }
  vectors::kRestoreOrbitAngle(record_address);
  if (!free_mode) {
    DetectSubjectTurn(record_address);
    FollowSubjectTurn(record_address);
  }
  ShortenForSideObstacles(record_address);
  ShortenForLowPitch(record_address);
  RaiseLookOffsetWhenClose(record_address);

  Publish(kDistanceMinVariable, record->distance);
  Publish(kDistanceMaxVariable, record->distance);
  Publish(kPitchVariable, record->published_pitch);
  Publish(kYawVariable, record->yaw_offset);

  if (free_mode &&
      std::fabs(static_cast<float>(int32_t{kMotionGlobals->input_c})) > *image::kImageFloat99EC) {
    for (const uint32_t id : kFreeTurnVariables)
      SetStateFloatById(kMotionGlobals->current_state_record, id, kSnapshotOnly, kSetOp,
                             *kFreeTurnStateValue);
    vdk::guest::StackLocal<Vector3> position;
    vectors::kComputeFreeModePosition(position.address(), record_address);
    SetStatePositionVector(record_address, kSnapshotOnly, 1, position.address());
  }
  return 0;
}
VDK_GUEST_FUNCTION(kMotionStepA, MotionStepA);

}  // namespace tavo::script::view_control
