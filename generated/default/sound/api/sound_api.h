// The sound engine's API: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::api {

// Applies state code 1 to the voices of the playing sound instance registered under the id (a
// scene node for objects), when there is one.
inline constexpr vdk::guest::Entry<0x821448C8, void(uint32_t id, uint32_t code)>
    kSignalSoundInstanceById;

// A new emitter id; the game's emitter queries answer for it.
inline constexpr vdk::guest::Entry<0x82146B58, int32_t()> kNewSoundEmitterId;
// Releases the id (removes its record in the sound engine).
inline constexpr vdk::guest::Entry<0x82146B80, void(int32_t id)> kReleaseSoundEmitterId;
// Copies the seventeen words at the address into the engine's emitter-query callback table;
// returns 1 (0 for a null address).
inline constexpr vdk::guest::Entry<0x82146BB8, uint32_t(uint32_t table)> kSetEmitterQueryCallbacks;

// The address of the engine's one-character wildcard name ("*"); calling it refreshes the sound
// name matching.
inline constexpr vdk::guest::Entry<0x821436F8, uint32_t()> kSoundWildcardName;

// Starts a sound event record for the emitter key (the object layer passes -1, -1, key, event,
// 0, 0).
inline constexpr vdk::guest::Entry<0x821443D8, void(int32_t a, int32_t b, uint32_t key,
                                                    uint32_t event, uint32_t c, uint32_t d)>
    kPlaySoundEvent;

// Stops every sound and releases the banks and streams.
inline constexpr vdk::guest::Entry<0x82144AE0, void()> kStopAllSoundsAndFlush;
// Stops the sound instance (-2: every instance).
inline constexpr vdk::guest::Entry<0x82144920, void(uint32_t instance)> kStopSoundInstance;

}  // namespace tavo::sound::api
