// The game-facing play, stop, pause and update calls and the remembered event of the script
// built-ins.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/engine_api.h"
#include "sound/api/voice_callbacks_records.h"

namespace tavo::sound::api {

// The result of a play that did nothing (lock busy, no event, full limit group, no voice ...).
inline constexpr int32_t kSoundNotPlayed = -2;
// The instance id that names every instance.
inline constexpr int32_t kEveryInstance = -2;

// Starts a sound event record for an emitter key (a game object, or -1) and a sub key inside the
// category instance, under the engine lock in try mode. The fifth word is ignored; the start
// argument goes to the voice start. Returns the play id, 1 for a delivered signal (kind 1) or a
// stop of everything (kind 5), else kSoundNotPlayed.
inline constexpr vdk::guest::Entry<0x821443D8,
                                   int32_t(uint32_t emitter, int32_t sub_key, int32_t category,
                                           uint32_t event, uint32_t ignored, uint32_t start)>
    kPlaySoundEvent;

// The same play counted in the limit group of the key: kSoundNotPlayed while that group (when it
// exists) is full.
inline constexpr vdk::guest::Entry<
    0x82144618, int32_t(int32_t limit_key, uint32_t emitter, int32_t sub_key, int32_t category,
                        uint32_t event, uint32_t ignored, uint32_t start)>
    kPlayRegisteredSoundEvent;

// The same play, with the parameter of the handle ducked while the play lasts.
// also: PlaySoundByCategory
inline constexpr vdk::guest::Entry<
    0x821446D8, int32_t(uint32_t emitter, int32_t sub_key, int32_t category, uint32_t event,
                        uint32_t ignored, uint32_t start, int32_t handle)>
    kPlaySoundEventDucking;
inline constexpr auto kPlaySoundByCategory = kPlaySoundEventDucking;

// The sound engine's per-frame step, under the engine lock in try mode (a busy lock skips the
// frame): deferred starts, the update list, the game-driven listeners, the instances, the limit
// groups, the parameter overrides and the output step with its due timers.
inline constexpr vdk::guest::Entry<0x82144800, void()> kUpdateSoundEngine;

// Post stop (pause, then stop), pause or resume to the instance of the id (-2: every instance).
// They take no lock.
inline constexpr vdk::guest::Entry<0x82144920, void(int32_t instance)> kStopSoundInstance;
inline constexpr vdk::guest::Entry<0x82144968, void(int32_t instance)> kPauseSoundInstance;
inline constexpr vdk::guest::Entry<0x821449A0, void(int32_t instance)> kResumeSoundInstance;
// Sends command 1 to the voices of the instance whose sub key is the selector (-2: every voice).
inline constexpr vdk::guest::Entry<0x821448C8, void(int32_t selector, int32_t instance)>
    kSignalSoundInstanceById;

// Nested global pause of every instance: the first push pauses, the pop back to 0 resumes.
inline constexpr vdk::guest::Entry<0x821449D8, void()> kPushSoundPause;
inline constexpr vdk::guest::Entry<0x82144A20, void()> kPopSoundPause;

// Stops every sound before a movie or a level change: drops the deferred starts, stops every
// instance over five double updates, destroys the limit groups, sends 1101 to every player and
// forgets the remembered events; the pause depth ends at 0 without a resume.
inline constexpr vdk::guest::Entry<0x82144AE0, void()> kStopAllSoundsAndFlush;

// The object of the sound reference the word at the address holds, or 0 for a word 0.
inline constexpr vdk::guest::Entry<0x82143938, uint32_t(uint32_t reference)> kSoundHandleGetTarget;

// Keeps the remembered event as captured while it still plays in the second category instance,
// forgets it otherwise.
// also: StopTrackedSound
inline constexpr vdk::guest::Entry<0x82143958, void()> kCaptureRememberedEvent;
inline constexpr auto kStopTrackedSound = kCaptureRememberedEvent;
// 1 with the captured event stored at the word (both remembered events then forgotten), else 0.
// also: TakePendingSoundEvent
inline constexpr vdk::guest::Entry<0x82143A70, uint32_t(uint32_t word)> kTakeCapturedEvent;
inline constexpr auto kTakePendingSoundEvent = kTakeCapturedEvent;

// The list of finishing items the update reaps (built on the first call, torn down at exit).
// also: GetSoundCompletionWatchList
inline constexpr vdk::guest::Entry<0x82144770, uint32_t()> kGetSoundUpdateList;

// The landed name of the positional mode setter the object layer calls around its sounds.
inline constexpr auto kSetSoundBatchFlag = kSetSoundPositionalMode;

// Remembers a kind-0 event whose target carries the remembered property with a value other than
// its default.
void RememberEventIfMarked(uint32_t event);

// Own entries of kSoundPlayMethods (index -> function): 0 the callback record's reset (slot 1 of
// its method table), 1 the update list's teardown at exit, 2 the callback record's release (slot 0
// of its method table: what a sound node's link calls when it lets the record go).
inline constexpr vdk::guest::Entry<vdk::own::kSoundPlayMethods.Address(0), void(uint32_t record)>
    kSoundCallbackRecordReset;
inline constexpr vdk::guest::Entry<vdk::own::kSoundPlayMethods.Address(1), void()>
    kSoundUpdateListAtExit;
inline constexpr vdk::guest::Entry<vdk::own::kSoundPlayMethods.Address(2),
                                   void(vdk::GuestPtr<SoundCallbackRecord> record)>
    kSoundCallbackRecordRelease;

}  // namespace tavo::sound::api
