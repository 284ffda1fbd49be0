// The asset template, the named object that names one playable sound asset (one id, or one id
// per sound language), and its abstract base. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/playback/waves/wave_classes_records.h"

namespace tavo::sound::objects {

// The 68-byte template (every field lies in the base). Also: SoundAssetRef (the base),
// OwningAssetRef (the template).
using SoundAssetTemplate = playback::SoundAssetTemplate;

// A node of the language map: sound language code (unsigned order, unique) -> asset id.
struct SoundLanguageIdNode {
  framework::SoundTreeNode links;
  vdk::be_u32 code;
  framework::SoundId id;
};
VDK_RECORD_SIZE(SoundLanguageIdNode, 28);
VDK_RECORD_OFFSET(SoundLanguageIdNode, code, 16);
VDK_RECORD_OFFSET(SoundLanguageIdNode, id, 20);

// The owner flags byte (+60): 0x1C at construction.
inline constexpr uint8_t kAssetDefaultFlags = 0x1C;
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kAssetOption01;
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kAssetLocalized;  // one asset id per sound language
inline constexpr vdk::Lsb0Bit<uint8_t, 2> kAssetOption04;
inline constexpr vdk::Lsb0Bit<uint8_t, 3> kAssetOption08;
inline constexpr vdk::Lsb0Bit<uint8_t, 4> kAssetOption10;
inline constexpr vdk::Lsb0Bit<uint8_t, 5> kAssetOption20;

// The abstract base: its method table, class record (68 bytes, version 3, parent the named
// object, no factory) and name text.
inline constexpr uint32_t kSoundAssetTemplateBaseTable = 0x8200DF20;
inline constexpr vdk::GuestPtr<framework::SoundClassRecord> kSoundAssetTemplateBaseClass{
    0x8288B238};
inline constexpr uint32_t kSoundAssetTemplateBaseClassName = 0x8200E068;
inline constexpr uint32_t kSoundAssetTemplateBaseVersion = 3;
// The template's name text; its record (version 1) is playback::kSoundAssetTemplateClass and its
// table playback::kSoundAssetTemplateTable.
inline constexpr uint32_t kSoundAssetTemplateClassName = 0x8200C608;
inline constexpr uint32_t kSoundAssetTemplateVersion = 1;

}  // namespace tavo::sound::objects
