// The colour rectangle (pixel rectangle, one colour word, mirrored texture with a material, depth
// compare "always" for the draw and less-or-equal after) and the free screen quad (the pairs
// turned by two, its depth, and the depth put back in the four slots after it).
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;
namespace rs = vdk::graphics::rs;

class ColourRectTest : public tavo::test::ScreenDrawFixture {
 protected:
  void SetUp() override {
    ScreenDrawFixture::SetUp();
    PlantMetrics(256, 128, 32, -16);
  }
};

// x = (x + 32) / 256 and y = (y - 16) / 128; u 1 at the left corners and 0 at the right, v 0 on
// top and 1 below; the material prepared with every flag but 0x400.
TEST_F(ColourRectTest, ARectangleWithAMaterialIsMirrored) {
  PlantU32(kContext + 0x5A6B8, 1);
  passes::kDrawScreenColorRect(kMetrics, 32, 96, 48, 80, kMaterial, 0x80FF4020);
  const float xs[4] = {0.25f, 0.5f, 0.5f, 0.25f};
  const float ys[4] = {0.25f, 0.25f, 0.5f, 0.5f};
  const float us[4] = {1, 0, 0, 1};
  const float vs[4] = {0, 0, 1, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RingFloat(0, i, 0), xs[i]);
    EXPECT_EQ(RingFloat(0, i, 4), ys[i]);
    EXPECT_EQ(RingFloat(0, i, 20), us[i]);
    EXPECT_EQ(RingFloat(0, i, 24), vs[i]);
    EXPECT_EQ(RingColour(0, i), 0x80FF4020u);
  }
  ASSERT_EQ(classified_.size(), 1u);
  EXPECT_EQ(classified_[0].material_flags, 0xFFFFFBFFu);
  EXPECT_EQ(classified_[0].mask, 0xFFFFFBFFu);
  EXPECT_EQ(applied_.size(), 1u);
  EXPECT_EQ(enables_, 1);
  EXPECT_EQ(ReadU32(kRingCount), 4u);
}

// Without a material: sampler 0 unbound only when its cache word says a texture; the context's
// flag words stay; the depth states end at write 1, compare 3, test 1.
TEST_F(ColourRectTest, WithoutAMaterialTheRectangleIsUntextured) {
  PlantU32(kContext + 8, 0x1111);
  PlantU32(kContext + 0xC, 0x2222);
  PlantU32(kCacheTexture0, 0x4000);
  const uint32_t device = ReadU32(kDeviceCell);
  vdk::graphics::SetRenderState(device, rs::kDepthFunction, 5);
  passes::kDrawScreenColorRect(kMetrics, 0, 256, 0, 128, 0, 0xFF000000);
  EXPECT_EQ(ReadU32(kCacheTexture0), 0u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x1111u);
  EXPECT_EQ(ReadU32(kContext + 0xC), 0x2222u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0u);
  EXPECT_TRUE(classified_.empty());
  EXPECT_EQ(RenderState(rs::kDepthFunction), 3u);
  EXPECT_EQ(RenderState(rs::kDepthWriteEnable), 1u);
  EXPECT_EQ(RenderState(rs::kDepthEnable), 1u);
  EXPECT_EQ(ReadU32(kCacheDepthWrite), 1u);
  EXPECT_EQ(ReadU32(kCacheDepthTest), 1u);
  ASSERT_EQ(Draws().size(), 1u);
}

TEST_F(ColourRectTest, MetricsWithoutSizeDrawNothing) {
  PlantMetrics(0, 128, 0, 0);
  passes::kDrawScreenColorRect(kMetrics, 0, 1, 0, 1, kMaterial, 0);
  PlantMetrics(128, 0, 0, 0);
  passes::kDrawScreenColorRect(kMetrics, 0, 1, 0, 1, 0, 0);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kRingCount), 0u);
}

// Pair 0 lands on corner 2, 1 on 3, 2 on 0 and 3 on 1; white, depth 1.0, no depth writes for the
// draw. At 3,996 the quad is 3,996..3,999, the count 4,000, and the re-lock keeps the buffer and
// writes depth 0 into 4,000..4,003.
TEST_F(ColourRectTest, TheFreeQuadTurnsItsPairsAndPutsTheDepthBack) {
  for (uint32_t k = 0; k < 4; ++k) {
    PlantFloat(kArgs + 16 * k, 10.0f + k);
    PlantFloat(kArgs + 16 * k + 4, 20.0f + k);
    PlantFloat(kArgs + 0x100 + 8 * k, 0.125f * k);
    PlantFloat(kArgs + 0x100 + 8 * k + 4, 0.5f + 0.125f * k);
  }
  for (uint32_t i = 4000; i < 4004; ++i)
    PlantFloat(RingVertex(0, i) + 8, 9.0f);
  PlantU32(kRingCount, 3996);
  passes::kDrawScreenQuadUV(kArgs, kArgs + 0x100);
  const uint32_t pair_of[4] = {2, 3, 0, 1};
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(RingFloat(0, 3996 + k, 0), 10.0f + k);
    EXPECT_EQ(RingFloat(0, 3996 + k, 4), 20.0f + k);
    EXPECT_EQ(RingFloat(0, 3996 + k, 8), 1.0f);
    EXPECT_EQ(RingColour(0, 3996 + k), 0xFFFFFFFFu);
    EXPECT_EQ(RingFloat(0, 3996 + k, 20), 0.125f * pair_of[k]);
    EXPECT_EQ(RingFloat(0, 3996 + k, 24), 0.5f + 0.125f * pair_of[k]);
    EXPECT_EQ(RingFloat(0, 4000 + k, 8), 0.0f);
  }
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  EXPECT_EQ(ReadU32(kRingCount), 4000u);
  EXPECT_EQ(Draws().back().base_vertex, 3996);
  EXPECT_EQ(RenderState(rs::kDepthWriteEnable), 1u);
  EXPECT_EQ(ReadU32(kCacheDepthWrite), 1u);
  // The next single quad switches buffers.
  passes::kDrawScreenQuadUV(kArgs, kArgs + 0x100);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
  EXPECT_EQ(Draws().back().base_vertex, 0);
}

}  // namespace
