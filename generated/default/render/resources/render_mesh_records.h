// The render-mesh path's records: the holder a part's geometry cell keeps and the switch words of
// the render mesh levels.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::resources {

// The morph channels a holder keeps.
inline constexpr uint32_t kHolderChannelLimit = 20;

// A part's render mesh with its morph channel keys and weights (kind 2 in the cell's first byte).
struct RenderMeshHolder {
  vdk::be_u8 kind;  // kRenderMeshHolderKind
  vdk::Pad<3> unused_1;
  vdk::be_u32 mesh;              // the MeshRecord; the renderer core stores it on every reuse
  vdk::be_u32 per_vertex_block;  // 8 bytes per vertex, or 0
  vdk::be_u32 vertex_count;      // entries of per_vertex_block, or 0
  vdk::be_u32 channel_keys[kHolderChannelLimit];     // morph channel target records, 0 beyond
  vdk::be_u32 channel_weights[kHolderChannelLimit];  // single floats, one per key
  vdk::be_u32 render_mesh;
};
VDK_RECORD_SIZE(RenderMeshHolder, 180);
VDK_RECORD_OFFSET(RenderMeshHolder, per_vertex_block, 8);
VDK_RECORD_OFFSET(RenderMeshHolder, channel_keys, 16);
VDK_RECORD_OFFSET(RenderMeshHolder, channel_weights, 96);
VDK_RECORD_OFFSET(RenderMeshHolder, render_mesh, 176);
inline constexpr uint8_t kRenderMeshHolderKind = 2;

// The switches of render mesh levels 7, 15 and 31 (level 1's is PartBuildGlobals::mesh_switch_1):
// zero is off. Each is sent as parameter 3 of its level's group.
struct RenderMeshSwitches {
  vdk::be_u32 mesh_switch_7;
  vdk::be_u32 mesh_switch_15;
  vdk::be_u32 mesh_switch_31;
};
VDK_RECORD_SIZE(RenderMeshSwitches, 12);
inline constexpr vdk::GuestPtr<RenderMeshSwitches> kRenderMeshSwitches{
    placed::kRenderMeshSwitches.first};
static_assert(sizeof(RenderMeshSwitches) <= placed::kRenderMeshSwitches.size);

// The addresses of the name fragments the mesh queries search for (texts of the game data; a
// zero word is a fragment that matches no name): stage 0's marker and the three that keep a
// part from level 7.
struct MeshQueryFragments {
  vdk::be_u32 stage0_marker;
  vdk::be_u32 render_mesh_7[3];
};
VDK_RECORD_SIZE(MeshQueryFragments, 16);
inline constexpr vdk::GuestPtr<MeshQueryFragments> kMeshQueryFragments{
    placed::kMeshQueryFragments.first};
static_assert(sizeof(MeshQueryFragments) <= placed::kMeshQueryFragments.size);

}  // namespace tavo::render::resources
