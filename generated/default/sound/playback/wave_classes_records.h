// Class members of the second loaded-wave class and of the asset template. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "sound/framework/class_records_records.h"

namespace tavo::sound::playback {

// The image text naming the second loaded-wave class.
inline constexpr uint32_t kSoundLoadedWaveAltClassName = 0x8200BF80;

// The asset template: its method table and class record.
inline constexpr uint32_t kSoundAssetTemplateTable = 0x8200C4F4;
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundAssetTemplateClass{0x82887E5C};

}  // namespace tavo::sound::playback
