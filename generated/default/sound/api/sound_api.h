// The sound engine's API: the entries other subsystems call. It gathers the topic headers of
// this folder and holds the landed entries of the bank lists, the empty calls, the flag table and
// the sound scale setting.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/callback_records_api.h"
#include "sound/api/emitter_callbacks_api.h"
#include "sound/api/engine_api.h"
#include "sound/api/event_start_api.h"
#include "sound/api/instance_registry_api.h"
#include "sound/api/listener_calls_api.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_api.h"
#include "sound/api/voice_api.h"

namespace tavo::sound::api {

// ---- The script interpreter's sound calls. Category arguments are words of the image's sound
// category table (kSoundCategoryWords, sound_categories_records.h; -2 names every instance, -1
// none).

// Load the bank list a text names (its data file into the global database, its ids into banks).
inline constexpr vdk::guest::Entry<0x82142CE0, void(uint32_t name)> kLoadSoundBankList;
// Removes the bank of that name with what it plays, then empties the global database; 1 when a
// bank of that name was loaded, else 0.
inline constexpr vdk::guest::Entry<0x82142878, uint32_t(uint32_t name)> kUnloadSoundBank;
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

// ---- The sound scale setting: the duck factor (engine_records.h), set from a percentage by
// SetSoundDuckPercent.
inline constexpr auto kSoundScaleSetting = kSoundDuckFactor;

}  // namespace tavo::sound::api
