// The sound engine's API: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"
#include "sound/framework/sound_tree_api.h"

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

// Makes sure the engine's batch record exists and marks the sounds that follow as an end batch
// (flag 1) or not (any other value).
inline constexpr vdk::guest::Entry<0x82143720, void(uint32_t flag)> kSetSoundBatchFlag;

// Stops every sound and releases the banks and streams.
inline constexpr vdk::guest::Entry<0x82144AE0, void()> kStopAllSoundsAndFlush;
// The sound engine's per-frame update (listeners, voices, streams, timers).
inline constexpr vdk::guest::Entry<0x82144800, void()> kUpdateSoundEngine;
// Stops the sound instance (-2: every instance).
inline constexpr vdk::guest::Entry<0x82144920, void(uint32_t instance)> kStopSoundInstance;

// ---- The script interpreter's sound calls. Category arguments are words of the image's sound
// category table (kSoundCategoryWords; -2 names every instance, -1 none).

// The image's ten sound category words (0x828373E8 to 0x8283740C), filled by the sound set-up:
// the source ids of the five categories and their parameter numbers. The script built-ins play
// events under them, the game objects' attachment sounds and deactivation use them (the first
// word is also the state code a deactivated object's sound instance is sent).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundCategoryWords{0x828373E8};
// Sets the sound data folder (and the language) again; loads the global sound data set (1).
inline constexpr vdk::guest::Entry<0x821410E0, void(uint32_t folder)> kSetSoundDataPathAndLanguage;
inline constexpr vdk::guest::Entry<0x821411C8, uint32_t()> kLoadGlobalSoundData;
// Load the bank list a text names (its data file into the global database, its ids into banks).
inline constexpr vdk::guest::Entry<0x82142CE0, void(uint32_t name)> kLoadSoundBankList;
// Removes the bank of that name with what it plays, then empties the global database; 1 when a
// bank of that name was loaded, else 0.
inline constexpr vdk::guest::Entry<0x82142878, uint32_t(uint32_t name)> kUnloadSoundBank;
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
inline constexpr vdk::guest::Entry<0x82144C40, void(uint32_t category, uint32_t value)>
    kSetSoundParameterByName;
// Operations on two words and on one word (their results are not used).
inline constexpr vdk::guest::Entry<0x821434C0, uint32_t(uint32_t a, uint32_t b)>
    kSoundOperationTwoArgs;
inline constexpr vdk::guest::Entry<0x82143500, uint32_t(uint32_t a)> kSoundOperationOneArg;
// Stops the tracked instance (the word at 0x82886C14).
inline constexpr vdk::guest::Entry<0x82143958, void()> kStopTrackedSound;
// 1 when an event was pending (the word at 0x82886C18): it is stored at the word and the tracked
// and pending words cleared; else 0.
inline constexpr vdk::guest::Entry<0x82143A70, uint32_t(uint32_t word)> kTakePendingSoundEvent;
// Empty entries, and a query that answers 0.
inline constexpr vdk::guest::Entry<0x82143708, void(int32_t n)> kSoundEngineNoOpA;
inline constexpr vdk::guest::Entry<0x82143718, void(uint8_t byte)> kSoundEngineNoOpB;
inline constexpr vdk::guest::Entry<0x821436E0, void(uint32_t emitter, uint32_t a, uint32_t category,
                                                    uint32_t b)>
    kSoundEngineNoOpC;
inline constexpr vdk::guest::Entry<0x82143778, void(float f)> kEmptySoundFloatHook;
inline constexpr vdk::guest::Entry<0x82143780, uint32_t(uint32_t category)> kSoundZeroQuery;
// The flag table: the address of its 40-byte entries (+32 the address of a flag byte) and their
// number.
inline constexpr vdk::guest::Entry<0x821450C8, uint32_t()> kGetSoundFlagTable;
inline constexpr vdk::guest::Entry<0x821450D8, uint32_t()> kGetSoundFlagCount;
// Set the table's address and number of entries (the game data's entries are used in place).
void SetSoundEntryTable(uint32_t table);
void SetSoundEntryCount(uint32_t count);

// ---- Queries of the script built-ins

// The status of one started sound: -1 for the serial -2; 3 when no instance has the id or the
// instance no slot under the key; 2 when no voice of that slot reports the serial playing; 0
// when one does.
inline constexpr vdk::guest::Entry<0x82143618,
                                   int32_t(uint32_t key, uint32_t instance, uint32_t serial)>
    kGetSoundPlayStatus;
// 1 while the instance registered under the id is still sounding, else 0 (also 0 for no
// instance).
inline constexpr vdk::guest::Entry<0x82143788, uint32_t(uint32_t instance)> kIsSoundInstanceBusy;
// The named parameter's value, or -1 when its full name cannot be built.
inline constexpr vdk::guest::Entry<0x82144CA8, int32_t(uint32_t name)> kGetSoundParameterByName;
// The object loaded under the sound reference the word at the address holds, or 0.
inline constexpr vdk::guest::Entry<0x82143938, uint32_t(uint32_t reference)> kSoundHandleGetTarget;

// The result of the most recent event start, and a state word of the engine.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLastSoundStartResult{0x8283755C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundEngineStateWord{0x82837554};
uint32_t GetLastSoundStartResult();
uint32_t GetSoundEngineStateWord();
// 1 when a voice plays the target of the sound event record (-1 and 0 are no record), else 0.
uint8_t IsSoundEventPlaying(uint32_t event);

// ---- The sound scale setting

// The float setting the playback reads: a percentage times kSoundScaleFactor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSoundScaleSetting{placed::kSoundScaleSetting.first};
inline constexpr float kSoundScaleFactor = 0.01f;
// Stores the percentage, held to 0..100, times kSoundScaleFactor as the setting.
void SetSoundScalePercent(int32_t percent);

// ---- Sound instances and the game's source callbacks

// A new sound instance (the engine's next id).
inline constexpr vdk::guest::Entry<0x82144B60, uint32_t()> kNewSoundInstanceId;
// Hands a table of fifteen callback addresses to the instance registry for the id (the engine
// keeps its own copy); returns the handle sound events of that set are played under.
inline constexpr vdk::guest::Entry<0x82144880, uint32_t(uint32_t table, uint32_t id)>
    kRegisterSoundCallbacks;
// Fills a 12-byte sound record with the engine's defaults.
inline constexpr vdk::guest::Entry<0x82140DB0, void(uint32_t record)> kCopyDefaultSoundRecord;

// Stores id as the sound number the engine plays next (word 0x82837558); returns id.
inline constexpr vdk::guest::Entry<0x821437D0, uint32_t(uint32_t id)> kSetPendingSoundId;

// ---- The engine lock, the update tick, the remembered events, the instance registry

// Takes the engine lock (a recursive lock block, made on first use and kept in the word at
// kSoundEngineLockWord): try_only 0 waits and answers 1; otherwise 1 only when it was free.
inline constexpr vdk::guest::Entry<0x82143400, uint32_t(uint8_t try_only)> kSoundEngineLockAcquire;
// Leaves the engine lock once (nothing before the lock exists).
void SoundEngineLockRelease();
// Clears both remembered events.
void ForgetRememberedEvent();

// The engine's limit groups: their registry, and its clear (every group destroyed and freed).
inline constexpr vdk::guest::Entry<0x82156648, uint32_t()> kGetSoundLimitGroupRegistry;
inline constexpr vdk::guest::Entry<0x82156120, void(uint32_t registry)>
    kSoundLimitGroupRegistryClear;

// The instance map's order: signed 32-bit ids, 24-byte nodes (id, instance).
extern const framework::SoundTreeDescriptor kSoundInstanceMapOrder;
// The instance registry, built on the first call (its teardown put on the C runtime's exit list).
vdk::GuestPtr<SoundInstanceRegistry> GetSoundInstanceRegistry();
// An empty registry: unique map (head node from kSoundAlloc), no start-up objects.
vdk::GuestPtr<SoundInstanceRegistry> SoundInstanceRegistryConstruct(
    vdk::GuestPtr<SoundInstanceRegistry> registry);
// Erases every entry (never the instances), frees the head node, clears head and count.
void SoundInstanceRegistryDestruct(vdk::GuestPtr<SoundInstanceRegistry> registry);
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(1), void()>
    kSoundInstanceRegistryAtExit;

// ---- Players of voices, as the bank removal drives them (the player's owner registers these)

// The hook owner a voice's player contains (its slot 7: nonzero low byte while it has work).
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(2),
                                   uint32_t(uint32_t player)>
    kSoundPlayerHookOwner;
// Delivers (message, argument) to every hook of the owner whose key matches: a key length below
// 1 compares the key as a pointer, otherwise its first `length` bytes.
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(3),
                                   void(uint32_t owner, uint32_t message, uint32_t argument,
                                        uint32_t key, int32_t length)>
    kDispatchHookMessage;
// The player's per-frame step (its hook owner's step; a pending apply run and cleared).
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankMethods.Address(4), void(uint32_t player)>
    kSoundPlayerFlush;

// Starts the sound engine (the argument is not used).
inline constexpr vdk::guest::Entry<0x82140CB0, void(uint32_t unused)> kStartSoundEngine;

}  // namespace tavo::sound::api
