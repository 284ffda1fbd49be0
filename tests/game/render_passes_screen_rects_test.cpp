// The screen rectangles: the begin's mapping into pixels and its colour rule (white or black
// above the opaque threshold, else the render alpha and material colour as bytes, the gradient
// when switched on), the plain rectangle's corners and depth test, and the rotated one's corners.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;
namespace rs = vdk::graphics::rs;

class ScreenRectTest : public tavo::test::ScreenDrawFixture {
 protected:
  void SetUp() override {
    ScreenDrawFixture::SetUp();
    PlantMetrics(512, 512, 0, 0);
    PlantFloat(0x820092EC, 1.0f);
    PlantFloat(0x82010A78, 1.0f);
    PlantFloat(0x82009C4C, 0.5f);
    PlantFloat(0x82010A7C, 3.14159265f);
    PlantU8(0x82B3C260, 0);
  }
  void PlantColour(float red, float green, float blue) {
    PlantFloat(kMaterial + 4, red);
    PlantFloat(kMaterial + 8, green);
    PlantFloat(kMaterial + 12, blue);
  }
};

// (0.25, 0.5)..(0.75, 1) on 512 x 512 pixels: 128..384 across, 256..512 down, the whole texture
// with v = 1 on top.
TEST_F(ScreenRectTest, TheRectangleIsInPixelsWithTheWholeTexture) {
  passes::kDrawScreenRect(kMetrics, 0.25f, 0.5f, 0.75f, 1.0f, kMaterial);
  const float xs[4] = {128, 384, 384, 128};
  const float ys[4] = {256, 256, 512, 512};
  const float us[4] = {0, 1, 1, 0};
  const float vs[4] = {1, 1, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RingFloat(0, i, 0), xs[i]);
    EXPECT_EQ(RingFloat(0, i, 4), ys[i]);
    EXPECT_EQ(RingFloat(0, i, 20), us[i]);
    EXPECT_EQ(RingFloat(0, i, 24), vs[i]);
  }
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(ReadU32(kRingCount), 4u);
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBF7u);
  EXPECT_EQ(applied_[0].record, 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
}

// The depth test is off for the draw and on afterwards, on the device and in its cache word,
// whatever the cache said.
TEST_F(ScreenRectTest, TheDepthTestIsOnAfterTheDraw) {
  for (const uint32_t cached : {0u, 1u}) {
    SCOPED_TRACE(cached);
    PlantU32(kCacheDepthTest, cached);
    passes::kDrawScreenRect(kMetrics, 0, 0, 1, 1, kMaterial);
    EXPECT_EQ(ReadU32(kCacheDepthTest), 1u);
    EXPECT_EQ(RenderState(rs::kDepthEnable), 1u);
  }
}

// Render alpha above the threshold: white with a stage-0 texture, black without; at the
// threshold (not above) the bytes: alpha 0.5 -> 127, 1.5 -> 382 whose low byte is 0x7E, 0.25 ->
// 63, 0 -> 0.
TEST_F(ScreenRectTest, TheColourFollowsTheRenderAlphaAndTheMaterial) {
  struct Case {
    const char* what;
    float render_alpha;
    uint32_t texture;
    uint32_t colour;
  };
  const Case cases[] = {{"opaque with a texture", 0.75f, 0x1234, 0xFFFFFFFFu},
                        {"opaque without a texture", 0.75f, 0, 0xFF000000u},
                        {"at the threshold", 0.5f, 0x1234, 0x7F7E3F00u}};
  PlantColour(1.5f, 0.25f, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(kContext + 0x5A6CC, c.render_alpha);
    PlantU32(kMaterial + 0x68, c.texture);
    PlantU32(kRingCount, 0);
    passes::kDrawScreenRect(kMetrics, 0, 0, 1, 1, kMaterial);
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(RingColour(0, i), c.colour) << i;
  }
}

// With the gradient on, the top two corners are white and the bottom two the gradient bytes,
// both with the alpha of the context's colour word.
TEST_F(ScreenRectTest, TheGradientColoursTopAndBottom) {
  PlantU8(0x82B3C260, 1);
  PlantU8(0x82C3BE0C, 0x12);
  PlantU8(0x82C3BE0D, 0x34);
  PlantU8(0x82C3BE0E, 0x56);
  PlantU32(kContext + 0x5A660, 0x40ABCDEF);
  passes::kDrawScreenRect(kMetrics, 0, 0, 1, 1, kMaterial);
  EXPECT_EQ(RingColour(0, 0), 0x40FFFFFFu);
  EXPECT_EQ(RingColour(0, 1), 0x40FFFFFFu);
  EXPECT_EQ(RingColour(0, 2), 0x40123456u);
  EXPECT_EQ(RingColour(0, 3), 0x40123456u);
}

// The begin maps the four floats in place and leaves four coloured vertices locked for the caller.
TEST_F(ScreenRectTest, TheBeginMapsInPlace) {
  const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (uint32_t i = 0; i < 4; ++i)
    PlantFloat(kArgs + 4 * i, values[i]);
  passes::kBeginScreenQuad(kMetrics, kArgs, kArgs + 4, kArgs + 8, kArgs + 12, kMaterial);
  EXPECT_EQ(ReadFloat(kArgs), 128.0f);
  EXPECT_EQ(ReadFloat(kArgs + 4), 256.0f);
  EXPECT_EQ(ReadFloat(kArgs + 8), 384.0f);
  EXPECT_EQ(ReadFloat(kArgs + 12), 512.0f);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kRingCount), 0u);
  EXPECT_EQ(ReadU32(kRingData), kRingData0);
}

// Without rotation vertex n+1 lies at the angle of the diagonal, (right, bottom), and n+2 at
// minus that angle, (right, top), each divided by the size; u and v as the Part pairs them.
TEST_F(ScreenRectTest, TheRotatedRectangleKeepsItsCornersWithoutRotation) {
  passes::kDrawRotatedScreenRect(kMetrics, 0.25f, 0.5f, 0.75f, 1.0f, 0.125f, 0.875f, 0.25f, 0.5f,
                                 0.0f, kMaterial);
  EXPECT_NEAR(RingFloat(0, 1, 0), 384.0f / 512, 1e-6);
  EXPECT_NEAR(RingFloat(0, 1, 4), 512.0f / 512, 1e-6);
  EXPECT_NEAR(RingFloat(0, 2, 0), 384.0f / 512, 1e-6);
  EXPECT_NEAR(RingFloat(0, 2, 4), 256.0f / 512, 1e-6);
  const float us[4] = {0.125f, 0.875f, 0.875f, 0.125f};
  const float vs[4] = {0.5f, 0.5f, 0.75f, 0.75f};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(RingFloat(0, i, 20), us[i]) << i;
    EXPECT_EQ(RingFloat(0, i, 24), vs[i]) << i;
  }
  EXPECT_EQ(Draws().size(), 1u);
}

// Turned by an eighth of a turn (f9 = pi/4) the square 128..384 by 256..512 pixels, centre (256,
// 384) and radius 256 / sqrt(2), has its corners at the angles pi/2, 0, -pi/2 and pi: below, right
// of, above and left of the centre (the angle f9 enters negated).
TEST_F(ScreenRectTest, TheRotatedRectangleTurnsItsCornersAboutTheCentre) {
  passes::kDrawRotatedScreenRect(kMetrics, 0.25f, 0.5f, 0.75f, 1.0f, 0, 1, 0, 1,
                                 0.785398163f, kMaterial);
  const float r = 0.5f / std::sqrt(2.0f);
  const float xs[4] = {0.5f, 0.5f + r, 0.5f, 0.5f - r};
  const float ys[4] = {0.75f + r, 0.75f, 0.75f - r, 0.75f};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(RingFloat(0, i, 0), xs[i], 1e-5) << i;
    EXPECT_NEAR(RingFloat(0, i, 4), ys[i], 1e-5) << i;
  }
}

// A null material or metrics without size: nothing drawn or made current.
TEST_F(ScreenRectTest, ANullMaterialOrMetricsWithoutSizeDrawNothing) {
  PlantU32(kContext + 0x5A644, 0x12345678);
  passes::kDrawScreenRect(kMetrics, 0, 0, 1, 1, 0);
  passes::kDrawRotatedScreenRect(kMetrics, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0);
  PlantMetrics(0, 512, 0, 0);
  passes::kDrawScreenRect(kMetrics, 0, 0, 1, 1, kMaterial);
  PlantMetrics(512, 0, 0, 0);
  passes::kDrawRotatedScreenRect(kMetrics, 0, 0, 1, 1, 0, 1, 0, 1, 0, kMaterial);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
}

}  // namespace
