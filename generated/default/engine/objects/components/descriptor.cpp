// The descriptor component (kind 1, the object info): creation with its defaults, the snapshot
// and how each reset mode restores or advances it, its entries in the saved-value registry, the
// link from a spawn template and the field accessors (the held bit among them).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/transform/saved_values_api.h"
#include "motion/camera/motion_cell_records.h"

namespace tavo::engine::objects {

using component::DescriptorRef;
using component::NodeRef;
using component::ObjectRef;
using component::VectorRef;

namespace {

// State bits (+0x29) the reset modes drive: bit 0 is kept in the registry for kind-5 objects.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kStateBit0;
// Set at creation and by reset modes 1, 2, 4 and 5; ClearStateBit02 clears it.
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kStateBit1;
// The template's last argument is the end bit, not a width: bits 0 to 2 give the mask 0x07
// asserted below. These are the bits the snapshot keeps, so flags 0x2B are stored as 0x03.
inline constexpr vdk::Lsb0Bits<uint8_t, 0, 2> kStateLowBits;
static_assert(kStateLowBits.kMask == 0x07);
// Behaviour flag: resets keep the counter, and mode-1 resets register the counter bytes.
inline constexpr vdk::Lsb0Bit<uint32_t, 31> kBehaviourKeepsCounter;

inline constexpr uint32_t kDescriptorSize = 100;
inline constexpr uint8_t kDefaultByte10 = 5;
inline constexpr uint8_t kDefaultKind = 2;
// Also what GetNodeSceneSettingA answers for a node without a descriptor, so that such a node
// reads like one with a new record. The same holds for setting B.
inline constexpr uint8_t kDefaultSettingA = 70;
inline constexpr uint8_t kDefaultSettingB = 80;
inline constexpr uint8_t kDefaultByte37 = 70;
// Objects of this kind have state bit 0 registered as a saved value, and mode 3 derives their bit
// 1 from bit 0.
inline constexpr uint8_t kKindWithSavedFlag = 5;
// An entry is dropped by field address and tag, so the save and drop functions must use the same
// tag for a field.
inline constexpr uint32_t kCounterTag = 0x80;
inline constexpr uint32_t kFlagBitTag = 0x200;

// A mode outside this list only clears the frame word in ResetDescriptorComponent; both switches
// fall to their empty default.
enum ResetMode : uint32_t {
  kModeLevelStep = 0,
  kModeLevelStart = 1,
  kModeRestart = 2,
  kModeRestartKeep = 3,
  kModeServices = 4,
  kModeSpawn = 5,
};

DescriptorRef DescriptorOf(ObjectRef object) {
  return DescriptorRef(object->descriptor);
}

// Goes from node to owner to descriptor without a test on the way: node and owner must not be
// null. A missing descriptor comes back as a null reference.
DescriptorRef NodeDescriptor(NodeRef node) {
  return DescriptorOf(ObjectRef(node->owner));
}

// A value slot of the node's descriptor: the index one of its two, and the object has one (an
// object without a descriptor reads 0 and keeps no value, as an index out of range does).
bool SlotInReach(NodeRef node, int32_t index) {
  // The index is tested first, so an index such as -1 or 2 is refused without following the node.
  return index >= 0 && index < 2 && NodeDescriptor(node).address() != 0;
}

// Step 6 of the reset: the snapshot bytes restored by mode, read after the mode's own steps.
void RestoreSnapshotBytes(DescriptorRef d, uint32_t mode) {
  // In modes 2 and 4 the behaviour flags have already been put back from their snapshot, so the
  // snapshot's flag decides here whether the counter is kept.
  const bool keeps_counter = kBehaviourKeepsCounter.Get(d->behaviour_flags);
  // Only bits 0 to 2 are replaced: flags 0x2B with a snapshot of 0x02 become 0x2A. The higher
  // state bits keep their live values.
  const auto restore_flags = [&] { kStateLowBits.Set(d->flags, d->flags_snapshot); };
  switch (mode) {
    // This mode does not look at the keep-counter flag. If the mode's step has just taken a new
    // snapshot, the assignment changes nothing; it matters when the older snapshot was left in
    // place.
    case kModeLevelStep:
      d->counter = d->counter_snapshot;
      break;
    case kModeLevelStart:
      restore_flags();
      break;
    case kModeRestart:
      if (!keeps_counter) d->counter = d->counter_snapshot;
      // Overrides the values the mode step gave bits 0 and 1, so after a mode-2 reset the low bits
      // are those of the snapshot.
      restore_flags();
      break;
    case kModeServices:
      if (!keeps_counter) d->counter = d->counter_snapshot;
      break;
    default:
      break;
  }
}

}  // namespace

// ---- Creation, link and reset ------------------------------------------------------------------

uint32_t GetDescriptorSize() {
  vdk::guest::Enter(kGetDescriptorSize);
  return kDescriptorSize;
}
VDK_GUEST_FUNCTION(kGetDescriptorSize, GetDescriptorSize);

// Fills in defaults only. The snapshot fields are not set here, so a caller that wants the
// defaults restorable has to take the snapshot itself, as CreateDescriptorComponent does.
DescriptorRef NewDescriptorRecord() {
  vdk::guest::Enter(kNewDescriptorRecord);
  const DescriptorRef d(memory::kEngineAlloc(GetDescriptorSize(), 0));
  d->value = 0;
  d->byte_2a = kDefaultSettingA;
  d->byte_2b = kDefaultSettingB;
  d->counter = 0;
  d->counter_max = 0;
  kStateBit0.Set(d->flags, false);
  kStateBit1.Set(d->flags, true);
  d->byte_37 = kDefaultByte37;
  d->byte_10 = kDefaultByte10;
  d->object_kind = kDefaultKind;
  return d;
}
VDK_GUEST_FUNCTION(kNewDescriptorRecord, NewDescriptorRecord);

// The live fields are the source and the previous snapshot is lost. Resets bring back the counter,
// low state bits, behaviour flags and value, depending on the mode; the counter maximum returns
// through RestoreCounterMaximum instead.
void SnapshotDescriptorState(DescriptorRef d) {
  vdk::guest::Enter(kSnapshotDescriptorState);
  d->counter_snapshot = d->counter;
  d->counter_max_snapshot = d->counter_max;
  d->flags_snapshot = kStateLowBits.Get(d->flags);
  d->behaviour_flags_snapshot = d->behaviour_flags;
  d->value_snapshot = d->value;
}
VDK_GUEST_FUNCTION(kSnapshotDescriptorState, SnapshotDescriptorState);

void CreateDescriptorComponent(ObjectRef object) {
  vdk::guest::Enter(kCreateDescriptorComponent);
  // Tested before the allocation, so a refused creation allocates nothing and leaves the slot as
  // it was.
  if (!ComponentSlotFree(object, kKindDescriptor)) return;
  const DescriptorRef d = NewDescriptorRecord();
  object->descriptor = d.address();
  // Taken at once so that a reset before any other snapshot finds the defaults, for example a
  // counter of 0.
  SnapshotDescriptorState(d);
}
VDK_GUEST_FUNCTION(kCreateDescriptorComponent, CreateDescriptorComponent);

// Copies the whole record, so the snapshots and the node word come along with the live fields.
// Both objects must already have a descriptor, as neither is checked.
void LinkDescriptorFromTemplate(ObjectRef object, ObjectRef source) {
  vdk::guest::Enter(kLinkDescriptorFromTemplate);
  *DescriptorOf(object) = *DescriptorOf(source);
}
VDK_GUEST_FUNCTION(kLinkDescriptorFromTemplate, LinkDescriptorFromTemplate);

// Registration and drop both test the kind at the time of the call, so the kind must stay the same
// between them for the entry to be dropped again.
void RegisterDescriptorFlagBit(DescriptorRef d) {
  vdk::guest::Enter(kRegisterDescriptorFlagBit);
  if (d->object_kind != kKindWithSavedFlag) return;
  // The mask limits the entry to bit 0 of the flags byte; the other state bits are not part of it.
  transform::kSaveBitFieldValue(d.Field(&DescriptorComponent::flags).address(), kStateBit0.kMask,
                                kFlagBitTag);
}
VDK_GUEST_FUNCTION(kRegisterDescriptorFlagBit, RegisterDescriptorFlagBit);

void DropDescriptorFlagBit(DescriptorRef d) {
  vdk::guest::Enter(kDropDescriptorFlagBit);
  if (d->object_kind != kKindWithSavedFlag) return;
  transform::kDropSavedValue(d.Field(&DescriptorComponent::flags).address(), kFlagBitTag);
}
VDK_GUEST_FUNCTION(kDropDescriptorFlagBit, DropDescriptorFlagBit);

// Saves three separate bytes under one tag. DropDescriptorCounterBytes names the same three, and a
// field added to one function has to be added to the other.
void SaveDescriptorCounterBytes(DescriptorRef d) {
  vdk::guest::Enter(kSaveDescriptorCounterBytes);
  transform::kSaveByteValue(d.Field(&DescriptorComponent::counter).address(), kCounterTag);
  transform::kSaveByteValue(d.Field(&DescriptorComponent::counter_max).address(), kCounterTag);
  transform::kSaveByteValue(d.Field(&DescriptorComponent::saved_byte).address(), kCounterTag);
}
VDK_GUEST_FUNCTION(kSaveDescriptorCounterBytes, SaveDescriptorCounterBytes);

void DropDescriptorCounterBytes(DescriptorRef d) {
  vdk::guest::Enter(kDropDescriptorCounterBytes);
  transform::kDropSavedValue(d.Field(&DescriptorComponent::counter).address(), kCounterTag);
  transform::kDropSavedValue(d.Field(&DescriptorComponent::counter_max).address(), kCounterTag);
  transform::kDropSavedValue(d.Field(&DescriptorComponent::saved_byte).address(), kCounterTag);
}
VDK_GUEST_FUNCTION(kDropDescriptorCounterBytes, DropDescriptorCounterBytes);

// The flag bit entry is dropped for any object with a descriptor of the saved kind. The counter
// entries are dropped only if the object is also the distinguished one, so the early returns below
// come after the flag bit.
void DropObjectCounters(ObjectRef object) {
  vdk::guest::Enter(kDropObjectCounters);
  if (!ComponentPresent(object, kKindDescriptor)) return;
  const DescriptorRef d = DescriptorOf(object);
  DropDescriptorFlagBit(d);
  // The distinguished object: the object of the first distinguished record's current node.
  const uint32_t record = kGetDistinguishedRecord();
  if (record == 0) return;
  const NodeRef node(kGetRecordNode(record));
  if (node.address() == 0 || node->owner != object.address()) return;
  DropDescriptorCounterBytes(d);
}
VDK_GUEST_FUNCTION(kDropObjectCounters, DropObjectCounters);

NodeRef GetDescriptorNode(DescriptorRef d) {
  vdk::guest::Enter(kGetDescriptorNode);
  // A null descriptor gives a null node, which lets callers pass an object's descriptor word
  // without testing it.
  if (d.address() == 0) return {};
  return NodeRef(d->node);
}
VDK_GUEST_FUNCTION(kGetDescriptorNode, GetDescriptorNode);

// The order matters: the frame word is cleared, behaviour flags and value may be restored, the
// mode's own step runs and may take a new snapshot, and last the snapshot bytes are put back.
void ResetDescriptorComponent(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetDescriptorComponent);
  if (!ComponentPresent(object, kKindDescriptor)) return;
  const DescriptorRef d = DescriptorOf(object);
  d->frame_word = 0;
  // Must run before the switch. For a persistent object in mode 1, the keep-counter test and the
  // new snapshot then work with the restored flags and value instead of the live ones. Other
  // objects keep their live values in that mode.
  if (mode == kModeRestart || mode == kModeServices ||
      (mode == kModeLevelStart && kIsPersistentObject(object) == 1)) {
    d->behaviour_flags = d->behaviour_flags_snapshot;
    d->value = d->value_snapshot;
  }
  // The object's global placement: the translation row of the transform the animation component
  // points to.
  const auto place = [&] {
    // The animation component and its global pointer must be set by now, since neither is tested.
    // SetDescriptorNode fills that pointer from the linked node.
    const vdk::GuestPtr<AnimationComponent> core(object->animation);
    const vdk::GuestPtr<transform::Transform> global(core->global);
    const uint32_t position = transform::TranslationRowOf(transform::MatrixOf(global)).address();
    kPlaceObjectInVolume(GetDescriptorNode(d), vdk::GuestPtr<transform::Vector3>(position));
  };
  const auto snapshot_unless_mode1_done = [&] {
    // With the flag set, the older snapshot survives and the last step returns to it. For counter
    // 3 and snapshot 10 in mode 0: without the flag the snapshot becomes 3 and the counter stays
    // 3; with it the counter goes back to 10.
    if (!kStateResetMode1.Get(d->flags)) SnapshotDescriptorState(d);
  };
  switch (mode) {
    case kModeLevelStep:
      snapshot_unless_mode1_done();
      break;
    case kModeLevelStart:
      RegisterDescriptorFlagBit(d);
      // Set before the snapshot below, so a snapshot taken now records bit 1 as set.
      kStateBit1.Set(d->flags, true);
      if (kBehaviourKeepsCounter.Get(d->behaviour_flags)) SaveDescriptorCounterBytes(d);
      snapshot_unless_mode1_done();
      break;
    case kModeRestart:
      // Leaves only the switch: a spawnable object is not placed, but its snapshot bytes are still
      // restored after it.
      if (kIsSpawnableObject(object) != 0) break;
      // These two values last while place() runs; RestoreSnapshotBytes then replaces the low bits
      // in this mode.
      kStateBit0.Set(d->flags, false);
      kStateBit1.Set(d->flags, true);
      place();
      break;
    case kModeRestartKeep:
      if (kIsSpawnableObject(object) != 0) break;
      // Bit 1 becomes the opposite of bit 0, so an object with bit 0 set ends with bit 1 clear.
      // Mode 3 restores no snapshot bytes, so the result stays.
      if (d->object_kind == kKindWithSavedFlag) kStateBit1.Set(d->flags, !kStateBit0.Get(d->flags));
      place();
      break;
    case kModeServices:
      if (kIsSpawnableObject(object) != 0) break;
      // Low bits 01 mean the object is left where it is with its bits unchanged. With 11 it goes
      // on, ends as 10 and is placed. The counter may be restored in either case.
      if (kStateBit0.Get(d->flags) && !kStateBit1.Get(d->flags)) break;
      kStateBit0.Set(d->flags, false);
      kStateBit1.Set(d->flags, true);
      place();
      break;
    case kModeSpawn:
      if (kIsSpawnableObject(object) != 0) break;
      // Bit 0 is left alone, unlike in modes 2 and 4, and nothing is restored afterwards.
      kStateBit1.Set(d->flags, true);
      place();
      break;
    default:
      break;
  }
  // Has to follow the switch, because modes 0 and 1 may renew the snapshot that is read here.
  RestoreSnapshotBytes(d, mode);
}
VDK_GUEST_FUNCTION(kResetDescriptorComponent, ResetDescriptorComponent);

// Restores the counter whatever the keep-counter flag says. The object must have a descriptor;
// there is no check.
void ResetCounterValue(ObjectRef object) {
  vdk::guest::Enter(kResetCounterValue);
  const DescriptorRef d = DescriptorOf(object);
  d->counter = d->counter_snapshot;
}
VDK_GUEST_FUNCTION(kResetCounterValue, ResetCounterValue);

// Only the maximum is put back; the counter is not adjusted to it.
void RestoreCounterMaximum(ObjectRef object) {
  vdk::guest::Enter(kRestoreCounterMaximum);
  const DescriptorRef d = DescriptorOf(object);
  d->counter_max = d->counter_max_snapshot;
}
VDK_GUEST_FUNCTION(kRestoreCounterMaximum, RestoreCounterMaximum);

void ClearStateBit02(ObjectRef object, int32_t code) {
  vdk::guest::Enter(kClearStateBit02);
  if (!ComponentPresent(object, kKindDescriptor)) return;
  // Codes 1 to 5 clear the bit. Zero, negative codes and 6 upwards leave it alone.
  if (code > 0 && static_cast<uint32_t>(code) < 6)
    kStateBit1.Set(DescriptorOf(object)->flags, false);
}
VDK_GUEST_FUNCTION(kClearStateBit02, ClearStateBit02);

uint32_t IsObjectKeptOnTeardown(ObjectRef object) {
  vdk::guest::Enter(kIsObjectKeptOnTeardown);
  return kStateKeptOnTeardown.Get(DescriptorOf(object)->flags) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsObjectKeptOnTeardown, IsObjectKeptOnTeardown);

void SetDescriptorNode(DescriptorRef d, NodeRef node) {
  vdk::guest::Enter(kSetDescriptorNode);
  // The node linked to an object's descriptor is the object's handle while the link lasts.
  const uint32_t previous = d->node;
  // The old node's handle record is removed before the new link is stored. Linking the same node
  // again skips the removal, and a null node removes the old handle and stops after clearing the
  // link.
  if (previous != 0 && previous != node.address()) RemoveLiveRecord(LiveKind::kHandle, previous);
  d->node = node.address();
  if (node.address() == 0) return;
  AddLiveRecord(LiveKind::kHandle, node.address(), sizeof(scene::SceneNode),
                memory::kGetFirstChannel());
  // A node without an owning object, or an object made without an animation component (a
  // template may leave it out), has no global pointer to refresh: skipped, as a missing component
  // is everywhere else.
  const ObjectRef object(node->owner);
  if (object.address() == 0) return;
  const vdk::GuestPtr<AnimationComponent> core(object->animation);
  if (core.address() == 0) return;
  // Gives the animation component the node's global transform, which the placement in
  // ResetDescriptorComponent reads through the component.
  const vdk::GuestPtr<transform::Transform> global = node->global;
  core->global = global.address();
}
VDK_GUEST_FUNCTION(kSetDescriptorNode, SetDescriptorNode);

// ---- Field accessors on the record -------------------------------------------------------------

#define TAVO_DESCRIPTOR_BYTE_SETTER(Name, field) \
  void Name(DescriptorRef d, uint8_t value) {    \
    vdk::guest::Enter(k##Name);                  \
    d->field = value;                            \
  }                                              \
  VDK_GUEST_FUNCTION(k##Name, Name)

// The setters store the byte as given: the counter is not limited to its maximum, and the
// snapshots stay as they were, so a later reset can undo the change.
TAVO_DESCRIPTOR_BYTE_SETTER(SetCounterValue, counter);
TAVO_DESCRIPTOR_BYTE_SETTER(SetCounterMaximum, counter_max);
TAVO_DESCRIPTOR_BYTE_SETTER(SetDescriptorByte10, byte_10);
// The kind decides whether state bit 0 is registered and dropped as a saved value, so set it
// before the registration in a mode-1 reset.
TAVO_DESCRIPTOR_BYTE_SETTER(SetObjectKind, object_kind);
TAVO_DESCRIPTOR_BYTE_SETTER(SetDescriptorByte2A, byte_2a);
TAVO_DESCRIPTOR_BYTE_SETTER(SetDescriptorByte2B, byte_2b);
TAVO_DESCRIPTOR_BYTE_SETTER(SetDescriptorByte37, byte_37);
#undef TAVO_DESCRIPTOR_BYTE_SETTER

void SetStateBit01(DescriptorRef d, uint8_t value) {
  vdk::guest::Enter(kSetStateBit01);
  // Any nonzero value sets the bit, so 2 counts the same as 1.
  kStateBit0.Set(d->flags, value != 0);
}
VDK_GUEST_FUNCTION(kSetStateBit01, SetStateBit01);

uint8_t GetDescriptorByte2A(DescriptorRef d) {
  vdk::guest::Enter(kGetDescriptorByte2A);
  return d->byte_2a;
}
VDK_GUEST_FUNCTION(kGetDescriptorByte2A, GetDescriptorByte2A);

uint8_t GetDescriptorByte2B(DescriptorRef d) {
  vdk::guest::Enter(kGetDescriptorByte2B);
  return d->byte_2b;
}
VDK_GUEST_FUNCTION(kGetDescriptorByte2B, GetDescriptorByte2B);

uint32_t GetDescriptorWord24(DescriptorRef d) {
  vdk::guest::Enter(kGetDescriptorWord24Set);
  return d->value;
}
VDK_GUEST_FUNCTION(kGetDescriptorWord24Set, GetDescriptorWord24);

// Changes the live word only. A reset in mode 2 or 4 puts value_snapshot back over it.
void SetDescriptorWord24(DescriptorRef d, uint32_t value) {
  vdk::guest::Enter(kSetDescriptorWord24);
  d->value = value;
}
VDK_GUEST_FUNCTION(kSetDescriptorWord24, SetDescriptorWord24);

// The flag that makes reset modes 0 and 1 keep the existing snapshot.
uint32_t TestResetMode1Flag(DescriptorRef d) {
  vdk::guest::Enter(kTestResetMode1Flag);
  return kStateResetMode1.Get(d->flags) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kTestResetMode1Flag, TestResetMode1Flag);

void SetDescriptorHeldBit(DescriptorRef d, uint8_t on) {
  vdk::guest::Enter(kSetDescriptorHeldBit);
  kStateMayBeHeld.Set(d->flags, on != 0);
}
VDK_GUEST_FUNCTION(kSetDescriptorHeldBit, SetDescriptorHeldBit);

uint32_t GetDescriptorHeldBit(DescriptorRef d) {
  vdk::guest::Enter(kGetDescriptorHeldBit);
  return kStateMayBeHeld.Get(d->flags) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kGetDescriptorHeldBit, GetDescriptorHeldBit);

// Stores the address as given. Resets that place the object read its position through this
// pointer.
void SetCoreGlobalPointer(vdk::GuestPtr<AnimationComponent> core, uint32_t value) {
  vdk::guest::Enter(kSetCoreGlobalPointer);
  core->global = value;
}
VDK_GUEST_FUNCTION(kSetCoreGlobalPointer, SetCoreGlobalPointer);

void DescriptorNoOp() {
  vdk::guest::Enter(kDescriptorNoOp);
}
VDK_GUEST_FUNCTION(kDescriptorNoOp, DescriptorNoOp);

// ---- Accessors from the node -------------------------------------------------------------------

uint32_t GetNodeBehaviourFlags(NodeRef node) {
  vdk::guest::Enter(kGetNodeBehaviourFlags);
  return NodeDescriptor(node)->behaviour_flags;
}
VDK_GUEST_FUNCTION(kGetNodeBehaviourFlags, GetNodeBehaviourFlags);

// Needs a node whose owner has a descriptor. The snapshot is untouched, so a reset in mode 2 or 4
// brings the earlier flags back.
void SetNodeBehaviourFlags(NodeRef node, uint32_t flags) {
  vdk::guest::Enter(kSetNodeBehaviourFlags);
  NodeDescriptor(node)->behaviour_flags = flags;
}
VDK_GUEST_FUNCTION(kSetNodeBehaviourFlags, SetNodeBehaviourFlags);

uint32_t GetNodeFlagWord24(NodeRef node) {
  vdk::guest::Enter(kGetNodeFlagWord24);
  return NodeDescriptor(node)->value;
}
VDK_GUEST_FUNCTION(kGetNodeFlagWord24, GetNodeFlagWord24);

void SetNodeFlagWord24(NodeRef node, uint32_t word) {
  vdk::guest::Enter(kSetNodeFlagWord24);
  NodeDescriptor(node)->value = word;
}
VDK_GUEST_FUNCTION(kSetNodeFlagWord24, SetNodeFlagWord24);

uint32_t NodeAttachesFirst(NodeRef node) {
  vdk::guest::Enter(kNodeAttachesFirst);
  // Only the value 1 counts: 0 and values such as 2 both give 0.
  return NodeDescriptor(node)->first_child == 1 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kNodeAttachesFirst, NodeAttachesFirst);

// Reads the same bit as GetDescriptorHeldBit, reached from the node.
uint32_t GetAttachmentHoldFlag(NodeRef node) {
  vdk::guest::Enter(kGetAttachmentHoldFlag);
  return kStateMayBeHeld.Get(NodeDescriptor(node)->flags) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kGetAttachmentHoldFlag, GetAttachmentHoldFlag);

uint8_t GetNodeSceneSettingA(NodeRef node) {
  vdk::guest::Enter(kGetNodeSceneSettingA);
  const DescriptorRef d = NodeDescriptor(node);
  return d.address() == 0 ? kDefaultSettingA : static_cast<uint8_t>(d->byte_2a);
}
VDK_GUEST_FUNCTION(kGetNodeSceneSettingA, GetNodeSceneSettingA);

uint8_t GetNodeSceneSettingB(NodeRef node) {
  vdk::guest::Enter(kGetNodeSceneSettingB);
  const DescriptorRef d = NodeDescriptor(node);
  return d.address() == 0 ? kDefaultSettingB : static_cast<uint8_t>(d->byte_2b);
}
VDK_GUEST_FUNCTION(kGetNodeSceneSettingB, GetNodeSceneSettingB);

float GetNodeDescriptorFloat(NodeRef node, int32_t index) {
  vdk::guest::Enter(kGetNodeDescriptorFloat);
  if (!SlotInReach(node, index)) return *image::kZero;
  return NodeDescriptor(node)->floats[index];
}
VDK_GUEST_FUNCTION(kGetNodeDescriptorFloat, GetNodeDescriptorFloat);

void SetNodeDescriptorFloat(NodeRef node, int32_t index, float value) {
  vdk::guest::Enter(kSetNodeDescriptorFloat);
  // A write with an index other than 0 or 1, or to an object without a descriptor, is dropped
  // without a report.
  if (SlotInReach(node, index)) NodeDescriptor(node)->floats[index] = value;
}
VDK_GUEST_FUNCTION(kSetNodeDescriptorFloat, SetNodeDescriptorFloat);

uint32_t GetNodeDescriptorWord(NodeRef node, int32_t index) {
  vdk::guest::Enter(kGetNodeDescriptorWord);
  if (!SlotInReach(node, index)) return 0;
  return NodeDescriptor(node)->words[index];
}
VDK_GUEST_FUNCTION(kGetNodeDescriptorWord, GetNodeDescriptorWord);

void SetNodeDescriptorWord(NodeRef node, int32_t index, uint32_t value) {
  vdk::guest::Enter(kSetNodeDescriptorWord);
  if (SlotInReach(node, index)) NodeDescriptor(node)->words[index] = value;
}
VDK_GUEST_FUNCTION(kSetNodeDescriptorWord, SetNodeDescriptorWord);

void GetNodeDescriptorVector(NodeRef node, int32_t index, VectorRef out) {
  vdk::guest::Enter(kGetNodeDescriptorVector);
  // On failure the output is left as it was, unlike the float and word reads, which return a zero.
  // A caller has to set it beforehand if it needs a known value.
  if (!SlotInReach(node, index) || out.address() == 0) return;
  CopyVectorWords(
      out,
      NodeDescriptor(node).Field(&DescriptorComponent::vectors).As<transform::Vector3>() + index);
}
VDK_GUEST_FUNCTION(kGetNodeDescriptorVector, GetNodeDescriptorVector);

void SetNodeDescriptorVector(NodeRef node, int32_t index, VectorRef source) {
  vdk::guest::Enter(kSetNodeDescriptorVector);
  // A null source leaves the stored vector unchanged; it does not clear it.
  if (!SlotInReach(node, index) || source.address() == 0) return;
  CopyVectorWords(
      NodeDescriptor(node).Field(&DescriptorComponent::vectors).As<transform::Vector3>() + index,
      source);
}
VDK_GUEST_FUNCTION(kSetNodeDescriptorVector, SetNodeDescriptorVector);

uint32_t NodeHasDescriptor(NodeRef node) {
  vdk::guest::Enter(kObjectHasInstance);
  // The owner is followed without a test, so the node must have one.
  return ObjectRef(node->owner)->descriptor != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kObjectHasInstance, NodeHasDescriptor);

uint32_t GetNodeMotionRecord(NodeRef node) {
  vdk::guest::Enter(kGetNodeMotionRecord);
  const ObjectRef object(node->owner);
  // Gives 0 for a node without an owner and for an owner without a motion link; the node itself
  // must not be null.
  if (object.address() == 0 || object->motion_link == 0) return 0;
  return vdk::GuestPtr<MotionLink>(object->motion_link)->record;
}
VDK_GUEST_FUNCTION(kGetNodeMotionRecord, GetNodeMotionRecord);

}  // namespace tavo::engine::objects
