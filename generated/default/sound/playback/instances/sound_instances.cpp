// Sound instances: the list of slots of one playing context.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "sound/api/voice_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/instances/completion_watches_records.h"
#include "sound/playback/instances/instance_lists_internal.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/instances/sound_instances_api.h"

namespace tavo::sound::playback {

using api::SoundInstance;
using api::SoundInstanceSlot;
using api::VoicePtr;
using vdk::GuestPtr;

namespace {

// Keeps the slots of a playing instance in a list under an embedded head slot and carries out
// find, create, command, update and remove on them through the slot functions. GetSlot takes a
// slot from the pool, initialises it and links it at the front; RemoveSlots and UpdateSlots send
// it back through RecycleSlot. Key -1 is the default slot, made by the constructor, and -2 stands
// for every slot in the command and remove calls. Every list walk is bounded by SoundListStep.
GuestPtr<SoundInstance> Instance(uint32_t instance) {
  return GuestPtr<SoundInstance>(instance);
}
GuestPtr<SoundInstanceSlot> Slot(uint32_t slot) {
  return GuestPtr<SoundInstanceSlot>(slot);
}

// The embedded head slot: its next word is the first slot.
uint32_t SlotHead(uint32_t instance) {
  return Instance(instance).Field(&SoundInstance::slots).address();
}
uint32_t FirstSlot(uint32_t instance) {
  return Instance(instance)->slots.next;
}

// Takes the slot out of the instance, releases its voices and pools it.
void RecycleSlot(uint32_t slot) {
  // The order matters: pooling overwrites both links, so the neighbours must be joined first, and
  // Acquire hands pooled slots out without constructing them, so no voices may remain.
  SoundInstanceSlotUnlink(slot);
  SoundInstanceSlotReleaseVoices(slot);
  SoundInstanceSlotRelease(slot);
}

// The child set of the voice's player, or 0 for a voice without a player.
uint32_t ChildSetOf(uint32_t voice) {
  const uint32_t player = VoicePtr(voice)->player;
  // The test comes before the addition, since 0 + 172 would give 172, which callers could not tell
  // from a real set.
  return player == 0 ? 0 : player + kSoundChildSetOffset;
}

// The set's sounding query (its slot 7).
inline constexpr vdk::guest::Method<7, uint8_t(uint32_t set)> kChildSetSoundingSlot;

}  // namespace

// Compares keys exactly, so -2 is no wildcard here; callers handle it before they search. The walk
// starts behind the head, whose own key is never compared.
uint32_t SoundInstanceFindSlot(uint32_t instance, int32_t key) {
  vdk::guest::Enter(kSoundInstanceFindSlot);
  uint32_t steps = 0;
  for (uint32_t slot = FirstSlot(instance);
       slot != 0 && SoundListStep(steps, "SoundInstanceFindSlot"); slot = Slot(slot)->next) {
    if (Slot(slot)->key == key) return slot;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundInstanceFindSlot, SoundInstanceFindSlot);

uint32_t SoundInstanceGetSlot(uint32_t instance, int32_t key) {
  vdk::guest::Enter(kSoundInstanceGetSlot);
  const uint32_t found = SoundInstanceFindSlot(instance, key);
  if (found != 0) return found;
  const uint32_t slot = SoundInstanceSlotAcquire();
  // No slot could be had (an empty pool and no memory): nothing is initialised or linked.
  if (slot == 0) return 0;
  // The result is ignored: a slot that got no default voice is still linked and returned, and the
  // next SoundInstanceUpdateSlots recycles it if it still has no voice.
  SoundInstanceSlotInit(slot, instance, key);
  SoundInstanceSlotLink(slot, SlotHead(instance));
  return slot;
}
VDK_GUEST_FUNCTION(kSoundInstanceGetSlot, SoundInstanceGetSlot);

void SoundInstanceParamsCopy(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kSoundInstanceParamsCopy);
  // The words are 4 bytes apart: index 0 is at offset 0, index 3 at offset 12.
  for (uint32_t i = 0; i < api::kSoundInstanceCallbackCount; ++i)
    vdk::guest::At<vdk::be_u32>(destination + 4 * i) = vdk::guest::At<vdk::be_u32>(source + 4 * i);
}
VDK_GUEST_FUNCTION(kSoundInstanceParamsCopy, SoundInstanceParamsCopy);

uint32_t SoundInstanceConstruct(uint32_t instance, uint32_t object, int32_t id, uint32_t event_key,
                                uint32_t callbacks) {
  vdk::guest::Enter(kSoundInstanceConstruct);
  Instance(instance)->table = api::kSoundInstanceTable;
  // Must precede the GetSlot call below, which walks the list from this head.
  SoundInstanceSlotConstruct(SlotHead(instance));
  Instance(instance)->object = object;
  Instance(instance)->id = id;
  Instance(instance)->event_key = event_key;
  for (uint32_t i = 0; i < api::kSoundInstanceCallbackCount; ++i)
    Instance(instance)->callbacks[i] = vdk::guest::At<vdk::be_u32>(callbacks + 4 * i);
  // Comes last because the default voice is initialised with this instance as its owner, so
  // object, id, event key and callbacks are already in place. The instance is returned even if no
  // slot could be had.
  SoundInstanceGetSlot(instance, -1);
  return instance;
}
VDK_GUEST_FUNCTION(kSoundInstanceConstruct, SoundInstanceConstruct);

void SoundInstanceDestruct(uint32_t instance) {
  vdk::guest::Enter(kSoundInstanceDestruct);
  Instance(instance)->table = api::kSoundInstanceTable;
  // Works on the head slot alone. To get the linked slots back into the pool, call
  // SoundInstanceRemoveSlots with -2 beforehand.
  SoundInstanceSlotDestruct(SlotHead(instance));
}
VDK_GUEST_FUNCTION(kSoundInstanceDestruct, SoundInstanceDestruct);

uint32_t SoundInstanceDelete(uint32_t instance, uint32_t flags) {
  vdk::guest::Enter(kSoundInstanceDelete);
  SoundInstanceDestruct(instance);
  if ((flags & 1u) != 0) framework::kSoundFree(instance);
  return instance;
}
VDK_GUEST_FUNCTION(kSoundInstanceDelete, SoundInstanceDelete);

uint32_t SoundInstanceRemoveSlots(uint32_t instance, int32_t key) {
  vdk::guest::Enter(kSoundInstanceRemoveSlots);
  if (key == -2) {
    uint32_t steps = 0;
    for (uint32_t slot = FirstSlot(instance);
         slot != 0 && SoundListStep(steps, "SoundInstanceRemoveSlots");
         slot = FirstSlot(instance)) {
      // The message has to go out before recycling, which leaves the slot without voices to
      // receive it.
      SoundInstanceSlotCommand(slot, 1, 0);
      // Pooling rewrites the slot's next link to point into the free pool, so the loop reads the
      // instance's first slot again instead of following it.
      RecycleSlot(slot);
      // A slot that did not leave the list (its links bent) ends the walk rather than looping.
      if (FirstSlot(instance) == slot) {
        Instance(instance)->slots.next = 0;
        break;
      }
    }
    return 1;
  }
  const uint32_t slot = SoundInstanceFindSlot(instance, key);
  if (slot == 0) return 0;
  SoundInstanceSlotCommand(slot, 1, 0);
  // The default slot stays linked with its voices, so a later GetSlot with -1 finds it again. With
  // -2, handled above, it is recycled like the others.
  if (key != -1) RecycleSlot(slot);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundInstanceRemoveSlots, SoundInstanceRemoveSlots);

void SoundInstanceUpdateSlots(uint32_t instance) {
  vdk::guest::Enter(kSoundInstanceUpdateSlots);
  uint32_t steps = 0;
  uint32_t slot = FirstSlot(instance);
  while (slot != 0 && SoundListStep(steps, "SoundInstanceUpdateSlots")) {
    if (SoundInstanceSlotUpdate(slot) != 0) {
      slot = Slot(slot)->next;
      continue;
    }
    // Read before recycling: with A -> B in the instance and P first in the pool, pooling A makes
    // its next P, and the walk would stray into the pool instead of reaching B.
    const uint32_t next = Slot(slot)->next;
    RecycleSlot(slot);
    slot = next;
  }
}
VDK_GUEST_FUNCTION(kSoundInstanceUpdateSlots, SoundInstanceUpdateSlots);

uint32_t SoundInstanceCommand(uint32_t instance, int32_t state, int32_t key) {
  vdk::guest::Enter(kSoundInstanceCommand);
  if (key != -2) {
    const uint32_t slot = SoundInstanceFindSlot(instance, key);
    // As a voice key, -2 addresses every voice of this one slot; as the key argument above it
    // means every slot.
    return slot == 0 ? 0 : SoundInstanceSlotCommand(slot, state, -2);
  }
  // Stays 0 when the instance has no slots, which tells the caller that nothing received the
  // state.
  uint32_t result = 0;
  uint32_t steps = 0;
  for (uint32_t slot = FirstSlot(instance);
       slot != 0 && SoundListStep(steps, "SoundInstanceCommand"); slot = Slot(slot)->next) {
    result = SoundInstanceSlotCommand(slot, state, -2);
    if (result == 0) break;
  }
  return result;
}
VDK_GUEST_FUNCTION(kSoundInstanceCommand, SoundInstanceCommand);

uint8_t SoundInstanceIsBusy(uint32_t instance) {
  vdk::guest::Enter(kSoundInstanceIsBusy);
  // No instance (an id the registry does not know) is not sounding.
  if (instance == 0) return 0;
  // One counter serves both the slot walk and the nested voice walks, so the limit covers their
  // links together. If a voice walk reaches it, the slot walk stops too.
  uint32_t steps = 0;
  for (uint32_t slot = FirstSlot(instance);
       slot != 0 && SoundListStep(steps, "SoundInstanceIsBusy"); slot = Slot(slot)->next) {
    // The default slot settles the answer, so slots behind it are not asked. Slots are pushed at
    // the front, so those added after it are met first.
    if (Slot(slot)->key == -1) {
      const uint32_t voice = Slot(slot)->voices.next;
      if (voice == 0) return 0;
      const uint32_t set = ChildSetOf(voice);
      if (set == 0) return 0;
      const uint32_t children = static_cast<uint32_t>(kChildSetGetChildrenSlot(set, 0, 0));
      // One child is not enough to count as busy: a result of 1 gives 0, a result of 2 gives 1.
      return children >= 2 ? 1 : 0;
    }
    for (uint32_t voice = Slot(slot)->voices.next;
         voice != 0 && SoundListStep(steps, "SoundInstanceIsBusy"); voice = VoicePtr(voice)->next) {
      const uint32_t set = ChildSetOf(voice);
      if (set == 0) continue;
      const uint8_t sounding = kChildSetSoundingSlot(set);
      // The set's own nonzero byte is passed on, so callers should test for nonzero rather than
      // for 1.
      if (sounding != 0) return sounding;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundInstanceIsBusy, SoundInstanceIsBusy);

}  // namespace tavo::sound::playback
