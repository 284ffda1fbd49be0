// What the asset template's files share: the language map's shape and the base's method table.
#pragma once

#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/asset_template_records.h"

namespace tavo::sound::objects {

// Language code (unsigned, unique) -> asset id, in 28-byte nodes from SoundAlloc.
inline constexpr framework::SoundTreeDescriptor kSoundLanguageIdMap{
    framework::SoundTreeKeyKind::kUnsigned32, sizeof(SoundLanguageIdNode)};

vdk::GuestPtr<framework::SoundTree> LanguageMap(vdk::GuestPtr<SoundAssetTemplate> t);

// The base's method table as the image holds it: the functions it reaches only there are bound
// by slot.
inline constexpr vdk::guest::ImageTable kSoundAssetTemplateBaseMethods{kSoundAssetTemplateBaseTable,
                                                                       4, 8};

}  // namespace tavo::sound::objects
