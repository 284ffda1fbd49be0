// The motion link component (kind 2, the motion holder): the link to the camera layer's motion
// record with the camera-mode argument record, the record's allocation by size class and its
// release, the kind functions and the carrier of a node's motion record.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_records.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/motion_cell_records.h"

namespace tavo::engine::objects {

using component::LinkRef;
using component::ObjectRef;

namespace {

// Byte size passed to the allocator for one link. GetMotionLinkSize hands out the same value, so
// the size and the MotionLink layout have to change together.
inline constexpr uint32_t kLinkSize = 12;
// The one event value on which ReleaseSecondChannelMotion acts; with other events it leaves the
// record alone.
inline constexpr uint32_t kReleaseEvent = 1;

using MotionRef = vdk::GuestPtr<MotionRecord>;

LinkRef LinkOf(ObjectRef object) {
  return LinkRef(object->motion_link);
}

// The link's camera_pose field holds the address of a separate block of kModeArgumentWords words,
// which NewMotionLink allocates. The result therefore points into that block, not into the link.
vdk::GuestPtr<vdk::be_u32> ArgumentWords(LinkRef link) {
  return vdk::GuestPtr<vdk::be_u32>(link->camera_pose);
}

// The size class of a record: 2 with size bit 2, else 1 with bit 1, else 0.
uint32_t SizeClass(uint32_t flags) {
  // The higher bit wins when both are set: flags 0x6 give class 2, flags 0x2 give class 1, and
  // flags 0x1 or 0 give class 0. The result stays within 0 to 2.
  if ((flags & 0x4) != 0) return 2;
  if ((flags & 0x2) != 0) return 1;
  return 0;
}

// The second buffer of the node's motion record, 0 without motion link, record or buffer.
uint32_t MotionSecondBuffer(scene::NodePtr node) {
  // The owner is read as a game object without a look at owner_kind, so callers must pass a node
  // that belongs to one. Each step of the chain node, object, link, record is tested before the
  // next is read.
  const ObjectRef object(node->owner);
  if (!object || object->motion_link == 0) return 0;
  const LinkRef link(object->motion_link);
  if (link->record == 0) return 0;
  // The record's status field carries the address of the second buffer, or 0 when
  // AllocateMotionRecord was asked for none.
  return MotionRef(link->record)->status;
}

}  // namespace

// Takes the address of the word to write, not the link itself; AllocateMotionRecord passes the
// address of the link's record field.
void SetLinkMotionRecord(vdk::GuestPtr<vdk::be_u32> record, uint32_t value) {
  vdk::guest::Enter(kSetLinkMotionRecord);
  *record = value;
}
VDK_GUEST_FUNCTION(kSetLinkMotionRecord, SetLinkMotionRecord);

uint32_t GetLinkModeArgument(LinkRef link) {
  vdk::guest::Enter(kGetLinkModeArgumentSet);
  return link->camera_pose;
}
VDK_GUEST_FUNCTION(kGetLinkModeArgumentSet, GetLinkModeArgument);

void SetLinkModeArgument(LinkRef link, uint32_t value) {
  vdk::guest::Enter(kSetLinkModeArgument);
  link->camera_pose = value;
}
VDK_GUEST_FUNCTION(kSetLinkModeArgument, SetLinkModeArgument);

void SetLinkLastModeKind(LinkRef link, uint32_t value) {
  vdk::guest::Enter(kSetLinkLastModeKind);
  link->last_kind = value;
}
VDK_GUEST_FUNCTION(kSetLinkLastModeKind, SetLinkLastModeKind);

uint32_t GetLinkLastModeKind(LinkRef link) {
  vdk::guest::Enter(kGetLinkLastModeKind);
  return link->last_kind;
}
VDK_GUEST_FUNCTION(kGetLinkLastModeKind, GetLinkLastModeKind);

uint32_t GetMotionLinkSize() {
  vdk::guest::Enter(kGetMotionLinkSize);
  return kLinkSize;
}
VDK_GUEST_FUNCTION(kGetMotionLinkSize, GetMotionLinkSize);

// Makes two allocations, the link and its block of argument words, and ties them together through
// camera_pose. Neither the record field nor last_kind is written here, so a caller has to set the
// record before anything reads it, as CreateMotionLink does through AllocateMotionRecord.
LinkRef NewMotionLink() {
  vdk::guest::Enter(kNewMotionLink);
  const LinkRef link(memory::kEngineAlloc(GetMotionLinkSize(), 0));
  const uint32_t arguments = memory::kEngineAlloc(4 * kModeArgumentWords, 0);
  SetLinkModeArgument(link, arguments);
  return link;
}
VDK_GUEST_FUNCTION(kNewMotionLink, NewMotionLink);

// Replaces the link's record word without looking at the old one, so a record already held has to
// be released first, as LinkMotionLinkFromTemplate does. The flags written here are what
// ReleaseComponent2 later relies on to decide what to free.
void AllocateMotionRecord(LinkRef link, uint32_t size_class, uint8_t second_buffer,
                          uint8_t second_channel) {
  vdk::guest::Enter(kAllocateMotionRecord);
  const uint32_t channel = second_channel != 0 ? 1 : 0;
  // A class outside the size table leaves the link without a record, a state the release functions
  // and the carrier functions accept.
  if (size_class >= kMotionClassCount) {
    link->record = 0;
    return;
  }
  // The channel number goes to the allocator for the record and for the second buffer alike, so
  // both parts share one channel and one in-channel flag describes them both.
  const MotionRef record(memory::kEngineAlloc(kMotionRecordSizes[size_class], channel));
  kMotionSizeCode.Set(record->state_flags, kMotionSizeCodes[size_class]);
  SetLinkMotionRecord(link.Field(&MotionLink::record), record.address());
  kMotionInSecondChannel.Set(record->state_flags, second_channel != 0);
  record->status =
      second_buffer != 0 ? memory::kEngineAlloc(kMotionSecondBufferSize, channel) : 0;
  kMotionHasSecondBuffer.Set(record->state_flags, second_buffer != 0);
}
VDK_GUEST_FUNCTION(kAllocateMotionRecord, AllocateMotionRecord);

// Frees memory only for a record flagged as being in the second channel; for other records just
// the link's word is cleared. A link without a record returns at once, so repeated calls do no
// harm.
void ReleaseComponent2(uint32_t link_address) {
  vdk::guest::Enter(kReleaseComponent2);
  const LinkRef link(link_address);
  const MotionRef record(link->record);
  if (record.address() == 0) return;
  // Flags are copied out first because the record that holds them is freed further down.
  const uint32_t flags = record->state_flags;
  if (kMotionInSecondChannel.Get(flags)) {
    // The second buffer goes before the record, since its address is stored inside the record.
    if (kMotionHasSecondBuffer.Get(flags))
      memory::kEngineFree(record.Field(&MotionRecord::status), 1);
    // The free call is given the address of a word that holds the block's address. A stack copy
    // serves as that word, so link->record itself is not handed over and is cleared separately
    // below.
    vdk::guest::StackLocal<vdk::be_u32> copy;
    *copy = record.address();
    memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(copy.address()), 1);
  }
  link->record = 0;
}
VDK_GUEST_FUNCTION(kReleaseComponent2, ReleaseComponent2);

void ReleaseSecondChannelMotion(ObjectRef object, int32_t event) {
  vdk::guest::Enter(kReleaseSecondChannelMotion);
  if (!ComponentPresent(object, kKindMotionLink)) return;
  const LinkRef link = LinkOf(object);
  // The record test comes before its flags are read. After a release the record word is 0, so the
  // same event arriving twice ends here.
  if (event != static_cast<int32_t>(kReleaseEvent) || link->record == 0) return;
  if (kMotionInSecondChannel.Get(MotionRef(link->record)->state_flags)) ReleaseComponent2(link.address());
}
VDK_GUEST_FUNCTION(kReleaseSecondChannelMotion, ReleaseSecondChannelMotion);

void ResetLinkedMotionRecord(LinkRef link) {
  vdk::guest::Enter(kResetLinkedMotionRecord);
  motion::camera::kResetMotionRecord(link->record);
}
VDK_GUEST_FUNCTION(kResetLinkedMotionRecord, ResetLinkedMotionRecord);

// Does nothing when the slot is taken. Otherwise the object starts with a class 0 record without
// second buffer; LinkMotionLinkFromTemplate can later swap it for a larger one.
void CreateMotionLink(ObjectRef object) {
  vdk::guest::Enter(kCreateMotionLink);
  if (!ComponentSlotFree(object, kKindMotionLink)) return;
  const LinkRef link = NewMotionLink();
  object->motion_link = link.address();
  // Kept objects get a record of their own in the second channel.
  const uint32_t keep = kIsObjectKeptOnTeardown(object);
  AllocateMotionRecord(link, 0, 0, static_cast<uint8_t>(keep));
}
VDK_GUEST_FUNCTION(kCreateMotionLink, CreateMotionLink);

// Releases the record only: object->motion_link and the argument words stay as they are.
void DestroyMotionLink(ObjectRef object) {
  vdk::guest::Enter(kDestroyMotionLink);
  if (!ComponentPresent(object, kKindMotionLink)) return;
  ReleaseComponent2(LinkOf(object).address());
}
VDK_GUEST_FUNCTION(kDestroyMotionLink, DestroyMotionLink);

// Makes the object's link match the source's: record, argument words and last kind. Both objects
// must already have a link, as neither is tested here. A source without a record ends the call
// before anything is changed.
void LinkMotionLinkFromTemplate(ObjectRef object, ObjectRef source) {
  vdk::guest::Enter(kLinkMotionLinkFromTemplate);
  const LinkRef from = LinkOf(source);
  const LinkRef to = LinkOf(object);
  const MotionRef source_record(from->record);
  if (source_record.address() == 0) return;
  const uint32_t keep = kIsObjectKeptOnTeardown(object);
  const uint32_t source_flags = source_record->state_flags;
  const uint32_t size_class = SizeClass(source_flags);
  bool need = true;
  if (to->record != 0) {
    const uint32_t flags = MotionRef(to->record)->state_flags;
    // A new record is needed when the target's flags lack the bit numbered size_class, or when
    // just one of the two records has a second buffer. With source flags 0x4 the class is 2;
    // target flags 0x1 have bit 2 clear, so the target is reallocated.
    need = ((~flags >> size_class) & 1) != 0 ||
           kMotionHasSecondBuffer.Get(flags) != kMotionHasSecondBuffer.Get(source_flags);
  }
  if (need) {
    // Has to run before the allocation, which overwrites the record word; when the target has no
    // record it returns at once.
    ReleaseComponent2(to.address());
    AllocateMotionRecord(to, size_class, kMotionHasSecondBuffer.Get(source_flags) ? 1 : 0,
                         static_cast<uint8_t>(keep));
  }
  // The copy needs a target of matching size and buffer layout, which the step above has ensured.
  motion::camera::kCopyMotionRecord(to->record, source_record.address());
  const vdk::GuestPtr<vdk::be_u32> to_words = ArgumentWords(to);
  const vdk::GuestPtr<vdk::be_u32> from_words = ArgumentWords(from);
  // The words are copied one by one into the target's own block, so the two links do not share
  // arguments afterwards.
  for (uint32_t i = 0; i < kModeArgumentWords; ++i)
    to_words[i] = static_cast<uint32_t>(from_words[i]);
  to->last_kind = from->last_kind;
  // Set after the copy, so that the flag follows this object's keep state whatever the copy did to
  // state_flags.
  kMotionInSecondChannel.Set(MotionRef(to->record)->state_flags, keep == 1);
}
VDK_GUEST_FUNCTION(kLinkMotionLinkFromTemplate, LinkMotionLinkFromTemplate);

void ResetMotionLink(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetMotionLink);
  // Pushed before the mode test and popped at the single exit. A new early return in between would
  // leave the phase pushed.
  game::kPushPhaseForObject(object.address());
  // The comparison is unsigned: modes 0 to 4 reset the record and zero the argument words, while 5
  // and above, including negative values passed as words, change nothing.
  if (mode < 5 && *kMotionResetSuppressed == 0) {
    const LinkRef link = LinkOf(object);
    motion::camera::kResetMotionRecord(link->record);
    const vdk::GuestPtr<vdk::be_u32> words = ArgumentWords(link);
    for (uint32_t i = 0; i < kModeArgumentWords; ++i)
      words[i] = 0;
  }
  game::kPopMemoryPhase();
}
VDK_GUEST_FUNCTION(kResetMotionLink, ResetMotionLink);

void MotionLinkNoOp() {
  vdk::guest::Enter(kMotionLinkNoOp);
}
VDK_GUEST_FUNCTION(kMotionLinkNoOp, MotionLinkNoOp);

// Stores a node address in the carrier entry of the second buffer. Passing 0 also clears the
// carried flag; a nonzero carrier leaves the flags untouched, so setting that flag is not part of
// this call.
void SetMotionCarrier(scene::NodePtr node, uint32_t carrier) {
  vdk::guest::Enter(kSetMotionCarrier);
  const uint32_t buffer = MotionSecondBuffer(node);
  if (buffer == 0) return;  // nothing to carry
  MotionSecondBufferFields& fields = vdk::guest::At<MotionSecondBufferFields>(buffer);
  fields.entries[kCarrierEntry].node = carrier;
  if (carrier == 0) fields.flags = fields.flags & ~kCarriedFlag;
}
VDK_GUEST_FUNCTION(kSetMotionCarrier, SetMotionCarrier);

// Returns the address of a node, not of an object: the stored carrier or its nearest ancestor
// owned by a game object.
uint32_t GetMotionCarrierObject(scene::NodePtr node) {
  vdk::guest::Enter(kGetMotionCarrierObject);
  const uint32_t buffer = MotionSecondBuffer(node);
  if (buffer == 0) return 0;
  MotionSecondBufferFields& fields = vdk::guest::At<MotionSecondBufferFields>(buffer);
  // The stored carrier may be a node below the object's own, so the walk climbs parents until the
  // owner kind fits or the chain ends. Reaching the end gives 0 and keeps the entry.
  scene::NodePtr carrier(fields.entries[kCarrierEntry].node);
  while (carrier && carrier->owner_kind != scene::kOwnerGameObject)
    carrier = carrier->parent;
  if (!carrier) return 0;
  // An owner without descriptor no longer counts as a carrier. The entry is cleared here, so the
  // next call finds 0 straight away. This makes the getter write to the buffer.
  if (ObjectRef(carrier->owner)->descriptor == 0) {
    fields.entries[kCarrierEntry].node = 0;
    return 0;
  }
  return carrier.address();
}
VDK_GUEST_FUNCTION(kGetMotionCarrierObject, GetMotionCarrierObject);

}  // namespace tavo::engine::objects
