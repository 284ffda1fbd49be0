// One update of an object's scripted behaviour on its context: the stand-still timer, the engine's
// reset, the two flag copies, the points and spots, the end of a go-to-spot request, one restart
// on arrival, the state machine and the three distances.
//
// A context without its state record, saved or current block runs nothing; an object without its
// motion part counts as standing still.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/behaviour_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using namespace behaviour;

namespace {

// Pass 0 may ask for one restart. On pass 1 the test pass + 1 < 2 is false, so an arrival repeats
// the steps once and can't loop.
inline constexpr uint32_t kMaxPasses = 2;

// Reads the constant's bit pattern, so callers store it with an integer move and no float
// conversion takes part.
uint32_t Word(vdk::GuestPtr<vdk::be_f32> constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

void StoreParamWord(ObjectStateBlock& block, uint32_t index, uint32_t word) {
  vdk::guest::At<vdk::be_u32>(ParamAddress(block, index)) = word;
}

// The speed test is strict: an object moving at exactly the threshold counts as moving and has its
// timer zeroed.
void UpdateStandStill(const ObjectMotionContext& c, ObjectStateRecord& record) {
  float speed = 0.0f;
  if (const uint32_t sub_record = SubRecordOf(c); sub_record != 0) {
    const HostVec3 v =
        Load(Address(vdk::guest::At<typed_values::MotionSubRecord>(sub_record).velocity));
    speed = static_cast<float>(std::sqrt(static_cast<double>(LengthSquared(v))));
  }
  if (speed < TuneA(kTuneStandStillSpeed)) {
    record.flags_74 = record.flags_74 | kFlags116StandingStill;
    // The stored 16 bits are reread as signed before widening, so 0xFFFF counts as -1 and not as
    // 65535.
    const auto count = static_cast<int16_t>(
        uint16_t{engine::objects::kMotionParameters->counts[kTuneStandStillLimit]});
    const float limit =
        static_cast<float>(count) * *image::kImageFloat5DA8 * *engine::game::kFrameTickLength;
    // The test comes before the addition, so the timer can end past the limit: with a limit of
    // 100, a time of 99 and a frame count of 3 it stops at 102.
    if (record.still_time < limit) {
      record.still_time =
          record.still_time + static_cast<float>(uint32_t{*engine::game::kFrameTimeCount});
    }
  } else {
    vdk::guest::At<vdk::be_u32>(Address(record.still_time)) = Word(image::kZero);
  }
}

// The order matters: the engine's reset runs first, then the whole current block replaces the
// saved one, and only then are the values below written. Done before the copy, they would be lost
// when saved is the record's own saved block.
void ResetToCurrentBlock(ObjectStateRecord& record, ObjectStateBlock& saved) {
  engine::objects::kResetObjectState(
      engine::objects::component::StateRef(vdk::guest::AddressOf(&record)));
  vdk::crt::Memcpy(record.saved_block, record.current_block, sizeof(ObjectStateBlock));
  const uint32_t two = Word(image::kTwo);
  const uint32_t zero = Word(image::kZero);
  // Equal minimum and maximum leave a single permitted distance instead of a range.
  StoreParamWord(saved, kDistanceMin, two);
  StoreParamWord(saved, kDistanceMax, two);
  // The loop relies on the parameter indices from kBaseYaw to kPitchRange being contiguous and
  // includes both ends; an index inserted between them is zeroed too.
  for (uint32_t i = kBaseYaw; i <= kPitchRange; ++i)
    StoreParamWord(saved, i, zero);
  saved.half_70 = kFlagsAReset;
  saved.half_72 = kFlagsBReset;
  record.flags_75 = 0;
  record.flags_74 = 0;
  record.state = kStateReset;
}

bool Arrived(const ObjectMotionContext& c) {
  return typed_values::kIsWithinDistance(Address(c.position), Address(c.spot),
                                         TuneA(kTuneArrivalRadius)) != 0;
}

// A request can stand in the record's bit or in the saved block's bit, and either is enough. It
// ends on arrival, but also without arrival when the aim or behaviour is fixed or the object is
// held.
void EndGoToSpot(const ObjectMotionContext& c, ObjectStateRecord& record, ObjectStateBlock& saved) {
  const uint16_t flags = saved.half_72;
  const bool requested =
      (record.flags_75 & kFlags117SpotRequested) != 0 || (flags & kFlagsBGoToSpot) != 0;
  if (!requested) return;
  const bool ends = (flags & (kFlagsBFixedAim | kFlagsBFixed)) != 0 ||
                    (record.flags_74 & kFlags116Held) != 0 || Arrived(c);
  if (!ends) return;
  // The current block loses the bit as well, because ResetToCurrentBlock copies that block over
  // the saved one and would otherwise bring the finished request back.
  ObjectStateBlock& current = BlockAt(c.current_block);
  current.half_72 = current.half_72 & ~kFlagsBGoToSpot;
  saved.half_72 = saved.half_72 & ~kFlagsBGoToSpot;
  record.flags_75 = record.flags_75 & ~kFlags117SpotRequested;
  record.byte_76 = 0;
}

void RunStateMachine(uint32_t context, ObjectStateRecord& record) {
  if (record.state == kStateIdle || record.state == kStateMoving) {
    kUpdateSpotSearch(context);
    kSpotSearchStepA(context);
    kSpotSearchStepB(context);
  }
  // The state is read again here, so a change made during the three search steps above takes
  // effect in the same update.
  switch (uint32_t{record.state}) {
    case kStateIdle:
      kUpdateRetargeting(context);
      break;
    case kStateMoving:
      kRecheckSpotPeriodically(context);
      kUpdateRetargeting(context);
      break;
    case kStateMarked:
      kMoveToMarkedSpot(context);
      break;
    // Both states become idle within the same update, so UpdateObjectBehaviour finds kStateIdle
    // afterwards and goes on to clear the move fields.
    case kStateReset:
    case kStateBothSources:
      record.state = kStateIdle;
      break;
    default:
      break;
  }
}

}  // namespace

void UpdateObjectBehaviour(uint32_t context) {
  vdk::guest::Enter(kUpdateObjectBehaviour);
  const ObjectMotionContext& c = Context(context);
  if (!HasRecords(c) || c.current_block == 0) return;
  ObjectStateRecord& record = StateOf(c);
  ObjectStateBlock& saved = BlockAt(c.saved_block);
  for (uint32_t pass = 0; pass < kMaxPasses; ++pass) {
    *kSegmentGeometryTestEnabled = 1;
    UpdateStandStill(c, record);
    // The record's own block pointers are tested, not the context's, since the copy in the reset
    // goes through them.
    if (*kBehaviourResetFlag != 0 && record.saved_block != 0 && record.current_block != 0) {
      ResetToCurrentBlock(record, saved);
    }
    if (saved.target_node != 0 && saved.word_6c != 0) {
      record.flags_75 = record.flags_75 & ~kFlags117MarkPending;
      saved.half_72 = saved.half_72 | kFlagsBBothSources;
      record.state = kStateBothSources;
    }
    *kConeLockFlag = (saved.half_72 & kFlagsBFixedOrientation) != 0 ? 1 : 0;
    *kSpotHoldFlag = (saved.half_72 & kFlagsBHoldAim) != 0 ? 1 : 0;
    // ComputeAimPoint builds on the reference point that BlendContextPoints writes, so the blend
    // has to come first.
    BlendContextPoints(context);
    ComputeAimPoint(context);
    kComputeAlternateSpot(context);
    ComputeContextSpot(context);
    // TestSpotChange stands last so that it runs only when every other condition holds. Only the
    // low byte of its result counts.
    if ((record.flags_74 & kFlags116Held) == 0 && saved.target_node != 0 && *kSpotHoldFlag == 0 &&
        (record.flags_75 & kFlags117MarkPending) == 0 && (saved.half_72 & kFlagsBFixed) == 0 &&
        (TestSpotChange(context, Address(c.spot)) & 0xFF) != 0) {
      ComputeContextSpot(context);
    }
    EndGoToSpot(c, record, saved);
    const bool restart =
        pass + 1 < kMaxPasses &&
        (engine::objects::kMotionParameters->word_7c & kTuneArrivalEndsMark) != 0 &&
        record.state == kStateMoving && c.linked_moving != 0 && Arrived(c);
    // The loop is left here in the usual case; below this, the state goes back to idle and the
    // points and spot are worked out afresh.
    if (!restart) break;
    if ((record.flags_75 & kFlags117RestoreInitial) != 0) {
      engine::objects::kRestoreInitialObjectState(
          engine::objects::component::StateRef(c.state_record));
    }
    record.flags_75 = record.flags_75 & ~kFlags117MarkPending;
    record.flags_74 = record.flags_74 & ~kFlags116Restart;
    record.state = kStateIdle;
  }
  RunStateMachine(context, record);
  ComputeBehaviourDistances(context);
  const uint16_t flags = saved.half_72;
  // An unfixed, unheld object in any state but idle keeps its move start and goal for the next
  // update; the others have them zeroed below.
  if ((flags & (kFlagsBFixedAim | kFlagsBFixed)) == 0 && (record.flags_74 & kFlags116Held) == 0 &&
      record.state != kStateIdle) {
    *kRecheckMovedFlag = 0;
    return;
  }
  const uint32_t zero = Word(image::kZero);
  for (vdk::be_f32* field :
       {&record.move_start.x, &record.move_start.y, &record.move_start.z, &record.move_goal.x,
        &record.move_goal.y, &record.move_goal.z, &record.float_64, &record.float_6c}) {
    vdk::guest::At<vdk::be_u32>(Address(*field)) = zero;
  }
  record.flags_75 = record.flags_75 & ~kFlags117MarkPending;
  *kRecheckMovedFlag = 0;
}
VDK_GUEST_FUNCTION(kUpdateObjectBehaviour, UpdateObjectBehaviour);

}  // namespace tavo::script::vectors
