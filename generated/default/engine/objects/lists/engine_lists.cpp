// The engine state's lists of scene nodes (the distinguished records, the flagged objects), the
// global slot table and the pushed pair records with their keyed lookup. Every walk goes from the
// head along the next word and stops at a 0 pointer; only the append and the push change a
// list's links.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
constexpr uint32_t kFirstChannel = 0;

vdk::GuestPtr<DistinguishedRecord> Distinguished(uint32_t address) {
  return vdk::GuestPtr<DistinguishedRecord>(address);
}
vdk::GuestPtr<FlaggedObjectEntry> Flagged(uint32_t address) {
  return vdk::GuestPtr<FlaggedObjectEntry>(address);
}

// The flagged records' list header (first, last, count) at the engine state block's +0x5F4.
LinkedListHeader& FlaggedList() {
  return At<LinkedListHeader>(kFlaggedObjects.address());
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

void SetFlaggedRecords(uint32_t key, uint8_t flag) {
  vdk::guest::Enter(kSetFlaggedRecords);
  bool matched = false;
  for (uint32_t record = FlaggedList().first; record != 0;
       record = At<FlaggedObjectEntry>(record).next) {
    FlaggedObjectEntry& entry = At<FlaggedObjectEntry>(record);
    if (entry.node != key) continue;
    entry.flag = flag;
    matched = true;
  }
  if (!matched) PrintObjectError(kErrorNoFlaggedRecord);
}
VDK_GUEST_FUNCTION(kSetFlaggedRecords, SetFlaggedRecords);

void AddFlaggedRecord(uint32_t key) {
  vdk::guest::Enter(kAddFlaggedRecord);
  const uint32_t record = memory::kEngineAlloc(sizeof(FlaggedObjectEntry), kFirstChannel);
  if (record == 0) return;  // a refused allocation adds nothing
  At<FlaggedObjectEntry>(record).node = key;
  AppendListItemAt(record, record, kFlaggedObjects.address());
}
VDK_GUEST_FUNCTION(kAddFlaggedRecord, AddFlaggedRecord);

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

uint32_t FindKeyedListValue(uint32_t, uint32_t key) {
  vdk::guest::Enter(kFindKeyedListValue);
  for (uint32_t node = *kPairRecords; node != 0; node = At<PairRecord>(node).previous)
    if (At<PairRecord>(node).key == key) return At<PairRecord>(node).value;
  return 0;
}
VDK_GUEST_FUNCTION(kFindKeyedListValue, FindKeyedListValue);

}  // namespace tavo::engine::objects
