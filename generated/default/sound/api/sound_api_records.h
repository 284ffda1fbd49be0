// Guest records of the sound engine's API: the deferred-start queue, sound instances with their
// slots and voices, the callback records of a voice's sound nodes, and the instance registry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/sound_tree_records.h"

namespace tavo::sound::api {

// ---- The deferred-start queue (its runner fills these words)

// A deferred start: the next older start (in the free list: the next free node), the next newer
// start, the event object to start (its SoundId follows its method table pointer), then the
// start's serial, state, extra word, voice and play context.
struct PendingSoundStart {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 event;
  vdk::be_u32 serial;
  vdk::be_s32 state;
  vdk::be_u32 extra;
  vdk::be_u32 voice;
  vdk::be_u32 play_context;
};
VDK_RECORD_SIZE(PendingSoundStart, 32);
VDK_RECORD_OFFSET(PendingSoundStart, previous, 4);
VDK_RECORD_OFFSET(PendingSoundStart, event, 8);
VDK_RECORD_OFFSET(PendingSoundStart, voice, 24);
VDK_RECORD_OFFSET(PendingSoundStart, play_context, 28);

// The queue: the newest start (its head), the free-node list, the oldest start (its tail); 0 for
// none.
struct PendingSoundStartQueue {
  vdk::be_u32 head;
  vdk::be_u32 free_nodes;
  vdk::be_u32 tail;
};
VDK_RECORD_SIZE(PendingSoundStartQueue, 12);
VDK_RECORD_OFFSET(PendingSoundStartQueue, free_nodes, 4);
VDK_RECORD_OFFSET(PendingSoundStartQueue, tail, 8);
inline constexpr vdk::GuestPtr<PendingSoundStartQueue> kPendingSoundStartQueue{0x82887A7C};

// ---- Voices, slots and instances

// A pooled, counted record that calls a function with its user word when the last reference
// goes. A voice's records hang off the previous link of the record embedded in the voice (each
// older one off the previous link of the newer): user data = the sound node's play id, extra =
// the node's target object (its SoundId follows its method table pointer).
struct SoundCallbackRecord {
  vdk::be_u32 table;
  vdk::be_u32 previous;
  vdk::be_u32 next;
  vdk::be_s32 references;
  vdk::be_u32 user_data;
  vdk::be_u32 extra;
  vdk::be_u32 callback;
};
VDK_RECORD_SIZE(SoundCallbackRecord, 28);
VDK_RECORD_OFFSET(SoundCallbackRecord, previous, 4);
VDK_RECORD_OFFSET(SoundCallbackRecord, extra, 20);

// A voice (104 bytes): its list links, its player, the emitter it follows and its sound nodes.
struct SoundInstanceVoice {
  vdk::be_u32 next;
  vdk::be_u32 link_slot;
  vdk::be_u32 source_object;
  vdk::be_u32 player;
  vdk::be_u32 parameter_a;
  vdk::be_u32 parameter_b;
  vdk::be_u32 instance;
  vdk::be_u32 object_id;
  vdk::be_s32 sub_id;
  vdk::be_s32 speed_mode;
  vdk::be_f32 scale_a;
  vdk::be_f32 offset_a;
  vdk::be_f32 scale_b;
  vdk::be_f32 offset_b;
  vdk::be_s32 update_group;
  vdk::be_u32 range_record[3];
  vdk::be_u8 lost;
  vdk::be_u8 muted;
  vdk::Pad<2> unused_74;
  SoundCallbackRecord callbacks;
};
VDK_RECORD_SIZE(SoundInstanceVoice, 104);
VDK_RECORD_OFFSET(SoundInstanceVoice, player, 12);
VDK_RECORD_OFFSET(SoundInstanceVoice, object_id, 28);
VDK_RECORD_OFFSET(SoundInstanceVoice, update_group, 56);
VDK_RECORD_OFFSET(SoundInstanceVoice, range_record, 60);
VDK_RECORD_OFFSET(SoundInstanceVoice, lost, 72);
VDK_RECORD_OFFSET(SoundInstanceVoice, callbacks, 76);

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

// The words of kSoundEngineApiWords: lock block +0, update tick +4, the start-up player's query
// name +8, the instance registry +12, its guard +36.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineLockWord{
    placed::kSoundEngineApiWords.first};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundUpdateTick{placed::kSoundEngineApiWords.first +
                                                             4};
// The program-data name a start-up object's player takes in slot 3 when a bank is removed (its
// owner fills the word).
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartupPlayerStopName{
    placed::kSoundEngineApiWords.first + 8};
inline constexpr vdk::GuestPtr<SoundInstanceRegistry> kSoundInstanceRegistry{
    placed::kSoundEngineApiWords.first + 12};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundInstanceRegistryGuard{
    placed::kSoundEngineApiWords.first + 36};
static_assert(placed::kSoundEngineApiWords.size == 40);

// The event records the play path keeps: the tracked one and the pending one (0: none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRememberedEvent{0x82886C14};
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingRememberedEvent{0x82886C18};

}  // namespace tavo::sound::api
