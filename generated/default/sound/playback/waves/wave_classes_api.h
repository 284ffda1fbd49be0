// Class members of the second loaded-wave class and of the asset template.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/playback/waves/wave_classes_records.h"

namespace tavo::sound::playback {

// The second loaded-wave class's record, kSoundLoadedWaveAltClass.
inline constexpr vdk::guest::Entry<0x82161390, uint32_t()> kGetSoundLoadedWaveAltEntry;
// Its create function: a new wave with kSoundLoadedWaveAltTable and back end 0, or 0.
inline constexpr vdk::guest::Entry<0x821613A8, uint32_t()> kSoundLoadedWaveAltCreate;
// The asset template's class record, kSoundAssetTemplateClass.
inline constexpr vdk::guest::Entry<0x82162B40, uint32_t()> kGetSoundAssetTemplateClassEntry;
// The template chain's base construction, then kSoundAssetTemplateTable; returns the object.
inline constexpr vdk::guest::Entry<0x82162B50, uint32_t(uint32_t object)>
    kSoundAssetTemplateConstruct;
// Start-up: records the second loaded-wave class in the class registry (name, 104 bytes,
// version 1, parent the loaded wave, create function kSoundLoadedWaveAltCreate).
inline constexpr vdk::guest::Entry<0x82806BD0, void()> kSoundLoadedWaveAltClassInit;

}  // namespace tavo::sound::playback
