// The game-facing play, stop, pause and update calls, the callback records of a voice's sound
// nodes and the start of an event on a voice.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"

namespace tavo::sound::api {

// Applies state code 1 to the voices of the playing sound instance registered under the id (a
// scene node for objects), when there is one.
inline constexpr vdk::guest::Entry<0x821448C8, void(uint32_t id, uint32_t code)>
    kSignalSoundInstanceById;

// Starts a sound event record for the emitter key (the object layer passes -1, -1, key, event,
// 0, 0).
inline constexpr vdk::guest::Entry<0x821443D8, void(int32_t a, int32_t b, uint32_t key,
                                                    uint32_t event, uint32_t c, uint32_t d)>
    kPlaySoundEvent;

// Stops every sound and releases the banks and streams.
inline constexpr vdk::guest::Entry<0x82144AE0, void()> kStopAllSoundsAndFlush;
// The sound engine's per-frame update (listeners, voices, streams, timers).
inline constexpr vdk::guest::Entry<0x82144800, void()> kUpdateSoundEngine;
// Stops the sound instance (-2: every instance).
inline constexpr vdk::guest::Entry<0x82144920, void(uint32_t instance)> kStopSoundInstance;

// Post a pause or a resume command to an instance or category.
inline constexpr vdk::guest::Entry<0x82144968, void(uint32_t instance)> kPauseSoundInstance;
inline constexpr vdk::guest::Entry<0x821449A0, void(uint32_t instance)> kResumeSoundInstance;
// Nested global pause of every instance: the first push pauses, the last pop resumes.
inline constexpr vdk::guest::Entry<0x821449D8, void()> kPushSoundPause;
inline constexpr vdk::guest::Entry<0x82144A20, void()> kPopSoundPause;

// Plays an event under the sound lock: (first word, target handle or -1, entry identifier or -1,
// category, event, 0, 0).
inline constexpr vdk::guest::Entry<0x82144618,
                                   void(uint32_t first, uint32_t target, uint32_t entry,
                                        uint32_t category, uint32_t event, uint32_t c, uint32_t d)>
    kPlayRegisteredSoundEvent;
// The same by category, with a second category word last.
inline constexpr vdk::guest::Entry<0x821446D8,
                                   void(uint32_t target, uint32_t entry, uint32_t category,
                                        uint32_t event, uint32_t c, uint32_t d, uint32_t second)>
    kPlaySoundByCategory;

// Stops the tracked instance (the word at 0x82886C14).
inline constexpr vdk::guest::Entry<0x82143958, void()> kStopTrackedSound;
// 1 when an event was pending (the word at 0x82886C18): it is stored at the word and the tracked
// and pending words cleared; else 0.
inline constexpr vdk::guest::Entry<0x82143A70, uint32_t(uint32_t word)> kTakePendingSoundEvent;

// The object loaded under the sound reference the word at the address holds, or 0.
inline constexpr vdk::guest::Entry<0x82143938, uint32_t(uint32_t reference)> kSoundHandleGetTarget;

}  // namespace tavo::sound::api
