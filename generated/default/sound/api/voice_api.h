// The game-side sound voices, the voice queries and message routing, and the small queries and
// limit-group calls of the API.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"
#include "sound/api/sound_api_records.h"

namespace tavo::sound::api {

// Creates or changes the limit group (id, maximum): the id, or -3 for a reserved id or no memory.
// also: SoundOperationTwoArgs, SoundScriptCreateLimitGroup
inline constexpr vdk::guest::Entry<0x821434C0, uint32_t(uint32_t a, uint32_t b)>
    kSetSoundLimitGroup;
// Removes the limit group with that id: 1 when there was one, else 0.
// also: SoundOperationOneArg, SoundScriptRemoveLimitGroup
inline constexpr vdk::guest::Entry<0x82143500, uint32_t(uint32_t a)> kRemoveSoundLimitGroup;

// The status of one started sound: -1 for the serial -2; 3 when no instance has the id or the
// instance no slot under the key; 2 when no voice of that slot reports the serial playing; 0
// when one does.
// also: GetSoundPlayStatus
inline constexpr vdk::guest::Entry<0x82143618,
                                   int32_t(uint32_t key, uint32_t instance, uint32_t serial)>
    kIsSoundIdPlaying;
// 1 while the instance registered under the id is still sounding, else 0 (also 0 for no
// instance).
// also: SoundScriptIsInstanceBusy
inline constexpr vdk::guest::Entry<0x82143788, uint32_t(uint32_t instance)> kIsSoundInstancePlaying;

// 1 when a voice plays the target of the sound event record (-1 and 0 are no record), else 0.
uint8_t IsSoundEventPlaying(uint32_t event);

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

}  // namespace tavo::sound::api
