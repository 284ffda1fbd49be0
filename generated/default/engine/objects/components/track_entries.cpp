// Track entries: the tracks of the object's animation set that have been started, with when and
// from where they started, kept in the animation component's event-bit list; starting,
// stopping, flagging, the end test and the release of whole lists.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::objects {

using component::CoreRef;
using component::NodeRef;
using component::ObjectRef;

namespace {

using EntryRef = vdk::GuestPtr<TrackEntry>;

// The engine state's list of entries freed at teardown (+0x5E8), and the word after its clock
// (+0x70) that the end test adds.
inline constexpr uint32_t kGlobalEntryList = kTaggedList.address();
inline constexpr auto kClockWord70 = engine::game::EngineStateField<vdk::be_u32>(
    offsetof(engine::game::EngineStateBlock, last_frame_ms));
// StartTrack asks the allocator for exactly this many bytes, so it has to cover every TrackEntry
// field written there.
inline constexpr uint32_t kTrackEntrySize = 40;
inline constexpr int32_t kReleaseEvent = 1;

// Goes from the node to its owning object and on to that object's animation component. Neither
// step is tested for 0, so the node must have an owner.
CoreRef CoreOf(NodeRef node) {
  return CoreRef(vdk::GuestPtr<GameObject>(node->owner)->animation);
}

vdk::GuestPtr<AnimationSet> SetOf(CoreRef core) {
  return vdk::GuestPtr<AnimationSet>(core->animation_set);
}

// The item after index steps from the first (index 0 or less: the first); 0 past the last.
uint32_t TrackItemAt(CoreRef core, int32_t index) {
  // An object placed without animation has no set and so no tracks.
  if (SetOf(core).address() == 0) return 0;
  uint32_t item = SetOf(core)->first_event;
  // Stops at the count or at the end of the chain, whichever comes first. With three tracks, index
  // 2 takes two steps to the last one, index 3 ends at 0, and index -1 takes no step.
  for (int32_t i = 0; i < index && item != 0; ++i)
    item = vdk::GuestPtr<TrackItem>(item)->next;
  return item;
}

// A linear search in list order that gives the first match or a null pointer. StartTrack stores
// only non-zero items, so item 0 from a bad index matches none of its entries.
EntryRef FirstEntryOf(CoreRef core, uint32_t item) {
  for (uint32_t e = core->events_first; e != 0; e = EntryRef(e)->next)
    if (EntryRef(e)->event == item) return EntryRef(e);
  return {};
}

// The position clamped to the track: above the length it becomes length - 1, then below 0 it
// becomes 0.
float ClampPosition(uint32_t item, float position) {
  const float length = static_cast<float>(static_cast<uint16_t>(
      vdk::GuestPtr<TrackData>(vdk::GuestPtr<TrackItem>(item)->data)->length));
  float p = position;
  // For a length of 30, position 45 becomes 29 while exactly 30 stays 30. The lower clamp has to
  // come second: a length of 0 with position 5 gives -1 here, and the next line lifts it to 0.
  if (p > length) p = length - *image::kOne;
  if (p < *image::kZero) p = *image::kZero;
  return p;
}

void FreeEntries(uint32_t list, uint32_t use_second) {
  uint32_t entry = vdk::GuestPtr<vdk::be_u32>(list)[0];
  while (entry != 0) {
    // Read before the unlink and the free, since the entry's own link can't be relied on after
    // them.
    const uint32_t next = EntryRef(entry)->next;
    UnlinkListItem(entry);
    FreeEngineBlock(entry, use_second);
    entry = next;
  }
}

}  // namespace

// Keeps one entry per track. A track that already has an entry is restarted in place, keeping its
// mask, start_byte_b and place in the list; otherwise a new entry is allocated. An index past the
// last track starts nothing.
void StartTrack(NodeRef node, int32_t index, uint8_t byte_a, uint32_t word, uint8_t byte_b,
                float position) {
  vdk::guest::Enter(kStartTrack);
  // Balanced by the pop at the end. A return added between the two would have to pop first.
  game::kPushPhaseForHandle(node.address());
  const CoreRef core = CoreOf(node);
  const uint32_t item = TrackItemAt(core, index);
  if (item != 0) {
    EntryRef entry = FirstEntryOf(core, item);
    if (entry.address() != 0) {
      entry->start_position = ClampPosition(item, position);
      entry->start_byte_a = byte_a;
      entry->start_word = word;
      entry->start_frame = *kEngineClock;
      motion::animation::kNotifyAnimationEventStarted(node.address(), entry.address());
    } else {
      entry = EntryRef(memory::kEngineAlloc(kTrackEntrySize, 1));
      entry->event = item;
      // A new entry starts with every flag clear; SetTrackEntryBit sets them later.
      entry->mask = 0;
      entry->start_position = ClampPosition(item, position);
      entry->start_word = word;
      entry->start_byte_b = byte_b;
      entry->start_byte_a = byte_a;
      entry->start_frame = *kEngineClock;
      // The notification gets an entry whose fields are filled in but which is not yet linked into
      // the component's list.
      motion::animation::kNotifyAnimationEventStarted(node.address(), entry.address());
      AppendListItemAt(entry.address(), entry.address(),
                       core.Field(&AnimationComponent::events_first).address());
    }
  }
  game::kPopMemoryPhase();
}
VDK_GUEST_FUNCTION(kStartTrack, StartTrack);

void StopTrack(NodeRef node, uint32_t index) {
  vdk::guest::Enter(kStopTrack);
  const CoreRef core = CoreOf(node);
  // The unsigned compare also turns away negative indices, as -1 arrives as 0xFFFFFFFF. It comes
  // before the push, so this return owes no pop.
  if (index >= SetOf(core)->event_count) return;
  game::kPushPhaseForHandle(node.address());
  const EntryRef entry = FirstEntryOf(core, TrackItemAt(core, static_cast<int32_t>(index)));
  if (entry.address() != 0) {
    // Unlinked first, then announced, then freed, so the notification still receives an allocated
    // entry. The 1 given to the free matches the one StartTrack gave the allocator.
    UnlinkListItem(entry.address());
    motion::animation::kNotifyAnimationEventRemoved(node.address(), entry.address());
    FreeEngineBlock(entry.address(), 1);
  }
  game::kPopMemoryPhase();
}
VDK_GUEST_FUNCTION(kStopTrack, StopTrack);

// Tells only whether an entry exists. A track that has run past its end still counts until its
// entry is removed.
uint32_t HasTrackEntry(NodeRef node, int32_t index) {
  vdk::guest::Enter(kHasTrackEntry);
  const CoreRef core = CoreOf(node);
  return FirstEntryOf(core, TrackItemAt(core, index)).address() != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasTrackEntry, HasTrackEntry);

void SetTrackEntryBit(NodeRef node, int32_t index, uint32_t bit, uint32_t set) {
  vdk::guest::Enter(kSetTrackEntryBit);
  const CoreRef core = CoreOf(node);
  const uint32_t item = TrackItemAt(core, index);
  // Follows the PowerPC word shift, which looks at six bits of the amount: 5 gives 0x20, 33 gives
  // 0 and so changes nothing, 64 wraps round to 1. A plain C++ shift by 32 or more would be
  // undefined.
  const uint32_t mask = (bit & 0x20) != 0 ? 0 : 1u << (bit & 31);
  // Goes through the whole list and changes every entry of this track, not just the first.
  for (uint32_t e = core->events_first; e != 0; e = EntryRef(e)->next) {
    const EntryRef entry(e);
    if (entry->event != item) continue;
    entry->mask = set != 0 ? entry->mask | mask : entry->mask & ~mask;
  }
}
VDK_GUEST_FUNCTION(kSetTrackEntryBit, SetTrackEntryBit);

void MarkTrackEntry(NodeRef node, int32_t index) {
  vdk::guest::Enter(kMarkTrackEntry);
  const CoreRef core = CoreOf(node);
  const EntryRef entry = FirstEntryOf(core, TrackItemAt(core, index));
  // Overwrites the word StartTrack stored; a later restart of the track replaces it again.
  if (entry.address() != 0) entry->start_word = 1;
}
VDK_GUEST_FUNCTION(kMarkTrackEntry, MarkTrackEntry);

uint32_t TrackEntryFinished(NodeRef node, int32_t index) {
  vdk::guest::Enter(kTrackEntryFinished);
  const CoreRef core = CoreOf(node);
  const uint32_t item = TrackItemAt(core, index);
  const EntryRef entry = FirstEntryOf(core, item);
  if (entry.address() == 0) return 0;
  const vdk::GuestPtr<TrackData> data(vdk::GuestPtr<TrackItem>(item)->data);
  // Widened to 64 bits so that neither the subtraction nor the sum wraps at 32. With the extra
  // word at 16, a start at 1000 and the clock at 1500, elapsed is 516.
  const int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(*kClockWord70)) -
                          static_cast<int64_t>(static_cast<uint32_t>(entry->start_frame)) +
                          static_cast<int64_t>(static_cast<uint32_t>(*kEngineClock));
  const float p = static_cast<float>(static_cast<uint8_t>(data->rate)) * *kTimeScale *
                  static_cast<float>(elapsed) * *image::kImageFloat5DA0;
  // The compare is strict: a position equal to the length is not finished yet. A track without an
  // entry has already answered 0 above.
  return p > static_cast<float>(static_cast<uint16_t>(data->length)) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kTrackEntryFinished, TrackEntryFinished);

// Every event frees the component's entries; kReleaseEvent first gives back the animation channels
// and the key-value list too. Unlike StopTrack, this sends no removal notification for each entry.
void ReleaseTrackEntries(ObjectRef object, int32_t event) {
  vdk::guest::Enter(kReleaseTrackEntries);
  if (!ComponentPresent(object, kKindAnimation)) return;
  const CoreRef core(object->animation);
  if (event == kReleaseEvent) {
    const NodeRef node = kGetDescriptorNode(vdk::GuestPtr<DescriptorComponent>(object->descriptor));
    motion::animation::kReleaseAnimationChannels(node.address(), object.address());
    kFreeKeyValueList(core.Field(&AnimationComponent::link_list).As<vdk::be_u32>());
  }
  FreeEntries(core.Field(&AnimationComponent::events_first).address(), 1);
}
VDK_GUEST_FUNCTION(kReleaseTrackEntries, ReleaseTrackEntries);

void FreeGlobalEntryList() {
  vdk::guest::Enter(kFreeGlobalEntryList);
  // This list's blocks are freed with 0 as the second argument, where the component's own entries
  // use 1.
  FreeEntries(kGlobalEntryList, 0);
}
VDK_GUEST_FUNCTION(kFreeGlobalEntryList, FreeGlobalEntryList);

}  // namespace tavo::engine::objects
