// The slots of a sound instance: their free pool, their links under an instance, and their
// voices (find or create, state commands, per-frame update, release).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/api/instances_records.h"

namespace tavo::sound::playback {

// An unlinked slot without owner (its key is left as it was); returns it.
inline constexpr vdk::guest::Entry<0x82156750, uint32_t(uint32_t slot)> kSoundInstanceSlotConstruct;
// Constructs the slot and initialises it for the owner under the key (key before owner here).
inline constexpr vdk::guest::Entry<0x82156C88, uint32_t(uint32_t slot, int32_t key, uint32_t owner)>
    kSoundInstanceSlotConstructWith;
// Releases the slot's voices and destroys its head voice; the slot stays linked.
inline constexpr vdk::guest::Entry<0x82156B98, void(uint32_t slot)> kSoundInstanceSlotDestruct;
// The slot's deleting destructor (its method table's slot 0): freed when bit 0 of the flags is set.
inline constexpr vdk::guest::Entry<0x82156C30, uint32_t(uint32_t slot, uint32_t flags)>
    kSoundInstanceSlotDelete;
// Sets owner and key and gets the slot's default voice (voice key -1, no event): that voice, or 0.
inline constexpr vdk::guest::Entry<0x82156C18, uint32_t(uint32_t slot, uint32_t owner, int32_t key)>
    kSoundInstanceSlotInit;
// Takes the slot out of whatever list it is in (next and previous cleared).
inline constexpr vdk::guest::Entry<0x82156818, void(uint32_t slot)> kSoundInstanceSlotUnlink;
// Pushes the slot at the front of the list headed by the object (its next link); returns the slot.
inline constexpr vdk::guest::Entry<0x82156850, uint32_t(uint32_t slot, uint32_t head)>
    kSoundInstanceSlotLink;
// A slot from the free pool (unlinked, as it was pooled), else a new constructed one; 0 when
// the pool is empty and no memory is left.
inline constexpr vdk::guest::Entry<0x82156AF0, uint32_t()> kSoundInstanceSlotAcquire;
// Puts the slot back into the free pool (callers unlink it and release its voices first).
inline constexpr vdk::guest::Entry<0x82156B80, void(uint32_t slot)> kSoundInstanceSlotRelease;
// Unlinks, releases and recycles every voice of the slot, then clears its owner.
inline constexpr vdk::guest::Entry<0x821567A8, void(uint32_t slot)> kSoundInstanceSlotReleaseVoices;
// The slot's first voice with that voice key and the event's kind (record +44; 0 without an
// event), or 0.
// also: FindPartVoice
inline constexpr vdk::guest::Entry<0x82156878,
                                   uint32_t(uint32_t slot, int32_t voice_key, uint32_t event)>
    kSoundInstanceSlotFindVoice;
// That voice, else a new one initialised for the slot's owner and key and pushed at the front
// when usable; 0 when none can be had.
// also: CreatePartVoice
inline constexpr vdk::guest::Entry<0x821568C8,
                                   uint32_t(uint32_t slot, int32_t voice_key, uint32_t event)>
    kSoundInstanceSlotGetVoice;
// Sends the state as a message (null argument block) to the player of every voice (voice key
// -2) or of the voices with that key; returns 1.
inline constexpr vdk::guest::Entry<0x82156990,
                                   uint32_t(uint32_t slot, int32_t state, int32_t voice_key)>
    kSoundInstanceSlotCommand;
// Updates every voice; 1 when any is still alive.
inline constexpr vdk::guest::Entry<0x82156A68, uint8_t(uint32_t slot)> kSoundInstanceSlotUpdate;
// The slot class's allocation and deallocation functions (kSoundAlloc, kSoundFree).
inline constexpr vdk::guest::Entry<0x82156740, uint32_t(uint32_t size)> kSoundInstanceSlotAlloc;
inline constexpr vdk::guest::Entry<0x82156748, void(uint32_t block)> kSoundInstanceSlotFree;
// True for a default-slot voice (+28 is -1), else only when both words +60 and +64 are nonzero.
inline constexpr vdk::guest::Entry<0x821566C8, uint8_t(uint32_t voice)> kSoundVoiceIsUsable;
// Sends the state to the voice's player (its slot 1 with (state, 0)); returns 1.
inline constexpr vdk::guest::Entry<0x82156708, uint32_t(uint32_t voice, int32_t state)>
    kSoundVoiceSendCommand;

// The image's static initialiser of the pool head, and the exit routine it registers.
inline constexpr vdk::guest::Entry<0x828069C8, void()> kSoundInstanceSlotPoolInit;
inline constexpr vdk::guest::Entry<0x82809798, void()> kSoundInstanceSlotPoolAtExit;

}  // namespace tavo::sound::playback
