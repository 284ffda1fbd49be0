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

// Runs the per-mesh refresh on each mesh of entry 0 of the keyed table that the record's
// ((+16) +4) +4 addresses. Also known as RefreshObjectGeometry.
inline constexpr vdk::guest::Entry<0x821CB978, void(uint32_t record)> kRefreshObjectGeometry;

}  // namespace tavo::render::geometry
