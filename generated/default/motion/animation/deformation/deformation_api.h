// Animation: the channel attachment and deformation pass, the deformation of a channel's mesh and
// the recomputation of its normals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::animation {

// Refreshes the channel attachments of an animated object and deforms the meshes hung on its
// channel scene nodes from the frame's deformation entries. The scene walk calls it before an
// object's children are drawn (also BeginObjectPoseDraw).
inline constexpr vdk::guest::Entry<0x8211B1F8, void(uint32_t node)> kUpdateChannelDeformations;
inline constexpr auto& kBeginObjectPoseDraw = kUpdateChannelDeformations;

// The object the deformation pass works on, its channel node count and its animation state; the
// deformation routines read them (the state is also the skinning's current player).
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeformObjectNode{0x82885F84};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeformChannelCount{0x82885F88};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeformState{0x82885F8C};

// The run of one channel's deformation entries in the current frame: their number and the first.
struct DeformEntries {
  vdk::be_u32 count;
  vdk::be_u32 first;
};
VDK_RECORD_SIZE(DeformEntries, 8);

// The consecutive deformation entries of the channel in the current frame of the deformation
// state (out: count and first; 0 and 0 when none).
inline constexpr vdk::guest::Entry<0x821187F8, void(uint32_t channel, uint32_t out)>
    kGetChannelDeformEntries;

// Builds the bone transforms of the channel's deformation entries against the mesh's kind-13
// skeleton into the skinning buffer, and recomputes the mesh's normals when normals is non-zero.
inline constexpr vdk::guest::Entry<0x8211B050,
                                   void(uint32_t mesh, int32_t vertex_count, uint32_t channel,
                                        uint32_t entries, uint32_t skeleton, uint32_t normals)>
    kDeformChannelMesh;

// Rebuilds the normals of the vertices of every triangle that has a moved vertex (moved: one byte
// per vertex) from the triangles' face normals. Meshes of more than kMaxDeformedVertices are left
// as they are.
inline constexpr vdk::guest::Entry<0x8211A490, void(uint32_t mesh, uint32_t moved)>
    kRecomputeDeformedNormals;
inline constexpr uint32_t kMaxDeformedVertices = 5000;

}  // namespace tavo::motion::animation
