// Sound instances, their slots and the instance registry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/api/game_voice_records.h"
#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::api {

// A slot of an instance (124 bytes): its owner instance (0 in the pool), its key (-1 names the
// instance's default slot) and its voices (the embedded head voice's next is the first voice;
// the first voice's previous link is that head), linked into its instance's slot list (the first
// slot's previous link is the list's head object, a slot used only for its next link).
// also: SoundPart
struct SoundInstanceSlot {
  vdk::be_u32 table;
  vdk::be_u32 owner;
  vdk::be_s32 key;
  SoundInstanceVoice voices;
  vdk::be_u32 next;
  vdk::be_u32 previous;
};
VDK_RECORD_SIZE(SoundInstanceSlot, 124);
VDK_RECORD_OFFSET(SoundInstanceSlot, voices, 12);
VDK_RECORD_OFFSET(SoundInstanceSlot, owner, 4);
VDK_RECORD_OFFSET(SoundInstanceSlot, key, 8);
VDK_RECORD_OFFSET(SoundInstanceSlot, next, 116);
VDK_RECORD_OFFSET(SoundInstanceSlot, previous, 120);

// A sound instance (200 bytes): the embedded head slot's next is the first slot (slots are
// pushed at the front, so the default slot made with the instance ends up last); the event
// definition it was made from, its id, the event key (parameter handle) its name was built from,
// and its copy of the game's fifteen emitter callbacks.
struct SoundInstance {
  vdk::be_u32 table;
  SoundInstanceSlot slots;
  vdk::be_u32 object;
  vdk::be_s32 id;
  vdk::be_u32 event_key;
  vdk::be_u32 callbacks[15];
};
VDK_RECORD_SIZE(SoundInstance, 200);
VDK_RECORD_OFFSET(SoundInstance, slots, 4);
VDK_RECORD_OFFSET(SoundInstance, object, 128);
VDK_RECORD_OFFSET(SoundInstance, id, 132);
VDK_RECORD_OFFSET(SoundInstance, event_key, 136);
VDK_RECORD_OFFSET(SoundInstance, callbacks, 140);
// The number of callback words an instance keeps.
inline constexpr uint32_t kSoundInstanceCallbackCount = 15;

// The instance registry: instances by signed id (24-byte nodes: id, instance), the start-up
// entry object and the two start-up objects of the global database.
struct SoundInstanceRegistry {
  framework::SoundTree instances;
  vdk::be_u32 startup_entry;
  vdk::be_u32 startup_object_a;
  vdk::be_u32 startup_object_b;
};
VDK_RECORD_SIZE(SoundInstanceRegistry, 24);
VDK_RECORD_OFFSET(SoundInstanceRegistry, startup_entry, 12);
VDK_RECORD_OFFSET(SoundInstanceRegistry, startup_object_a, 16);

// One element of the instance map (from +16 of its node).
struct SoundInstanceEntry {
  vdk::be_s32 id;
  vdk::be_u32 instance;
};
VDK_RECORD_SIZE(SoundInstanceEntry, 8);

// A copy of the registry's ids in ascending order, made before a command goes to every instance
// (so that commands changing the registry cannot disturb the walk): a ring of nodes (next,
// previous, id) through a head node.
struct SoundInstanceIdNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_s32 id;
};
VDK_RECORD_SIZE(SoundInstanceIdNode, 12);
struct SoundInstanceIdList {
  vdk::be_u32 unused_0;
  vdk::be_u32 head;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundInstanceIdList, 12);
VDK_RECORD_OFFSET(SoundInstanceIdList, head, 4);

// The method tables of the image: the slot's and the instance's (each holds its deleting
// destructor).
inline constexpr uint32_t kSoundInstanceSlotTable = 0x8200B4D4;
inline constexpr uint32_t kSoundInstanceTable = 0x8200B58C;

// The head of the free pool of slots (a slot used only for its next link: the word at 0x82887A74
// is the first free slot), built by the image's static initialiser.
inline constexpr vdk::GuestPtr<SoundInstanceSlot> kSoundInstanceSlotPool{0x82887A00};
// Voices created and linked into slots (counted, never read).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundSlotVoicesCreated{0x828879FC};
// The id the next created instance receives; it only grows.
inline constexpr vdk::GuestPtr<vdk::be_s32> kNextSoundInstanceId{0x828876C0};

// The instance registry and its guard (in kSoundEngineApiWords).
inline constexpr vdk::GuestPtr<SoundInstanceRegistry> kSoundInstanceRegistry{
    placed::kSoundEngineApiWords.first + 12};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundInstanceRegistryGuard{
    placed::kSoundEngineApiWords.first + 36};

}  // namespace tavo::sound::api
