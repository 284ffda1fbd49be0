// The screen overlay (the default material's colour cleared, drawn at the opacity, the stored
// render alpha put back exactly) and the scrolled texture rectangle (the object's material, the
// texture shifted by the heading or not, the positions from the integer rectangle).
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;

class ScreenOverlayTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kDefaultMaterial = 0x82C3EBD0;
  static constexpr uint32_t kObject = kArgs;
  static constexpr uint32_t kRecord = kArgs + 0x40;
  static constexpr uint32_t kDirection = kArgs + 0x100;
  static constexpr uint32_t kRectangle = kArgs + 0x200;
  static constexpr uint32_t kPoints = kArgs + 0x300;

  void SetUp() override {
    ScreenDrawFixture::SetUp();
    PlantMetrics(512, 512, 0, 0);
    PlantFloat(0x820092EC, 1.0f);
    PlantFloat(0x82010A78, 1.0f);
    PlantFloat(0x82009C4C, 0.75f);
    PlantFloat(0x820104D4, 1.0f / 255);
    PlantFloat(0x8200F40C, 1.0f);
    PlantFloat(0x820106F4, 0.25f);
    PlantU32(kDefaultMaterial, kMaterial);
    PlantU32(kObject + 4, kRecord);
    PlantU32(kRecord + 0x80, kMaterial);
    PlantFloat(kDirection + 4, 0.0f);
    PlantFloat(kDirection + 8, 1.0f);
    PlantFloat(kDirection + 0x2C, 0.25f);
    const int32_t edges[4] = {10, 20, 30, 40};  // top, bottom, left, right
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kRectangle + 0x38 + 4 * i, edges[i]);
  }
};

// Opacity 127.5 in the callers' scale is 0.5 stored: at or below the opaque threshold the colour
// is the alpha byte over the cleared colour; afterwards the stored value is the one before, bit
// for bit.
TEST_F(ScreenOverlayTest, TheOverlayDrawsAtTheOpacityAndPutsTheAlphaBack) {
  PlantU32(kContext + 0x5A6CC, 0x3F2AAAAB);  // 2/3
  PlantFloat(kMaterial + 4, 0.5f);
  PlantFloat(kMaterial + 8, 0.5f);
  PlantFloat(kMaterial + 12, 0.5f);
  PlantFloat(kPoints, 0.25f);
  PlantFloat(kPoints + 4, 0.5f);
  PlantFloat(kPoints + 16, 0.75f);
  PlantFloat(kPoints + 20, 1.0f);
  passes::kDrawScreenOverlay(kPoints, kPoints + 16, 0, kMetrics, 127.5f);
  EXPECT_EQ(ReadFloat(kMaterial + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kMaterial + 8), 0.0f);
  EXPECT_EQ(ReadFloat(kMaterial + 12), 0.0f);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(RingColour(0, 0), 0x7F000000u);
  EXPECT_EQ(RingFloat(0, 0, 0), 128.0f);
  EXPECT_EQ(RingFloat(0, 2, 4), 512.0f);
  EXPECT_EQ(ReadU32(kContext + 0x5A6CC), 0x3F2AAAABu);
}

// With the compared value above the limit there is no heading shift: the texture runs 0..1 across
// and t..t + 1 down, turned by two onto the corners; the positions are the rectangle's.
TEST_F(ScreenOverlayTest, TheScrolledRectangleWithoutHeading) {
  PlantFloat(kDirection + 0xC, 2.0f);
  PlantU32(kContext + 0x5A6B8, 7);
  EXPECT_EQ(passes::kDrawScrolledTextureRect(kObject, kDirection, kRectangle), 1u);
  const float xs[4] = {30, 40, 40, 30};
  const float ys[4] = {10, 10, 20, 20};
  const float us[4] = {1, 0, 0, 1};
  const float vs[4] = {1.25f, 1.25f, 0.25f, 0.25f};
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RingFloat(0, i, 0), xs[i]);
    EXPECT_EQ(RingFloat(0, i, 4), ys[i]);
    EXPECT_EQ(RingFloat(0, i, 20), us[i]);
    EXPECT_EQ(RingFloat(0, i, 24), vs[i]);
  }
  ASSERT_EQ(prepared_.size(), 1u);
  EXPECT_EQ(prepared_[0].material, kMaterial);
  EXPECT_EQ(prepared_[0].material_flags, 0xFFFFFBFFu);
  EXPECT_EQ(ReadU32(kContext + 0x5A6B8), 7u);
  EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), 1.0f);
}

// At or below the limit the shift is minus the factor times the heading atan2(y, x).
TEST_F(ScreenOverlayTest, TheScrolledRectangleShiftsByTheHeading) {
  PlantFloat(kDirection + 0xC, 1.0f);
  ASSERT_EQ(passes::kDrawScrolledTextureRect(kObject, kDirection, kRectangle), 1u);
  const float s = -(0.25f * static_cast<float>(std::atan2(1.0, 0.0)));
  EXPECT_FLOAT_EQ(RingFloat(0, 2, 20), s);
  EXPECT_FLOAT_EQ(RingFloat(0, 3, 20), s + 1.0f);
}

TEST_F(ScreenOverlayTest, AnObjectWithoutMaterialDrawsNothing) {
  PlantU32(kRecord + 0x80, 0);
  PlantU32(kContext + 0x5A644, 0x12345678);
  EXPECT_EQ(passes::kDrawScrolledTextureRect(kObject, kDirection, kRectangle), 0u);
  EXPECT_EQ(passes::kDrawScrolledTextureRect(0, kDirection, kRectangle), 0u);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
}

}  // namespace
