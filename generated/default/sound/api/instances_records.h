// Sound instances, their slots and the instance registry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/api/game_voice_records.h"
#include "sound/framework/sound_tree_records.h"

namespace tavo::sound::api {

// A slot of an instance (124 bytes): its key and its voices (the embedded head voice's next is
// the first voice), linked into its instance's slot list.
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
VDK_RECORD_OFFSET(SoundInstanceSlot, next, 116);

// A sound instance (200 bytes): the embedded head slot's next is the first slot.
struct SoundInstance {
  vdk::be_u32 table;
  SoundInstanceSlot slots;
  vdk::be_u32 object;
  vdk::be_s32 id;
  vdk::be_u32 name;
  vdk::be_u32 params[15];
};
VDK_RECORD_SIZE(SoundInstance, 200);
VDK_RECORD_OFFSET(SoundInstance, object, 128);
VDK_RECORD_OFFSET(SoundInstance, params, 140);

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

// The instance registry and its guard (in kSoundEngineApiWords).
inline constexpr vdk::GuestPtr<SoundInstanceRegistry> kSoundInstanceRegistry{
    placed::kSoundEngineApiWords.first + 12};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundInstanceRegistryGuard{
    placed::kSoundEngineApiWords.first + 36};

}  // namespace tavo::sound::api
