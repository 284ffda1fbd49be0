// The sound engine's lock and API globals, its start and data path, and the global database's
// reset.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/emitter_callbacks_api.h"
#include "sound/api/listener_calls_api.h"

namespace tavo::sound::api {

// ---- The engine lock: a recursive lock block, made on first use and kept in
// kSoundEngineLockWord. try_only 0 waits and answers 1; otherwise 1 only when the calling thread
// now holds it (also when it already held it), 0 when another thread does. Every acquire that
// answered 1 is matched by one SoundEngineLockRelease.
inline constexpr vdk::guest::Entry<0x82143400, uint32_t(uint8_t try_only)> kSoundEngineLockAcquire;
// Leaves the engine lock once (nothing before the lock exists).
void SoundEngineLockRelease();

// ---- The API globals' accessors.

// set != 0: stores value as the last start result and returns it; else returns the last result.
int32_t SoundLastPlayResultAccess(uint32_t set, int32_t value);
// The last start result.
// also: GetSoundLastPlayResult
int32_t GetLastSoundStartResult();
// Stores the pending sound id (kPendingSoundId) and returns it.
// also: SetSoundApiWordC
inline constexpr vdk::guest::Entry<0x821437D0, uint32_t(uint32_t id)> kSetPendingSoundId;
// also: GetSoundApiWordC
uint32_t GetPendingSoundId();
// also: GetSoundApiWordD
uint32_t GetSoundEngineStateWord();
// Writes '*' into the wildcard character and returns its address: a one-character name.
inline constexpr vdk::guest::Entry<0x821436F8, uint32_t()> kSoundWildcardName;
// The wildcard character, sign-extended.
int8_t GetSoundWildcardChar();
// Makes sure the listener manager exists, then turns the pan and front computation on for mode
// 1 and off for any other mode.
// also: SetSoundBatchFlag
inline constexpr vdk::guest::Entry<0x82143720, void(uint32_t mode)> kSetSoundPositionalMode;
// Stores the flag's low byte as the pan and front switch.
void SetSoundPositionalStage(uint32_t flag);
// The duck factor: the percent held to 0..100 times kSoundDuckPercentScale.
// also: SetSoundScalePercent
void SetSoundDuckPercent(int32_t percent);
// The duck factor: the amount times kSoundDuckPercentScale, not held.
void SetSoundDuckAmount(uint32_t amount);
// Clears both remembered events.
void ForgetRememberedEvent();

// ---- The engine start and the data path.

// Starts the engine on the first call: the output, the default emitter range (8.0, 64.0), the
// start-up objects and instance; a later call only repeats the optional components' step.
// Answers 3 (0 only when the optional components refuse, which they never do). The argument is
// not used.
// also: StartSoundEngine
inline constexpr vdk::guest::Entry<0x82140CB0, uint32_t(uint32_t unused)> kInitSoundEngine;
// Keeps a copy of the folder name, rebuilds the sound data path from the game data path and
// selects the sound language from the game's language (its result, 0, no caller reads).
inline constexpr vdk::guest::Entry<0x821410E0, void(uint32_t folder)> kSetSoundDataPathAndLanguage;
// Sets the sound language from the game's language byte: 1, or 0 (unchanged) for a byte of 6 or
// more.
uint32_t SelectSoundLanguage();
// The addresses of the folder name copy and of the fixed text (the data path's is
// data::GetSoundDataPath).
uint32_t GetSoundFolderName();
uint32_t GetSoundFixedText();
// Copies the engine's default emitter range into the 12-byte record (the instance registry is
// made first).
inline constexpr vdk::guest::Entry<0x82140DB0, void(uint32_t record)> kCopyDefaultSoundRecord;
// Empties the global sound database: forgets its preloaded objects (they stay alive), then
// clears its table of contents. Answers 1.
// also: LoadGlobalSoundData
inline constexpr vdk::guest::Entry<0x821411C8, uint32_t()> kResetGlobalSoundDatabase;

}  // namespace tavo::sound::api
