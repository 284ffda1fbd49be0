// The engine helper routines: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/helpers/helpers_records.h"

namespace tavo::engine::helpers {

// ---- Vertex light sets -------------------------------------------------------------------------

// A new set of level_count empty levels (all from the first engine channel, zero-filled).
inline constexpr vdk::guest::Entry<0x827CC750, uint32_t(int16_t level_count)> kCreateVertexLightSet;
// The level gets vertex_count and a new colour array of that many elements (32000, 32000, 32000,
// 0).
inline constexpr vdk::guest::Entry<0x827CC638,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelColourArray;
// The level gets a new intensity array of vertex_count default intensities; its count stays.
inline constexpr vdk::guest::Entry<0x827CC6C8,
                                   void(uint32_t set, int16_t level, int16_t vertex_count)>
    kAllocLevelIntensityArray;

}  // namespace tavo::engine::helpers
