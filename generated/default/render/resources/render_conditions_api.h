// The level test of the render-parameter slots' extra uploads. The device flag read once and kept
// is ReadCachedFlag (device_objects_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::resources {

// 1 when the current level's name holds neither of the image's two level-name texts, else 0;
// 1 enables the render-parameter slots' extra uploads.
uint32_t LevelAllowsExtraUploads();

}  // namespace tavo::render::resources
