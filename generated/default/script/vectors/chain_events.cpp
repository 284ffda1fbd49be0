// The chain event ring: every change to an unlinked chain appended as a 28-byte entry stamped
// with the chain's update count, the slot after the newest entry marked as the end.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

// The write index as stored; one out of the ring's range starts it again at its place in it.
uint32_t EventIndex() {
  return uint32_t{*kChainEventIndex} % kChainEventCount;
}

// Fills the entry at the write index but its words, advances the index; answers the entry.
vdk::GuestPtr<ChainEvent> Append(ChainRef chain, uint32_t kind, uint8_t byte) {
  const uint32_t index = EventIndex();
  const vdk::GuestPtr<ChainEvent> entry = kChainEvents + static_cast<int32_t>(index);
  entry->group = chain->group;
  entry->kind = kind;
  entry->tick = chain->update_count;
  entry->byte = byte;
  *kChainEventIndex = static_cast<uint16_t>((index + 1) % kChainEventCount);
  return entry;
}

void AppendVector(ChainRef chain, uint32_t kind, uint8_t byte, uint32_t vector) {
  const vdk::GuestPtr<ChainEvent> entry = Append(chain, kind, byte);
  CopyVectorWords(entry.Field(&ChainEvent::words).address(), vector);
}

bool PassesClosedGate(uint32_t kind) {
  return kind == kEventPointInserted || kind == kEventPointRemoved || kind == kEventChainEnded;
}

}  // namespace

void RecordChainEvent(uint32_t address, uint32_t kind, uint32_t byte, uint32_t vector,
                      float value) {
  vdk::guest::Enter(kRecordChainEvent);
  const ChainRef chain(address);
  if (chain->linked != 0) return;
  if (*kChainLogActiveFlag == 0 && *kChainLogAllFlag == 0 && !PassesClosedGate(kind)) return;
  *kChainLogActiveFlag = 1;
  if (kind == kEventSnapshot) {
    const vdk::GuestPtr<ChainEvent> head = Append(chain, kind, chain->count);
    head->words[0] = uint32_t{chain.Field(&ChainRecord::progress).As<vdk::be_u32>()[0]};
    const uint32_t count = BoundedCount(chain);
    for (uint32_t i = 1; i + 1 < count; ++i) {
      const ChainPoint& point = chain->points[i];
      const uint8_t at = static_cast<uint8_t>(i);
      AppendVector(chain, kEventPointPosition, at, vdk::guest::AddressOf(&point.position));
      AppendVector(chain, kEventBendOffset, at, vdk::guest::AddressOf(&point.bend_offset));
      AppendVector(chain, kEventBendAxis, at, vdk::guest::AddressOf(&point.bend_axis));
    }
  } else if (kind == kEventProgress) {
    Append(chain, kind, static_cast<uint8_t>(byte))->words[0] = std::bit_cast<uint32_t>(value);
  } else {
    AppendVector(chain, kind, static_cast<uint8_t>(byte), vector);
  }
  kChainEvents[EventIndex()].tick = kChainEventEndMark;
}
VDK_GUEST_FUNCTION(kRecordChainEvent, RecordChainEvent);

}  // namespace tavo::script::vectors
