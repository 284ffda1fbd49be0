// The sound engine's API words: the engine lock's block, the update tick, the start-up player's
// stop name, the remembered events, the play ids and pause depth, the option bytes of the
// positional stages, the duck factor, and the engine start's state and data path.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::api {

// The words of kSoundEngineApiWords: lock block +0, update tick +4, the start-up player's query
// name +8, the instance registry +12, its guard +36.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineLockWord{
    placed::kSoundEngineApiWords.first};
// Advanced by every engine update, 0 to 4.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundUpdateTick{placed::kSoundEngineApiWords.first +
                                                             4};
// The program-data name a start-up object's player takes in slot 3 when a bank is removed (its
// owner fills the word).
inline constexpr vdk::GuestPtr<vdk::be_u32> kStartupPlayerStopName{
    placed::kSoundEngineApiWords.first + 8};
static_assert(placed::kSoundEngineApiWords.size == 40);

// The event records the play path keeps: the tracked one and the pending one (0: none).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRememberedEvent{0x82886C14};
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingRememberedEvent{0x82886C18};

// A state word of the engine the script conditions read; no code of the engine writes it (its
// value comes with the program's data).
// also: soundApiWordD
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineStateWord{0x82837554};
// The word the game sets as the sound number it plays next; only read back by its getter.
// also: soundApiWordC
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingSoundId{0x82837558};
// The result of the last event start that held the lock (signed: -2 not played).
// also: SoundLastPlayResult
inline constexpr vdk::GuestPtr<vdk::be_s32> kLastSoundStartResult{0x8283755C};
// The id the next started event receives; raised by one per start.
// also: nextPlayId
inline constexpr vdk::GuestPtr<vdk::be_s32> kNextPlayId{0x82837560};

// The API's positional option bytes (soundPositionalStage, soundStageFlagB, soundStageFlagC)
// are the listener manager's enable bytes: playback::kSoundPanEnabled, kSoundDopplerEnabled and
// kSoundDistanceEnabled (sound/playback/listeners/listener_manager_records.h).
// The factor by which a ducked (overridden) parameter's level is multiplied; the duck setters
// store a percentage times kSoundDuckPercentScale.
// also: SoundParamOverrideScale, the sound scale setting
inline constexpr vdk::GuestPtr<vdk::be_f32> kSoundDuckFactor{0x828377B8};
inline constexpr float kSoundDuckPercentScale = 0.01f;

// ---- The globals of kSoundEngineStartGlobals.
inline constexpr uint32_t kSoundEngineStartBase = placed::kSoundEngineStartGlobals.first;

// The API's pause nesting count (push and pop pause, stop everything).
inline constexpr vdk::GuestPtr<vdk::be_s32> kSoundPauseDepth{kSoundEngineStartBase};
// The next numbered parameter handle the parameter API hands out.
inline constexpr vdk::GuestPtr<vdk::be_s32> kNextSoundParameterHandle{kSoundEngineStartBase + 4};
// 1 once the first engine start has run its start (never cleared).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundEngineStarted{kSoundEngineStartBase + 8};
// The output configuration block whose address the engine start hands to the output (its
// contents are the program's: all zero).
inline constexpr uint32_t kSoundOutputConfiguration = kSoundEngineStartBase + 0x10;
inline constexpr uint32_t kSoundOutputConfigurationSize = 16;
// kEmitterRangeDefault (12 bytes, emitter_callbacks_records.h).
inline constexpr uint32_t kEmitterRangeDefaultAddress = kSoundEngineStartBase + 0x20;
// The default emitter name (program data, zero-terminated, at most 32 bytes with the zero).
inline constexpr uint32_t kDefaultEmitterNameAddress = kSoundEngineStartBase + 0x70;
inline constexpr uint32_t kDefaultEmitterNameSize = 32;
// The fixed text the engine hands out (program data, at most 32 bytes with the zero).
inline constexpr uint32_t kSoundFixedTextAddress = kSoundEngineStartBase + 0x90;
inline constexpr uint32_t kSoundFixedTextSize = 32;
// A copy of the folder name last given to the data path setter (256 bytes, always terminated).
inline constexpr uint32_t kSoundFolderName = kSoundEngineStartBase + 0x100;
inline constexpr uint32_t kSoundFolderNameSize = 256;
inline constexpr uint32_t kSoundEngineStartEnd = kSoundFolderName + kSoundFolderNameSize;
static_assert(kSoundEngineStartEnd <=
              placed::kSoundEngineStartGlobals.first + placed::kSoundEngineStartGlobals.size);

// The two texts appended to the game data path to make the sound data path, and the texts of
// the program's data above.
inline constexpr char kSoundPathTextA[] = "sound";
inline constexpr char kSoundPathTextB[] = "\\";
inline constexpr char kDefaultEmitterNameText[] = "emitter";
inline constexpr char kSoundFixedText[] = "sound";

// The output settings the engine start passes: 200 and 1,000 (the output reads neither).
inline constexpr int32_t kEngineOutputFirstCount = 200;
inline constexpr int32_t kEngineOutputSecondCount = 1000;
// The engine start's result, first call or later.
inline constexpr uint32_t kSoundEngineStartResult = 3;

}  // namespace tavo::sound::api
