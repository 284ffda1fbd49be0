// Doubles of the services the ground quads' set-up calls, which every applied game-data load ends
// with: the material, mesh and view group services and the memory channels, each call recorded.
#pragma once

#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::resource::level::test {

template <class Fixture>
class GroundQuadDoubles : public Fixture {
 protected:
  // Each material made is recorded with the first channel current then, each view group copied
  // and each mesh made; the meshes and the material lie at the addresses below.
  static constexpr uint32_t kQuadMaterial = 0x82680000;
  static constexpr uint32_t kQuadMeshes = 0x82681000;
  void DoubleGroundQuadSetUp() {
    this->RegisterDouble(render::geometry::kCreateMaterial, [this](uint32_t out) {
      quad_material_channels_.push_back(first_channel_);
      vdk::guest::At<vdk::be_u32>(out) = kQuadMaterial;
    });
    this->RegisterDouble(render::geometry::kSetMaterialColor, [](uint32_t, uint32_t) {});
    this->RegisterDouble(render::geometry::kSetMaterialColor2, [](uint32_t, uint32_t) {});
    this->RegisterDouble(render::geometry::kSetMaterialFrameNumber, [](uint32_t, uint32_t) {});
    this->RegisterDouble(render::core::kCopyRenderViewGroup, [this](int16_t group, uint32_t) {
      quad_view_groups_.push_back(group);
      return 1u;
    });
    this->RegisterDouble(render::spatial::kCreateDynamicMesh, [this](uint32_t out, int16_t, int16_t) {
      vdk::guest::At<vdk::be_u32>(out) = kQuadMeshes + 0x100 * quad_meshes_made_++;
    });
    this->RegisterDouble(render::spatial::kAddKeyedListEntry,
                   [](render::spatial::MeshPtr, render::spatial::U16Ptr, int16_t, int16_t,
                      int16_t) {});
    this->RegisterDouble(render::spatial::kSetMeshPartMaterial,
                   [](render::spatial::MeshPtr, int16_t, uint32_t) {});
    this->RegisterDouble(render::resources::kBuildRenderResourcesFromList, [](uint32_t, uint32_t) {});
    this->RegisterDouble(engine::memory::kGetFirstChannel, [this] { return first_channel_; });
    this->RegisterDouble(engine::memory::kGetSecondChannel, [this] { return second_channel_; });
    this->RegisterDouble(engine::memory::kSelectChannelPair0, [this] {
      first_channel_ = 0;
      second_channel_ = 1;
    });
    this->RegisterDouble(engine::memory::kSetFirstChannel, [this](uint8_t c) { first_channel_ = c; });
    this->RegisterDouble(engine::memory::kSetSecondChannel, [this](uint8_t c) { second_channel_ = c; });
  }
  std::vector<uint8_t> quad_material_channels_;
  std::vector<int16_t> quad_view_groups_;
  uint32_t quad_meshes_made_ = 0;
  uint8_t first_channel_ = 4, second_channel_ = 5;

};

}  // namespace tavo::resource::level::test
