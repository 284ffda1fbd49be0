// Renderer start-up and shutdown: the render context's allocation and first values, the one-time
// set-up, the frame period, the state changes and the context's draw mode.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace core = tavo::render::core;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kState = 0x82C2F010;  // then the first-start word, ticks per frame, the
constexpr uint32_t kTicksPerFrame = 0x82C2F018;  // default material
constexpr uint32_t kDefaultMaterial = 0x82C2F01C;
constexpr uint32_t kSettings = 0x82C2F030;
constexpr uint32_t kContext = 0x40000000;  // 0x5A6E8 bytes
constexpr uint32_t kMaterial = 0x82620000;  // 392 bytes
constexpr uint32_t kTickRate = 50000000;

class RenderCoreStartupTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kContext, 0x60000);
    // The second channel's block is not cleared: every word starts as garbage.
    for (uint32_t i = 0x5A600; i < 0x5A6F0; i += 4) PlantU32(kContext + i, 0xA5A5A5A5);
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      allocations_.push_back({size, second});
      return kContext;
    });
    RegisterDouble(tavo::render::geometry::kCreateMaterial, [this](uint32_t out) {
      ++materials_;
      PlantU32(out, kMaterial);
    });
    RegisterDouble(tavo::render::geometry::kInitSceneBlendTables, [this] { ++blend_tables_; });
    RegisterDouble(tavo::engine::game::kGetTickRateForKind, [](uint32_t kind) {
      return kind == 1 ? kTickRate : 0u;
    });
  }

  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  int materials_ = 0;
  int blend_tables_ = 0;
};

TEST_F(RenderCoreStartupTest, TheFirstStartAllocatesTheContextOneWordLongerAndSetsItsWords) {
  core::kInitRenderer();
  ASSERT_EQ(allocations_, (std::vector<std::pair<uint32_t, uint32_t>>{{0x5A6E8, 1}}));
  EXPECT_EQ(ReadU32(kContextPointer), kContext);
  EXPECT_EQ(ReadU32(kContext + 16), 0xFFFFFFFFu);
  for (const uint32_t word : {0x5A6B0u, 0x5A6B4u, 0x5A6B8u, 0x5A6C0u, 0x5A6C4u, 0x5A6C8u})
    EXPECT_EQ(ReadU32(kContext + word), 0u) << std::hex << word;
  EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 0.0f);
  for (const uint32_t word : {0x5A664u, 0x5A668u, 0x5A66Cu})  // the three draw lists
    EXPECT_EQ(ReadU32(kContext + word), 0u) << std::hex << word;
  // The word past the state: read by the flag-mark refresh, it shows no marks.
  EXPECT_EQ(ReadU32(kContext + 0x5A6E4), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 0xA5A5A5A5u);  // not the start-up's
  EXPECT_EQ(ReadU32(kDefaultMaterial), kMaterial);
  EXPECT_EQ(ReadU8(kMaterial + 104 + 4), 2);  // stage 0 blend mode
  EXPECT_EQ(blend_tables_, 1);
  EXPECT_EQ(ReadFloat(kSettings + 56), 60.0f);
  EXPECT_EQ(ReadU32(kTicksPerFrame), 833333u);  // 50,000,000 / 60, truncated
  EXPECT_EQ(ReadU32(kState), 1u);
}

TEST_F(RenderCoreStartupTest, StartUpAndShutdownOnlyInTheirStates) {
  core::kShutdownRenderer();  // down: nothing
  EXPECT_EQ(ReadU32(kState), 0u);
  core::kInitRenderer();
  PlantU32(kContext + 0x5A664, 0x1234);
  core::kInitRenderer();  // running: nothing
  EXPECT_EQ(ReadU32(kContext + 0x5A664), 0x1234u);
  EXPECT_EQ(allocations_.size(), 1u);
  core::kShutdownRenderer();
  EXPECT_EQ(ReadU32(kState), 0u);
  PlantU32(kContext + 16, 5);
  core::kInitRenderer();  // again: the same context and material, the draw lists cleared
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(materials_, 1);
  EXPECT_EQ(blend_tables_, 1);
  EXPECT_EQ(ReadU32(kContext + 16), 5u);
  EXPECT_EQ(ReadU32(kContext + 0x5A664), 0u);
  EXPECT_EQ(ReadU32(kDefaultMaterial), kMaterial);
  EXPECT_EQ(ReadU32(kState), 1u);
  PlantU32(kState, 2);  // starting
  core::kShutdownRenderer();
  EXPECT_EQ(ReadU32(kState), 2u);
}

TEST_F(RenderCoreStartupTest, TheDrawModeAndTheExtraTexture) {
  core::kInitRenderer();
  const struct {
    uint32_t on, mode;
  } cases[] = {{5, 3}, {0, 0}, {1, 3}, {0xFFFFFFFF, 3}};
  for (const auto& c : cases) {
    core::kSetAlternateDrawMode(c.on);
    EXPECT_EQ(ReadU32(kContext + 0x5A6C0), c.mode) << c.on;
  }
  core::SetContextExtraTexture(0x82630000);
  EXPECT_EQ(ReadU32(kContext + 0x5A58C), 0x82630000u);
}

}  // namespace
