// The chain table: lookups, allocation, the states' entry actions, the module reset, the
// closest approach of two segments and the segment trace of a chain.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "image_constants.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::MultiplySubtractSingle;
using vdk::ppc::NegativeMultiplySubtractSingle;

namespace {

// Steps by whole records and does not check the range; callers keep the index below the slot
// count.
ChainRef Slot(uint32_t n) {
  return kChainTable + static_cast<int32_t>(n);
}

// Read as signed, groups 0 to 127 pass and 128 to 255 are negative; the free mark 0xFF reads as
// -1.
bool InUse(ChainRef chain) {
  return static_cast<int8_t>(uint8_t{chain->group}) >= 0;
}

void CopyPosition(ChainPoint& to, const ChainPoint& from) {
  CopyVectorWords(vdk::guest::AddressOf(&to.position), vdk::guest::AddressOf(&from.position));
}

}  // namespace

// Returns the address of the lowest matching slot, or 0. Free slots hold owner 0, so only a
// non-zero owner identifies a chain.
uint32_t FindChainByOwner(uint32_t owner) {
  vdk::guest::Enter(kFindChainByOwner);
  for (uint32_t n = 0; n < kChainSlotCount; ++n) {
    if (Slot(n)->owner == owner) return Slot(n).address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindChainByOwner, FindChainByOwner);

// Claims the lowest free slot, or returns 0 when all are taken. Only the owner and group are
// written; the other fields keep what the slot's previous chain left. It does not look for a chain
// the owner already has.
uint32_t AllocateChain(uint32_t owner) {
  vdk::guest::Enter(kAllocateChain);
  for (uint32_t n = 0; n < kChainSlotCount; ++n) {
    const ChainRef chain = Slot(n);
    if (chain->owner != 0) continue;
    chain->owner = owner;
    chain->group = static_cast<uint8_t>(n);
    return chain.address();
  }
  return 0;
}
VDK_GUEST_FUNCTION(kAllocateChain, AllocateChain);

// Runs the one-time actions of the state already stored in the record.
void EnterChainState(uint32_t address) {
  vdk::guest::Enter(kEnterChainState);
  const ChainRef chain(address);
  const uint32_t clock = *engine::objects::kEngineClock;
  switch (uint32_t{chain->state}) {
    case 0:
      chain->state_stamp = clock;
      chain->previous_clock = clock;
      // Point 2 starts at the first point; entering state 1 later copies whatever position it has
      // by then into point 1.
      CopyPosition(chain->points[2], chain->points[0]);
      break;
    case 1: {
      CopyPosition(chain->points[1], chain->points[2]);
      const uint32_t at = vdk::guest::AddressOf(&chain->points[1].position);
      effects::particles::kSpawnEffect(kChainEffectId, at, at, EffectParam(chain),
                                       *image::kImageFloat9390);
      break;
    }
    case 2:
      chain->state_stamp = clock;
      break;
    case 3: {
      chain->state_stamp = clock;
      const uint32_t count = BoundedCount(chain);
      if (count < 2) break;
      // RetractChain shortens a chain from its last point, so reversing the positions makes it
      // shrink toward what was the far end. With 5 points, 0 swaps with 4 and 1 with 3, and the
      // middle one stays. Only positions move; the bend vectors keep their slots.
      for (uint32_t k = 0; k < count / 2; ++k) {
        ChainPoint& a = chain->points[k];
        ChainPoint& b = chain->points[count - 1 - k];
        const engine::transform::Vector3 held = a.position;
        a.position = b.position;
        b.position = held;
      }
      break;
    }
    case 4:
      // The end is logged while the record still holds its group and owner, because replay matches
      // events to a chain by group. Clearing the owner then frees the slot for AllocateChain, and
      // the group mark hides it from the lookup by source.
      RecordChainEvent(address, kEventChainEnded, 0, kChainFallbackVector.address(), *image::kZero);
      chain->follower = 0;
      chain->group = kFreeChainGroup;
      chain->owner = 0;
      break;
    default:
      break;
  }
}
VDK_GUEST_FUNCTION(kEnterChainState, EnterChainState);

// The state is stored first because the entry actions are chosen from it. Setting the same state
// again repeats them: a second entry into state 3 reverses the points back.
void SetChainState(uint32_t chain, uint32_t state, uint32_t /*unused*/) {
  vdk::guest::Enter(kSetChainState);
  ChainRef(chain)->state = state;
  EnterChainState(chain);
}
VDK_GUEST_FUNCTION(kSetChainState, SetChainState);

void ResetChainPointMotion(uint32_t address) {
  vdk::guest::Enter(kResetChainPointMotion);
  const ChainRef chain(address);
  const uint32_t count = BoundedCount(chain);
  // The last point's rest position is left alone. Writing the bound as k + 1 also keeps a count of
  // 0 from wrapping around.
  for (uint32_t k = 0; k + 1 < count; ++k) chain->points[k].rest = chain->points[k].position;
}
VDK_GUEST_FUNCTION(kResetChainPointMotion, ResetChainPointMotion);

uint32_t FindChainTargetOfSource(uint32_t source) {
  vdk::guest::Enter(kFindChainTargetOfSource);
  // Zero means no source, and must not match a record whose source word is empty.
  if (source == 0) return 0;
  for (uint32_t n = 0; n < kChainSlotCount; ++n) {
    const ChainRef chain = Slot(n);
    // Ending a chain leaves its source and target words in place, so without the group test a
    // freed slot could still answer.
    if (chain->source == source && InUse(chain)) return chain->target;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindChainTargetOfSource, FindChainTargetOfSource);

// Each step of the walk takes the first chain from the key, so a walk that has not come back
// within one step per slot has entered a loop that misses the source: it never will.
uint32_t IsChainLoopClosed(uint32_t chain) {
  vdk::guest::Enter(kIsChainLoopClosed);
  const uint32_t source = ChainRef(chain)->source;
  uint32_t key = source;
  for (uint32_t step = 0; step < kChainSlotCount; ++step) {
    // For chains A to B, B to C and C to A, starting from A the keys are A, B and C, and the third
    // step returns to the source.
    const uint32_t next = FindChainTargetOfSource(key);
    if (next == 0) return 0;
    if (next == source) return 1;
    key = next;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsChainLoopClosed, IsChainLoopClosed);

// Finds the closest points of the two segments' lines and leaves the result in the one shared gap
// record, which the next call overwrites. When the segments measure as apart only the squared gap
// is set, so the midpoint is then stale.
void MeasureChainSegmentGap(uint32_t address, uint16_t first, uint16_t second) {
  vdk::guest::Enter(kMeasureChainSegmentGap);
  const ChainRef chain(address);
  const vdk::GuestPtr<SegmentGap> gap = kSegmentGap;
  // Segments past the record's points measure as apart.
  if (first + 1u >= kChainPointCapacity || second + 1u >= kChainPointCapacity) {
    gap->squared = *image::kMinusOne;
    return;
  }
  const Float3 a0 = Load(chain->points[first].position);
  const Float3 b0 = Load(chain->points[second].position);
  const Float3 d1 = Difference(Load(chain->points[first + 1].position), a0);
  const Float3 d2 = Difference(Load(chain->points[second + 1].position), b0);
  const Float3 r = Difference(a0, b0);
  const float a = Dot(d1, d1);
  const float e = Dot(d2, d2);
  const float b = Dot(d1, d2);
  const float c = Dot(d1, r);
  const float f = Dot(d2, r);
  const float zero = *image::kZero;
  const float one = *image::kOne;
  const float denominator = static_cast<float>(MultiplySubtractSingle(a, e, b * b));
  // Parallel lines and zero-length segments give no positive denominator and so no single pair of
  // closest points. The negated test also turns away a NaN.
  if (!(denominator > zero)) {
    gap->squared = *image::kMinusOne;
    return;
  }
  const float inverse = one / denominator;
  const float s = inverse * static_cast<float>(MultiplySubtractSingle(b, f, c * e));
  const float t = inverse * static_cast<float>(MultiplySubtractSingle(a, f, b * c));
  // s and t are the fractions along the first and second segment. A closest point beyond either
  // end counts as apart; it is not moved back to the end.
  if (s < zero || s > one || t < zero || t > one) {
    gap->squared = *image::kMinusOne;
    return;
  }
  // Expands the squared length of r + s*d1 - t*d2, with the mixed terms gathered in cross. For
  // (0,0,0) to (2,0,0) against (1,-1,1) to (1,1,1), s and t are 0.5, cross is -2 and the sum is 3
  // + 1 + 1 - 4 = 1, with the midpoint at (1, 0, 0.5).
  float cross = static_cast<float>(MultiplySubtractSingle(s, c, t * f));
  cross = static_cast<float>(NegativeMultiplySubtractSingle(s * t, b, cross));
  float squared = static_cast<float>(MultiplyAddSingle(s * s, a, Dot(r, r)));
  squared = static_cast<float>(MultiplyAddSingle(t * t, e, squared));
  squared = static_cast<float>(MultiplyAddSingle(*image::kTwo, cross, squared));
  gap->squared = squared;
  const float half = *image::kHalf;
  const auto mid = [&](float p0, float dp, float q0, float dq) {
    const float p = static_cast<float>(MultiplyAddSingle(s, dp, p0));
    const float q = static_cast<float>(MultiplyAddSingle(t, dq, q0));
    return (p + q) * half;
  };
  gap->midpoint.x = mid(a0.x, d1.x, b0.x, d2.x);
  gap->midpoint.y = mid(a0.y, d1.y, b0.y, d2.y);
  gap->midpoint.z = mid(a0.z, d1.z, b0.z, d2.z);
}
VDK_GUEST_FUNCTION(kMeasureChainSegmentGap, MeasureChainSegmentGap);

void ResetChainModule() {
  vdk::guest::Enter(kResetChainModule);
  for (uint32_t n = 0; n < kChainSlotCount; ++n) {
    const ChainRef chain = Slot(n);
    // Both words are needed: allocation looks only at the owner, the lookup by source only at the
    // group.
    chain->group = kFreeChainGroup;
    chain->owner = 0;
    chain->follower = 0;
  }
  *kChainEventSpare = 0;
  *kChainEventIndex = 0;
  // Replay applies an entry only once the chain's count has reached its tick, so the large mark
  // keeps unwritten entries from coming due.
  for (uint32_t k = 0; k < kChainEventCount; ++k) kChainEvents[k].tick = kChainEventEndMark;
  FillVectorWords(kChainFallbackVector.address(), image::kZero.As<vdk::be_u32>()[0]);
  *kSegmentEffectId = kDefaultSegmentEffectId;
}
VDK_GUEST_FUNCTION(kResetChainModule, ResetChainModule);

// Start and end are guest addresses of vectors. The query's inputs are shared globals, so they
// must all be in place before the trace is run.
void TraceChainSegment(uint32_t chain, uint32_t start, uint32_t end, uint32_t mode) {
  vdk::guest::Enter(kTraceChainSegment);
  const vdk::GuestPtr<queries::TraceState> trace = queries::kTraceState;
  CopyVectorWords(trace.Field(&queries::TraceState::start).address(), start);
  CopyVectorWords(trace.Field(&queries::TraceState::end).address(), end);
  *queries::kTraceMode = mode;
  *queries::kTraceCacheStamp = uint32_t{*engine::objects::kEngineClock};
  // Cleared first so that a node left by an earlier trace is not taken for a hit of this one.
  trace->hit_node = 0;
  queries::kTraceSegment(ChainRef(chain)->owner);
}
VDK_GUEST_FUNCTION(kTraceChainSegment, TraceChainSegment);

}  // namespace tavo::script::vectors
