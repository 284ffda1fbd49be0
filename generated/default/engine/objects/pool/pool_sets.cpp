// Pool sets: the element tables seen as sets of thirteen arrays, one set current at a time with
// its array bases published in the current words; set selection, default counts, and the saving,
// restoring and clearing of positions.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_pool_api.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::objects {

namespace {

vdk::GuestPtr<ElementPoolRecord> Record(uint32_t table, uint32_t kind) {
  return kElementPoolTable + static_cast<int32_t>(table * kElementKinds + kind);
}

// Kind k's buffer of the table, and its current word.
vdk::be_u32& Buffer(uint32_t table, uint32_t kind) {
  return vdk::guest::At<vdk::be_u32>(kElementBuffersOfKind0 - kElementBufferArrayStride * kind +
                                     4 * table);
}
vdk::be_u32& CurrentBuffer(uint32_t kind) {
  return vdk::guest::At<vdk::be_u32>(kCurrentElementBuffersOfKind0 - 4 * kind);
}

void Publish(uint32_t table) {
  for (uint32_t kind = 0; kind < kElementKinds; ++kind)
    CurrentBuffer(kind) = Buffer(table, kind);
}

// The current table; a word outside the tables (never written so here) reads as the last one.
uint32_t CurrentTable() {
  const uint32_t table = *kCurrentElementTable;
  return table < kElementTables ? table : kElementTables - 1;
}

void ForEachRecord(void (*step)(ElementPoolRecord&)) {
  for (uint32_t i = 0; i < kElementTables * kElementKinds; ++i)
    step(kElementPoolTable[static_cast<int32_t>(i)]);
}

}  // namespace

// The set id is the argument's low byte; ids from 100 to 255 select nothing (their words would
// lie past the tables) and leave the current set as it was.
void SelectElementPools(uint32_t table) {
  vdk::guest::Enter(kSelectElementPools);
  const uint32_t set = table & 0xFF;
  if (set >= kElementTables) return;
  Publish(set);
  *kCurrentElementTable = set;
}
VDK_GUEST_FUNCTION(kSelectElementPools, SelectElementPools);

// At the last set the current set word stays there: it indexes the entry table.
uint32_t SelectNextPoolSet() {
  vdk::guest::Enter(kSelectNextPoolSet);
  const int32_t current = static_cast<int32_t>(*kCurrentElementTable);
  if (current >= static_cast<int32_t>(kElementTables) - 1) return 0;
  const uint32_t next = current < 0 ? 0u : static_cast<uint32_t>(current + 1);
  *kCurrentElementTable = next;
  if (Record(next, 0)->capacity == 0) return 0;
  Publish(next);
  return 1;
}
VDK_GUEST_FUNCTION(kSelectNextPoolSet, SelectNextPoolSet);

void SetPoolCountDefault(uint32_t table, uint16_t kind, uint32_t count) {
  vdk::guest::Enter(kSetPoolCountDefault);
  if (table >= kElementTables || kind >= kElementKinds) return;
  const vdk::GuestPtr<ElementPoolRecord> record = Record(table, kind);
  if (record->capacity == 0) record->capacity = count;
}
VDK_GUEST_FUNCTION(kSetPoolCountDefault, SetPoolCountDefault);

uint32_t GetCurrentPoolPointer(uint16_t kind) {
  vdk::guest::Enter(kGetCurrentPoolPointer);
  if (kind >= kElementKinds) return 0;
  return Record(CurrentTable(), kind)->last_first;
}
VDK_GUEST_FUNCTION(kGetCurrentPoolPointer, GetCurrentPoolPointer);

uint8_t GetCurrentPoolSet() {
  vdk::guest::Enter(kGetCurrentPoolSet);
  return static_cast<uint8_t>(*kCurrentElementTable);
}
VDK_GUEST_FUNCTION(kGetCurrentPoolSet, GetCurrentPoolSet);

void SavePoolPositions() {
  vdk::guest::Enter(kSavePoolPositions);
  for (uint32_t kind = 0; kind < kElementKinds; ++kind) {
    const vdk::GuestPtr<ElementPoolRecord> record = Record(CurrentTable(), kind);
    record->saved_position = record->next;
  }
}
VDK_GUEST_FUNCTION(kSavePoolPositions, SavePoolPositions);

void RestorePoolPositions() {
  vdk::guest::Enter(kRestorePoolPositions);
  for (uint32_t kind = 0; kind < kElementKinds; ++kind) {
    const vdk::GuestPtr<ElementPoolRecord> record = Record(CurrentTable(), kind);
    record->next = record->saved_position;
    record->last_first = record->saved_position;
  }
}
VDK_GUEST_FUNCTION(kRestorePoolPositions, RestorePoolPositions);

void ResetPoolPositions(uint8_t clear) {
  vdk::guest::Enter(kResetPoolPositions);
  if (clear != 0) ForEachRecord([](ElementPoolRecord& r) { r.saved_next = 0; });
  ForEachRecord([](ElementPoolRecord& r) {
    r.next = r.saved_next;
    r.last_first = r.saved_next;
  });
}
VDK_GUEST_FUNCTION(kResetPoolPositions, ResetPoolPositions);

void ClearPoolSets() {
  vdk::guest::Enter(kClearPoolSets);
  ForEachRecord([](ElementPoolRecord& r) {
    r.last_first = 0;
    r.next = 0;
    r.capacity = 0;
    r.saved_next = 0;
    r.saved_position = 0;
  });
}
VDK_GUEST_FUNCTION(kClearPoolSets, ClearPoolSets);

uint32_t GetPoolRecord16(uint16_t index) {
  vdk::guest::Enter(kGetPoolRecord16);
  return kSharedSlotRecords + kSharedSlotSize * index;
}
VDK_GUEST_FUNCTION(kGetPoolRecord16, GetPoolRecord16);

void ForwardToAnimationStep() {
  vdk::guest::Enter(kForwardToAnimationStep);
  motion::animation::kFillLookupTable16();
}
VDK_GUEST_FUNCTION(kForwardToAnimationStep, ForwardToAnimationStep);

}  // namespace tavo::engine::objects
