// The screen material quads: the target's pixel rectangle mapped to 0..1 by its origin and size
// with the texture rectangle as given, the colour of the material and the render alpha, the flag
// words and record word the stage application sees, the ring's room rule, the object shader
// parameters, and the quad of given corners with the whole texture, opaque.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;

class ScreenMaterialQuadTest : public tavo::test::ScreenDrawFixture {
 protected:
  void SetUp() override {
    ScreenDrawFixture::SetUp();
    PlantMetrics(256, 128, 32, -16);
  }
  void Draw(float left, float right, float top, float bottom) {
    passes::kDrawScreenRectQuad(kMetrics, left, right, top, bottom, 0.75f, 0.25f, 0.5f, 0.875f,
                                kMaterial);
  }
};

// 256 x 128 at origin (32, -16): x = (x + 32) / 256, y = (y - 16) / 128; the left corners take
// the second u, the right ones the first; the top corners the second v, the bottom ones the
// first.
TEST_F(ScreenMaterialQuadTest, TheCornersAreMovedByTheOriginAndDividedByTheSize) {
  Draw(32, 96, 48, 80);
  struct Corner {
    float x, y, u, v;
  };
  const Corner want[4] = {{0.25f, 0.25f, 0.25f, 0.875f},
                          {0.5f, 0.25f, 0.75f, 0.875f},
                          {0.5f, 0.5f, 0.75f, 0.5f},
                          {0.25f, 0.5f, 0.25f, 0.5f}};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RingFloat(0, i, 0), want[i].x);
    EXPECT_EQ(RingFloat(0, i, 4), want[i].y);
    EXPECT_EQ(RingFloat(0, i, 20), want[i].u);
    EXPECT_EQ(RingFloat(0, i, 24), want[i].v);
  }
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws().back().kind, vdk::graphics::DrawKind::kIndexedVertices);
  EXPECT_EQ(Draws().back().count, 6u);
  EXPECT_EQ(ReadU32(kRingCount), 4u);
}

// 1280 x 720 without origin maps the whole pixel rectangle onto 0..1.
TEST_F(ScreenMaterialQuadTest, TheWholeTargetIsTheUnitSquare) {
  PlantMetrics(1280, 720, 0, 0);
  Draw(0, 1280, 0, 720);
  EXPECT_EQ(RingFloat(0, 0, 0), 0.0f);
  EXPECT_EQ(RingFloat(0, 2, 0), 1280.0f * (1.0f / 1280));
  EXPECT_EQ(RingFloat(0, 2, 4), 720.0f * (1.0f / 720));
}

// The material's flags and the context's two flag words become every flag but 0x400 before the
// stage is applied, with the record word 0; it comes back after the draw.
TEST_F(ScreenMaterialQuadTest, TheFlagWordsBecomeEveryFlagButCulling) {
  for (const uint32_t held : {0u, 0xFFFFFFFFu, 0x400u}) {
    SCOPED_TRACE(held);
    applied_.clear();
    PlantU32(kMaterial, held);
    PlantU32(kContext + 8, held);
    PlantU32(kContext + 0xC, held);
    PlantU32(kContext + 4, 0x30200000);
    Draw(0, 64, 0, 32);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].material, kMaterial);
    EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].mask, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].record, 0u);
    EXPECT_EQ(ReadU32(kContext + 4), 0x30200000u);
  }
}

// The colour: the material's first colour and its alpha times the render alpha, each times 255,
// truncated, the low 8 bits.
TEST_F(ScreenMaterialQuadTest, TheColourIsTheMaterialsTimesTheRenderAlpha) {
  struct Case {
    const char* what;
    float red, green, blue, alpha, render_alpha;
    uint32_t colour;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"white and full", 1, 1, 1, 1, 1, 0xFFFFFFFFu},
      {"truncated, the alpha by the render alpha", 0.5f, 0.25f, 1, 0.5f, 0.5f, 0x3F7F3FFFu},
      {"past 1 and below 0 keep the low 8 bits", 2, -1, 0, 1, 1, 0xFFFE0100u},
      {"not a number gives 0", nan, 1, 1, 1, nan, 0x0000FFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(kMaterial + 4, c.red);
    PlantFloat(kMaterial + 8, c.green);
    PlantFloat(kMaterial + 12, c.blue);
    PlantFloat(kMaterial + 16, c.alpha);
    PlantFloat(kContext + 0x5A6CC, c.render_alpha);
    PlantU32(kRingCount, 0);
    Draw(0, 64, 0, 32);
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(RingColour(0, i), c.colour) << i;
  }
}

// Count 3996: the quad fits (3996 + 4 = 4000); 3997 goes to vertex 0 of the other buffer, and so
// does a count past the buffer's vertices whose sum with 4 wraps past 2^32 into room.
TEST_F(ScreenMaterialQuadTest, TheRingSwitchesPast4000) {
  struct Case {
    uint32_t count, buffer;
    int32_t base;
  };
  const Case cases[] = {{3996, 0, 3996}, {3997, 1, 0}, {0xFFFFFFFEu, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PlantU32(kRingIndex, 0);
    PlantU32(kRingCount, c.count);
    Draw(32, 96, 48, 80);
    EXPECT_EQ(ReadU32(kRingIndex), c.buffer);
    EXPECT_EQ(Draws().back().base_vertex, c.base);
    EXPECT_EQ(RingFloat(c.buffer, static_cast<uint32_t>(c.base), 0), 0.25f);
    EXPECT_EQ(ReadU32(kRingCount), static_cast<uint32_t>(c.base) + 4);
  }
}

// The object shader-parameter flag: 0 stays 0, 1 is 1 again after the draw.
TEST_F(ScreenMaterialQuadTest, TheObjectShaderParametersComeBackFromOne) {
  for (const uint32_t flag : {0u, 1u}) {
    PlantU32(kContext + 0x5A6B8, flag);
    Draw(0, 64, 0, 32);
    EXPECT_EQ(ReadU32(kContext + 0x5A6B8), flag);
  }
  EXPECT_EQ(disables_, 2);
  EXPECT_EQ(enables_, 1);
}

// The quad of given corners: u 0..1 left to right, v 1 on top; opaque in the material's colour.
TEST_F(ScreenMaterialQuadTest, TheMaterialQuadTakesItsCornersAsGiven) {
  PlantFloat(kMaterial + 4, 1.0f);
  PlantFloat(kMaterial + 8, 0.5f);
  PlantFloat(kMaterial + 12, 0.0f);
  PlantFloat(kMaterial + 16, 0.0f);
  passes::kDrawScreenMaterialQuad(-1.0f, 1.0f, 0.5f, -0.5f, 0, kMaterial);
  const float xs[4] = {-1, 1, 1, -1};
  const float ys[4] = {0.5f, 0.5f, -0.5f, -0.5f};
  const float us[4] = {0, 1, 1, 0};
  const float vs[4] = {1, 1, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RingFloat(0, i, 0), xs[i]);
    EXPECT_EQ(RingFloat(0, i, 4), ys[i]);
    EXPECT_EQ(RingFloat(0, i, 20), us[i]);
    EXPECT_EQ(RingFloat(0, i, 24), vs[i]);
    EXPECT_EQ(RingColour(0, i), 0xFFFF7F00u);
  }
}

// Without a material or for a target without width or height nothing is drawn or made current.
TEST_F(ScreenMaterialQuadTest, ATargetWithoutSizeOrNoMaterialDrawsNothing) {
  PlantU32(kContext + 0x5A644, 0x12345678);
  passes::kDrawScreenRectQuad(kMetrics, 0, 8, 0, 8, 1, 0, 0, 1, 0);
  passes::kDrawScreenMaterialQuad(0, 1, 0, 1, 0, 0);
  const uint32_t sizes[][2] = {{0, 128}, {256, 0}};
  for (const auto& size : sizes) {
    PlantMetrics(size[0], size[1], 0, 0);
    Draw(0, 8, 0, 8);
  }
  EXPECT_TRUE(applied_.empty());
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
}

}  // namespace
