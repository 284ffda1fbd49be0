// An effect sprite item drawn as the material screen quad: its top-left corner at the two
// floats, its size and texture rectangle the item's; nothing without an item, a view or a
// material.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_quad_fixture.h"

namespace {

namespace passes = tavo::render::passes;

class EffectItemTest : public tavo::test::ScreenQuadFixture {
 protected:
  static constexpr uint32_t kItem = kWork + 0x400;

  void PlantItem(float width, float height, float u0, float v0, float u1, float v1) {
    const float values[6] = {width, height, u0, v0, u1, v1};
    for (uint32_t i = 0; i < 6; ++i) PlantFloat(kItem + 4 * i, values[i]);
    PlantU32(kItem + 24, 0xDEADBEEF);
  }

  // The hash of the quad the pairs make, drawn once more as the screen quad (the stage
  // applications of that draw are not kept).
  uint64_t HashOf(const passes::ScreenQuadPairs& pairs) {
    const std::vector<Applied> kept = applied_;
    passes::DrawScreenQuad(kView, pairs, kMaterial);
    applied_ = kept;
    return Draws().back().vertex_hash;
  }
};

// A 64 x 32 item at (16, 8) with the texture rectangle (0.25, 0.125) to (0.75, 0.875): x from 16
// to 80, y from 8 to 40, the left u 0.25, the right 0.75, the top v 0.125, the bottom 0.875.
TEST_F(EffectItemTest, TheItemIsAQuadFromThePlacementPoint) {
  PlantItem(64, 32, 0.25f, 0.125f, 0.75f, 0.875f);
  for (const uint32_t mode : {1u, 0u}) {
    SCOPED_TRACE(mode);
    applied_.clear();
    const size_t before = Draws().size();
    passes::DrawEffectItem(kItem, kMaterial, 16.0f, 8.0f, kView, mode);
    ASSERT_EQ(Draws().size(), before + 1);
    const uint64_t seen = Draws().back().vertex_hash;
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].material, kMaterial);
    EXPECT_EQ(applied_[0].draw_flags, 0xFFFFFBFFu);
    EXPECT_EQ(HashOf({{16, 80}, {8, 40}, {0.75f, 0.25f}, {0.875f, 0.125f}}), seen);
  }
}

TEST_F(EffectItemTest, NoItemViewOrMaterialDrawsNothing) {
  PlantItem(8, 8, 0, 0, 1, 1);
  passes::DrawEffectItem(0, kMaterial, 0, 0, kView, 1);
  passes::DrawEffectItem(kItem, kMaterial, 0, 0, 0, 1);
  passes::DrawEffectItem(kItem, 0, 0, 0, kView, 1);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(applied_.empty());
}

}  // namespace
