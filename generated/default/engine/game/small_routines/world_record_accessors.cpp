// One-line accessors of the world update's records and a few value operations. The records are
// the object layer's descriptor, animation component and volume descriptor and the scene node;
// nothing is checked, as the callers reached through the image's tables expect.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::game {
namespace {

using objects::AnimationComponent;
using objects::DescriptorComponent;
using objects::LevelVolume;
using objects::VolumeDescriptor;
using scene::SceneNode;

// Descriptor flag bits (+0x29).
inline constexpr uint8_t kNoSectorBit = 0x01;
// Each mask is a separate bit of one byte, so the states combine: 0x85 means no sector (0x01),
// awake (0x04) and out of range (0x80) at once.
inline constexpr uint8_t kParkableBit = 0x02;
inline constexpr uint8_t kAwakeBit = 0x04;
inline constexpr uint8_t kOutOfRangeBit = 0x80;
// The marked flag of a scene node's flag word.
inline constexpr uint32_t kNodeMarkedBit = 0x20;

// This helper and the next two only give an address the layout of one record type. The caller must
// know which kind of record it holds, since a wrong kind would read or write unrelated bytes at
// the same offsets.
vdk::GuestPtr<DescriptorComponent> Descriptor(uint32_t address) {
  return vdk::GuestPtr<DescriptorComponent>{address};
}
vdk::GuestPtr<AnimationComponent> Controller(uint32_t address) {
  return vdk::GuestPtr<AnimationComponent>{address};
}
vdk::GuestPtr<SceneNode> Node(uint32_t address) { return vdk::GuestPtr<SceneNode>{address}; }
// A sector's content record: the word +4 of the sector.
vdk::GuestPtr<VolumeDescriptor> Content(uint32_t sector) {
  // Two steps: the sector's descriptor word is loaded from guest memory, then used as the address
  // of the content record. The sector accessors below therefore need a sector whose descriptor
  // word is already filled in.
  return vdk::GuestPtr<VolumeDescriptor>{vdk::GuestPtr<LevelVolume>{sector}->descriptor};
}

// Reduces the masked bit to 0 or 1: flags 0x84 with bit 0x80 mask to 0x80 and answer 1.
uint32_t FlagBit(uint32_t descriptor, uint8_t bit) {
  return (Descriptor(descriptor)->flags & bit) != 0 ? 1u : 0u;
}
// Reads the whole flag byte, changes one bit and writes the byte back, so the other seven bits
// keep their values.
void SetFlagBit(uint32_t descriptor, uint8_t bit, uint32_t on) {
  auto d = Descriptor(descriptor);
  const uint8_t flags = d->flags;
  // Only the low byte of on decides: 0x100 clears the bit and 0x101 sets it. ~bit is computed as
  // an int, and the cast brings the result back to a byte: flags 0x87 with bit 0x04 cleared become
  // 0x83.
  d->flags = static_cast<uint8_t>((on & 0xFFu) != 0 ? (flags | bit) : (flags & ~bit));
}

}  // namespace

// ---- Object descriptors ----------------------------------------------------------------------

uint32_t GetDescriptorStamp(uint32_t descriptor) {
  vdk::guest::Enter(kGetDescriptorStamp);
  return Descriptor(descriptor)->frame_word;
}
VDK_GUEST_FUNCTION(kGetDescriptorStamp, GetDescriptorStamp);

void SetDescriptorStamp(uint32_t descriptor, uint32_t stamp) {
  vdk::guest::Enter(kSetDescriptorStamp);
  Descriptor(descriptor)->frame_word = stamp;
}
VDK_GUEST_FUNCTION(kSetDescriptorStamp, SetDescriptorStamp);

uint8_t GetWakeLevel(uint32_t descriptor) {
  vdk::guest::Enter(kGetWakeLevel);
  // The wake level lives in the member the object layer calls object_kind, so a change to that
  // member also changes this answer.
  return Descriptor(descriptor)->object_kind;
}
VDK_GUEST_FUNCTION(kGetWakeLevel, GetWakeLevel);

uint32_t GetBehaviourFlags(uint32_t descriptor) {
  vdk::guest::Enter(kGetBehaviourFlags);
  return Descriptor(descriptor)->behaviour_flags;
}
VDK_GUEST_FUNCTION(kGetBehaviourFlags, GetBehaviourFlags);

uint8_t GetActivationThreshold(uint32_t descriptor) {
  vdk::guest::Enter(kGetActivationThreshold);
  return Descriptor(descriptor)->activation_threshold;
}
VDK_GUEST_FUNCTION(kGetActivationThreshold, GetActivationThreshold);

uint8_t GetObjectRange(uint32_t descriptor) {
  vdk::guest::Enter(kGetObjectRange);
  return Descriptor(descriptor)->byte_37;
}
VDK_GUEST_FUNCTION(kGetObjectRange, GetObjectRange);

uint32_t IsNoSectorObject(uint32_t descriptor) {
  vdk::guest::Enter(kIsNoSectorObject);
  return FlagBit(descriptor, kNoSectorBit);
}
VDK_GUEST_FUNCTION(kIsNoSectorObject, IsNoSectorObject);

uint32_t IsParkable(uint32_t descriptor) {
  vdk::guest::Enter(kIsParkable);
  return FlagBit(descriptor, kParkableBit);
}
VDK_GUEST_FUNCTION(kIsParkable, IsParkable);

uint32_t IsAwake(uint32_t descriptor) {
  vdk::guest::Enter(kIsAwake);
  return FlagBit(descriptor, kAwakeBit);
}
VDK_GUEST_FUNCTION(kIsAwake, IsAwake);

// Changes the flag bit alone; the stamp, wake level and activation threshold stay as they were.
void SetAwake(uint32_t descriptor, uint32_t on) {
  vdk::guest::Enter(kSetAwake);
  SetFlagBit(descriptor, kAwakeBit, on);
}
VDK_GUEST_FUNCTION(kSetAwake, SetAwake);

uint32_t IsOutOfRange(uint32_t descriptor) {
  vdk::guest::Enter(kIsOutOfRange);
  return FlagBit(descriptor, kOutOfRangeBit);
}
VDK_GUEST_FUNCTION(kIsOutOfRange, IsOutOfRange);

void SetOutOfRange(uint32_t descriptor, uint32_t on) {
  vdk::guest::Enter(kSetOutOfRange);
  // Independent of the awake bit: switching this on in flags 0x04 gives 0x84, and the object still
  // counts as awake.
  SetFlagBit(descriptor, kOutOfRangeBit, on);
}
VDK_GUEST_FUNCTION(kSetOutOfRange, SetOutOfRange);

// ---- Animation controllers -------------------------------------------------------------------

void SetAnimationEndFrame(uint32_t controller, float frame) {
  vdk::guest::Enter(kSetAnimationEndFrame);
  // The frame is stored as given, fractions included, without a check against the animation's
  // length.
  Controller(controller)->frame_value = frame;
}
VDK_GUEST_FUNCTION(kSetAnimationEndFrame, SetAnimationEndFrame);

uint8_t GetAnimationHoldByte(uint32_t controller) {
  vdk::guest::Enter(kGetAnimationHoldByte);
  // The raw byte, not reduced to 0 or 1 as the descriptor flags are.
  return Controller(controller)->byte_154;
}
VDK_GUEST_FUNCTION(kGetAnimationHoldByte, GetAnimationHoldByte);

uint8_t GetAnimationToEndByte(uint32_t controller) {
  vdk::guest::Enter(kGetAnimationToEndByte);
  return Controller(controller)->active;
}
VDK_GUEST_FUNCTION(kGetAnimationToEndByte, GetAnimationToEndByte);

// ---- Nodes and records -----------------------------------------------------------------------

uint32_t ReadWord0(uint32_t record) {
  vdk::guest::Enter(kReadWord0Entries);
  // The node layout serves here to reach offset +0. The entry set binds several addresses to this
  // one body, so the member's name need not describe what a given caller's record holds there.
  return Node(record)->owner_kind;
}
VDK_GUEST_FUNCTION(kReadWord0Entries, ReadWord0);

uint32_t ReadWord4(uint32_t record) {
  vdk::guest::Enter(kReadWord4Entries);
  return Node(record)->owner;
}
VDK_GUEST_FUNCTION(kReadWord4Entries, ReadWord4);

uint32_t ReadWord8(uint32_t record) {
  vdk::guest::Enter(kReadWord8Entries);
  // The member is a typed guest pointer; get().address() turns it back into the plain address that
  // guest callers expect.
  return Node(record)->first_child.get().address();
}
VDK_GUEST_FUNCTION(kReadWord8Entries, ReadWord8);

uint32_t ReadWord10(uint32_t record) {
  vdk::guest::Enter(kReadWord10);
  // The count is widened as a signed number and then returned as unsigned bits, so a count of -1
  // would come back as 0xFFFFFFFF.
  return static_cast<uint32_t>(int32_t{Node(record)->child_count});
}
VDK_GUEST_FUNCTION(kReadWord10, ReadWord10);

uint32_t ReadWord1C(uint32_t record) {
  vdk::guest::Enter(kReadWord1C);
  return Node(record)->parent.get().address();
}
VDK_GUEST_FUNCTION(kReadWord1C, ReadWord1C);

uint32_t ReadWord24(uint32_t record) {
  vdk::guest::Enter(kReadWord24Entries);
  return Node(record)->global.get().address();
}
VDK_GUEST_FUNCTION(kReadWord24Entries, ReadWord24);

uint32_t IsNodeMarked(uint32_t node) {
  vdk::guest::Enter(kIsNodeMarked);
  // Unlike FlagBit, this returns the masked bit in place, so a marked node answers 0x20. Callers
  // have to test for non-zero rather than compare with 1.
  return Node(node)->flags & kNodeMarkedBit;
}
VDK_GUEST_FUNCTION(kIsNodeMarked, IsNodeMarked);

// ---- Sectors ---------------------------------------------------------------------------------

uint8_t GetSectorStamp(uint32_t sector) {
  vdk::guest::Enter(kGetSectorStamp);
  return Content(sector)->sector_stamp;
}
VDK_GUEST_FUNCTION(kGetSectorStamp, GetSectorStamp);

void SetSectorStamp(uint32_t sector, uint32_t stamp) {
  vdk::guest::Enter(kSetSectorStamp);
  // The stamp wraps at 256: storing 0x1FF keeps 0xFF, and storing 0x100 keeps 0. A caller
  // comparing its own wider counter with GetSectorStamp must compare low bytes.
  Content(sector)->sector_stamp = static_cast<uint8_t>(stamp);
}
VDK_GUEST_FUNCTION(kSetSectorStamp, SetSectorStamp);

uint32_t GetSectorFirstObject(uint32_t sector) {
  vdk::guest::Enter(kGetSectorFirstObject);
  return Content(sector)->first_object_cell;
}
VDK_GUEST_FUNCTION(kGetSectorFirstObject, GetSectorFirstObject);

uint32_t GetSectorFirstLink(uint32_t sector) {
  vdk::guest::Enter(kGetSectorFirstLink);
  return Content(sector)->first_link_cell;
}
VDK_GUEST_FUNCTION(kGetSectorFirstLink, GetSectorFirstLink);

uint32_t GetSectorLinkCount(uint32_t sector) {
  vdk::guest::Enter(kGetSectorLinkCount);
  return static_cast<uint32_t>(int32_t{Content(sector)->link_count});
}
VDK_GUEST_FUNCTION(kGetSectorLinkCount, GetSectorLinkCount);

int32_t GetMarkedNodeCount() {
  vdk::guest::Enter(kGetMarkedNodeCount);
  // Reading the count as int16_t before widening keeps its sign: a stored 0xFFFF answers -1, not
  // 65535.
  return int16_t{*scene::kMarkedCount};
}
VDK_GUEST_FUNCTION(kGetMarkedNodeCount, GetMarkedNodeCount);

// ---- Value operations ------------------------------------------------------------------------

// Words, not floats: the copies keep every bit pattern.
void AssignVector3(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kAssignVector3);
  const vdk::GuestPtr<vdk::be_u32> from{source};
  const vdk::GuestPtr<vdk::be_u32> to{destination};
  // Copies upwards, one word at a time. Equal addresses are harmless, but a destination one word
  // above the source would spread the first word: a, b, c would arrive as a, a, a.
  for (int32_t i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
}
VDK_GUEST_FUNCTION(kAssignVector3, AssignVector3);

void GetTransformPosition(uint32_t transform, uint32_t out) {
  vdk::guest::Enter(kGetTransformPosition);
  // The row is a pointer into the transform itself, so the loop below reads the live position. It
  // copies three words as raw bits, as AssignVector3 does, and leaves the rest of the row out.
  const auto row = transform::TranslationRowOf(
      transform::MatrixOf(vdk::GuestPtr<transform::Transform>{transform}));
  const vdk::GuestPtr<vdk::be_u32> from{row.address()};
  const vdk::GuestPtr<vdk::be_u32> to{out};
  for (int32_t i = 0; i < 3; ++i) to[i] = uint32_t{from[i]};
}
VDK_GUEST_FUNCTION(kGetTransformPosition, GetTransformPosition);

float AbsoluteFloat(float value) {
  vdk::guest::Enter(kAbsoluteFloat);
  // Negative zero becomes positive zero, and a NaN stays a NaN.
  return std::fabs(value);
}
VDK_GUEST_FUNCTION(kAbsoluteFloat, AbsoluteFloat);

}  // namespace tavo::engine::game
