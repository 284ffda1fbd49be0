// Per-level element pools: up to 100 tables of 13 element kinds, each kind a run of fixed-size
// elements handed out by index from the current table; and 32 shared 16-byte records.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "render/core/core_api.h"

namespace tavo::engine::objects {

namespace {

// The record of (table, kind); a null pointer for an index past the tables (table 100 and up
// would lie in the memory after them).
vdk::GuestPtr<ElementPoolRecord> Record(uint32_t table, uint32_t kind) {
  // Records lie table after table, 13 kinds to a table, so table 2 kind 3 is record 2 * 13 + 3 =
  // 29. The kind is checked as well because kind 13 of table 0 would land on kind 0 of table 1.
  if (table >= kElementTables || kind >= kElementKinds) return vdk::GuestPtr<ElementPoolRecord>();
  return kElementPoolTable + static_cast<int32_t>(table * kElementKinds + kind);
}

// The buffer arrays run downwards in memory: each kind's array starts one stride below that of the
// kind before it, and holds one 4-byte word per table. Nothing is range-checked here, so callers
// pass a table and kind they have already bounded.
vdk::GuestPtr<vdk::be_u32> BufferSlot(uint32_t table, uint32_t kind) {
  return vdk::GuestPtr<vdk::be_u32>(kElementBuffersOfKind0 - kElementBufferArrayStride * kind +
                                    4 * table);
}

}  // namespace

// The capacities must be in the table's records beforehand, since they alone decide which kinds
// get a buffer and how large it is. A kind of capacity 0 is skipped and its buffer word left
// untouched. Each call stores new blocks over the old words, so a table goes through here once per
// set-up.
void AllocateElementPools(uint8_t table) {
  vdk::guest::Enter(kAllocateElementPools);
  if (table >= kElementTables) return;
  for (uint32_t kind = 0; kind < kElementKinds; ++kind) {
    const uint32_t capacity = Record(table, kind)->capacity;
    if (capacity == 0) continue;
    *BufferSlot(table, kind) = memory::kEngineAlloc(capacity * kElementSizes[kind], 0);
  }
}
VDK_GUEST_FUNCTION(kAllocateElementPools, AllocateElementPools);

void AllocateFixedElementPools() {
  vdk::guest::Enter(kAllocateFixedElementPools);
  // Both channels are read before the pair is switched, because the allocations for tables 1 to 4
  // depend on the selection and the caller's choice has to come back afterwards.
  const uint8_t first = memory::kGetFirstChannel();
  const uint8_t second = memory::kGetSecondChannel();
  memory::kSelectChannelPair1();
  render::core::kSetRenderMemoryChannel(static_cast<uint8_t>(memory::kGetChannelPair1Id()));
  for (uint8_t table = 1; table <= 4; ++table)
    AllocateElementPools(table);
  memory::kSetFirstChannel(first);
  memory::kSetSecondChannel(second);
  // The render channel was not saved separately; it ends on the first channel, whatever it was on
  // entry.
  render::core::kSetRenderMemoryChannel(first);
}
VDK_GUEST_FUNCTION(kAllocateFixedElementPools, AllocateFixedElementPools);

// Past the last table every call reports error 28 and answers the table count; the counter stays
// there instead of running on (and wrapping back to indices already handed out).
uint8_t NextElementTableIndex() {
  vdk::guest::Enter(kNextElementTableIndex);
  // With the counter at 99 the call returns 99 and stores 100; the next call raises the error and
  // returns 100, an index AllocateElementPools ignores.
  const uint8_t index = *kElementTableCounter;
  if (index < kElementTables) {
    *kElementTableCounter = static_cast<uint8_t>(index + 1);
    return index;
  }
  RaiseObjectError(kErrorElementTablesExhausted);
  return static_cast<uint8_t>(kElementTables);
}
VDK_GUEST_FUNCTION(kNextElementTableIndex, NextElementTableIndex);

// Hands out a run of consecutive elements by moving the kind's next index forward. With capacity
// 100 and next 90, a count of 10 returns 90 and leaves next at 100, while a count of 11 returns
// 0xFFFFFFFF and changes nothing. A kind or current table out of range gets the same answer.
uint32_t AllocateElements(uint16_t kind, uint16_t count) {
  vdk::guest::Enter(kAllocateElements);
  const vdk::GuestPtr<ElementPoolRecord> record = Record(*kCurrentElementTable, kind);
  if (!record) return 0xFFFFFFFFu;
  const uint32_t next = record->next;
  const uint32_t end = next + count;
  // The second test catches a sum that wrapped past 32 bits, which would otherwise look smaller
  // than the capacity.
  if (end > record->capacity || end < next) return 0xFFFFFFFFu;
  record->last_first = next;
  record->next = end;
  return next;
}
VDK_GUEST_FUNCTION(kAllocateElements, AllocateElements);

// Saves the next index of every record in all tables, not just the current one, by walking the
// records as one flat array.
void MarkElementPools() {
  vdk::guest::Enter(kMarkElementPools);
  for (uint32_t i = 0; i < kElementTables * kElementKinds; ++i) {
    const vdk::GuestPtr<ElementPoolRecord> record = kElementPoolTable + static_cast<int32_t>(i);
    record->saved_next = record->next;
  }
}
VDK_GUEST_FUNCTION(kMarkElementPools, MarkElementPools);

void SelectBaseElementTable() {
  vdk::guest::Enter(kSelectBaseElementTable);
  kSelectElementPools(0);
}
VDK_GUEST_FUNCTION(kSelectBaseElementTable, SelectBaseElementTable);

void PrepareLevelElementTable() {
  vdk::guest::Enter(kPrepareLevelElementTable);
  // The capacity of kind 0 doubles as the mark that this table is set up, so later calls skip the
  // allocation and just select it.
  if (Record(kLevelElementTable, 0)->capacity == 0) {
    // Capacities go in first because AllocateElementPools passes over kinds whose capacity is
    // still 0.
    for (uint32_t kind = 0; kind < kElementKinds; ++kind)
      Record(kLevelElementTable, kind)->capacity = kLevelElementCapacities[kind];
    AllocateElementPools(kLevelElementTable);
  }
  kSelectElementPools(kLevelElementTable);
}
VDK_GUEST_FUNCTION(kPrepareLevelElementTable, PrepareLevelElementTable);

// Takes the lowest clear bit of the mask. With bits 0, 1 and 3 set, slot 2 is taken, 2 goes to out
// and the address is 32 bytes into the records. When all are taken it returns 0 and leaves out
// unwritten, so callers test the address before using the index.
uint32_t AllocateSharedSlot(vdk::GuestPtr<vdk::be_u16> out) {
  vdk::guest::Enter(kAllocateSharedSlot);
  const uint32_t mask = *kSharedSlotMask;
  for (uint32_t i = 0; i < kSharedSlots; ++i) {
    const uint32_t bit = 1u << i;
    if ((mask & bit) != 0) continue;
    *kSharedSlotMask = mask | bit;
    *out = static_cast<uint16_t>(i);
    return kSharedSlotRecords + kSharedSlotSize * i;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kAllocateSharedSlot, AllocateSharedSlot);

// Only the mask bit is cleared; the record keeps its bytes, so the next holder of the slot finds
// the old contents. Freeing a slot that is already free changes nothing.
void FreeSharedSlot(uint16_t slot) {
  vdk::guest::Enter(kFreeSharedSlot);
  if ((slot & 0x20) != 0) return;
  *kSharedSlotMask = *kSharedSlotMask & ~(1u << (slot & 31));
}
VDK_GUEST_FUNCTION(kFreeSharedSlot, FreeSharedSlot);

}  // namespace tavo::engine::objects
