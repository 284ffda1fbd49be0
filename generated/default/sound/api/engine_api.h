// The sound engine's lock and API globals, its start and data path, the emitter ids and
// callback defaults, and the listener calls.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"

namespace tavo::sound::api {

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

// Sets the sound data folder (and the language) again; loads the global sound data set (1).
inline constexpr vdk::guest::Entry<0x821410E0, void(uint32_t folder)> kSetSoundDataPathAndLanguage;
inline constexpr vdk::guest::Entry<0x821411C8, uint32_t()> kLoadGlobalSoundData;

// The result of the most recent event start, and a state word of the engine.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLastSoundStartResult{0x8283755C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineStateWord{0x82837554};
uint32_t GetLastSoundStartResult();
uint32_t GetSoundEngineStateWord();

// Fills a 12-byte sound record with the engine's defaults.
inline constexpr vdk::guest::Entry<0x82140DB0, void(uint32_t record)> kCopyDefaultSoundRecord;

// Takes the engine lock (a recursive lock block, made on first use and kept in the word at
// kSoundEngineLockWord): try_only 0 waits and answers 1; otherwise 1 only when it was free.
inline constexpr vdk::guest::Entry<0x82143400, uint32_t(uint8_t try_only)> kSoundEngineLockAcquire;
// Leaves the engine lock once (nothing before the lock exists).
void SoundEngineLockRelease();
// Clears both remembered events.
void ForgetRememberedEvent();

// Starts the sound engine (the argument is not used).
// also: StartSoundEngine
inline constexpr vdk::guest::Entry<0x82140CB0, void(uint32_t unused)> kInitSoundEngine;

}  // namespace tavo::sound::api
