// The two directory prefixes texture file names are built from, and their built words.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "resource/image/image_codec_records.h"
#include "resource/image/image_records.h"

namespace tavo::render::passes {

// Zero-terminated texts; each holds a path of at most kDirectoryCapacity - 1 characters.
inline constexpr uint32_t kTextureDirectory = 0x82C3E440;
inline constexpr uint32_t kAuxiliaryDirectory = 0x82C3E960;
inline constexpr uint32_t kDirectoryCapacity = 260;
// 1 once the directory is built; nothing clears them.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextureDirectoryBuilt{0x82B385CC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kAuxiliaryDirectoryBuilt{0x82B385C8};

// Format texts of the image: the data path alone, the empty prefix (a name that holds the data
// path already) and the directory followed by a name.
inline constexpr auto kDataPathFormat = resource::image::kPathFormatName;
inline constexpr auto kNoPrefixFormat = resource::image::kEmptyString;
inline constexpr uint32_t kTexturePathFormat = 0x82010B34;

}  // namespace tavo::render::passes
