// Segment casts and view sphere tests for the scene walks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "render/spatial/spatial_api.h"

namespace tavo::engine::helpers {

// The segment (start, start + delta) cast at the collision mesh, at most three hits: the result
// record (80 bytes) gets +0 = 0, the u16 count at +4 and the hits from +8 (24 bytes each), each
// point carried by the current scene transform and its distance from the carried start at +12.
// 1 when the mesh query found hits; 0 leaves the record as the query left it. Also known as
// SegmentHitsMesh.
inline constexpr vdk::guest::Entry<0x827D1948, uint32_t(uint32_t start, uint32_t delta,
                                                        uint32_t mesh, uint32_t out)>
    kCastSegmentWorld;
// The same on a run-time mesh, without the material filter.
inline constexpr vdk::guest::Entry<0x827D1818, uint32_t(uint32_t start, uint32_t delta,
                                                        uint32_t mesh, uint32_t out)>
    kCastSegmentWorldUnfiltered;
// A world-space sphere against the view's camera: the visibility code (0 outside; the incoming
// code's planes are not tested again), the fade factor set.
inline constexpr vdk::guest::Entry<0x827D1AE0,
                                   uint32_t(render::spatial::ViewPtr view, uint32_t centre,
                                            uint32_t unused, uint32_t code, float radius)>
    kClassifySphereInView;
// A sphere of a node placed by its transform, against the view's camera. Also known as
// SphereVisibleInView.
inline constexpr vdk::guest::Entry<0x827D1A78,
                                   uint32_t(render::spatial::ViewPtr view, uint32_t centre,
                                            uint32_t unused, uint32_t node_transform,
                                            uint32_t code, float radius)>
    kClassifyNodeSphereInView;

}  // namespace tavo::engine::helpers
