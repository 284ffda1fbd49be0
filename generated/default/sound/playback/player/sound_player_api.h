// SoundPlayer: construction, teardown, the level-term and ratio-factor stacks, the commands 0 to
// 31 and the finished callback.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/player/sound_player_records.h"

namespace tavo::sound::playback {

using PlayerPtr = vdk::GuestPtr<SoundPlayer>;

// ---- Construction and teardown.

// Builds the player part with the template as owner: neutral stacks (term 0 and factor 0 in
// use), no voice, no back end; returns the player.
inline constexpr vdk::guest::Entry<0x821606D0, PlayerPtr(PlayerPtr player, uint32_t owner)>
    kSoundPlayerConstruct;
// Releases a held voice to its back end (slot 3), then the root's destructor step.
inline constexpr vdk::guest::Entry<0x821607B8, void(PlayerPtr player)> kSoundPlayerDestruct;

// ---- The stacks. Indices are 0..2; callers keep to that range.

// also: SoundFactorSlotsGetFirst
inline constexpr vdk::guest::Entry<0x821608B0, float(PlayerPtr player, uint32_t index)>
    kSoundPlayerGetLevelTerm;
inline constexpr vdk::guest::Entry<0x821608C0, float(PlayerPtr player, uint32_t index)>
    kSoundPlayerGetRatioFactor;
inline constexpr vdk::guest::Entry<0x821608D0,
                                   void(PlayerPtr player, uint32_t index, uint8_t enable)>
    kSoundPlayerEnableLevelTerm;
inline constexpr vdk::guest::Entry<0x82160920, uint32_t(PlayerPtr player, uint32_t index)>
    kSoundPlayerIsLevelTermEnabled;
inline constexpr vdk::guest::Entry<0x82160940,
                                   void(PlayerPtr player, uint32_t index, uint8_t enable)>
    kSoundPlayerEnableRatioFactor;
inline constexpr vdk::guest::Entry<0x82160990, uint32_t(PlayerPtr player, uint32_t index)>
    kSoundPlayerIsRatioFactorEnabled;
// The lowest free index, enabled and neutral, or kSoundPlayerStackFull.
// also: SoundFactorSlotsClaimFirst (for the level terms)
inline constexpr vdk::guest::Entry<0x82160AD8, uint32_t(PlayerPtr player)>
    kSoundPlayerAllocLevelTerm;
inline constexpr vdk::guest::Entry<0x82160B78, uint32_t(PlayerPtr player)>
    kSoundPlayerAllocRatioFactor;
// Disable the entry, lower the count when it was the highest, neutralise and recompute.
inline constexpr vdk::guest::Entry<0x82160DE0, void(PlayerPtr player, uint32_t index)>
    kSoundPlayerFreeLevelTerm;
inline constexpr vdk::guest::Entry<0x82160E48, void(PlayerPtr player, uint32_t index)>
    kSoundPlayerFreeRatioFactor;
// Store the entry and recompute (ratio factor 1 only while the template allows it).
// also: SoundFactorSlotsSetFirst, and SoundFactorSlotsSetSecond for the ratio factors
inline constexpr vdk::guest::Entry<0x82160D60, void(PlayerPtr player, uint32_t index, float value)>
    kSoundPlayerSetLevelTerm;
inline constexpr vdk::guest::Entry<0x82160D70, void(PlayerPtr player, uint32_t index, float value)>
    kSoundPlayerSetRatioFactor;
// Level = the sum of the terms, forwarded through kSoundPlayerApplyLevel.
inline constexpr vdk::guest::Entry<0x82160C18, void(PlayerPtr player)> kSoundPlayerRecomputeLevel;
// Ratio = the product of the factors, forwarded through back-end slot 14.
// also: SoundFactorSlotsRecomputeSecond
inline constexpr vdk::guest::Entry<0x82160C98, void(PlayerPtr player)> kSoundPlayerRecomputeRatio;
// Stores the level; with a voice, sends template offset + asset level + level (slot 12).
inline constexpr vdk::guest::Entry<0x82160A68, void(PlayerPtr player, float level)>
    kSoundPlayerApplyLevel;
// Copies the record into aux A, ratio, level and aux B, then applies it as the template allows.
inline constexpr vdk::guest::Entry<0x82160EB0,
                                   void(PlayerPtr player, vdk::GuestPtr<SoundPlayerParams> params)>
    kSoundPlayerApplyParams;

// ---- The player's method slots: 1 the commands, 2 start, 3 finished?

inline constexpr vdk::guest::Entry<0x82160FA0,
                                   void(uint32_t player, uint32_t message, uint32_t block)>
    kSoundPlayerHandleMessage;
// With a voice: back-end slot 6. also: SoundFactorSlotsTargetCall6
inline constexpr vdk::guest::Entry<0x82160858, void(uint32_t player)> kSoundPlayerStart;
// Back-end slot 10 for the held voice, 0 without one. also: SoundFactorSlotsTargetCall10
inline constexpr vdk::guest::Entry<0x82160880, uint32_t(uint32_t player)> kSoundPlayerIsFinished;
inline constexpr vdk::guest::Method<2, void(uint32_t player)> kSoundPlayerStartSlot;
inline constexpr vdk::guest::Method<3, uint32_t(uint32_t player)> kSoundPlayerIsFinishedSlot;

// ---- The finished callback the derived classes register through back-end slot 4.

// Calls slot 2 of the context object with (0, 0). Also: SourceEndedCallback.
inline constexpr vdk::guest::Entry<0x82161360, void(uint32_t context)> kSoundPlayerFinishedCallback;
inline constexpr vdk::guest::Entry<0x82161378, uint32_t(uint32_t address)>
    kSoundPlayerCallbackContext;
// The guest address of kSoundPlayerFinishedCallback.
inline constexpr vdk::guest::Entry<0x82161380, uint32_t()> kSoundPlayerGetFinishedCallback;
// Slot 2 of a derived object's primary table: its end notification.
inline constexpr vdk::guest::Method<2, void(uint32_t object, uint32_t a, uint32_t b)>
    kSoundPlayerOwnerNotifySlot;

// ---- Methods of the template class the player reads (reached through its table).

inline constexpr vdk::guest::Entry<0x821609D0, uint32_t(uint32_t owner)> kSoundOwnerTakesLevelTerm;
inline constexpr vdk::guest::Entry<0x821609F8, uint32_t(uint32_t owner)> kSoundOwnerForwardsAuxA;
inline constexpr vdk::guest::Entry<0x82160A08, uint32_t(uint32_t owner)>
    kSoundOwnerAllowsRatioFactor1;
// The target of the template's asset reference, or 0.
inline constexpr vdk::guest::Entry<0x821609E0, uint32_t(uint32_t owner)> kSoundOwnerGetAsset;
// 1 when the template takes level term 1 or forwards aux A (the test of command 30).
inline constexpr vdk::guest::Entry<0x82160D30, uint32_t(uint32_t owner)> kSoundOwnerUsesLevelOrAux;

}  // namespace tavo::sound::playback
