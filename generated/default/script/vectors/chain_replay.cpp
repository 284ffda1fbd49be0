// A linked chain copying its leader: the leader's events of the ring, applied in order once the
// follower's replay count has reached their stamp; other groups' events are left for theirs.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_update_internal.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

constexpr uint32_t kNonePending = kChainEventCount;
// A snapshot's head as a second kind: the count and the progress.
constexpr uint32_t kEventSnapshotCount = 108;

void CopyWords(engine::transform::Vector3& to, const ChainEvent& event) {
  CopyVectorWords(vdk::guest::AddressOf(&to), vdk::guest::AddressOf(&event.words[0]));
}

void SetWord(vdk::be_f32& to, const ChainEvent& event) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&to)) = uint32_t{event.words[0]};
}

// An insert into a full chain, or at an index past the record's points, is ignored (the slot
// after the last point holds the record's timing fields); so is a point edit outside the points
// and a removal from a chain of no points. An insert past the count writes its point and counts
// it, and a removal past the count only lowers the count, as the leader's count went.
void Apply(uint32_t address, const ChainEvent& event) {
  const ChainRef chain(address);
  const uint32_t k = event.byte;
  const uint32_t count = BoundedCount(chain);
  switch (uint32_t{event.kind}) {
    case kEventPointInserted: {
      if (count >= kChainPointCapacity || k >= kChainPointCapacity) return;
      for (uint32_t n = count; n > k; --n)
        chain->points[n] = chain->points[n - 1];
      CopyWords(chain->points[k].position, event);
      CopyWords(chain->points[k].rest, event);
      chain->count = static_cast<uint8_t>(count + 1);
      return;
    }
    case kEventBendOffset:
      if (k < kChainPointCapacity) CopyWords(chain->points[k].bend_offset, event);
      return;
    case kEventBendAxis:
      if (k < kChainPointCapacity) CopyWords(chain->points[k].bend_axis, event);
      return;
    case kEventPointRemoved: {
      if (count == 0) return;
      const uint32_t remaining = count - 1;
      chain->count = static_cast<uint8_t>(remaining);
      for (uint32_t n = k; n < remaining; ++n)
        chain->points[n] = chain->points[n + 1];
      return;
    }
    case kEventPointPosition:
      if (k < kChainPointCapacity) CopyWords(chain->points[k].position, event);
      return;
    case kEventProgress:
      SetWord(chain->progress, event);
      return;
    case kEventChainEnded:
      SetChainState(address, 4, 0);
      return;
    case kEventSnapshot:
    case kEventSnapshotCount:
      chain->count = static_cast<uint8_t>(k < kChainPointCapacity ? k : kChainPointCapacity);
      SetWord(chain->progress, event);
      return;
    default:
      return;
  }
}

bool Due(ChainRef chain, const ChainEvent& event) {
  return static_cast<int32_t>(uint32_t{chain->replay_count}) >=
         static_cast<int32_t>(uint32_t{event.tick});
}

}  // namespace

// The walk visits each entry of the ring at most once, and ends after the event that ends the
// chain (the freed chain's group is that of applied entries).
void ReplayLinkedChain(uint32_t address) {
  vdk::guest::Enter(kReplayLinkedChain);
  const ChainRef chain(address);
  chain->replay_count = chain->replay_count + 1;
  SlideChainBendsEntry(address);
  if (chain->replay_pause != 0) return;
  chain->flicker_stamp = uint32_t{chain->current_clock};
  uint32_t pending = kNonePending;
  uint32_t n = uint32_t{*kChainEventSpare} % kChainEventCount;
  for (uint32_t visited = 0; visited < kChainEventCount && Due(chain, kChainEvents[n]); ++visited) {
    ChainEvent& event = kChainEvents[n];
    const uint8_t group = event.group;
    bool ended = false;
    if (group == chain->group) {
      ended = event.kind == kEventChainEnded;
      Apply(address, event);
      event.group = kFreeChainGroup;
    } else if (pending == kNonePending && group < 128) {
      pending = n;
    }
    n = (n + 1) % kChainEventCount;
    *kChainEventSpare = static_cast<uint16_t>(n);
    if (ended) break;
  }
  if (pending != kNonePending) *kChainEventSpare = static_cast<uint16_t>(pending);
}
VDK_GUEST_FUNCTION(kReplayLinkedChain, ReplayLinkedChain);

}  // namespace tavo::script::vectors
