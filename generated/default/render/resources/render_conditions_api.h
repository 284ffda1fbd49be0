// The renderer's start-up conditions: a device flag read once and kept, and the level test of the
// render-parameter slots' extra uploads.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::resources {

// Bit 7 of the device's word +144, read on the first call and kept; a null device before the
// first read answers 0 and keeps nothing.
uint32_t GetCachedRenderFlagA(uint32_t device);

// 1 when the current level's name holds neither of the image's two level-name texts, else 0;
// 1 enables the render-parameter slots' extra uploads.
uint32_t LevelAllowsExtraUploads();

}  // namespace tavo::render::resources
