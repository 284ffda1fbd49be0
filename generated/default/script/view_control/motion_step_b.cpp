// Motion step B: one update of a view motion record that keeps the driven object at a distance
// and pitch from its subject, steered by the axes, with the obstacle probe, the recentre, the
// published state variables and the aim marker; and the helpers its workers share.
//
// A record no set-up filled (no driven or subject node, no position addresses) or a current
// state record without its blocks is not stepped: the step answers 0 and changes nothing.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "script/queries/segment_trace_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_b_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {

namespace step_b {

namespace {

using engine::objects::ObjectStateBlock;

inline constexpr uint32_t kFlagWordA = offsetof(ObjectStateBlock, half_70);
inline constexpr uint32_t kFlagWordB = offsetof(ObjectStateBlock, half_72);

void MarkFlagWord(uint32_t offset, uint16_t mask, bool set) {
  const auto s = StateRecord();
  typed_values::kUpdateFlagWords(s.address(), s->current_block + offset, s->initial_block + offset,
                                 s->saved_block + offset, kSnapshotOnly, set ? 1 : 0, mask);
}

// The record is set up and its object's state record has its four blocks.
bool IsSteppable(MotionRecordRef r) {
  if (r->driven_node == 0 || r->subject_node == 0 || r->subject_position == 0 ||
      r->driven_position == 0 || r->subject_motion == 0) {
    return false;
  }
  const auto s = StateRecord();
  return s.address() != 0 && s->default_block != 0 && s->current_block != 0 &&
         s->initial_block != 0 && s->saved_block != 0;
}

}  // namespace

void MarkFlagA(uint16_t mask, bool set) {
  MarkFlagWord(kFlagWordA, mask, set);
}
void MarkFlagB(uint16_t mask) {
  MarkFlagWord(kFlagWordB, mask, true);
}
void SetStateFloat(uint32_t id, uint32_t scope, float value) {
  SetStateFloatById(kMotionGlobals->current_state_record, id, scope, kOpSet, value);
}

int32_t FrameTicks() {
  return static_cast<int32_t>(uint32_t{*engine::game::kFrameTimeCount});
}

LocalVector HitPoint() {
  return Load(queries::kTraceState.Field(&queries::TraceState::hit_point));
}
LocalVector HitNormal() {
  return Load(queries::kTraceState.Field(&queries::TraceState::hit_normal));
}
uint32_t HitObject() {
  return queries::kTraceState->hit_node;
}

}  // namespace step_b

using namespace step_b;

uint32_t MotionStepB(uint32_t address) {
  vdk::guest::Enter<"MotionStepB">();
  const MotionRecordRef r(address);
  ResetMotionRecordIfRequested(address);
  if (PointedByte(r->variable_slots[kSlotGateByte]) != 0 && r->input_c_off == 0) return 3;
  if (!IsSteppable(r)) return 0;

  vectors::kReadFollowAxes(address);
  const auto params = kMotionParamBlock;
  r->base_pitch = params->base_pitch_b;
  r->lowest_pitch = *image::kImageFloat12D04;
  r->highest_pitch = *image::kImageFloatF400;
  r->nominal_distance = params->nominal_distance_b;
  r->distance = params->nominal_distance_b;

  const auto look = r.Field(&ViewMotionRecord::look_direction);
  NegatedNodeAxisY(look.address(), r->driven_node);
  ComputeStickMoveVectors(address);
  UpdateSubjectStateFlags(address);
  {
    vdk::guest::StackLocal<Vector3> facing;
    NegatedNodeAxisY(facing.address(), r->subject_node);
    r->facing_angle = SignedAngleXY(look.address(), facing.address());
  }
  UpdateFacingOffsetVector(address);
  if (*kMotionAimLock == 0) UpdatePitch(address);
  if (r->target_mode == 0) UpdateHeadingFromInput(address);
  FlagTurnWhileLinked(address);
  ComputeOrbitTargetPoint(r.Field(&ViewMotionRecord::target_point).address(), address, 0);
  UpdateObstacleProbe(address);
  UpdateRecentre(address);
  UpdateDerivedPitch(address);
  ApplyPitchDistanceLimit(address);
  PublishMotionState(address);

  if (r->turn_following == 0) {
    const float q = *image::kImageFloat56A4 * r->distance;
    const float root = std::sqrt(q);
    float d = static_cast<float>(static_cast<double>(root) * *image::kImageDouble151D0);
    const float upper = *image::kImageFloat9BE4;
    if (d > upper) {
      d = upper;
    } else if (kMotionGlobals->input_c_active != 0 || kMotionGlobals->input_d_active != 0) {
      d = upper;
    } else if (d < *image::kOne) {
      d = *image::kOne;
    }
    SetStateFloat(kVarDistanceShown, kPermanent, d);
  }
  UpdateAimMarker(address);

  CopyWords(r.Field(&ViewMotionRecord::last_position), vdk::GuestPtr<Vector3>(r->driven_position));
  CopyWords(r.Field(&ViewMotionRecord::last_look_direction), look);
  return 0;
}

}  // namespace tavo::script::view_control
