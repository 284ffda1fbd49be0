// The level texts of the extra parameter uploads and the record of a device flag read once and
// kept.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::resources {

// A flag of the render device, read once from its word +144 and kept.
struct CachedDeviceFlag {
  vdk::be_u32 filled;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(CachedDeviceFlag, 8);
inline constexpr uint32_t kDeviceCapabilityWord = 144;

// The image's two level-name texts: a level whose name holds either takes no extra parameter
// uploads. The level name is read up to kLevelNameLength characters.
inline constexpr uint32_t kExtraUploadTextCount = 2;
inline constexpr uint32_t kExtraUploadTextCapacity = 32;
inline constexpr uint32_t kExtraUploadLevelTexts = placed::kExtraUploadLevelTexts.first;
static_assert(kExtraUploadTextCount * kExtraUploadTextCapacity <= placed::kExtraUploadLevelTexts.size);
inline constexpr uint32_t kLevelNameLength = 30;

}  // namespace tavo::render::resources
