// What the segment queries share: the collision mesh of a node and the segment carried into a
// node's space.
#pragma once

#include <cstdint>

#include "engine/scene/scene_queries_api.h"

namespace tavo::engine::scene {

// The node's global translation (row 3 of its global transform's matrix).
Vec3Ptr GlobalTranslation(NodePtr node);

// The collision mesh of a node by its owner kind (0 for none). Model nodes of kinds 8 and 16
// give their model's mesh only when models is true (the nearest-hit walk), never in the hit
// collection, where they only lead to their children.
uint32_t NodeCollisionMesh(NodePtr node, uint32_t owner_kind, bool models);

// start_out and direction_out = the segment in the node's space: with flag 0x4 the start less
// the global translation and the direction copied; otherwise both carried by the inverse of the
// global transform, built into inverse.
void CarryIntoNodeSpace(NodePtr node, uint32_t flags, Vec3Ptr start, Vec3Ptr direction,
                        TransformPtr inverse, Vec3Ptr start_out, Vec3Ptr direction_out);

// The segment against the node's box (moved by the translation into min_out and max_out) or
// sphere; a missing volume counts as hit.
bool SegmentMeetsVolume(NodePtr node, uint32_t volume, bool box, Vec3Ptr start, Vec3Ptr direction,
                        Vec3Ptr min_out, Vec3Ptr max_out);

uint32_t TraceSceneSegment(Vec3Ptr start, Vec3Ptr direction, NodePtr root, Vec3Ptr point,
                           Vec3Ptr normal, vdk::GuestPtr<vdk::be_u32> node_out,
                           vdk::GuestPtr<vdk::be_u32> material);

uint32_t SegmentHitsNodeSphere(TransformPtr transform, Vec3Ptr start, Vec3Ptr direction,
                               uint32_t sphere);

}  // namespace tavo::engine::scene
