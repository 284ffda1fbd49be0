// The chain update built-in: once per frame the owner's script advances its chain's state
// machine by one step (grow, span and reshape, draw back, end), draws it, and gets a status.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/random.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "script/queries/result_values.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

// StatusOf picks one of these after each step, from the state the step left and the state it
// started in; an owner without a chain gets kStatusNone.
enum UpdateStatus : uint32_t {
  kStatusNone = 0,
  kStatusSpanning = 1,
  kStatusGrowing = 2,
  kStatusBackAtSource = 3,
  kStatusBackAtTarget = 4,
  kStatusProgressDone = 5,
};

// Both are byte offsets: the word at node + 36 holds the transform's address, and the translation
// starts 52 bytes into that transform.
constexpr uint32_t kNodeTransformWord = 36;
constexpr uint32_t kTranslationOffset = 52;

// Point index takes the node's world position lifted by the constant on its third coordinate. A
// node word that names no live scene node (its object released, or a word that was never one)
// and a node without a transform leave the point where it is.
void PinPoint(ChainRef chain, uint32_t index, uint32_t node, vdk::GuestPtr<vdk::be_f32> lift) {
  if (node == 0 || index >= kChainPointCapacity) return;
  if (!engine::objects::IsLiveRecord(engine::objects::LiveKind::kHandle, node,
                                     sizeof(engine::scene::SceneNode)))
    return;
  const uint32_t transform = vdk::guest::At<vdk::be_u32>(node + kNodeTransformWord);
  if (transform == 0) return;
  Float3 at = Load(vdk::guest::At<engine::transform::Vector3>(transform + kTranslationOffset));
  at.z = at.z + *lift;
  Store(chain->points[index].position, at);
}

void PinToSource(ChainRef chain, uint32_t index) {
  PinPoint(chain, index, chain->source, image::kImageFloatF4A8);
}
void PinToTarget(ChainRef chain, uint32_t index) {
  PinPoint(chain, index, chain->target, image::kImageFloat9394);
}

// 1 in nine of ten draws once the interval has passed since the stamp, else 0.
uint32_t Flicker(uint32_t clock, vdk::be_u32& stamp, uint32_t interval) {
  // Unsigned subtraction keeps the elapsed time right when the clock wraps: stamp 0xFFFFFFF0 and
  // clock 0x10 give 32. An elapsed time equal to the interval does not count as passed.
  if (!(clock - uint32_t{stamp} > interval)) return 0;
  // The stamp moves before the draw, so a draw that yields 0 also waits out a full interval before
  // the next try.
  stamp = clock;
  return vdk::crt::Rand() % 10 < 9 ? 1 : 0;
}

void Grow(uint32_t address, ChainRef chain) {
  PinToSource(chain, 0);
  PinToTarget(chain, 1);
  switch (ExtendChainHead(address)) {
    case 0:
      DrawChain(address, 0);
      break;
    case 1:
      // Result 1 leads to spanning (state 1), or to drawing back towards the target (state 3) when
      // the loop test answers exactly 1. The new state's step first runs in the next update.
      SetChainState(address, kIsChainLoopClosed(address) == 1 ? 3 : 1, 0);
      break;
    case 2:
      SetChainState(address, 3, 0);
      break;
    default:
      break;
  }
  DrawChain(address, 0);
}

// The ends are pinned before any reshaping, so the later steps work from this update's source and
// target positions. A linked chain is replayed whatever its mode.
void Span(uint32_t address, ChainRef chain) {
  PinToSource(chain, 0);
  const uint32_t count = BoundedCount(chain);
  // With five points the target takes index 4. A single point is pinned twice and ends at the
  // target.
  if (count != 0) PinToTarget(chain, count - 1);
  if (chain->linked != 0) {
    ReplayLinkedChain(address);
  } else if (chain->mode != 0) {
    CheckStraightChainBlocked(address);
  } else {
    kCutChainSelfContacts(address);
    kWrapChainSegments(address);
    // This can merge points away, so the count read above no longer holds from here on.
    UnwrapChainPoints(address);
    SlideChainBends(address);
  }
  kResetChainPointMotion(address);
  DrawChain(address, 1);
}

// A non-zero answer from RetractChain ends the chain: its points are dropped, state 4 is set and
// nothing is drawn in that update.
void DrawBack(uint32_t address, ChainRef chain, uint32_t mode) {
  if (RetractChain(address) != 0) {
    chain->count = 0;
    SetChainState(address, 4, 0);
  } else {
    DrawChain(address, mode);
  }
}

// State 4 alone does not tell which end the chain went back to, so the entry state decides: 2 to 4
// gives kStatusBackAtSource, 3 to 4 gives kStatusBackAtTarget. A chain already in state 4 on entry
// gives kStatusNone, so the arrival is reported once.
uint32_t StatusOf(ChainRef chain, uint32_t entry_state) {
  const uint32_t state = chain->state;
  if (state == 0) return kStatusGrowing;
  if (state == 4) {
    if (entry_state == 2) return kStatusBackAtSource;
    if (entry_state == 3) return kStatusBackAtTarget;
    return kStatusNone;
  }
  if (chain->mode == 0) return kStatusSpanning;
  // States 1 to 3 all reach these tests, so a chain that is still drawing back can report
  // kStatusSpanning too.
  if (chain->progress > *image::kImageFloat9C2C) return kStatusSpanning;
  // Asking for the status changes the record here: progress is zeroed by copying the constant's
  // raw word.
  vdk::guest::At<vdk::be_u32>(chain.Field(&ChainRecord::progress).address()) =
      uint32_t{image::kZero.As<vdk::be_u32>()[0]};
  return kStatusProgressDone;
}

}  // namespace

// Reads no script arguments, so first is returned unchanged on both paths.
uint32_t FnUpdateChain(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnUpdateChain);
  const uint32_t address = FindChainByOwner(owner);
  if (address == 0) {
    queries::StoreInteger(result, kStatusNone);
    return first;
  }
  const ChainRef chain(address);
  const uint32_t entry_state = chain->state;
  const uint32_t clock = *engine::objects::kEngineClock;
  chain->current_clock = clock;
  uint32_t second = 0;
  if (chain->linked == 0) {
    chain->flicker_flag = Flicker(clock, chain->flicker_stamp, chain->interval);
    second = Flicker(clock, chain->second_stamp, chain->second_interval);
  } else {
    // A linked chain makes no random draws and leaves both stamps alone; second stays 0.
    chain->flicker_flag = 0;
  }
  *kChainLogAllFlag = second;
  *kChainLogActiveFlag = uint32_t{chain->flicker_flag};
  chain->update_count = chain->update_count + 1;
  switch (uint32_t{chain->state}) {
    case 0:
      Grow(address, chain);
      break;
    case 1:
      Span(address, chain);
      break;
    case 2:
      // Point 0 is pinned to the end being drawn back to, the source here and the target in state
      // 3, before the chain is shortened.
      PinToSource(chain, 0);
      DrawBack(address, chain, 2);
      break;
    case 3:
      PinToTarget(chain, 0);
      DrawBack(address, chain, 3);
      break;
    default:
      break;
  }
  // The difference must be stored before previous_clock is overwritten, or it would always be 0:
  // 1000 then 1016 stores 16. During the step above, clock_delta still holds the value from the
  // update before.
  chain->clock_delta = chain->current_clock - chain->previous_clock;
  chain->previous_clock = uint32_t{chain->current_clock};
  queries::StoreInteger(result, StatusOf(chain, entry_state));
  return first;
}
VDK_GUEST_FUNCTION(kFnUpdateChain, FnUpdateChain);

}  // namespace tavo::script::vectors
