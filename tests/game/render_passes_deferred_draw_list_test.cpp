// Deferred primitives through the real draw list: each record is queued as an item of kind 128
// and handed to the draw list's hook as it is, its coordinate word +0x2C (a quad's fourth corner
// x, an oriented quad's second axis y) never followed as a mesh pointer, and the draw lists'
// reset empties the records again.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "render/passes/passes_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::passes::test {
namespace {

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kLists = 0x30100000;  // three draw lists 0x40000 apart
constexpr uint32_t kHeap = 0x30200000;
constexpr uint32_t kPoints = 0x30600000;
constexpr uint32_t kRecords = 0x82B28968;
constexpr uint32_t kCount = 0x82B38334;
// A word that, read as a pointer, lies in no committed memory.
constexpr float kWildWordAsFloat = std::bit_cast<float>(0x7FFF0000u);

class DeferredDrawListTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, 0x60000);
    Commit(kLists, 0xC0000);
    Commit(kHeap, 0x400000);
    Commit(kPoints, 0x1000);
    InstallRegisteredFunctions();
    PlantU32(0x829A45D0, CreateDevice());
    PlantU32(0x82C42194, kContext);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kContext + 0x5A664 + 4 * i, kLists + 0x40000 * i);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = next_block_;
      next_block_ += (size + 15) & ~15u;
      return block;
    });
    RegisterDouble(engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(engine::game::kPushMemoryPhase, [](uint32_t) {});
    RegisterDouble(engine::game::kPopMemoryPhase, [] {});
    RegisterDouble(geometry::kApplyContextStateFlag, [] {});
    RegisterDouble(geometry::kApplyMaterialRenderStates, [] {});
    RegisterDouble(parameters::kEnableObjectShaderParams, [] {});
    RegisterDouble(parameters::kDisableObjectShaderParams, [] {});
    RegisterDouble(context::kDrawListHook, [this](uint32_t object) { drawn_.push_back(object); });
    context::kResetDrawLists();
  }

  std::vector<uint32_t> drawn_;
  uint32_t next_block_ = kHeap;
};

TEST_F(DeferredDrawListTest, RecordsReachTheHookUnfollowedAndTheResetEmptiesThem) {
  for (uint32_t i = 0; i < 12; ++i) PlantFloat(kPoints + 4 * i, kWildWordAsFloat);
  PlantU32(kCount, 5);
  kQueueDeferredQuad(kPoints, kPoints, kPoints, kPoints, 0x40001000, 0xFFFFFFFF);
  kQueueDeferredBillboard(2, kPoints, 0x40001000, 1.0f, 1.0f, kPoints, kPoints, 0xFFFFFFFF);
  const uint32_t quad = kRecords + 5 * 60, billboard = kRecords + 6 * 60;
  EXPECT_EQ(ReadU32(quad + 0x2C), 0x7FFF0000u);
  EXPECT_EQ(ReadU32(billboard + 0x2C), 0x7FFF0000u);
  EXPECT_EQ(ReadU32(kCount), 7u);
  context::kFlushDrawLists();
  EXPECT_EQ(drawn_, (std::vector<uint32_t>{quad, billboard}));
  EXPECT_EQ(ReadU32(kCount), 0u);
}

}  // namespace
}  // namespace tavo::render::passes::test
