// Class members of the second loaded-wave class and of the asset template. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/classes/class_registry_records.h"
#include "sound/framework/ids/id_refs_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/framework/objects/string_property_object_records.h"

namespace tavo::sound::playback {

// The image text naming the second loaded-wave class.
inline constexpr auto kSoundLoadedWaveAltClassName = framework::kLoadedWaveAltClassName;

// The asset template (68 bytes): the template a player is made from. Every field lies in the
// template base; the class only replaces methods.
struct SoundAssetTemplate {
  framework::StringPropertyObject named;  // id, registered byte, version +16, name +20
  vdk::be_f32 level_offset;               // added to the player's level; 0.0 at construction
  vdk::be_f32 second_value;               // sent to the voice when a player starts; 1.0
  framework::SoundId asset_id;            // the id the reference at +64 names
  framework::SoundTree language_ids;      // sound language code -> asset id (28-byte nodes)
  vdk::Pad<4> unused_52;
  vdk::be_f32 third_value;  // the pan and front centre value at construction
  vdk::be_u8 owner_flags;   // 0x1C at construction; 0x02 one asset id per language
  vdk::Pad<3> unused_61;
  framework::SoundIdRef asset;  // the asset (a loaded wave) once loaded
};
VDK_RECORD_SIZE(SoundAssetTemplate, 68);
VDK_RECORD_OFFSET(SoundAssetTemplate, level_offset, 24);
VDK_RECORD_OFFSET(SoundAssetTemplate, second_value, 28);
VDK_RECORD_OFFSET(SoundAssetTemplate, asset_id, 32);
VDK_RECORD_OFFSET(SoundAssetTemplate, language_ids, 40);
VDK_RECORD_OFFSET(SoundAssetTemplate, third_value, 56);
VDK_RECORD_OFFSET(SoundAssetTemplate, owner_flags, 60);
VDK_RECORD_OFFSET(SoundAssetTemplate, asset, 64);

// The asset template: its method table and class record.
inline constexpr uint32_t kSoundAssetTemplateTable = 0x8200C4F4;
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundAssetTemplateClass{0x82887E5C};

}  // namespace tavo::sound::playback
