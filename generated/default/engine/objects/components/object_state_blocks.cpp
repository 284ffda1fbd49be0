// The object state record's operations other subsystems call: its sizes, new blocks, the initial
// block restored, the default block copied between objects, the block getters, the trail offset
// push, the axes, the state bytes, the component handlers' validity checks and the engine state's
// node list.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/services/services_internal.h"

namespace tavo::engine::objects {

using component::BlockRef;
using component::ObjectRef;
using component::StateRef;
using component::VectorRef;

namespace {

// Channel argument handed to kEngineAlloc by both allocations in this file.
inline constexpr uint32_t kFirstChannel = 0;
// Bit 1 counted from the low end, so mask 0x02 of flags_75; the other seven bits of that byte are
// not touched through it.
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kInitialCopyTaken;  // +0x75
// The trail holds entries 0 to 7, entry 0 being the one that the next push discards.
inline constexpr uint32_t kTrailEntries = 8;

}  // namespace

uint32_t ObjectStateRecordSize() {
  vdk::guest::Enter(kGetObjectStateRecordSize);
  return sizeof(ObjectStateRecord);
}
VDK_GUEST_FUNCTION(kGetObjectStateRecordSize, ObjectStateRecordSize);

// The same size that NewStateBlock allocates and that the block copies divide by 4, so a block
// that grows by whole words needs no change in them.
uint32_t StateBlockSize() {
  vdk::guest::Enter(kGetStateBlockSize);
  return sizeof(ObjectStateBlock);
}
VDK_GUEST_FUNCTION(kGetStateBlockSize, StateBlockSize);

// Nothing is written into the block here: its contents are whatever the allocator left, and the
// caller has to fill it before a getter reads it. The allocator's result is passed on untested, so
// a refusal comes back as a reference with address 0.
BlockRef NewStateBlock() {
  vdk::guest::Enter(kNewStateBlock);
  return BlockRef(memory::kEngineAlloc(sizeof(ObjectStateBlock), kFirstChannel));
}
VDK_GUEST_FUNCTION(kNewStateBlock, NewStateBlock);

void RestoreInitialObjectState(StateRef r) {
  vdk::guest::Enter(kRestoreInitialObjectState);
  // The contents are copied, not the block address, so anyone holding the current block's address
  // sees the restored state. The count is in 32-bit words, hence the division by 4. Both blocks
  // must exist; CheckObjectStateBlocks is the call that tests for them.
  CopyGuestWords(r->current_block, r->initial_block, sizeof(ObjectStateBlock) / 4);
  kInitialCopyTaken.Set(r->flags_75, false);
}
VDK_GUEST_FUNCTION(kRestoreInitialObjectState, RestoreInitialObjectState);

// Copies one block only: the destination's current, initial and saved blocks keep their contents.
// Both objects need a state record with a default block, since neither address is tested before
// the copy.
void CopyBaseStateBlock(ObjectRef destination, ObjectRef source) {
  vdk::guest::Enter(kCopyBaseStateBlock);
  const StateRef to(destination->object_state);
  const StateRef from(source->object_state);
  CopyGuestWords(to->default_block, from->default_block, sizeof(ObjectStateBlock) / 4);
}
VDK_GUEST_FUNCTION(kCopyBaseStateBlock, CopyBaseStateBlock);

uint32_t GetStateBlockNode(BlockRef block) {
  vdk::guest::Enter(kGetStateBlockNode);
  return block->target_node;
}
VDK_GUEST_FUNCTION(kGetStateBlockNode, GetStateBlockNode);

uint32_t GetStateBlockWord116(BlockRef block) {
  vdk::guest::Enter(kGetStateBlockWord116);
  // The name gives the offset in decimal and the field in hex (116 is 0x74). Going through int32_t
  // carries a negative value's sign into all 32 bits: -1 is returned as 0xFFFFFFFF.
  return static_cast<uint32_t>(static_cast<int32_t>(block->word_74));
}
VDK_GUEST_FUNCTION(kGetStateBlockWord116, GetStateBlockWord116);

uint8_t GetStateBlockByte121(BlockRef block) {
  vdk::guest::Enter(kGetStateBlockByte121);
  return block->flag_79;
}
VDK_GUEST_FUNCTION(kGetStateBlockByte121, GetStateBlockByte121);

uint8_t GetStateBlockByte122(BlockRef block) {
  vdk::guest::Enter(kGetStateBlockByte122);
  return block->byte_7a;
}
VDK_GUEST_FUNCTION(kGetStateBlockByte122, GetStateBlockByte122);

// Entries 1..7 move down to 0..6 (lowest address first: the ranges overlap), then the vector
// becomes entry 7.
void PushStateTrailOffset(StateRef r, VectorRef offset) {
  vdk::guest::Enter(kPushStateTrailOffset);
  const VectorRef trail = r.Field(&ObjectStateRecord::history_a).As<transform::Vector3>();
  // Seven vectors of three words, 21 words in all: the old entry 1 lands in entry 0, whose former
  // value is lost, and the old entry 7 lands in entry 6.
  CopyGuestWords(trail.address(), (trail + 1).address(), 3 * (kTrailEntries - 1));
  // The offset is read after the shift, so a source lying inside the trail would supply its
  // already moved contents.
  CopyVectorWords(trail + (kTrailEntries - 1), offset);
}
VDK_GUEST_FUNCTION(kPushStateTrailOffset, PushStateTrailOffset);

// Returns the guest address of the vector inside the record, not a copy: a write through it
// changes the record, and a later SetStateAxisA shows through it.
uint32_t GetStateAxisA(StateRef r) {
  vdk::guest::Enter(kGetStateAxisA);
  return r.Field(&ObjectStateRecord::vector_c).address();
}
VDK_GUEST_FUNCTION(kGetStateAxisA, GetStateAxisA);

uint32_t GetStateAxisB(StateRef r) {
  vdk::guest::Enter(kGetStateAxisB);
  return r.Field(&ObjectStateRecord::vector_d).address();
}
VDK_GUEST_FUNCTION(kGetStateAxisB, GetStateAxisB);

uint32_t GetStateAxisC(StateRef r) {
  vdk::guest::Enter(kGetStateAxisC);
  return r.Field(&ObjectStateRecord::vector_e).address();
}
VDK_GUEST_FUNCTION(kGetStateAxisC, GetStateAxisC);

void SetStateAxisA(StateRef r, VectorRef source) {
  vdk::guest::Enter(kSetStateAxisA);
  CopyVectorWords(r.Field(&ObjectStateRecord::vector_c), source);
}
VDK_GUEST_FUNCTION(kSetStateAxisA, SetStateAxisA);

void SetStateAxisC(StateRef r, VectorRef source) {
  vdk::guest::Enter(kSetStateAxisC);
  CopyVectorWords(r.Field(&ObjectStateRecord::vector_e), source);
}
VDK_GUEST_FUNCTION(kSetStateAxisC, SetStateAxisC);

void SetStateByte596(StateRef r, uint8_t value) {
  vdk::guest::Enter(kSetStateByte596);
  r->byte_254 = value;
}
VDK_GUEST_FUNCTION(kSetStateByte596, SetStateByte596);

uint8_t GetStateByte596(StateRef r) {
  vdk::guest::Enter(kGetStateByte596);
  return r->byte_254;
}
VDK_GUEST_FUNCTION(kGetStateByte596, GetStateByte596);

uint8_t GetStateByte597(StateRef r) {
  vdk::guest::Enter(kGetStateByte597);
  return r->byte_255;
}
VDK_GUEST_FUNCTION(kGetStateByte597, GetStateByte597);

// Also GetStateByte598.
uint8_t GetObjectCameraHold(uint32_t state) {
  vdk::guest::Enter(kGetObjectCameraHold);
  return StateRef(state)->camera_hold;
}
VDK_GUEST_FUNCTION(kGetObjectCameraHold, GetObjectCameraHold);

void CheckObjectStateRecord(ObjectRef object) {
  vdk::guest::Enter(kCheckObjectStateRecord);
  // The result is dropped, so the caller gets no answer from this call; it exists for what the
  // presence test itself does.
  static_cast<void>(ComponentPresent(object, kKindObjectState));
}
VDK_GUEST_FUNCTION(kCheckObjectStateRecord, CheckObjectStateRecord);

// Stops at the first missing block (default, current, initial, saved).
void CheckObjectStateBlocks(ObjectRef object) {
  vdk::guest::Enter(kCheckObjectStateBlocks);
  // The record's address is read next, so the presence test has to come first.
  if (!ComponentPresent(object, kKindObjectState)) return;
  const StateRef r(object->object_state);
  for (const uint32_t block :
       {static_cast<uint32_t>(r->default_block), static_cast<uint32_t>(r->current_block),
        static_cast<uint32_t>(r->initial_block), static_cast<uint32_t>(r->saved_block)}) {
    if (block != 0) continue;
    // One error per call, however many blocks are missing: with current and saved both 0, the
    // current block raises it and saved is not looked at.
    RaiseCheckError(kErrorEmptySlot);
    return;
  }
}
VDK_GUEST_FUNCTION(kCheckObjectStateBlocks, CheckObjectStateBlocks);

void AppendStateNodeEntry(uint32_t node) {
  vdk::guest::Enter(kAppendStateNodeEntry);
  const vdk::GuestPtr<StateNodeEntry> entry(
      memory::kEngineAlloc(sizeof(StateNodeEntry), kFirstChannel));
  if (!entry) return;  // refused (reported by the allocator): nothing is written through 0
  // The node goes in before the entry is linked, so a walk of the list does not meet an entry
  // whose node is unset.
  entry->node = node;
  AppendListItemAt(entry.address(), entry.Field(&StateNodeEntry::links).address(),
                   kStateNodeList.address());
}
VDK_GUEST_FUNCTION(kAppendStateNodeEntry, AppendStateNodeEntry);

}  // namespace tavo::engine::objects
