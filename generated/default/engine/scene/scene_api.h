// The scene object hierarchy: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::scene {

// Allocates an 84-byte transform from the engine allocator (first channel) and makes it the
// identity; returns its address (the allocation's result is not tested).
inline constexpr vdk::guest::Entry<0x822F6748, uint32_t()> kNewTransform;

// Casts the segment start .. start + delta (world space) through node and its subtree. Mode 0
// stops at the first collision mesh hit (hits[0], count 1); any other mode collects the meshes hit,
// in visiting order, into hits, at most 50, counting them in count (set to 0 first). Returns 1 or
// 2 (first hit by the mesh or the part test), 3 (collect mode) or 0.
inline constexpr vdk::guest::Entry<0x822FA638, uint32_t(vdk::GuestPtr<transform::Vector3> start,
                                                        vdk::GuestPtr<transform::Vector3> delta,
                                                        vdk::GuestPtr<SceneNode> node, uint8_t mode,
                                                        vdk::GuestPtr<vdk::be_u32> hits,
                                                        vdk::GuestPtr<vdk::be_u16> count)>
    kCollectSegmentHitsInSubtree;
inline constexpr uint32_t kSegmentHitCapacity = 50;

}  // namespace tavo::engine::scene
