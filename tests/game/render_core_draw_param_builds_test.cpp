// A draw item's render-parameter instance built into a slot of this period (no source, a full
// pool, the fill's values, the effect object's textures and morph weights, the instance's
// constants), and the per-frame scratch buffers of their owners.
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

// The instance's effect object, its constants and what the build hands them.
constexpr uint32_t kTextures = 0x380A0000;  // three texture records, 0x200 apart
constexpr uint32_t kLights = 0x380A1000;    // an empty light record
constexpr uint32_t kMorphMask = 292;        // a morph mesh's active-target mask
constexpr uint32_t kRelativeW = 0x82012620;
constexpr uint32_t kBlock = 4;  // the constant block within the instance

TEST_F(DrawParamBuildsTest, TheEffectObjectTakesTheTextureOfEachStageOfTheItemsMaterial) {
  const uint32_t effect = Drawable(2, 5);
  PlantU32(kSource + 176, effect);
  // Stage 0 and 2 name textures with a texture word; stage 3 names a record without one.
  const uint32_t stage_records[4] = {kTextures, 0, kTextures + 0x200, kTextures + 0x400};
  const uint32_t texture_words[4] = {0x1A2B3C4D, 0, 0x5E6F7081, 0};
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU32(kMaterial + 104 + 72 * k, stage_records[k]);
    if (stage_records[k] != 0) PlantU32(stage_records[k] + 16, texture_words[k]);
  }
  for (uint32_t k = 0; k < 4; ++k) PlantU32(effect + 4 + 4 * k, 0xEEEEEEEE);
  ASSERT_EQ(Build(), 1u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(effect + 4 + 4 * k), texture_words[k]) << k;

  // An item without a material gives every slot 0.
  PlantU32(kItem, 0);
  for (uint32_t k = 0; k < 4; ++k) PlantU32(effect + 4 + 4 * k, 0xEEEEEEEE);
  ASSERT_EQ(Build(), 1u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(effect + 4 + 4 * k), 0u) << k;
}

TEST_F(DrawParamBuildsTest, OnlyAMorphMeshTakesTheSourcesScalarsAsItsWeights) {
  PlantFloat(kSource + 96 + 4 * 0, 0.5f);
  PlantFloat(kSource + 96 + 4 * 3, -1.0f);
  PlantFloat(kSource + 96 + 4 * 19, 2.0f);
  struct Case {
    uint32_t kind;
    uint32_t want_mask;
  };
  for (const Case& c : {Case{31, (1u << 0) | (1u << 3) | (1u << 19)}, Case{30, 0xDDDDDDDD}}) {
    const uint32_t effect = render::test::kObjects + 0x1000;
    PlantU32(effect, render::test::kMethodTable);
    PlantU32(effect + 4, c.kind);
    PlantU32(effect + kMorphMask, 0xDDDDDDDD);
    PlantU32(kSource + 176, effect);
    ASSERT_EQ(Build(), 1u) << c.kind;
    EXPECT_EQ(ReadU32(effect + kMorphMask), c.want_mask) << c.kind;
  }
}

TEST_F(DrawParamBuildsTest, TheInstanceConstantsComeFromTheBuildsMatricesAndMaterial) {
  parameters::AdvanceMatrixPaletteStamp();  // the owners' scratch buffers are free
  PlantFloat(kRelativeW, 0.25f);
  for (uint32_t i = 0; i < 16; ++i) {
    PlantFloat(kProjection + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    PlantFloat(kView + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  }
  // The world matrix moves by (1, 2, 3).
  PlantFloat(kMatrix + 48, 1.0f);
  PlantFloat(kMatrix + 52, 2.0f);
  PlantFloat(kMatrix + 56, 3.0f);
  const float colour[4] = {0.125f, 0.25f, 0.5f, 0.75f};
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(kMaterial + 20 + 4 * i, colour[i]);
  ASSERT_EQ(BuildDrawParamInstance(0x44, kProjection, kView, kMatrix, kLights, kMaterial, kItem,
                                   kOwner),
            1u);
  const uint32_t block = pool_ + kBlock;
  // The relative transform: inverse(world) x view, the rows' fourth elements (c, c, 0, 1).
  const float relative[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0.25f, 0, 0, 1, 0, -1, -2, -3, 1};
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ReadFloat(block + 816 + 4 * i), relative[i]) << i;
  // The material's second colour.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadFloat(block + 624 + 4 * i), colour[i]) << i;
}

TEST_F(DrawParamBuildsTest, WithoutAScratchBufferTheInstanceKeepsZeroConstants) {
  parameters::AdvanceMatrixPaletteStamp();
  for (uint32_t owner = 0; owner < 100; ++owner) ASSERT_NE(GetFrameScratchBuffer(0x2000 + owner), 0u);
  PlantFloat(kRelativeW, 0.25f);
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(kMaterial + 20 + 4 * i, 0.5f);
  ASSERT_EQ(BuildDrawParamInstance(0x44, kMatrix, kMatrix, kMatrix, kLights, kMaterial, kItem,
                                   kOwner),
            1u);
  EXPECT_EQ(ReadU32(pool_ + 2468), kItem);  // the record is made
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ReadU32(pool_ + kBlock + 816 + 4 * i), 0u) << i;
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(pool_ + kBlock + 624 + 4 * i), 0u) << i;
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
