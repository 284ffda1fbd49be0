// The scene tree's segment queries and bounding volumes: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/helpers/segment_casts_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "engine/scene/scene_morph_api.h"
#include "engine/scene/scene_queries_records.h"

namespace tavo::engine::scene {

using Vec3Ptr = vdk::GuestPtr<transform::Vector3>;
using NearestHitPtr = vdk::GuestPtr<NearestHitResult>;

// ---- Nearest hit -----------------------------------------------------------------------------

// Casts start .. start + direction (world space) through root's subtree; on a hit writes the
// world hit point, the unit normal (the zero vector for a hit without a face normal), the node
// and, when material is not 0, the material word of the part's first element, shortens direction
// to end at the hit and returns 1; else 0 with the outputs untouched.
inline constexpr Entry<0x822FA430, uint32_t(Vec3Ptr start, Vec3Ptr direction, NodePtr root,
                                            Vec3Ptr point, Vec3Ptr normal,
                                            vdk::GuestPtr<vdk::be_u32> node,
                                            vdk::GuestPtr<vdk::be_u32> material)>
    kTraceSceneSegment;
// The nearest hit below root (root included) into result; returns the found count, 0 or 1.
inline constexpr Entry<0x822FA3D8,
                       uint32_t(Vec3Ptr start, Vec3Ptr direction, NodePtr root, NearestHitPtr result)>
    kFindNearestSegmentHit;
// The walk of FindNearestSegmentHit below node with the count so far; returns the new count.
inline constexpr Entry<0x822F9FC0,
                       uint32_t(Vec3Ptr start, Vec3Ptr direction, NodePtr node,
                                NearestHitPtr result, vdk::GuestPtr<vdk::be_u16> count)>
    kFindNearestHitInSubtree;
// The segment against the node-space sphere carried by the transform (radius times its largest
// scale); non-zero when they meet.
inline constexpr Entry<0x822F9F50, uint32_t(TransformPtr transform, Vec3Ptr start,
                                            Vec3Ptr direction, uint32_t sphere)>
    kSegmentHitsNodeSphere;

// ---- First hit and line of sight -------------------------------------------------------------

// 1 when the segment touches a collision mesh below node (CollectSegmentHitsInSubtree in
// first-hit mode), else 0.
inline constexpr Entry<0x822FAAF8, uint32_t(Vec3Ptr start, Vec3Ptr direction, NodePtr node)>
    kSegmentHitsScene;
// 1 when the scene of the view slot being drawn holds something between the viewer (the inverse
// of its camera-style transform) and the target's translation.
inline constexpr Entry<0x822F9D78, uint32_t(TransformPtr viewer, TransformPtr target)>
    kSegmentBlockedInView;

// ---- Bounding volumes ------------------------------------------------------------------------

// Boxes the sector children (owner kind 4) of root, then builds every child's volumes.
inline constexpr Entry<0x822FBAD0, void(NodePtr root)> kComputeSceneVolumes;
// The node's visual (+52) and collision (+56) volumes from its model or mesh, then its
// children's; a child volume that does not fit sets the node's flag 0x200 (collision) or 0x800
// (visual) when the node's owner is a model or a mesh.
inline constexpr Entry<0x822FB040, void(NodePtr node)> kComputeNodeVolumes;
// 1 when the child volume moved by the offset lies inside the parent volume (equal values fit);
// a missing child fits, a missing parent holds nothing.
inline constexpr Entry<0x822FAD00, uint32_t(uint8_t parent_box, uint32_t parent, uint8_t child_box,
                                            uint32_t child, Vec3Ptr offset)>
    kVolumeEnclosesChildVolume;
// New visual and collision spheres of every model below node (children first).
inline constexpr Entry<0x822FB440, void(NodePtr node)> kComputeModelSpheres;
// The world boxes around the meshes below a sector node; the visual box widened to the sector
// volume's own bounds when those are set.
inline constexpr Entry<0x822FB7A0, void(NodePtr sector)> kComputeSectorBoxes;
inline constexpr Entry<0x822FB608, void(NodePtr node, Vec3Ptr visual_max, Vec3Ptr visual_min,
                                        Vec3Ptr collision_max, Vec3Ptr collision_min,
                                        vdk::GuestPtr<vdk::be_u8> visual_first,
                                        vdk::GuestPtr<vdk::be_u8> collision_first)>
    kAccumulateSubtreeMeshBoxes;

// ---- Neighbours' entries the queries call ----------------------------------------------------

// kGetNodeFirstLevelMesh (scene_drawing_api.h) and kGetNodeOwnerFirstWord (scene_morph_api.h, the
// ModelRecord of owner kinds 32 and 64).
// The mesh segment test is the helpers' kCastSegmentWorld (segment_casts_api.h): start and
// direction in the mesh's space, the CollisionMesh and the hit list to fill; hits are carried to
// world space by the current scene transform, distances measured there from the start. 1 on a hit.
inline constexpr const auto& kSegmentHitsMesh = helpers::kCastSegmentWorld;

}  // namespace tavo::engine::scene
