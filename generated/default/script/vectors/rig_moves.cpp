// The rig's moves on the context: the placement (distance and angles) that holds the follower at
// a point, a move begun toward a point, the move kept on the line through its goal toward the
// pivot point, the move cancelled, and the limit on a point while a move runs.
//
// A context without its state record or saved block (or, where it is needed, its current block)
// is left alone, and a point at the pivot point keeps the block's angles unmeasured rather than
// measuring a zero vector.
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/spot_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;
using namespace spots;

namespace {

// x, y and z products and their two sums, each rounded on its own.
float UnfusedDot(const HostVec3& a, const HostVec3& b) {
  const float xy = a.x * b.x + a.y * b.y;
  return xy + a.z * b.z;
}

using vdk::guest::StackLocal;
using Local3 = StackLocal<engine::transform::Vector3>;

inline constexpr uint32_t kTuneMoveLimit = 4;          // counts, +72
inline constexpr uint16_t kTuneNoConstraint = 0x0008;  // word_7c

engine::objects::component::StateRef StateRefOf(const ObjectMotionContext& c) {
  return engine::objects::component::StateRef(c.state_record);
}

}  // namespace

void CaptureRigPlacement(uint32_t context, uint32_t point) {
  vdk::guest::Enter(kCaptureRigPlacement);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  const Local3 dir;
  ComputeRigLookDirection(context, dir.address());
  const Local3 e;
  const HostVec3 offset = Sub(Load(point), Load(Address(c.reference)));
  Store(e.address(), offset);
  const float distance = Length(offset);
  const StackLocal<vdk::be_f32> yaw;
  const StackLocal<vdk::be_f32> pitch;
  ObjectStateBlock& block = BlockAt(c.saved_block);
  *yaw = Param(block, kBaseYaw);
  *pitch = Param(block, kBasePitch);
  if (!IsZero(offset)) {
    typed_values::kComputeAnglePair(c.saved_block, dir.address(), e.address(), yaw.address(),
                                    pitch.address(), Address(c.words_b8[0]));
  }
  block.parameters[kDistanceMin] = distance;
  block.parameters[kDistanceMax] = distance;
  block.parameters[kBaseYaw] = float{*yaw};
  block.parameters[kBasePitch] = float{*pitch};
}
VDK_GUEST_FUNCTION(kCaptureRigPlacement, CaptureRigPlacement);

void CaptureRigPlacementCurrent(uint32_t context, uint32_t point) {
  ObjectMotionContext& c = Context(context);
  if (c.current_block == 0) return;
  const uint32_t saved = c.saved_block;
  c.saved_block = uint32_t{c.current_block};
  CaptureRigPlacement(context, point);
  Context(context).saved_block = saved;
}

void BeginRigMoveTo(uint32_t context, uint32_t goal) {
  vdk::guest::Enter(kBeginMoveToSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c) || c.current_block == 0) return;
  ObjectStateRecord& record = StateOf(c);
  const Local3 target;  // the goal may lie in the record the steps rewrite
  CopyWords(target.address(), goal);
  record.byte_76 = 0;
  engine::objects::kSaveInitialObjectState(StateRefOf(c));
  CaptureRigPlacementCurrent(context, target.address());
  record.state = kStateMoving;
  record.flags_75 = record.flags_75 | kFlags117SpotRequested;
  ObjectStateBlock& saved = BlockAt(c.saved_block);
  const ObjectStateBlock& current = BlockAt(c.current_block);
  for (uint32_t index : {kBaseYaw, kBasePitch, kDistanceMin, kDistanceMax}) {
    vdk::guest::At<vdk::be_u32>(ParamAddress(saved, index)) =
        uint32_t{vdk::guest::At<vdk::be_u32>(ParamAddress(current, index))};
  }
  kComputeContextSpot(context);
  CopyWords(Address(record.move_start), Address(c.position));
  CopyWords(Address(record.move_goal), target.address());
}
VDK_GUEST_FUNCTION(kBeginMoveToSpot, BeginRigMoveTo);

void CancelRigMove(uint32_t context) {
  vdk::guest::Enter(kResetToIdleSpot);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  record.state = kStateIdle;
  engine::objects::kRestoreInitialObjectState(StateRefOf(c));
  engine::objects::kResetSavedFromInitial(StateRefOf(c));
  record.flags_75 = (record.flags_75 | kFlags117SpotRequested) & ~kFlags117MarkPending;
  UpdateContextSpot(context);
}
VDK_GUEST_FUNCTION(kResetToIdleSpot, CancelRigMove);

void ConstrainRigMove(uint32_t context) {
  vdk::guest::Enter(kRetargetAlongMark);
  ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return;
  ObjectStateRecord& record = StateOf(c);
  const HostVec3 goal = Load(Address(record.move_goal));
  HostVec3 v = Sub(Load(Address(c.spot)), goal);
  const HostVec3 e = Sub(Load(Address(c.reference)), goal);
  HostVec3 constrained = goal;
  if (c.linked_moving != 0 &&
      (engine::objects::kMotionParameters->word_7c & kTuneNoConstraint) == 0 && !IsZero(v) &&
      !IsZero(e) && Length(e) != 0.0f) {  // a pivot too near the goal to square is on it
    const HostVec3 n = Scale(e, *image::kOne / Length(e));
    // In place, each component with the partly updated v; only the first dot product fuses.
    v.x = n.x * Dot(v, n);
    v.y = n.y * UnfusedDot(v, n);
    v.z = n.z * UnfusedDot(v, n);
    constrained = Add(goal, v);
  }
  const Local3 point;
  Store(point.address(), constrained);
  Store(Address(c.words_a0[3]), Sub(constrained, Load(Address(c.position))));
  Store(Address(c.spot), constrained);
  CaptureRigPlacementCurrent(context, point.address());
  Store(Address(record.move_goal), constrained);
}
VDK_GUEST_FUNCTION(kRetargetAlongMark, ConstrainRigMove);

uint32_t CheckRigMoveLimit(uint32_t context, uint32_t point) {
  vdk::guest::Enter(kCanRetargetTo);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c)) return 1;
  const ObjectStateRecord& record = StateOf(c);
  if (record.state == kStateIdle) return 1;
  const auto count =
      static_cast<int16_t>(uint16_t{engine::objects::kMotionParameters->counts[kTuneMoveLimit]});
  const float limit =
      static_cast<float>(count) * *image::kImageFloat5DA8 * *engine::game::kFrameTickLength;
  if (!(limit > record.still_time)) return 1;
  if ((record.flags_75 & kFlags117MarkPending) == 0) return 1;
  const HostVec3 start = Load(Address(record.move_start));
  const float reach = Length(Sub(Load(Address(record.move_goal)), start)) + *image::kHalf;
  return Length(Sub(Load(point), start)) > reach ? 1 : 0;
}
VDK_GUEST_FUNCTION(kCanRetargetTo, CheckRigMoveLimit);

}  // namespace tavo::script::vectors
