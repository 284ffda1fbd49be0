// The target state component (kind 5): per kind 0 to 3 a candidate list, a selected value and
// sixteen two-bit slot states; the mode and flag bytes the camera and motion code reads (kept in
// the saved-value registry); two targets under a priority byte. Creation, link, reset, destroy and
// the accessors.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/errors.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/transform/saved_values_api.h"

namespace tavo::engine::objects {

using component::NodeRef;
using component::ObjectRef;
using component::TargetRef;
using component::VectorRef;

namespace {

// Bytes allocated for one record; a field added to the record has to fit within them.
inline constexpr uint32_t kTargetStateSize = 112;
// The bytes a template link copies: the four groups and the bytes +0x40 to +0x43.
inline constexpr uint32_t kLinkedBytes = 68;
// Ties the copied length to the layout: the build stops if the target words no longer begin right
// after the linked bytes.
static_assert(offsetof(SlotRecord, words) == kLinkedBytes);
// Goes with both the registration and the drop of the two bytes, so the two calls name the same
// entries.
inline constexpr uint32_t kTargetBytesTag = 0x13;
inline constexpr uint32_t kKindCount = 4;
inline constexpr uint32_t kSlotCount = 16;
// Mode of a new record, and also the answer the mode getters give when there is no record.
inline constexpr uint8_t kDefaultMode = 1;
inline constexpr uint8_t kFlag10 = 0x10;

// Each group holds the kinds in its own order: the index of kind k in the list and state groups,
// and in the selection group.
inline constexpr uint32_t kListIndex[kKindCount] = {0, 2, 1, 3};
// Kind 1 is entry 2 of the list and state groups but entry 3 of the selection group, so the two
// tables cannot stand in for each other. A reader and a writer of the same group must use the same
// table.
inline constexpr uint32_t kSelectionIndex[kKindCount] = {0, 3, 1, 2};

// There are two targets, 0 and 1. The index is signed, so -1 has to be refused as well as 2.
bool IndexInRange(int16_t index) {
  return index >= 0 && index < 2;
}

// The object must not be null. An object without the component gives a reference with address 0,
// which callers that allow for it test.
TargetRef TargetOf(ObjectRef object) {
  return TargetRef(object->slot_record);
}

// The node's record, or a null pointer for a null node or an object without one.
TargetRef NodeTarget(NodeRef node) {
  if (node.address() == 0) return {};
  return TargetOf(ObjectRef(node->owner));
}

// The two bits of slot s; slots past 15 name no bits of the word.
// The slot's two bits: the shift, twice the slot, is taken modulo 64 as the console's word shift
// takes it, and a shift of 32 or more gives no bits (slots 16 to 31 and -16 to -1 change nothing;
// slot 32 acts as slot 0).
uint32_t SlotMask(int16_t slot) {
  // Slot 3 gives shift 6 and mask 0xC0. Slot -1 gives 62 after the wrap and so no bits, while slot
  // 32 wraps to 0 and gives mask 3.
  const uint32_t shift = (2u * static_cast<uint32_t>(int32_t{slot})) & 63u;
  // C++ leaves a 32-bit shift by 32 or more undefined, so those shifts are sorted out before the
  // shift is made. Slot 15, the last real one, gives 0xC0000000.
  return shift < 32 ? 3u << shift : 0;
}

// Any non-zero value of on sets the bits. The result is the whole flag byte after the change, not
// the bit alone: clearing 0x20 in 0x21 stores and returns 0x01.
uint8_t SetFlag(TargetRef record, uint8_t mask, uint8_t on) {
  const uint8_t flags = record->flags;
  record->flags = on != 0 ? flags | mask : flags & static_cast<uint8_t>(~mask);
  return record->flags;
}

}  // namespace

uint32_t GetTargetStateSize() {
  vdk::guest::Enter(kGetTargetStateSize);
  return kTargetStateSize;
}
VDK_GUEST_FUNCTION(kGetTargetStateSize, GetTargetStateSize);

TargetRef NewTargetStateRecord() {
  vdk::guest::Enter(kNewTargetStateRecord);
  const TargetRef record(memory::kEngineAlloc(GetTargetStateSize(), 0));
  record->rank = 0;
  // Each entry of the groups is cleared, so the kind order does not matter and the index tables
  // are not needed.
  for (uint32_t i = 0; i < kKindCount; ++i) {
    record->entry_lists[i] = 0;
    record->lists[i] = 0;
  }
  record->priority = 0;
  for (uint32_t i = 0; i < kKindCount; ++i)
    record->states[i] = 0;
  // A new record thus reads the same mode as an object that has no record at all.
  record->byte_40 = kDefaultMode;
  return record;
}
VDK_GUEST_FUNCTION(kNewTargetStateRecord, NewTargetStateRecord);

// The registry is given the addresses of two bytes inside the record, so the record must stay in
// place until DropTargetStateBytes has run. That function names the same two bytes with the same
// tag; a byte added here needs its drop there.
void RegisterTargetStateBytes(TargetRef record) {
  vdk::guest::Enter(kRegisterTargetStateBytes);
  transform::kSaveByteValue(record.Field(&SlotRecord::flags).address(), kTargetBytesTag);
  transform::kSaveByteValue(record.Field(&SlotRecord::byte_40).address(), kTargetBytesTag);
}
VDK_GUEST_FUNCTION(kRegisterTargetStateBytes, RegisterTargetStateBytes);

void DropTargetStateBytes(TargetRef record) {
  vdk::guest::Enter(kDropTargetStateBytes);
  transform::kDropSavedValue(record.Field(&SlotRecord::flags).address(), kTargetBytesTag);
  transform::kDropSavedValue(record.Field(&SlotRecord::byte_40).address(), kTargetBytesTag);
}
VDK_GUEST_FUNCTION(kDropTargetStateBytes, DropTargetStateBytes);

void LinkTargetStateFromTemplate(ObjectRef object, ObjectRef source) {
  vdk::guest::Enter(kLinkTargetStateFromTemplate);
  const TargetRef to = TargetOf(object);
  const TargetRef from = TargetOf(source);
  // List and selection words are copied as they stand, so afterwards both records name the same
  // lists. Bytes 0 to 67 are replaced; the target words and whatever follows them keep the
  // object's own values. Both objects must already have a record.
  for (uint32_t i = 0; i < kLinkedBytes; ++i)
    to.As<vdk::be_u8>()[i] = from.As<vdk::be_u8>()[i];
}
VDK_GUEST_FUNCTION(kLinkTargetStateFromTemplate, LinkTargetStateFromTemplate);

// Takes the two bytes out of the registry and does no more: the record is not released here and
// the object's slot still holds its address.
void DestroyTargetStateComponent(ObjectRef object) {
  vdk::guest::Enter(kDestroyTargetStateComponent);
  if (!ComponentPresent(object, kKindSlotRecord)) return;
  DropTargetStateBytes(TargetOf(object));
}
VDK_GUEST_FUNCTION(kDestroyTargetStateComponent, DestroyTargetStateComponent);

void ResetTargetStateComponent(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetTargetStateComponent);
  if (!ComponentPresent(object, kKindSlotRecord)) return;
  if (mode > 4) return;
  const TargetRef record = TargetOf(object);
  // Modes 0, 1 and 3 register the bytes again; modes 2 and 4 go straight to the clearing below. A
  // mode above 4 has already left with the record unchanged.
  if (mode == 0 || mode == 1 || mode == 3) RegisterTargetStateBytes(record);
  // Priority and slot states go back to zero, while the lists, selections, mode byte and flags are
  // kept.
  record->priority = 0;
  for (uint32_t i = 0; i < kKindCount; ++i)
    record->states[i] = 0;
}
VDK_GUEST_FUNCTION(kResetTargetStateComponent, ResetTargetStateComponent);

void ValidateTargetStateComponent(ObjectRef object) {
  vdk::guest::Enter(kValidateTargetStateComponent);
  ComponentPresent(object, kKindSlotRecord);
}
VDK_GUEST_FUNCTION(kValidateTargetStateComponent, ValidateTargetStateComponent);

// ---- Per-kind words ----------------------------------------------------------------------------

uint32_t GetKindList(uint8_t kind, TargetRef record) {
  vdk::guest::Enter(kGetKindList);
  // Kind 1 reads lists[2]. A kind past 3 comes back as its own number, so kind 7 gives 7 and not
  // 0; a caller that takes the result for a list must check the kind first, as GetNodeKindList
  // does.
  return kind < kKindCount ? static_cast<uint32_t>(record->lists[kListIndex[kind]]) : kind;
}
VDK_GUEST_FUNCTION(kGetKindList, GetKindList);

uint32_t GetKindSelection(uint8_t kind, TargetRef record) {
  vdk::guest::Enter(kGetKindSelection);
  // Uses the selection order: kind 2 reads selected[1]. A kind past 3 is returned as it is, as in
  // GetKindList.
  return kind < kKindCount ? static_cast<uint32_t>(record->selected[kSelectionIndex[kind]]) : kind;
}
VDK_GUEST_FUNCTION(kGetKindSelection, GetKindSelection);

uint32_t GetKindStateWord(uint8_t kind, TargetRef record) {
  vdk::guest::Enter(kGetKindStateWord);
  return kind < kKindCount ? static_cast<uint32_t>(record->states[kListIndex[kind]]) : kind;
}
VDK_GUEST_FUNCTION(kGetKindStateWord, GetKindStateWord);

void SetKindStateWord(uint8_t kind, TargetRef record, uint32_t word) {
  vdk::guest::Enter(kSetKindStateWord);
  // A kind past 3 is ignored, which also keeps SetKindSlotState from storing anything for such a
  // kind.
  if (kind < kKindCount) record->states[kListIndex[kind]] = word;
}
VDK_GUEST_FUNCTION(kSetKindStateWord, SetKindStateWord);

// Reads the kind's whole state word, changes the two bits of one slot and writes the word back, so
// the other fifteen slots keep their states.
void SetKindSlotState(uint8_t kind, TargetRef record, int16_t slot, uint8_t value) {
  vdk::guest::Enter(kSetKindSlotState);
  uint32_t word = GetKindStateWord(kind, record);
  const uint32_t mask = SlotMask(slot);
  // The mask is split into the slot's lower and upper bit: for slot 2 the mask is 0x30, low is
  // 0x10 and high is 0x20.
  const uint32_t low = mask & 0x55555555u;
  const uint32_t high = mask & 0xAAAAAAAAu;
  if (value == 0) word &= ~mask;
  if (value == 1) word = (word & ~mask) | low;
  // Both bits are cleared before one is set, so no trace of the old state remains: slot 2 going
  // from state 1 to 2 turns 0x10 into 0x20. A value above 2 matches none of the three tests and
  // the word is stored unchanged.
  if (value == 2) word = (word & ~mask) | high;
  SetKindStateWord(kind, record, word);
}
VDK_GUEST_FUNCTION(kSetKindSlotState, SetKindSlotState);

uint32_t GetKindSlotState(uint8_t kind, TargetRef record, int16_t slot) {
  vdk::guest::Enter(kGetKindSlotState);
  const uint32_t word = GetKindStateWord(kind, record);
  if (word == 0) return 0;
  // The shift wraps as SlotMask's does, so a slot reads what the same slot number writes.
  const uint32_t mask = SlotMask(slot);
  // The mask's lowest set bit gives the shift back: for slot 2, mask 0x30 moves 0x20 down by 4 and
  // gives 2. A zero mask is answered first, because its count of trailing zeros is 32 and a shift
  // by that much is undefined.
  return mask == 0 ? 0 : (word & mask) >> std::countr_zero(mask);
}
VDK_GUEST_FUNCTION(kGetKindSlotState, GetKindSlotState);

// ---- Targets, bytes and flags ------------------------------------------------------------------

uint32_t GetTargetWord(TargetRef record, int16_t index) {
  vdk::guest::Enter(kGetTargetWord);
  // An index other than 0 or 1 gives 0, which a caller cannot tell from a stored 0.
  return IndexInRange(index) ? static_cast<uint32_t>(record->words[index]) : 0;
}
VDK_GUEST_FUNCTION(kGetTargetWord, GetTargetWord);

void SetTargetPosition(TargetRef record, int16_t index, VectorRef source) {
  vdk::guest::Enter(kSetTargetPosition);
  if (!IndexInRange(index)) return;
  // The field is viewed as an array of vectors, so index 1 steps over one whole vector of three
  // words.
  CopyVectorWords(record.Field(&SlotRecord::vectors).As<transform::Vector3>() + index, source);
}
VDK_GUEST_FUNCTION(kSetTargetPosition, SetTargetPosition);

void SetModeByte(TargetRef record, uint8_t value) {
  vdk::guest::Enter(kSetModeByte);
  record->byte_40 = value;
}
VDK_GUEST_FUNCTION(kSetModeByte, SetModeByte);

void SetSecondByte(TargetRef record, uint8_t value) {
  vdk::guest::Enter(kSetSecondByte);
  record->rank = value;
}
VDK_GUEST_FUNCTION(kSetSecondByte, SetSecondByte);

// The argument is pasted into the function name, the guest entry name and the hex mask, so 20
// makes TestTargetFlag20 with mask 0x20. The test returns the masked bit in place, 0x20 or 0, not
// 1 or 0.
#define TAVO_TARGET_FLAG_TEST(bits)                 \
  uint32_t TestTargetFlag##bits(TargetRef record) { \
    vdk::guest::Enter(kTestTargetFlag##bits);       \
    return record->flags & 0x##bits##u;             \
  }                                                 \
  VDK_GUEST_FUNCTION(kTestTargetFlag##bits, TestTargetFlag##bits)
// These setters discard the flag byte that SetFlag returns. The setters for 01 and 04 hand it back
// and are therefore written out further down.
#define TAVO_TARGET_FLAG_SET(bits)                         \
  void SetTargetFlag##bits(TargetRef record, uint8_t on) { \
    vdk::guest::Enter(kSetTargetFlag##bits);               \
    SetFlag(record, 0x##bits, on);                         \
  }                                                        \
  VDK_GUEST_FUNCTION(kSetTargetFlag##bits, SetTargetFlag##bits)

TAVO_TARGET_FLAG_TEST(01);
TAVO_TARGET_FLAG_TEST(02);
TAVO_TARGET_FLAG_TEST(04);
// The digits 08 are no valid number by themselves; they work because the macro pastes them behind
// 0x. Arguments must stay plain two-digit hex.
TAVO_TARGET_FLAG_TEST(08);
TAVO_TARGET_FLAG_TEST(20);
TAVO_TARGET_FLAG_TEST(40);
TAVO_TARGET_FLAG_SET(02);
TAVO_TARGET_FLAG_SET(08);
TAVO_TARGET_FLAG_SET(20);
TAVO_TARGET_FLAG_SET(40);
#undef TAVO_TARGET_FLAG_TEST
#undef TAVO_TARGET_FLAG_SET

// ---- The record as the object's channel set -------------------------------------------------

void AttachChannelSet(ObjectRef object) {
  vdk::guest::Enter(kAttachChannelSet);
  // An occupied slot ends the call, so a record already attached is not replaced.
  if (!ComponentSlotFree(object, kKindSlotRecord)) return;
  object->slot_record = NewTargetStateRecord().address();
  // Comes after the store above, because TargetOf reads the record's address back from the
  // object's slot.
  kRegisterTargetStateBytes(TargetOf(object));
}
VDK_GUEST_FUNCTION(kAttachChannelSet, AttachChannelSet);

void SetKindSelection(uint8_t kind, TargetRef record, uint32_t word) {
  vdk::guest::Enter(kSetKindSelection);
  // Must use the same table as GetKindSelection, or a value set for one kind would be read back
  // for another.
  if (kind < kKindCount) record->selected[kSelectionIndex[kind]] = word;
}
VDK_GUEST_FUNCTION(kSetKindSelection, SetKindSelection);

// The node is not tested: it must carry a game object.
uint32_t GetNodeKindEntryList(uint8_t kind, NodeRef node) {
  vdk::guest::Enter(kGetNodeKindEntryList);
  const TargetRef record = TargetOf(ObjectRef(node->owner));
  // The kind is tested before it indexes the table. A missing record and a kind past 3 both give
  // 0, the same answer as an empty list.
  if (record.address() == 0 || kind >= kKindCount) return 0;
  return record->entry_lists[kListIndex[kind]];
}
VDK_GUEST_FUNCTION(kGetNodeKindEntryList, GetNodeKindEntryList);

// The list heads of kinds 0, 2, 1 and 3 in turn, each tested against the animation set's
// reference word; any failure is printed as code 64. An object without a record, animation
// component or animation set has nothing to test against.
void CheckChannelLists(ObjectRef object) {
  vdk::guest::Enter(kCheckChannelLists);
  const TargetRef record = TargetOf(object);
  if (record.address() == 0) return;
  const vdk::GuestPtr<AnimationComponent> core(object->animation);
  if (core.address() == 0 || core->animation_set == 0) return;
  const uint32_t reference = vdk::GuestPtr<AnimationSet>(core->animation_set)->channel_reference;
  bool failed = false;
  // Walks the group in stored order, which is why kind 2 comes before kind 1. Empty heads are
  // skipped, and a failure does not end the walk, so the remaining lists are still tested.
  for (const uint32_t head : record->lists)
    if (head != 0 && kTestChannelList(head, reference) != 0) failed = true;
  // Printed once after the loop, whether one list failed or all four.
  if (failed) PrintObjectError(kErrorChannelListBroken);
}
VDK_GUEST_FUNCTION(kCheckChannelLists, CheckChannelLists);

// Accepts a null record, unlike GetSecondByte, which reads its record directly.
uint8_t GetModeByteOrOne(TargetRef record) {
  vdk::guest::Enter(kGetModeByteOrOne);
  return record.address() == 0 ? kDefaultMode : static_cast<uint8_t>(record->byte_40);
}
VDK_GUEST_FUNCTION(kGetModeByteOrOne, GetModeByteOrOne);

uint8_t GetSecondByte(TargetRef record) {
  vdk::guest::Enter(kGetSecondByte);
  return record->rank;
}
VDK_GUEST_FUNCTION(kGetSecondByte, GetSecondByte);

// Replaces the whole byte, so flags the caller wants to keep must be in the new value; the
// single-flag setters leave the others alone.
void SetTargetFlags(TargetRef record, uint8_t flags) {
  vdk::guest::Enter(kSetTargetFlags);
  record->flags = flags;
}
VDK_GUEST_FUNCTION(kSetTargetFlags, SetTargetFlags);

uint8_t SetTargetFlag01(TargetRef record, uint8_t on) {
  vdk::guest::Enter(kSetTargetFlag01);
  return SetFlag(record, 0x01, on);
}
VDK_GUEST_FUNCTION(kSetTargetFlag01, SetTargetFlag01);

uint8_t SetTargetFlag04(TargetRef record, uint8_t on) {
  vdk::guest::Enter(kSetTargetFlag04);
  return SetFlag(record, 0x04, on);
}
VDK_GUEST_FUNCTION(kSetTargetFlag04, SetTargetFlag04);

// The slot setters test no slot (callers pass 0 or 1).
void SetTargetWord(TargetRef record, int16_t slot, uint32_t word) {
  vdk::guest::Enter(kSetTargetWord);
  record.Field(&SlotRecord::words).As<vdk::be_u32>()[slot] = word;
}
VDK_GUEST_FUNCTION(kSetTargetWord, SetTargetWord);

void SetTargetValue(TargetRef record, int16_t slot, float value) {
  vdk::guest::Enter(kSetTargetValue);
  record.Field(&SlotRecord::slot_values).As<vdk::be_f32>()[slot] = value;
}
VDK_GUEST_FUNCTION(kSetTargetValue, SetTargetValue);

void GetTargetPosition(VectorRef out, TargetRef record, int16_t slot) {
  vdk::guest::Enter(kGetTargetPosition);
  if (!IndexInRange(slot)) {
    // The output is written in this case too, so the caller does not go on with old contents; a
    // refused slot looks the same as a target at the origin.
    for (int i = 0; i < 3; ++i)
      out.As<vdk::be_f32>()[i] = 0.0f;
    return;
  }
  CopyVectorWords(out, record.Field(&SlotRecord::vectors).As<transform::Vector3>() + slot);
}
VDK_GUEST_FUNCTION(kGetTargetPosition, GetTargetPosition);

float GetTargetValue(TargetRef record, int16_t slot) {
  vdk::guest::Enter(kGetTargetValue);
  return IndexInRange(slot) ? static_cast<float>(record->slot_values[slot]) : 0.0f;
}
VDK_GUEST_FUNCTION(kGetTargetValue, GetTargetValue);

uint8_t GetTargetByte6C(TargetRef record) {
  vdk::guest::Enter(kGetTargetByte6C);
  return record->byte_6c;
}
VDK_GUEST_FUNCTION(kGetTargetByte6C, GetTargetByte6C);

void SetTargetByte6C(TargetRef record, uint8_t value) {
  vdk::guest::Enter(kSetTargetByte6C);
  record->byte_6c = value;
}
VDK_GUEST_FUNCTION(kSetTargetByte6C, SetTargetByte6C);

uint8_t GetTargetPriority(TargetRef record) {
  vdk::guest::Enter(kGetTargetPriority);
  return record->priority;
}
VDK_GUEST_FUNCTION(kGetTargetPriority, GetTargetPriority);

void SetTargetPriority(TargetRef record, uint8_t value) {
  vdk::guest::Enter(kSetTargetPriority);
  record->priority = value;
}
VDK_GUEST_FUNCTION(kSetTargetPriority, SetTargetPriority);

// ---- From a node -------------------------------------------------------------------------------

uint32_t GetNodeKindList(uint8_t kind, NodeRef node) {
  vdk::guest::Enter(kGetNodeKindList);
  const TargetRef record = NodeTarget(node);
  // Testing the kind here means the number that GetKindList returns for a kind past 3 does not
  // reach the caller as a list.
  if (record.address() == 0 || kind >= kKindCount) return 0;
  return GetKindList(kind, record);
}
VDK_GUEST_FUNCTION(kGetNodeKindList, GetNodeKindList);

uint32_t GetNodeTargetFlag10(NodeRef node) {
  vdk::guest::Enter(kGetNodeTargetFlag10);
  const TargetRef record = NodeTarget(node);
  // Gives 0x10 or 0, so callers should test for non-zero rather than compare with 1.
  return record.address() == 0 ? 0 : record->flags & kFlag10;
}
VDK_GUEST_FUNCTION(kGetNodeTargetFlag10, GetNodeTargetFlag10);

uint8_t GetNodeModeByte(NodeRef node) {
  vdk::guest::Enter(kGetNodeModeByte);
  const TargetRef record = NodeTarget(node);
  // A null node and an object without a record both read as mode 1, as in GetModeByteOrOne. A node
  // that is not null must have an owner, because NodeTarget reads through it.
  return record.address() == 0 ? kDefaultMode : static_cast<uint8_t>(record->byte_40);
}
VDK_GUEST_FUNCTION(kGetNodeModeByte, GetNodeModeByte);

}  // namespace tavo::engine::objects
