// Sound instances: one playing context per category, with one slot per caller-chosen key (the
// default slot -1 made with the instance).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/api/instances_records.h"

namespace tavo::sound::playback {

// Builds the instance (event definition, id, event key, the fifteen callback words copied) with
// its default slot and that slot's default voice; returns it.
inline constexpr vdk::guest::Entry<0x821570E0,
                                   uint32_t(uint32_t instance, uint32_t object, int32_t id,
                                            uint32_t event_key, uint32_t callbacks)>
    kSoundInstanceConstruct;
// Destroys the embedded slot head; slots still linked are not touched.
inline constexpr vdk::guest::Entry<0x821571F0, void(uint32_t instance)> kSoundInstanceDestruct;
// The deleting destructor (its method table's slot 0): freed when bit 0 of the flags is set.
inline constexpr vdk::guest::Entry<0x82157208, uint32_t(uint32_t instance, uint32_t flags)>
    kSoundInstanceDelete;
// The instance's slot with the key, or 0.
// also: FindInstancePart
inline constexpr vdk::guest::Entry<0x82156D98, uint32_t(uint32_t instance, int32_t key)>
    kSoundInstanceFindSlot;
// That slot, else a new one (from the pool) initialised and linked at the front; 0 when no slot
// can be had.
// also: FindOrCreateInstancePart
inline constexpr vdk::guest::Entry<0x82156DC8, uint32_t(uint32_t instance, int32_t key)>
    kSoundInstanceGetSlot;
// Stops (state 1 to voice key 0) and recycles the slot with the key (the default slot -1 is
// stopped but kept), or every slot for -2: 1, or 0 when the key is not present.
// also: SoundInstanceReleaseParts
inline constexpr vdk::guest::Entry<0x82156E18, uint32_t(uint32_t instance, int32_t key)>
    kSoundInstanceRemoveSlots;
// Updates every slot and recycles the slots none of whose voices is alive (the default too).
// also: SoundInstanceUpdate
inline constexpr vdk::guest::Entry<0x82156ED8, void(uint32_t instance)> kSoundInstanceUpdateSlots;
// Sends the state to every voice of the slot with the key, or of every slot for -2: 1 when a
// slot received it, else 0.
inline constexpr vdk::guest::Entry<0x82156F58,
                                   uint32_t(uint32_t instance, int32_t state, int32_t key)>
    kSoundInstanceCommand;
// Nonzero while the instance still sounds (the keyed slots' voices first, then the default
// slot's first voice); 0 for instance 0.
// also: SoundInstanceIsPlaying
inline constexpr vdk::guest::Entry<0x82156FF0, uint8_t(uint32_t instance)> kSoundInstanceIsBusy;
// Copies the fifteen callback words.
inline constexpr vdk::guest::Entry<0x82156D18, void(uint32_t destination, uint32_t source)>
    kSoundInstanceParamsCopy;

}  // namespace tavo::sound::playback
