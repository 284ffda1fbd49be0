// What the asset template's files share: the language map's shape.
#pragma once

#include <vdk/guest/pointer.h>

#include "sound/framework/sound_tree_api.h"
#include "sound/objects/asset_template_records.h"

namespace tavo::sound::objects {

// Language code (unsigned, unique) -> asset id, in 28-byte nodes from SoundAlloc.
inline constexpr framework::SoundTreeDescriptor kSoundLanguageIdMap{
    framework::SoundTreeKeyKind::kUnsigned32, sizeof(SoundLanguageIdNode)};

vdk::GuestPtr<framework::SoundTree> LanguageMap(vdk::GuestPtr<SoundAssetTemplate> t);

}  // namespace tavo::sound::objects
