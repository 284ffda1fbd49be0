// The ground quads' level set-up and release, the frame's list of quad objects, and the two small
// routines of this stretch that only the image's tables reach.
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/scene_driver/ground_quads/ground_probe_internal.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using vdk::guest::StackLocal;

// The slot's mesh, made current with the slot's part and the current material.
void PrepareQuadMesh(vdk::GuestPtr<GroundQuadState> state, int32_t slot, bool create) {
  const vdk::GuestPtr<vdk::be_u32> mesh_cell =
      state.Field(&GroundQuadState::quad_meshes).As<vdk::be_u32>() + slot;
  const vdk::GuestPtr<vdk::be_u16> part_cell =
      state.Field(&GroundQuadState::quad_part_index).As<vdk::be_u16>() + slot;
  if (create && *mesh_cell == 0) {
    spatial::kCreateDynamicMesh(mesh_cell.address(), kQuadMeshVertices, 1);
    spatial::kAddKeyedListEntry(spatial::MeshPtr(*mesh_cell), part_cell, kQuadPartTriangles,
                                kQuadPartCoordinates, kQuadPartTextureSets);
  }
  const spatial::MeshPtr mesh(*mesh_cell);
  spatial::kSetMeshPartMaterial(mesh, static_cast<int16_t>(*part_cell),
                                state->current_quad_material);
  spatial::BuildMeshRenderResources(mesh);
}

}  // namespace

void SetUpGroundQuads(uint16_t view_group, uint32_t create) {
  vdk::guest::Enter<"SetUpGroundQuads">();
  const vdk::GuestPtr<GroundQuadState> state = kGroundQuadState;
  if (create == 0 && state->current_quad_material == 0) return;

  // The material and the meshes outlive the level: they come from channels 0 and 1.
  const uint8_t first = engine::memory::kGetFirstChannel();
  const uint8_t second = engine::memory::kGetSecondChannel();
  engine::memory::kSelectChannelPair0();

  if (state->current_quad_material == 0) {
    geometry::kCreateMaterial(state.Field(&GroundQuadState::current_quad_material).address());
    *kSavedGroundQuadMaterial = state->current_quad_material;
    if (state->current_quad_material == 0) {
      // No material could be made (the channel is full): no quad is set up until a later level's
      // set-up makes one.
      engine::memory::kSetFirstChannel(first);
      engine::memory::kSetSecondChannel(second);
      return;
    }
  } else {
    // A draw of the previous level left another object's material current.
    state->current_quad_material = *kSavedGroundQuadMaterial;
  }
  const uint32_t material = state->current_quad_material;
  {
    StackLocal<engine::transform::Vector4> clear;
    geometry::kSetMaterialColor(material, clear.address());
    geometry::kSetMaterialColor2(material, clear.address());
  }
  geometry::kSetMaterialFrameNumber(material, static_cast<uint32_t>(-1));
  core::kCopyRenderViewGroup(static_cast<int16_t>(view_group),
                             state.Field(&GroundQuadState::quad_view_group).address());
  geometry::SetMaterialTexture(material, state->default_quad_texture);

  for (int32_t slot = 0; slot < kGroundQuadSlots; ++slot)
    PrepareQuadMesh(state, slot, create != 0);

  engine::memory::kSetFirstChannel(first);
  engine::memory::kSetSecondChannel(second);
}

void ReleaseGroundQuads(uint16_t) {
  vdk::guest::Enter<"ReleaseGroundQuads">();
  for (const vdk::be_u32& mesh : kGroundQuadState->quad_meshes) {
    if (mesh != 0) spatial::ReleaseMeshRenderResources(spatial::MeshPtr(mesh));
  }
}

void ResetGroundQuadList() {
  vdk::guest::Enter<"ResetGroundQuadList">();
  kGroundQuadState->quad_count = 0;
}

uint32_t ResetGroundQuadListFrame() {
  vdk::guest::Enter(kResetGroundQuadListFrame);
  kGroundQuadState->quad_count = 0;
  return kGroundQuadState.Field(&GroundQuadState::quad_count).address();
}
VDK_GUEST_FUNCTION(kResetGroundQuadListFrame, ResetGroundQuadListFrame);

int32_t ListedQuadSlot(uint32_t node) {
  const vdk::GuestPtr<GroundQuadState> state = kGroundQuadState;
  const int32_t count = state->quad_count;
  for (int32_t i = 0; i < count && i < kGroundQuadSlots; ++i) {
    if (state->quad_objects[i] == node) return i;
  }
  return -1;
}

uint32_t IsInGroundQuadList(uint32_t node) {
  vdk::guest::Enter<"IsInGroundQuadList">();
  return ListedQuadSlot(node) >= 0 ? 1 : 0;
}

uint32_t CreateZeroRecord16() {
  vdk::guest::Enter<"CreateZeroRecord16">();
  const uint32_t block = engine::memory::kEngineAlloc(16, 0);
  const vdk::GuestPtr<vdk::be_u32> words(block);
  for (uint32_t i = 0; i < 4; ++i)
    words[i] = 0;
  return block;
}

void GroundQuadNoOp() {
  vdk::guest::Enter<"GroundQuadNoOp">();
}

}  // namespace tavo::render::scene_driver
