// Render meshes planted at literal offsets: the image's three class tables and the three placed
// ones (slots 5 and 7 lead to doubles that record the parameters and streams), a mesh with one
// part, a drawn object whose pose buffer lists morph channels, and doubles for the engine's
// allocator and memory phases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {

// Tables: base 0x82010E60 (slots 0..3), level 1 0x82010F58 and the skinned mesh (levels 3 and 7)
// 0x82010F7C (nine slots); levels 15 and 31 in the placed range at 0x82CDF300, twelve slots each.
inline constexpr uint32_t kBaseTable = 0x82010E60, kTable1 = 0x82010F58, kTable3 = 0x82010F7C;
inline constexpr uint32_t kPlacedTables = 0x82CDF300;
inline constexpr uint32_t kSwitches = 0x82CDF390;   // switches of levels 7, 15, 31
inline constexpr uint32_t kFragments = 0x82CDF3A0;  // stage 0's marker, three of level 7
inline constexpr uint32_t kBuildWords = 0x82CDF100;  // +8: the switch of level 1
inline constexpr uint32_t kPoolFlag = 0x829A3E90;
// Code addresses the tables' slots hold in the tests.
inline constexpr uint32_t kSlotCode = 0x8281F000;
// Our own addresses of level 15's parameter and build methods (level 31's follow 16 bytes on).
inline constexpr uint32_t kPlacedParametersCode = 0x82823118;
inline constexpr uint32_t kPlacedBuildCode = 0x8282311C;
inline constexpr uint32_t kSetParametersCode = 0x8281F100;
inline constexpr uint32_t kSetStreamDataCode = 0x8281F104;

inline constexpr uint32_t kBase = 0x38000000;
inline constexpr uint32_t kMesh = kBase;                 // +16 kinds, +20 entries, +36 vertices, +38 entries
inline constexpr uint32_t kKinds = kBase + 0x80, kEntries = kBase + 0xA0;
inline constexpr uint32_t kPart = kBase + 0x100;         // +0 material, +4 triangles, +6 tex coords, +72 state
inline constexpr uint32_t kState = kBase + 0x180;        // +4 selector B
inline constexpr uint32_t kMaterial = kBase + 0x200;     // stages of 72 bytes from +104
inline constexpr uint32_t kTextures = kBase + 0x400;     // four texture records of 336 bytes
inline constexpr uint32_t kTexts = kBase + 0x1000;
inline constexpr uint32_t kNode = kBase + 0x2000;        // +4 game object
inline constexpr uint32_t kGameObject = kBase + 0x2040;  // +0 animation, +4 descriptor
inline constexpr uint32_t kAnimation = kBase + 0x2100;   // +0x0C pose buffer, +0xEC model count
inline constexpr uint32_t kDescriptor = kBase + 0x2300;  // +0x20 flags
inline constexpr uint32_t kPose = kBase + 0x2400;        // +4 elements, +12 count
inline constexpr uint32_t kElements = kBase + 0x2500;    // 20 bytes each
inline constexpr uint32_t kTargets = kBase + 0x3000;     // 32 bytes each: +6 kind, +12 link
inline constexpr uint32_t kLinks = kBase + 0x4000;       // per target two words: -> mesh
inline constexpr uint32_t kCell = kBase + 0x5000;
inline constexpr uint32_t kPool = 0x38400000;

struct StreamCall {
  uint32_t object, kind, data, bytes, index_data, index_bytes;
  bool operator==(const StreamCall&) const = default;
};
struct ParameterCall {
  uint32_t object;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
};

class RenderMeshTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kBase, 0x800000);
    InstallRegisteredFunctions();
    for (uint32_t s = 0; s < 4; ++s) PlantU32(kBaseTable + 4 * s, kSlotCode + 4 * s);
    for (uint32_t s = 2; s < 4; ++s) {
      PlantU32(kTable1 + 4 * s, kSlotCode + 0x20 + 4 * s);
      PlantU32(kTable3 + 4 * s, kSlotCode + 0x40 + 4 * s);
    }
    BindRegisteredSlots();
    for (uint32_t table : {kTable1, kTable3, kPlacedTables, kPlacedTables + 48}) {
      PlantU32(table + 20, kSetParametersCode);
      PlantU32(table + 28, kSetStreamDataCode);
    }
    const auto set_parameters = [this](uint32_t object, uint32_t pairs, uint32_t count) {
      ParameterCall call{object, {}};
      for (uint32_t i = 0; i < count; ++i) {
        call.pairs.push_back({ReadU32(pairs + 8 * i), ReadU32(pairs + 8 * i + 4)});
      }
      parameters_.push_back(call);
      return 1u;
    };
    const auto set_stream_data = [this](uint32_t object, uint32_t kind, uint32_t data,
                                        uint32_t bytes, uint32_t index_data,
                                        uint32_t index_bytes) {
      streams_.push_back({object, kind, data, bytes, index_data, index_bytes});
      return 1u;
    };
    // Levels 15 and 31 construct their placed tables with our own methods' addresses: the
    // doubles take those of their parameter and build slots too.
    for (uint32_t code : {kSetParametersCode, kPlacedParametersCode, kPlacedParametersCode + 16})
      RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(code, set_parameters);
    for (uint32_t code : {kSetStreamDataCode, kPlacedBuildCode, kPlacedBuildCode + 16})
      RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
          code, set_stream_data);
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t r) {
      EXPECT_EQ(r, 0u);
      ++depth_;
    });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { --depth_; });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      EXPECT_EQ(channel, 1u);
      EXPECT_GT(depth_, 0);
      const int index = allocs_++;
      if (index == fail_alloc_) return 0u;
      const uint32_t block = next_;
      alloc_sizes_.push_back(size);
      blocks_.push_back(block);
      next_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      EXPECT_GT(depth_, 0);
      freed_.push_back(*cell);
      *cell = 0;
    });
    PlantPart();
  }

  void TearDown() override {
    EXPECT_EQ(depth_, 0);
    GuestTest::TearDown();
  }

  void PlantPart() {
    PlantU32(kMesh + 16, kKinds);
    PlantU32(kMesh + 20, kEntries);
    PlantU16(kMesh + 36, 4);  // four source vertices
    PlantU16(kMesh + 38, 1);
    PlantU16(kKinds, 1);
    PlantU32(kEntries, kPart);
    PlantU32(kPart + 0, kMaterial);
    PlantU16(kPart + 4, 2);  // two triangles
    PlantU16(kPart + 6, 3);  // three texture coordinates
    PlantU32(kPart + 72, kState);
    PlantU32(kState + 4, 0x55);
    // The drawn object: node -> game object -> animation -> pose buffer; the descriptor's flags.
    PlantU32(kNode + 4, kGameObject);
    PlantU32(kGameObject + 0, kAnimation);
    PlantU32(kGameObject + 4, kDescriptor);
    PlantU32(kAnimation + 0x0C, kPose);
    PlantU16(kAnimation + 0xEC, 1);
    PlantU32(kDescriptor + 0x20, 0);
    PlantU32(kPose + 4, kElements);
    PlantU16(kPose + 12, 0);
  }

  // Pose element i: its target (kind 1 leading to mesh unless said otherwise) and its type.
  uint32_t PlantChannel(uint32_t i, uint32_t mesh = kMesh, uint16_t kind = 1, uint16_t type = 0) {
    const uint32_t element = kElements + 20 * i;
    const uint32_t target = kTargets + 32 * i;
    const uint32_t cell = kLinks + 16 * i;
    PlantU32(element + 4, cell);
    PlantU16(element + 12, type);
    PlantU32(cell, target);
    PlantU16(target + 6, kind);
    PlantU32(target + 12, cell + 4);
    PlantU32(cell + 4, cell + 8);
    PlantU32(cell + 8, mesh);
    if (ReadU16(kPose + 12) < i + 1) PlantU16(kPose + 12, static_cast<uint16_t>(i + 1));
    return target;
  }

  void PlantStage(uint32_t stage, uint32_t texture, uint8_t blend, uint8_t mode) {
    const uint32_t at = kMaterial + 104 + 72 * stage;
    PlantU32(at, texture);
    PlantU8(at + 4, blend);
    PlantU8(at + 6, mode);
  }
  // Texture record t with the name at +74.
  uint32_t PlantTexture(uint32_t t, std::string_view name) {
    const uint32_t texture = kTextures + 336 * t;
    PlantString(texture + 74, name);
    return texture;
  }

  int depth_ = 0;
  int allocs_ = 0;
  int fail_alloc_ = -1;
  uint32_t next_ = kPool;
  std::vector<uint32_t> alloc_sizes_, blocks_, freed_;
  std::vector<ParameterCall> parameters_;
  std::vector<StreamCall> streams_;
};

}  // namespace tavo::render::resources::test
