// Small records and lists of the object layer: the flagged records of the engine state block's
// list, the descriptor's held bit, the two-word records, the keyed lookup list, the motion
// carrier of a node's motion record and the pool-owner test of a node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/errors.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

namespace {

using vdk::guest::At;
constexpr uint32_t kFirstChannel = 0;

// The flagged records' list header (first, last, count) at the engine state block's +0x5F4.
LinkedListHeader& FlaggedList() {
  return At<LinkedListHeader>(kFlaggedObjects.address());
}

vdk::GuestPtr<DescriptorComponent> NodeDescriptor(scene::NodePtr node) {
  const vdk::GuestPtr<GameObject> object(node->owner);
  return vdk::GuestPtr<DescriptorComponent>(object->descriptor);
}

// The second buffer of the node's motion record, 0 without motion link, record or buffer.
uint32_t MotionSecondBuffer(scene::NodePtr node) {
  const vdk::GuestPtr<GameObject> object(node->owner);
  if (!object || object->motion_link == 0) return 0;
  const vdk::GuestPtr<MotionLink> link(object->motion_link);
  if (link->motion == 0) return 0;
  return vdk::GuestPtr<MotionRecordHeader>(link->motion)->second_buffer;
}

}  // namespace

// ---- Flagged records -------------------------------------------------------------------------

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
  At<FlaggedObjectEntry>(record).node = key;
  AppendListItemAt(record, record, kFlaggedObjects.address());
}
VDK_GUEST_FUNCTION(kAddFlaggedRecord, AddFlaggedRecord);

// ---- The descriptor's held bit ---------------------------------------------------------------

uint32_t GetAttachmentHoldFlag(scene::NodePtr node) {
  vdk::guest::Enter(kGetAttachmentHoldFlag);
  return kStateMayBeHeld.Get(NodeDescriptor(node)->flags) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kGetAttachmentHoldFlag, GetAttachmentHoldFlag);

void SetDescriptorHeldBit(vdk::GuestPtr<DescriptorComponent> descriptor, uint8_t on) {
  vdk::guest::Enter(kSetDescriptorHeldBit);
  kStateMayBeHeld.Set(descriptor->flags, on != 0);
}
VDK_GUEST_FUNCTION(kSetDescriptorHeldBit, SetDescriptorHeldBit);

uint32_t GetDescriptorHeldBit(vdk::GuestPtr<DescriptorComponent> descriptor) {
  vdk::guest::Enter(kGetDescriptorHeldBit);
  return kStateMayBeHeld.Get(descriptor->flags) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kGetDescriptorHeldBit, GetDescriptorHeldBit);

// ---- Two-word records ------------------------------------------------------------------------

uint32_t CreateSmallRecord() {
  vdk::guest::Enter(kCreateSmallRecord);
  const uint32_t record = memory::kEngineAlloc(20, kFirstChannel);
  At<vdk::be_u32>(record) = 0;
  At<vdk::be_u32>(record + 4) = 0;
  return record;
}
VDK_GUEST_FUNCTION(kCreateSmallRecord, CreateSmallRecord);

void ClearRecordPair(uint32_t record) {
  vdk::guest::Enter(kClearRecordPair);
  At<vdk::be_u32>(record) = 0;
  At<vdk::be_u32>(record + 4) = 0;
}
VDK_GUEST_FUNCTION(kClearRecordPair, ClearRecordPair);

// The small records and the focus records are freed alike.
inline constexpr vdk::guest::EntrySet<kFreeSmallRecord, kFreeFocusRecord> kFreeFirstChannelRecords;
void FreeSmallRecord(uint32_t record) {
  vdk::guest::Enter(kFreeFirstChannelRecords);
  FreeEngineBlock(record, kFirstChannel);
}
VDK_GUEST_FUNCTION(kFreeFirstChannelRecords, FreeSmallRecord);

void SetRecordWord4(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWord4);
  At<vdk::be_u32>(record + 4) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWord4, SetRecordWord4);

void SetRecordWord0(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWord0);
  At<vdk::be_u32>(record) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWord0, SetRecordWord0);

void SetRecordWordPair(uint32_t record, uint32_t value) {
  vdk::guest::Enter(kSetRecordWordPair);
  At<vdk::be_u32>(record) = value;
  if (value != 0) At<vdk::be_u32>(record + 4) = value;
}
VDK_GUEST_FUNCTION(kSetRecordWordPair, SetRecordWordPair);

// ---- The keyed lookup list -------------------------------------------------------------------

uint32_t FindKeyedListValue(uint32_t, uint32_t key) {
  vdk::guest::Enter(kFindKeyedListValue);
  for (uint32_t node = *kPairRecords; node != 0; node = At<PairRecord>(node).previous)
    if (At<PairRecord>(node).key == key) return At<PairRecord>(node).value;
  return 0;
}
VDK_GUEST_FUNCTION(kFindKeyedListValue, FindKeyedListValue);

// ---- The motion carrier ----------------------------------------------------------------------

void SetMotionCarrier(scene::NodePtr node, uint32_t carrier) {
  vdk::guest::Enter(kSetMotionCarrier);
  const uint32_t buffer = MotionSecondBuffer(node);
  if (buffer == 0) return;  // nothing to carry
  MotionSecondBufferFields& fields = At<MotionSecondBufferFields>(buffer);
  fields.carrier = carrier;
  if (carrier == 0) fields.flags = fields.flags & ~kCarriedFlag;
}
VDK_GUEST_FUNCTION(kSetMotionCarrier, SetMotionCarrier);

uint32_t GetMotionCarrierObject(scene::NodePtr node) {
  vdk::guest::Enter(kGetMotionCarrierObject);
  const uint32_t buffer = MotionSecondBuffer(node);
  if (buffer == 0) return 0;
  MotionSecondBufferFields& fields = At<MotionSecondBufferFields>(buffer);
  scene::NodePtr carrier(fields.carrier);
  while (carrier && carrier->owner_kind != scene::kOwnerGameObject)
    carrier = carrier->parent;
  if (!carrier) return 0;
  if (!NodeDescriptor(carrier)) {
    fields.carrier = 0;
    return 0;
  }
  return carrier.address();
}
VDK_GUEST_FUNCTION(kGetMotionCarrierObject, GetMotionCarrierObject);

// ---- The pool-owner test ---------------------------------------------------------------------

uint32_t IsSpawnedBy(scene::NodePtr node, uint32_t owner) {
  vdk::guest::Enter(kIsSpawnedBy);
  if (owner == 0) return 0;
  return kGetDynamicOwner(node.address()) == owner ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kIsSpawnedBy, IsSpawnedBy);

}  // namespace tavo::engine::objects
