// The object fog: the fog values from a parameter block (depth range, density slope, zero-density
// depth, packed colour, the colour clamped in place), the additive variant, and the refresh and
// restore of the scene shader constants, read back from the device's vertex constant c4.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/geometry/material_states/material_state_records.h"
#include "render_geometry_material_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

constexpr uint32_t kFogValues = 0x82CDF480;    // slope, zero depth, colour
constexpr uint32_t kSceneY = kSceneWords + 4;  // the fog start
constexpr uint32_t kSceneZ = kSceneWords + 8;  // the fog end
// Vertex constant c4 in the device's constant shadow.
constexpr uint32_t kC4 = graphics_record::kVertexConstants + 16 * 4;

class ObjectFogTest : public MaterialStateTest {
 protected:
  static constexpr uint32_t kBlock = kArea + 0x67000;

  void PlantBlock(float start, float end, float d0, float d1, float r, float gr, float b) {
    PlantFloat(kBlock + 0, start);
    PlantFloat(kBlock + 4, end);
    PlantFloat(kBlock + 8, 500.0f);
    PlantFloat(kBlock + 12, d0);
    PlantFloat(kBlock + 16, d1);
    PlantFloat(kBlock + 20, r);
    PlantFloat(kBlock + 24, gr);
    PlantFloat(kBlock + 28, b);
    PlantFloat(kBlock + 32, 0.25f);
  }
  uint32_t Bits(float f) const { return std::bit_cast<uint32_t>(f); }
  uint32_t WordBits(uint32_t at) const { return ReadU32(at); }
};

TEST_F(ObjectFogTest, DepthRangeSlopeAndZeroDepth) {
  // Densities 10 and 30 (before scaling) over depths 0 to 20: the line reaches zero at -10.
  PlantBlock(0.0f, 20.0f, 10.0f, 30.0f, 0.5f, 0.5f, 0.5f);
  SetFogParameters(kBlock, 0);
  EXPECT_EQ(ReadFloat(kSceneY), 0.0f);
  EXPECT_EQ(ReadFloat(kSceneZ), 20.0f);
  const float d0 = kFogDensityScale * 10.0f;
  const float d1 = kFogDensityScale * 30.0f;
  EXPECT_EQ(WordBits(kFogValues), Bits((d1 - d0) / 20.0f));
  EXPECT_NEAR(ReadFloat(kFogValues + 4), -10.0f, 1e-4f);
}

TEST_F(ObjectFogTest, AZeroStartDensityPutsTheZeroDepthAtTheStart) {
  PlantBlock(7.5f, 12.5f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f);
  SetFogParameters(kBlock, 0);
  EXPECT_EQ(ReadFloat(kFogValues + 4), 7.5f);
  EXPECT_EQ(WordBits(kFogValues), Bits(kFogDensityScale * 40.0f / 5.0f));
}

TEST_F(ObjectFogTest, AnEmptyDepthRangeGivesZeroSlopeAndDepthWithoutDividing) {
  PlantU32(kFogValues, 0xDEADBEEF);
  PlantU32(kFogValues + 4, 0xDEADBEEF);
  PlantBlock(5.0f, 5.0f, 10.0f, 30.0f, 0.5f, 0.5f, 0.5f);
  SetFogParameters(kBlock, 0);
  EXPECT_EQ(WordBits(kFogValues), 0u);
  EXPECT_EQ(WordBits(kFogValues + 4), 0u);
}

TEST_F(ObjectFogTest, TheColourIsClampedInPlaceAndPacked) {
  PlantBlock(0.0f, 10.0f, 0.0f, 10.0f, -1.0f, 0.5f, 2.0f);
  SetFogParameters(kBlock, 0);
  EXPECT_EQ(ReadFloat(kBlock + 20), 0.0f);
  EXPECT_EQ(ReadFloat(kBlock + 24), 0.5f);
  EXPECT_EQ(ReadFloat(kBlock + 28), 1.0f);
  EXPECT_EQ(ReadU32(kFogValues + 8), 0x00007FFFu) << "0, 127, 255";
}

TEST_F(ObjectFogTest, ANaNComponentStaysAndPacksAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PlantBlock(0.0f, 10.0f, 0.0f, 10.0f, 1.0f, nan, 0.0f);
  SetFogParameters(kBlock, 0);
  EXPECT_TRUE(std::isnan(ReadFloat(kBlock + 24)));
  EXPECT_EQ(ReadU32(kFogValues + 8), 0x00FF0000u);
}

TEST_F(ObjectFogTest, AdditiveMaterialsGetBlackFogButTheRestIsUpdated) {
  PlantU32(kFogValues + 8, 0x123456);
  PlantBlock(2.0f, 4.0f, 0.0f, 10.0f, 3.0f, 1.0f, 1.0f);
  SetFogParameters(kBlock, 1);
  EXPECT_EQ(ReadU32(kFogValues + 8), 0u);
  EXPECT_EQ(ReadFloat(kSceneY), 2.0f);
  EXPECT_EQ(ReadFloat(kSceneZ), 4.0f);
  EXPECT_EQ(ReadFloat(kFogValues + 4), 2.0f);
  EXPECT_EQ(ReadFloat(kBlock + 20), 1.0f) << "clamped all the same";
}

TEST_F(ObjectFogTest, AnUnchangedBlockIsNotRecomputedButTheConstantsAreRefreshed) {
  PlantBlock(3.0f, 9.0f, 0.0f, 10.0f, 0.5f, 0.5f, 0.5f);
  PlantU32(kContext + kCtxObjectParams, kBlock);
  PlantU32(kContext + kCtxLastObjectParams, 0);
  PlantU16(kSceneWords, 1);
  ApplyObjectFog(0);
  EXPECT_EQ(ReadU32(kContext + kCtxLastObjectParams), kBlock);
  EXPECT_EQ(ReadU16(kSceneWords), 0u);
  EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 3.0f) << "c4.y: the fog start";
  EXPECT_EQ(ReadFloat(device_ + kC4 + 8), 9.0f) << "c4.z: the fog end";

  // The same block again: not recomputed (the start planted beside it stays), uploaded again.
  PlantFloat(kBlock, 6.0f);
  PlantFloat(kSceneY, 1.5f);
  ApplyObjectFog(0);
  EXPECT_EQ(ReadFloat(kSceneY), 1.5f);
  EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 1.5f);
  // Forced: recomputed from the block.
  ApplyObjectFog(1);
  EXPECT_EQ(ReadFloat(kSceneY), 6.0f);
  EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 6.0f);
}

// The material applications refresh the enabled block through the scene constants: the fog
// values are derived from it (its colour clamped in place, c4 carrying its depth range), black
// for the additive modes.
TEST_F(ObjectFogTest, MaterialApplicationsDeriveTheFogOfTheEnabledBlock) {
  struct Case {
    const char* what;
    bool submitted;  // the submitted draw's immediate states, else the replayed item's
    uint8_t mode;
    uint32_t colour;
  };
  const Case cases[] = {
      {"submitted, opaque", true, 2, 0x00FF3F00},
      {"submitted, additive 2D", true, 11, 0},
      {"replayed, translucent", false, 3, 0x00FF3F00},
      {"replayed, additive", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantBlock(4.0f, 8.0f, 0.0f, 10.0f, 1.5f, 0.25f, -1.0f);
    PlantU32(kContext + kCtxObjectParams, kBlock);
    PlantU32(kContext + kCtxLastObjectParams, kBlock);
    PlantU32(kContext + kCtxObjectFlag, 1);
    PlantU32(kContext + kCtxFlags, 0xFFFFFFFF);
    PlantU32(kFogValues + 8, 0xDEADBEEF);
    PlantU32(kSceneY, 0);
    PlantStage(0, kTextureRecordA, c.mode);
    if (c.submitted) {
      kApplyMaterialImmediateStates();
      EXPECT_EQ(ReadU32(kContext + kCtxDrawFlags) & 0x8000, 0u);
    } else {
      kApplyMaterialRenderStates();
    }
    EXPECT_EQ(ReadU32(kFogValues + 8), c.colour);
    EXPECT_EQ(ReadFloat(kBlock + 20), 1.0f);
    EXPECT_EQ(ReadFloat(kBlock + 28), 0.0f);
    EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 4.0f) << "c4.y: the fog start";
    EXPECT_EQ(ReadFloat(device_ + kC4 + 8), 8.0f) << "c4.z: the fog end";
  }
}

TEST_F(ObjectFogTest, RestoringTwiceRefreshesTheConstantsOnce) {
  PlantFloat(kSceneY, 2.0f);
  PlantU16(kSceneWords, 1);
  RestoreSceneShaderConstants();
  EXPECT_EQ(ReadU16(kSceneWords), 0u);
  EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 2.0f);
  PlantFloat(kSceneY, 4.0f);
  RestoreSceneShaderConstants();
  EXPECT_EQ(ReadFloat(device_ + kC4 + 4), 2.0f) << "nothing uploaded the second time";
}

}  // namespace
}  // namespace tavo::render::geometry::test
