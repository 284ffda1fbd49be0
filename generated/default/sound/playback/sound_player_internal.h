// What the player reads of its template and of the template's asset.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/playback/sound_player_records.h"

namespace tavo::sound::playback {

// The fields of the asset template (68 bytes) the players read.
struct SoundPlayerOwnerView {
  vdk::Pad<24> unused_0;
  vdk::be_f32 level_offset;  // added to every level sent
  vdk::be_f32 value;         // sent through back-end slot 14 when a source player starts
  vdk::Pad<28> unused_32;
  vdk::be_u8 flags;  // kOwner* bits; bit 0: the wave loops
  vdk::Pad<3> unused_61;
  vdk::be_u32 asset_reference;  // id reference to the asset (a loaded wave)
};
VDK_RECORD_SIZE(SoundPlayerOwnerView, 68);
VDK_RECORD_OFFSET(SoundPlayerOwnerView, level_offset, 24);
VDK_RECORD_OFFSET(SoundPlayerOwnerView, value, 28);
VDK_RECORD_OFFSET(SoundPlayerOwnerView, flags, 60);
VDK_RECORD_OFFSET(SoundPlayerOwnerView, asset_reference, 64);

// The fields of the asset (a loaded wave) the players read.
struct SoundPlayerAssetView {
  vdk::Pad<16> unused_0;
  vdk::be_f32 level;
  vdk::Pad<76> unused_20;
  vdk::be_u32 label_tree;  // the wave's labels (key: position), or 0
  vdk::be_u32 back_end;    // the wave's SoundBufferBackEnd
};
VDK_RECORD_SIZE(SoundPlayerAssetView, 104);
VDK_RECORD_OFFSET(SoundPlayerAssetView, level, 16);
VDK_RECORD_OFFSET(SoundPlayerAssetView, label_tree, 96);
VDK_RECORD_OFFSET(SoundPlayerAssetView, back_end, 100);

inline constexpr uint8_t kOwnerLoops = 0x01;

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
