// The player's functions as the files of this folder call them, and the template it reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/player/sound_player_records.h"
#include "sound/playback/waves/sound_waves_records.h"
#include "sound/playback/waves/wave_classes_records.h"

namespace tavo::sound::playback {

inline bool InPlayerStack(uint32_t index) {
  return index < kSoundPlayerStackSize;
}

// The template's flag byte of the player's owner.
uint8_t SoundPlayerOwnerFlags(vdk::GuestPtr<SoundPlayer> player);

// The bodies of the player's entries, for calls inside this folder.
float SoundPlayerGetLevelTerm(vdk::GuestPtr<SoundPlayer> player, uint32_t index);
float SoundPlayerGetRatioFactor(vdk::GuestPtr<SoundPlayer> player, uint32_t index);
uint32_t SoundPlayerAllocLevelTerm(vdk::GuestPtr<SoundPlayer> player);
uint32_t SoundPlayerAllocRatioFactor(vdk::GuestPtr<SoundPlayer> player);
void SoundPlayerFreeLevelTerm(vdk::GuestPtr<SoundPlayer> player, uint32_t index);
void SoundPlayerFreeRatioFactor(vdk::GuestPtr<SoundPlayer> player, uint32_t index);
void SoundPlayerSetLevelTerm(vdk::GuestPtr<SoundPlayer> player, uint32_t index, float value);
void SoundPlayerSetRatioFactor(vdk::GuestPtr<SoundPlayer> player, uint32_t index, float value);
void SoundPlayerRecomputeLevel(vdk::GuestPtr<SoundPlayer> player);
void SoundPlayerApplyLevel(vdk::GuestPtr<SoundPlayer> player, float level);
void SoundPlayerApplyParams(vdk::GuestPtr<SoundPlayer> player,
                            vdk::GuestPtr<SoundPlayerParams> params);
vdk::GuestPtr<SoundPlayer> SoundPlayerConstruct(vdk::GuestPtr<SoundPlayer> player, uint32_t owner);
void SoundPlayerDestruct(vdk::GuestPtr<SoundPlayer> player);
void SoundPlayerHandleMessage(uint32_t player, uint32_t message, uint32_t block);
uint32_t SoundPlayerIsFinished(uint32_t player);

}  // namespace tavo::sound::playback
