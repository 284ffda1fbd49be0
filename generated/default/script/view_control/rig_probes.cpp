// Function built-ins that run part of the follower rig for an object and answer the position it
// produces instead of applying it: the rig's frame point, and the goal of a pending rig update.
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/rig_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using typed_values::ObjectMotionContext;
using vdk::guest::At;
using vdk::guest::StackLocal;

using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// Takes the components as raw 32-bit words, so float bit patterns reach the script value without
// any conversion.
void StoreVectorWords(uint32_t result, uint32_t x, uint32_t y, uint32_t z) {
  const interpreter::ValueRef value(result);
  value->word[0] = x;
  value->word[1] = y;
  value->word[2] = z;
  value->type = interpreter::kVectorValue;
}
// `words` is the guest address of three consecutive words. All three are read before the first
// store, so `result` may overlap the source.
void StoreVectorFrom(uint32_t result, uint32_t words) {
  StoreVectorWords(result, At<vdk::be_u32>(words), At<vdk::be_u32>(words + 4),
                   At<vdk::be_u32>(words + 8));
}
void StoreFallbackVector(uint32_t result) {
  const uint32_t c = *image::kZero.As<vdk::be_u32>();
  StoreVectorWords(result, c, c, c);
}

}  // namespace

// Takes no script arguments, so every path returns `first` unchanged. The point is computed in a
// local context and copied out before that context goes away.
uint32_t FuncRigFramePoint(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncRigFramePoint">();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const uint32_t state = TargetRigStateRecord(target);
  // An object without a state record, or without a pivot reference, has no frame point: the
  // answer is the fallback vector.
  if (state == 0) {
    StoreFallbackVector(result);
    return first;
  }
  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(state));
  const StackLocal<ObjectMotionContext> context;
  typed_values::kBuildRigContext(target, context.address());
  // By this point the state copy has already been made; only the rig steps are skipped.
  if (BlockRef(context->current_block)->target_node == 0) {
    StoreFallbackVector(result);
    return first;
  }
  const BlockRef saved(context->saved_block);
  // The whole halfword is kept, so the restore after the run also drops any change the two steps
  // make to it. With flags 0x1020 the steps see 0x0021, and 0x1020 is back afterwards.
  const uint16_t flags = saved->half_72;
  saved->half_72 = static_cast<uint16_t>((flags | kRigProbeSetFlag) & ~kRigProbeClearFlag);
  vectors::kResolveRigReferences(context.address());
  vectors::kComputeRigFrame(context.address());
  saved->half_72 = flags;
  StoreVectorFrom(result, context.address() + offsetof(ObjectMotionContext, words_a0));
  return first;
}

// Answers the target's present position when no rig state is pending; otherwise runs the rig as
// ProcApplyPendingRigState does, but reads the chosen goal instead of finishing the move.
uint32_t FuncRigGoalPosition(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncRigGoalPosition">();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  const vdk::GuestPtr<ObjectStateRecord> state(TargetRigStateRecord(target));
  if (state.address() == 0) return first;
  if (state->byte_17c == 0) {
    // `target` is not 0 here, because a zero target has no state record. The translation lies 48
    // bytes into the matrix, after three rows of 16 bytes.
    const auto global = vdk::GuestPtr<engine::scene::SceneNode>(target)->global.get();
    if (global.address() != 0)
      StoreVectorFrom(result, global.address() + offsetof(engine::transform::Transform, matrix) +
                                  3 * 16);
    return first;
  }
  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(state.address()));
  const StackLocal<ObjectMotionContext> context;
  typed_values::kBuildRigContext(target, context.address());
  // Same switch setup as SetRigSwitches in rig_procedures.cpp, and it must come before the rig
  // steps. Flags 0x4000 give fixed orientation 1 and hold aim 0; 0x4020 gives 1 and 1.
  const uint16_t flags = BlockRef(context->saved_block)->half_72;
  *kRigFixedOrientation = static_cast<uint8_t>((flags >> 14) & 1);
  *kRigHoldAim = static_cast<uint8_t>((flags >> 5) & 1);
  *kRigRunOutsideScripts = 1;
  // The same four steps in the same order as RunRigGeometry; a change to one sequence belongs in
  // the other too.
  vectors::kResolveRigReferences(context.address());
  vectors::kComputeRigFrame(context.address());
  vectors::kPrepareRigSettings(context.address());
  vectors::kRunRigUpdateStep(context.address());
  if (BlockRef(state->current_block)->target_node == 0) return first;
  vectors::kSetRigGoalToFreeSpot(context.address());
  // The mode tells whether the call above chose a spot; `move_goal` is read only then.
  if (state->state == kRigMoveModeGoal) {
    StoreVectorFrom(result, state.Field(&ObjectStateRecord::move_goal).address());
    // Consumes the pending state, so the next call answers from the global transform unless it is
    // set again. Without a goal it stays pending and the next call runs the rig again.
    state->byte_17c = 0;
  } else {
    StoreFallbackVector(result);
  }
  // Resets the move mode in both cases, so the goal chosen for this answer does not remain as a
  // move in progress.
  state->state = 0;
  return first;
}

}  // namespace tavo::script::view_control
