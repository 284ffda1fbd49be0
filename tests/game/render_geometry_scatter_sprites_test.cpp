// The scatter sprites' shared rules: the sprite sheet packed in the material's second colour z
// (material +28: bits 0..7 columns, 8..15 rows, 16..23 frames, each at least 1) and a frame's
// cell; the billboards' near fade by squared view depth; the colour word.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;

constexpr uint32_t kMaterial = 0x82600000;

class ScatterSpritesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
  }
};

TEST_F(ScatterSpritesTest, SheetLayoutsFromTheSecondColour) {
  struct Case {
    float packed;
    uint32_t columns, rows, frames;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0f, 1, 1, 1},                      // a 1 x 1 sheet of one frame
      {static_cast<float>(0x080204), 4, 2, 8},
      {static_cast<float>(0x080204) + 0.75f, 4, 2, 8},  // truncated
      {static_cast<float>(0x000300), 1, 3, 1},
      {nan, 1, 1, 1},                       // the smallest integer: all three bytes 0
      {3.0e9f, 0xFF, 0xFF, 0xFF},           // saturated at 0x7FFFFFFF
      {-1.0f, 0xFF, 0xFF, 0xFF},            // 0xFFFFFFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    PlantFloat(kMaterial + 28, c.packed);
    const geometry::SpriteSheet sheet = geometry::SpriteSheetOf(kMaterial);
    EXPECT_EQ(sheet.columns, c.columns);
    EXPECT_EQ(sheet.rows, c.rows);
    EXPECT_EQ(sheet.frames, c.frames);
    EXPECT_EQ(sheet.cell_width, 1.0f / static_cast<float>(c.columns));
    EXPECT_EQ(sheet.cell_height, 1.0f / static_cast<float>(c.rows));
  }
}

TEST_F(ScatterSpritesTest, FrameCellsRunAlongTheRowsFromTheTop) {
  PlantFloat(kMaterial + 28, static_cast<float>(0x080204));  // 4 columns, 2 rows, 8 frames
  const geometry::SpriteSheet sheet = geometry::SpriteSheetOf(kMaterial);
  struct Case {
    uint32_t frame;
    float left, right, top, bottom;
  };
  const Case cases[] = {{0, 0.0f, 0.25f, 1.0f, 0.5f},
                        {3, 0.75f, 1.0f, 1.0f, 0.5f},
                        {5, 0.25f, 0.5f, 0.5f, 0.0f},
                        {7, 0.75f, 1.0f, 0.5f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    const geometry::SpriteCell cell = geometry::SpriteSheetCell(sheet, c.frame);
    EXPECT_EQ(cell.left, c.left);
    EXPECT_EQ(cell.right, c.right);
    EXPECT_EQ(cell.top, c.top);
    EXPECT_EQ(cell.bottom, c.bottom);
  }
  // A 1 x 1 sheet spans the whole texture.
  PlantFloat(kMaterial + 28, 0.0f);
  const geometry::SpriteCell whole = geometry::SpriteSheetCell(geometry::SpriteSheetOf(kMaterial), 0);
  EXPECT_EQ(whole.left, 0.0f);
  EXPECT_EQ(whole.right, 1.0f);
  EXPECT_EQ(whole.top, 1.0f);
  EXPECT_EQ(whole.bottom, 0.0f);
}

TEST_F(ScatterSpritesTest, TheNearFadeHidesCloseSpritesAndGrowsWithDepth) {
  const float end = geometry::kNearFadeEnd;
  const float rate = geometry::kNearFadeRate;
  struct Case {
    float d2, alpha, expected;
  };
  const Case cases[] = {{0.0f, 0.8f, 0.0f},
                        {1.0f, 0.8f, 0.0f},
                        {2.0f, 0.8f, rate * (1.0f * 0.8f)},
                        {3.0f, 0.8f, rate * (2.0f * 0.8f)},
                        {end, 0.8f, 0.8f},
                        {100.0f, 0.8f, 0.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d2);
    EXPECT_EQ(geometry::NearFadedAlpha(c.d2, c.alpha), c.expected);
  }
  EXPECT_EQ(geometry::NearFadedAlpha(std::numeric_limits<float>::quiet_NaN(), 0.8f), 0.0f);
}

TEST_F(ScatterSpritesTest, ColourWordsTruncateEachChannel) {
  const float scale = geometry::kColourByteScale;
  EXPECT_EQ(geometry::ScatterColourWord(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(geometry::ScatterColourWord(0.5f, 0.0f, 1.0f, 0.25f),
            (static_cast<uint32_t>(0.5f * scale) << 24) | (0xFFu << 8) |
                static_cast<uint32_t>(0.25f * scale));
  // The channels are not masked: a value above a byte spills into the next one.
  EXPECT_EQ(geometry::ScatterColourWord(0.0f, 0.0f, 0.0f, 2.0f), 510u);
}

}  // namespace
