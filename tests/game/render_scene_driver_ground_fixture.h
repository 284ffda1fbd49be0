// The ground quads' surroundings: object nodes with their game objects, class records, draw
// information and transforms; volume nodes with their member, group and neighbour lists; a
// scripted nearest-hit segment test (each node is a horizontal surface at a height, with a
// normal), and the calls the probe and the quads make, recorded.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/scene/scene_queries_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/spatial/spatial_api.h"
#include "support/guest_test.h"

namespace tavo::test {

namespace core = render::core;
namespace geometry = render::geometry;
namespace resources = render::resources;
namespace spatial = render::spatial;

class GroundFixture : public GuestTest {
 protected:
  // Guest addresses of this fixture's records.
  static constexpr uint32_t kObjects = 0x40000000;  // 0x400 apart
  static constexpr uint32_t kVolumes = 0x40100000;  // 0x400 apart
  static constexpr uint32_t kHeap = 0x40200000;
  static constexpr uint32_t kMaterial = 0x40300000;
  static constexpr uint32_t kQuadMaterial = 0x40300200;
  static constexpr uint32_t kView = 0x40300400;
  // Object record offsets: node, game object, class record, draw information, global transform.
  static constexpr uint32_t kGameObject = 0x80, kClass = 0x100, kDrawInfo = 0x180,
                            kTransform = 0x340;
  // The Volume of a volume node and its list cells (8 bytes each).
  static constexpr uint32_t kVolume = 0x80, kCells = 0x240;

  // Fields the code under test reads, as the records place them.
  static constexpr uint32_t kNodeOwnerKind = 0, kNodeOwner = 4, kNodeParent = 28,
                            kNodeGlobal = 36, kNodeDrawFlags = 44, kNodeFlags = 48,
                            kNodeAlpha = 72;
  static constexpr uint32_t kClassFlags = 32, kClassByte = 41;
  static constexpr uint32_t kInfoMaterial = 220, kInfoHalfAlong = 228, kInfoHalfAcross = 232,
                            kInfoMode = 236;
  static constexpr uint32_t kMembers = 0, kNeighbours = 48, kGroup = 60, kMinCorner = 96,
                            kMaxCorner = 108;

  // Globals: the quad state, the build flag and the walk's exclusion mask, the height value.
  static constexpr uint32_t kQuadState = 0x82CAF800;
  static constexpr uint32_t kQuadObjects = kQuadState, kQuadTexture = kQuadState + 40,
                            kQuadMeshes = kQuadState + 44, kQuadParts = kQuadState + 84,
                            kCurrentMaterial = kQuadState + 104, kQuadCount = kQuadState + 108,
                            kQuadViewGroup = kQuadState + 112;
  static constexpr uint32_t kSavedMaterial = 0x82CAF8D0, kModeSwitch = 0x82CAF8D4;
  static constexpr uint32_t kBuildFlag = 0x82B3CDA0, kExclusionMask = 0x82B9213C;
  static constexpr uint32_t kHeightValue = 0x82CAFF00;

  // A surface the scripted segment test reports for a node: a plane at height z through the
  // node's probe point with the normal (nx, 0, nz); surface is the hit's surface node.
  struct Surface {
    float z;
    float nz = 1.0f;
    float nx = 0.0f;
    uint32_t surface = 0;
  };
  // One call of the segment test: the node, the segment's start z and length, and the walk's
  // globals at the call.
  struct Trace {
    uint32_t node;
    float start_z;
    float delta_z;
    uint32_t mask;
    uint8_t build_flag;
  };

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kObjects, 0x40000);
    Commit(kVolumes, 0x10000);
    Commit(kHeap, 0x100000);
    Commit(kMaterial, 0x1000);
    InstallRegisteredFunctions();
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      ++allocations_;
      allocation_channels_.push_back(first_channel_);
      return block;
    });
    RegisterDouble(engine::scene::kTraceSceneSegment,
                   [this](engine::scene::Vec3Ptr start, engine::scene::Vec3Ptr delta,
                          engine::scene::NodePtr node, engine::scene::Vec3Ptr point,
                          engine::scene::Vec3Ptr normal, vdk::GuestPtr<vdk::be_u32> surface,
                          vdk::GuestPtr<vdk::be_u32>) -> uint32_t {
                     const float sz = start->z, dz = delta->z;
                     traces_.push_back({node.address(), sz, dz, ReadU32(kExclusionMask),
                                        ReadU8(kBuildFlag)});
                     const auto found = surfaces_.find(node.address());
                     if (found == surfaces_.end()) return 0;
                     const Surface& s = found->second;
                     if (s.z > sz || s.z < sz + dz) return 0;
                     point->x = start->x;
                     point->y = start->y;
                     point->z = s.z;
                     normal->x = s.nx;
                     normal->y = 0.0f;
                     normal->z = s.nz;
                     *surface = s.surface;
                     delta->z = s.z - sz;
                     return 1;
                   });
    RegisterDouble(spatial::kGetDistanceValue, [this] { return distance_value_; });
  }

  // An object node i at (x, y, z) with its first axis along (ax, ay, az); a ground candidate
  // (flags 0x200, class byte 0x4) wanting a ground effect (0x100) unless flags say otherwise.
  uint32_t PlantObject(uint32_t i, float x, float y, float z, uint32_t flags = 0x300,
                       uint8_t class_byte = 0x4, float ax = 1.0f, float ay = 0.0f,
                       float az = 0.0f) {
    const uint32_t node = kObjects + 0x400 * i;
    for (uint32_t b = 0; b < 0x400; b += 4)
      PlantU32(node + b, 0);
    PlantU32(node + kNodeOwnerKind, 2);
    PlantU32(node + kNodeOwner, node + kGameObject);
    PlantU32(node + kNodeParent, kObjects + 0x3FF00);  // a plain scene node
    PlantU32(node + kNodeGlobal, node + kTransform);
    PlantFloat(node + kNodeAlpha, 0.75f);
    PlantU32(node + kGameObject, node + kDrawInfo);
    PlantU32(node + kGameObject + 4, node + kClass);
    PlantU32(node + kClass + kClassFlags, flags);
    PlantU8(node + kClass + kClassByte, class_byte);
    PlantU32(node + kDrawInfo + kInfoMaterial, kQuadMaterial);
    PlantFloat(node + kDrawInfo + kInfoHalfAlong, 2.0f);
    PlantFloat(node + kDrawInfo + kInfoHalfAcross, 1.0f);
    PlantU16(node + kDrawInfo + kInfoMode, 2);
    // A rotation whose first row is the axis, the translation in row 3.
    const uint32_t t = node + kTransform;
    PlantU32(t, 5);
    const float rows[4][4] = {{ax, ay, az, 0}, {-ay, ax, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        PlantFloat(t + 4 + 16 * r + 4 * c, rows[r][c]);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(t + 68 + 4 * k, 1.0f);
    return node;
  }

  // A volume node j with a box; its lists are filled with the Link calls below.
  uint32_t PlantVolume(uint32_t j, float min_z = -100.0f, float max_z = 100.0f) {
    const uint32_t node = kVolumes + 0x400 * j;
    for (uint32_t b = 0; b < 0x400; b += 4)
      PlantU32(node + b, 0);
    PlantU32(node + kNodeOwnerKind, 4);
    PlantU32(node + kNodeOwner, node + kVolume);
    const float corners[6] = {-100.0f, -100.0f, min_z, 100.0f, 100.0f, max_z};
    for (uint32_t k = 0; k < 6; ++k)
      PlantFloat(node + kVolume + kMinCorner + 4 * k, corners[k]);
    cells_[node] = 0;
    return node;
  }

  // Appends item to a list of the volume node's Volume (kMembers, kGroup or kNeighbours).
  void Link(uint32_t volume_node, uint32_t list, uint32_t item) {
    const uint32_t cell = volume_node + kCells + 8 * cells_[volume_node]++;
    const uint32_t header = volume_node + kVolume + list;
    PlantU32(cell, item);
    PlantU32(cell + 4, 0);
    const uint32_t count = ReadU32(header + 8);
    if (count == 0) {
      PlantU32(header, cell);
    } else {
      PlantU32(ReadU32(header + 4) + 4, cell);
    }
    PlantU32(header + 4, cell);
    PlantU32(header + 8, count + 1);
  }

  void SetSurface(uint32_t node, Surface s) { surfaces_[node] = s; }

  // The quad state and the shared material word as the image starts them: zero.
  void ClearQuadState() {
    for (uint32_t b = 0; b < 208; b += 4)
      PlantU32(kQuadState + b, 0);
    PlantU32(kSavedMaterial, 0);
  }

  std::vector<uint32_t> TracedNodes() const {
    std::vector<uint32_t> nodes;
    for (const Trace& t : traces_)
      nodes.push_back(t.node);
    return nodes;
  }

  // The quad meshes' set-up: materials and the GPU build as doubles, the meshes real.
  void RegisterSetUpDoubles() {
    RegisterDouble(geometry::kCreateMaterial, [this](uint32_t out) {
      ++materials_created_;
      allocation_channels_.push_back(first_channel_);
      PlantU32(out, kMaterial);
    });
    RegisterDouble(geometry::kSetMaterialColor, [](uint32_t, uint32_t) {});
    RegisterDouble(geometry::kSetMaterialColor2, [](uint32_t, uint32_t) {});
    RegisterDouble(geometry::kSetMaterialFrameNumber,
                   [this](uint32_t material, uint32_t frame) { frames_[material] = frame; });
    RegisterDouble(core::kCopyRenderViewGroup, [this](int16_t group, uint32_t out) {
      copied_group_ = group;
      PlantU32(out, 0x12345678);
      return 1u;
    });
    RegisterDouble(resources::kBuildRenderResourcesFromList,
                   [this](uint32_t mesh, uint32_t) { gpu_builds_.push_back(mesh); });
    RegisterDouble(engine::memory::kGetFirstChannel, [this] { return first_channel_; });
    RegisterDouble(engine::memory::kGetSecondChannel, [this] { return second_channel_; });
    RegisterDouble(engine::memory::kSelectChannelPair0, [this] {
      first_channel_ = 0;
      second_channel_ = 1;
    });
    RegisterDouble(engine::memory::kSetFirstChannel, [this](uint8_t c) { first_channel_ = c; });
    RegisterDouble(engine::memory::kSetSecondChannel, [this](uint8_t c) { second_channel_ = c; });
  }

  uint32_t next_block_ = kHeap;
  int allocations_ = 0;
  int materials_created_ = 0;
  float distance_value_ = 1.0f;
  int16_t copied_group_ = -1;
  uint8_t first_channel_ = 5, second_channel_ = 6;
  std::vector<uint8_t> allocation_channels_;
  std::map<uint32_t, uint32_t> frames_;
  std::vector<uint32_t> gpu_builds_;
  std::map<uint32_t, Surface> surfaces_;
  std::map<uint32_t, uint32_t> cells_;
  std::vector<Trace> traces_;
};

}  // namespace tavo::test
