// A draw item's render-parameter instance built into a slot of this period (no source, a full
// pool, the fill's values), and the per-frame scratch buffers of their owners.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::core::test {
namespace {

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kItem = 0x38090000;
constexpr uint32_t kSource = 0x38090200;
constexpr uint32_t kOwner = 0x38090400;
constexpr uint32_t kMaterial = 0x38090600;
constexpr uint32_t kProjection = 0x38090800;
constexpr uint32_t kView = 0x38090900;

class DrawParamBuildsTest : public render::test::DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    pool_ = parameters::DrawRecordPool();
    parameters::BeginDrawRecordFrame();
    PlantU32(kItem, kMaterial);
    PlantU32(kItem + 44, kSource);
    PlantU32(kSource + 176, Drawable(0, 5));
    PlantFloat(kOwner + 44, 2.5f);
    PlantFloat(kOwner + 48, 1.0f);
    PlantFloat(kOwner + 52, 2.0f);
    PlantFloat(kOwner + 56, 3.0f);
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(kMatrix + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  }
  uint32_t Build(uint32_t flags = 0x44) {
    return BuildDrawParamInstance(flags, kProjection, kView, kMatrix, 0, 0, kItem, kOwner);
  }
  uint32_t pool_ = 0;
};

TEST_F(DrawParamBuildsTest, AnItemWithoutASourceMakesNothing) {
  PlantU32(kItem + 44, 0);
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(ReadU8(render::test::kInUse), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0u);
}

TEST_F(DrawParamBuildsTest, AnInstanceFillsTheNextSlotOfThisPeriod) {
  PlantU32(kContext + 20, 0x8000);  // bit 15: the second replay group
  EXPECT_EQ(Build(0x44), 1u);
  const uint32_t slot = pool_;
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(ReadU32(slot), ReadU32(render::test::kFrameStamp));
  EXPECT_EQ(ReadU32(slot + 2468), kItem);
  EXPECT_EQ(ReadU32(slot + 2472), 0x44u);
  EXPECT_EQ(ReadU8(slot + 2476), 1u);
  EXPECT_EQ(ReadU32(slot + 2480), Drawable(0, 5));
  // The owner's vector is the local centre, its scalar the radius.
  EXPECT_EQ(ReadFloat(slot + 2548), 1.0f);
  EXPECT_EQ(ReadFloat(slot + 2552), 2.0f);
  EXPECT_EQ(ReadFloat(slot + 2556), 3.0f);
  EXPECT_EQ(ReadFloat(slot + 2560), 2.5f);
  PlantU32(kContext + 20, 0);
  EXPECT_EQ(Build(), 1u);
  EXPECT_EQ(ReadU8(slot + 2564 + 2476), 0u);
}

TEST_F(DrawParamBuildsTest, ASourceWithoutAnEffectObjectMakesNothing) {
  PlantU32(kSource + 176, 0);  // forged level data
  EXPECT_EQ(Build(), 0u);
  EXPECT_NE(ReadU32(pool_), ReadU32(render::test::kFrameStamp));  // no record filled
  PlantU32(kSource + 176, Drawable(0, 5));
  EXPECT_EQ(Build(), 1u);
  EXPECT_EQ(ReadU32(pool_ + 2480), Drawable(0, 5));  // the same first record, now filled
}

TEST_F(DrawParamBuildsTest, AFullPoolMakesNothing) {
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(Build(), 1u) << i;
  EXPECT_EQ(Build(), 0u);
}

TEST_F(DrawParamBuildsTest, AnOwnerKeepsItsScratchBufferForTheFrameAndThe101stGetsNone) {
  const uint32_t pool = parameters::MatrixPalettePool();
  parameters::AdvanceMatrixPaletteStamp();
  const uint32_t first = GetFrameScratchBuffer(0x1000);
  EXPECT_EQ(first, pool + 8);
  PlantU32(first + 4, 0x5555);  // the owner writes its payload
  EXPECT_EQ(GetFrameScratchBuffer(0x1000), first);
  EXPECT_EQ(ReadU32(first + 4), 0x5555u);  // not reinitialised
  for (uint32_t owner = 1; owner < 100; ++owner) {
    EXPECT_EQ(GetFrameScratchBuffer(0x1000 + owner), pool + 8200 * owner + 8) << owner;
  }
  EXPECT_EQ(GetFrameScratchBuffer(0x2000), 0u);
  AdvanceScratchFrame();
  EXPECT_EQ(GetFrameScratchBuffer(0x2000), pool + 8);
  EXPECT_EQ(ReadU32(first + 4), 0u);  // reset for its new owner
}

TEST_F(DrawParamBuildsTest, TheTablesAccessorStoresBothAddresses) {
  GetDrawParamTables(kData, kData + 4);
  EXPECT_EQ(ReadU32(kData), 0x82CDE900u);
  EXPECT_EQ(ReadU32(kData + 4), 0x82CDE910u);
}

}  // namespace
}  // namespace tavo::render::core::test
