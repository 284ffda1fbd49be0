// The engine state's lists of scene nodes (the distinguished records, the flagged objects), the
// global slot table and the pushed pair records. Every walk goes from the head along the next
// word and stops at a 0 pointer; none changes a list.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_pool_api.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;

vdk::GuestPtr<DistinguishedRecord> Distinguished(uint32_t address) {
  return vdk::GuestPtr<DistinguishedRecord>(address);
}
vdk::GuestPtr<FlaggedObjectEntry> Flagged(uint32_t address) {
  return vdk::GuestPtr<FlaggedObjectEntry>(address);
}

// The descriptor of the game object a node carries, 0 when the node, its object or the
// descriptor is missing.
uint32_t NodeDescriptor(uint32_t node) {
  if (node == 0) return 0;
  const uint32_t object = At<vdk::be_u32>(node + 4);
  if (object == 0) return 0;
  return At<vdk::be_u32>(object + 4);
}

}  // namespace

uint32_t GetDistinguishedRecord() {
  vdk::guest::Enter(kGetDistinguishedRecord);
  return *kDistinguishedRecords;
}
VDK_GUEST_FUNCTION(kGetDistinguishedRecord, GetDistinguishedRecord);

uint32_t GetRecordNode(uint32_t record) {
  vdk::guest::Enter(kGetRecordNode);
  return Distinguished(record)->node;
}
VDK_GUEST_FUNCTION(kGetRecordNode, GetRecordNode);

uint32_t GetRecordNext(uint32_t record) {
  vdk::guest::Enter(kGetRecordNext);
  return Distinguished(record)->next;
}
VDK_GUEST_FUNCTION(kGetRecordNext, GetRecordNext);

uint32_t GetRecordPendingNode(uint32_t record) {
  vdk::guest::Enter(kGetRecordPendingNode);
  return Distinguished(record)->pending_node;
}
VDK_GUEST_FUNCTION(kGetRecordPendingNode, GetRecordPendingNode);

uint32_t HasRecordForNode(uint32_t node) {
  vdk::guest::Enter(kHasRecordForNode);
  for (uint32_t record = *kDistinguishedRecords; record != 0;
       record = Distinguished(record)->next) {
    if (Distinguished(record)->node == node) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kHasRecordForNode, HasRecordForNode);

uint32_t GetFlaggedObjectList() {
  vdk::guest::Enter(kGetFlaggedObjectList);
  return *kFlaggedObjects;
}
VDK_GUEST_FUNCTION(kGetFlaggedObjectList, GetFlaggedObjectList);

// Entry 0 has no successor: 0, instead of reading the word at address 0.
uint32_t NextFlaggedObject(uint32_t entry, uint32_t mode) {
  vdk::guest::Enter(kNextFlaggedObject);
  if (entry == 0) return 0;
  uint32_t next = Flagged(entry)->next;
  if (mode == 0) return next;
  while (next != 0 && Flagged(next)->flag == 0)
    next = Flagged(next)->next;
  return next;
}
VDK_GUEST_FUNCTION(kNextFlaggedObject, NextFlaggedObject);

void FlagAllFlaggedObjects() {
  vdk::guest::Enter(kFlagAllFlaggedObjects);
  for (uint32_t entry = *kFlaggedObjects; entry != 0; entry = Flagged(entry)->next)
    Flagged(entry)->flag = 1;
}
VDK_GUEST_FUNCTION(kFlagAllFlaggedObjects, FlagAllFlaggedObjects);

// Entries whose node carries no object descriptor are passed over.
void MarkFlaggedObjectsInfo() {
  vdk::guest::Enter(kMarkFlaggedObjectsInfo);
  for (uint32_t entry = *kFlaggedObjects; entry != 0; entry = Flagged(entry)->next) {
    const uint32_t descriptor = NodeDescriptor(Flagged(entry)->node);
    if (descriptor == 0) continue;
    vdk::be_u8& flags = At<vdk::be_u8>(descriptor + 0x29);
    flags = static_cast<uint8_t>(flags | kDescriptorFlagListed);
  }
}
VDK_GUEST_FUNCTION(kMarkFlaggedObjectsInfo, MarkFlaggedObjectsInfo);

void SetFlaggedEntryNode(uint32_t entry, uint32_t node) {
  vdk::guest::Enter(kSetFlaggedEntryNode);
  Flagged(entry)->node = node;
}
VDK_GUEST_FUNCTION(kSetFlaggedEntryNode, SetFlaggedEntryNode);

uint32_t GetFlaggedEntryNode(uint32_t entry) {
  vdk::guest::Enter(kGetFlaggedEntryNode);
  return Flagged(entry)->node;
}
VDK_GUEST_FUNCTION(kGetFlaggedEntryNode, GetFlaggedEntryNode);

// The whole list is walked, past a first match (as the console code does).
uint32_t IsObjectFlagged(uint32_t node) {
  vdk::guest::Enter(kIsObjectFlagged);
  const uint32_t descriptor = NodeDescriptor(node);
  if (descriptor == 0) return 0;
  if ((At<vdk::be_u8>(descriptor + 0x29) & kDescriptorFlagListed) == 0) return 0;
  uint32_t found = 0;
  for (uint32_t entry = *kFlaggedObjects; entry != 0; entry = Flagged(entry)->next) {
    if (Flagged(entry)->node == node && Flagged(entry)->flag == 1) found = 1;
  }
  return found;
}
VDK_GUEST_FUNCTION(kIsObjectFlagged, IsObjectFlagged);

void StoreGlobalSlot(uint32_t value, int32_t slot) {
  vdk::guest::Enter(kStoreGlobalSlot);
  if (slot >= static_cast<int32_t>(kGlobalSlots)) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return;
  }
  if (slot < 0) return;
  kGlobalSlotTable[slot] = value;
}
VDK_GUEST_FUNCTION(kStoreGlobalSlot, StoreGlobalSlot);

// The slot's word; 10 and up raise the debug trap and read 0, as does a negative slot.
uint32_t LoadGlobalSlot(int32_t slot) {
  vdk::guest::Enter(kLoadGlobalSlot);
  if (slot >= static_cast<int32_t>(kGlobalSlots)) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return 0;
  }
  if (slot < 0) return 0;
  return kGlobalSlotTable[slot];
}
VDK_GUEST_FUNCTION(kLoadGlobalSlot, LoadGlobalSlot);

// A refused allocation pushes nothing.
void PushPairRecord(uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter(kPushPairRecord);
  const vdk::GuestPtr<PairRecord> record(memory::kEngineAlloc(sizeof(PairRecord), 0));
  if (!record) return;
  record->key = (a << 16) | (b & 0xFFFFu);
  record->value = c;
  record->previous = *kPairRecords;
  *kPairRecords = record.address();
}
VDK_GUEST_FUNCTION(kPushPairRecord, PushPairRecord);

}  // namespace tavo::engine::objects
