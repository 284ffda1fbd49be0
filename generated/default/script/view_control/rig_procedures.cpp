// Script procedures around the follower rig: one field of the rig tuning block, its save and
// restore, the engine's script byte, and the two procedures that apply an object's pending rig
// state and restart its rig.
#include <bit>

#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/rig_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using builtins::ArgumentReader;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using typed_values::ObjectMotionContext;
using vdk::guest::At;
using vdk::guest::StackLocal;

using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

uint32_t FlagWordB(uint32_t block) {
  return block + offsetof(ObjectStateBlock, half_72);
}

// The flags of the saved block into the two rig switches, and the rig's run marker, as every rig
// run outside the per-frame scripts sets them.
void SetRigSwitches(uint32_t saved_block) {
  const uint16_t flags = BlockRef(saved_block)->half_72;
  *kRigFixedOrientation = static_cast<uint8_t>((flags >> 14) & 1);
  *kRigHoldAim = static_cast<uint8_t>((flags >> 5) & 1);
  *kRigRunOutsideScripts = 1;
}

void RunRigGeometry(uint32_t context) {
  vectors::kResolveRigReferences(context);
  vectors::kComputeRigFrame(context);
  vectors::kPrepareRigSettings(context);
  vectors::kRunRigUpdateStep(context);
}

}  // namespace

uint32_t TargetStateRecord(uint32_t target) {
  const uint32_t record = engine::objects::NodeStateRecordOf(target);
  // The record comes from level data.
  return vdk::guest::Holds<ObjectStateRecord>(record) ? record : 0;
}

uint32_t TargetRigStateRecord(uint32_t target) {
  const uint32_t record = TargetStateRecord(target);
  if (record == 0) return 0;
  // Its four block words come from level data too: the rig steps read and write every block.
  const ObjectStateRecord& r = At<ObjectStateRecord>(record);
  for (const uint32_t block : {uint32_t{r.default_block}, uint32_t{r.current_block},
                               uint32_t{r.initial_block}, uint32_t{r.saved_block}}) {
    if (!vdk::guest::Holds<ObjectStateBlock>(block)) return 0;
  }
  return record;
}

uint32_t ProcSetRigParam(uint32_t owner, uint32_t first) {
  vdk::guest::Enter<"ProcSetRigParam">();
  ArgumentReader args(owner, first);
  const uint32_t target = builtins::ResolveProcedureTarget(owner, args.own_index());
  const int32_t selector = static_cast<int32_t>(args.RawWord());
  const uint32_t value_word = args.RawWord();
  const float value = std::bit_cast<float>(value_word);
  const uint16_t bits = static_cast<uint16_t>(vdk::ppc::ConvertToInt32TowardZero(value));
  const StateRef state(TargetStateRecord(target));
  engine::objects::MotionParameterBlock& tuning = *kRigTuning;
  // Selectors 0 and below would address the words before the block: they write nothing.
  if (selector == kRigSelectorFlags) {
    if ((bits & kRigFlagClearsSnapshot) != 0) {
      if (state.address() != 0) state->flags_74 = uint8_t{state->flags_74} & ~1u;
      tuning.word_7c = static_cast<uint16_t>(tuning.word_7c & ~bits);
    } else {
      tuning.word_7c = static_cast<uint16_t>(tuning.word_7c | bits);
    }
  } else if (selector >= 1 && selector <= 16) {
    At<vdk::be_u32>(kRigTuning.address() + 4 * static_cast<uint32_t>(selector - 1)) = value_word;
  } else if (selector >= 17 && selector <= 22) {
    tuning.counts[selector - 17] = bits;
  } else if (selector >= 30 && selector <= 38) {
    At<vdk::be_u32>(kRigTuning.address() + offsetof(engine::objects::MotionParameterBlock, floats_b) +
                    4 * static_cast<uint32_t>(selector - 30)) = value_word;
  } else if (selector == kRigSelectorClearFlags) {
    tuning.word_7c = static_cast<uint16_t>(tuning.word_7c & ~bits);
  } else if (selector >= 41 && selector <= 43) {
    At<vdk::be_u32>(kRigTuning.address() + kRigTuningTailFloats +
                    4 * static_cast<uint32_t>(selector - 41)) = value_word;
  } else if (selector == kRigSelectorPending) {
    if (state.address() != 0) state->byte_17c = value == *image::kZero ? 0 : 1;
  }
  return args.next();
}

uint32_t ProcSaveRestoreRigParams(uint32_t, uint32_t first) {
  vdk::guest::Enter<"ProcSaveRestoreRigParams">();
  const uint32_t index = builtins::OwnIndex(first);
  const int32_t size = static_cast<int32_t>(sizeof(engine::objects::MotionParameterBlock));
  if (index == kProcSaveRigParams)
    typed_values::kCopyBytes(kRigTuningBackup.address(), kRigTuning.address(), size);
  else if (index == kProcRestoreRigParams)
    typed_values::kCopyBytes(kRigTuning.address(), kRigTuningBackup.address(), size);
  return first;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, kProcSaveRigParams, ProcSaveRestoreRigParams);
VDK_GUEST_SLOT(interpreter::kProcedureTable, kProcRestoreRigParams, ProcSaveRestoreRigParams);

uint32_t ProcSetEngineByte(uint32_t owner, uint32_t first) {
  vdk::guest::Enter<"ProcSetEngineByte">();
  ArgumentReader args(owner, first);
  *engine::game::kScriptEngineByte = args.RawByte();
  return args.next();
}

uint32_t ProcApplyPendingRigState(uint32_t owner, uint32_t first) {
  vdk::guest::Enter<"ProcApplyPendingRigState">();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  const StateRef state(TargetRigStateRecord(target));
  if (state.address() == 0) return first;
  if (state->byte_17c == 0) {
    const auto global = vdk::GuestPtr<engine::scene::SceneNode>(target)->global.get();
    if (global.address() != 0) {
      const uint32_t translation =
          global.address() + offsetof(engine::transform::Transform, matrix) + 3 * 16;
      const uint32_t fixed = state.Field(&ObjectStateRecord::fixed_position).address();
      for (uint32_t i = 0; i < 12; i += 4)
        At<vdk::be_u32>(fixed + i) = uint32_t{At<vdk::be_u32>(translation + i)};
    }
    typed_values::kUpdateFlagWords(state.address(), FlagWordB(state->current_block),
                                   FlagWordB(state->initial_block), FlagWordB(state->saved_block),
                                   1, 1, kRigFlagFixedPosition);
    return first;
  }
  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(state.address()));
  const StackLocal<ObjectMotionContext> context;
  typed_values::kBuildRigContext(target, context.address());
  SetRigSwitches(context->saved_block);
  RunRigGeometry(context.address());
  if (BlockRef(state->current_block)->target_node != 0) {
    vectors::kSetRigGoalToFreeSpot(context.address());
    vectors::kFinishRigMove(context.address());
    const BlockRef saved(state->saved_block);
    saved->half_70 = static_cast<uint16_t>(saved->half_70 | kRigFlagsAfterMove);
    if (engine::game::kGetSharedStateByte() == 0) state->byte_17c = 0;
  }
  return first;
}

uint32_t ProcRestartRig(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kProcRestartRig);
  const uint32_t target = builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  const StateRef state(TargetRigStateRecord(target));
  if (state.address() == 0) return first;
  const engine::objects::component::StateRef record(state.address());
  engine::objects::kSetStateRecordByte598(record, 0);
  engine::objects::kSaveObjectStateCopy(record);
  // A pivot reference naming no placed node is none: the context's build and the motion reset
  // would read its transform.
  const uint32_t pivot = BlockRef(state->saved_block)->target_node;
  if (pivot != 0 && engine::scene::PlacedGlobalTransform(pivot) == 0) return first;
  const StackLocal<ObjectMotionContext> context;
  typed_values::kBuildRigContext(target, context.address());
  engine::objects::kResetStateRecordMotion(record);
  if (pivot == 0) return first;
  // The pivot's object, its motion link and motion record, each only when whole in memory.
  const uint32_t pivot_object = vdk::GuestPtr<engine::scene::SceneNode>(pivot)->owner;
  if (!vdk::guest::Holds<engine::objects::GameObject>(pivot_object)) return first;
  const uint32_t link = vdk::GuestPtr<engine::objects::GameObject>(pivot_object)->motion_link;
  if (!vdk::guest::Holds<vdk::be_u32>(link)) return first;
  const uint32_t motion = engine::objects::kGetFirstWord(link);
  if (!vdk::guest::HoldsBytes(motion, offsetof(RigPivotMotion, status) + 4)) return first;
  const vdk::GuestPtr<RigPivotMotion> pivot_motion(motion);
  // A pivot whose motion follows outside changes (bit 0x80 of flags2 clear) would have the camera
  // layer refresh its motion here; that routine has no known entry and nothing of it is read back,
  // so it is not called.
  if (state->byte_17c == 0 && (pivot_motion->state_flags >> kPivotAsksPendingBit & 1) != 0)
    state->byte_17c = 1;
  // A pivot motion without its sub-record (or one naming no whole sub-record) has no samples.
  const uint32_t samples = pivot_motion->status;
  if (vdk::guest::Holds<RigPivotSamples>(samples)) {
    const vdk::GuestPtr<RigPivotSamples> y(samples);
    const auto motion_words = y.Field(&RigPivotSamples::sample_motion).As<vdk::be_u32>();
    const bool still =
        ((uint32_t{motion_words[0]} | uint32_t{motion_words[1]} | uint32_t{motion_words[2]}) &
         0x7FFFFFFFu) == 0;
    if (!still) {
      using engine::objects::component::VectorRef;
      engine::objects::kPushVectorHistoryA(
          record, VectorRef(y.Field(&RigPivotSamples::sample_offset).address()));
      engine::objects::kPushVectorHistoryB(
          record, VectorRef(y.Field(&RigPivotSamples::sample_motion).address()));
      const float frame = static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
      engine::objects::kPushFloatHistory(record, frame * *kRigSampleWeightScale);
    }
  }
  vectors::kSettleRig(context.address());
  typed_values::kCopyRigValuesToOwner(context.address());
  state->flags_74 = 0;
  return first;
}
VDK_GUEST_FUNCTION(kProcRestartRig, ProcRestartRig);

}  // namespace tavo::script::view_control
