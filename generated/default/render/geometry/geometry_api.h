// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::geometry {

// The renderer's image draw hook (surface, width, height, four view words, 0): does nothing.
inline constexpr vdk::guest::Entry<0x821D2110, void(uint32_t surface, uint32_t width,
                                                    uint32_t height, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t zero)>
    kEmptyImageHook;

}  // namespace tavo::render::geometry
