// Text as quads of the font material: a pen 50 pixels right of x stepping 8 pixels a character,
// 8 x 16 cells of a 640 x 480 layout scaled to view 0, each glyph's 8 x 16 texels from its table
// entry (byte column / 2, row); characters without a glyph skipped but stepped over; the text
// read to its length bound; nothing without view 0; the text entry point drawing through it.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render_passes_screen_quad_fixture.h"

namespace {

using namespace tavo::render::geometry;
using tavo::render::passes::ScreenQuadPairs;

constexpr uint32_t kFontMaterialWord = 0x82AABB58;
constexpr uint32_t kFontTextureWord = 0x82AABB5C;
constexpr uint32_t kFontAvailable = 0x82CDF610;
constexpr uint32_t kGlyphTable = 0x82CDE940 + 8;  // after the bitmap and its pitch

struct Quad {
  float left, right, top, bottom, u_right, u_left, v_bottom_flipped, v_top_flipped;
};

class GlyphQuadTest : public tavo::test::ScreenQuadFixture {
 protected:
  static constexpr uint32_t kFontMaterial = kWork + 0x100;
  static constexpr uint32_t kFontTexture = kWork + 0x200;  // a 336-byte texture record
  static constexpr uint32_t kText = kScratch + 0x10000;

  void SetUp() override {
    ScreenQuadFixture::SetUp();
    PlantView(1280, 720, 0, 0);  // the layout scaled by 2 across and 1.5 down
    PlantU32(kFontMaterial, 0);
    for (uint32_t i = 0; i < 336; i += 4) PlantU32(kFontTexture + i, 0);
    PlantTextureSize(128, 64);
    PlantU32(kFontTextureWord, kFontTexture);
    PlantU32(kFontMaterialWord, kFontMaterial);
    PlantU32(kFontAvailable, 0);
    for (uint32_t c = 0; c < 128; ++c) PlantGlyph(c, 0xFFFF, -1);
    PlantGlyph('A', 16, 16);   // texels 8..15 across, 16..31 down
    PlantGlyph('R', 240, 48);  // the texture's last column and lines
    PlantGlyph('S', 242, 0);   // one texel past the right edge
    PlantGlyph('T', 0, 49);    // one line past the bottom
    PlantGlyph('U', 0, -2);    // no negative row names a line
  }

  void TearDown() override {
    PlantU32(kFontTextureWord, 0);
    PlantU32(kFontMaterialWord, 0);
    PlantU32(kFontAvailable, 0);
    ScreenQuadFixture::TearDown();
  }

  // The texture record's size, height first (+24, +26).
  void PlantTextureSize(uint16_t width, uint16_t height) {
    PlantU16(kFontTexture + 24, height);
    PlantU16(kFontTexture + 26, width);
  }
  void PlantGlyph(uint32_t c, uint16_t column, int16_t row) {
    PlantU16(kGlyphTable + 4 * c, column);
    PlantU16(kGlyphTable + 4 * c + 2, static_cast<uint16_t>(row));
  }

  std::vector<ScreenQuadPairs> Quads(const std::string& text, int32_t x, int32_t y) {
    PlantString(kText, text);
    return TextGlyphQuads(kText, x, y, kView);
  }
};

void ExpectQuad(const ScreenQuadPairs& got, const Quad& want) {
  EXPECT_EQ(got.first[0], want.left);
  EXPECT_EQ(got.first[1], want.right);
  EXPECT_EQ(got.second[0], want.top);
  EXPECT_EQ(got.second[1], want.bottom);
  EXPECT_EQ(got.third[0], want.u_right);
  EXPECT_EQ(got.third[1], want.u_left);
  EXPECT_EQ(got.fourth[0], want.v_bottom_flipped);
  EXPECT_EQ(got.fourth[1], want.v_top_flipped);
}

TEST_F(GlyphQuadTest, EachGlyphMakesOneQuadAtThePen) {
  struct Case {
    const char* what;
    std::string text;
    int32_t x, y;
    std::vector<Quad> quads;
  };
  // 'A' at (10, 20): the pen at 60, x 120..136, y 30..54; u 16/128 and 8/128; v 16/64..32/64
  // passed as 1 - 0.5 and 1 - 0.25.
  const Quad a_at_60{120, 136, 30, 54, 0.125f, 0.0625f, 0.5f, 0.75f};
  const Case cases[] = {
      {"one glyph", "A", 10, 20, {a_at_60}},
      {"a character without a glyph is stepped over", "A?A", 10, 20,
       {a_at_60, {152, 168, 30, 54, 0.125f, 0.0625f, 0.5f, 0.75f}}},
      {"a code of 128 and above", "\xC8" "A", 10, 20,
       {{136, 152, 30, 54, 0.125f, 0.0625f, 0.5f, 0.75f}}},
      {"the texture's last texels", "R", -50, 0, {{0, 16, 0, 24, 1.0f, 0.9375f, 0.0f, 0.25f}}},
      {"texels past the right or the bottom edge, a negative row", "STU", 10, 20, {}},
      {"negative coordinates", "A", -70, -16, {{-40, -24, -24, 0, 0.125f, 0.0625f, 0.5f, 0.75f}}},
      {"nothing to draw", "", 10, 20, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ScreenQuadPairs> quads = Quads(c.text, c.x, c.y);
    ASSERT_EQ(quads.size(), c.quads.size());
    for (size_t i = 0; i < quads.size(); ++i) ExpectQuad(quads[i], c.quads[i]);
  }
}

TEST_F(GlyphQuadTest, ATextWithoutItsZeroIsReadToTheLengthBound) {
  const uint32_t length = static_cast<uint32_t>(kMaxTextLength) + 100;
  for (uint32_t i = 0; i < length; ++i) PlantU8(kText + i, 'A');
  PlantU8(kText + length, 0);
  const std::vector<ScreenQuadPairs> quads = TextGlyphQuads(kText, 0, 0, kView);
  ASSERT_EQ(quads.size(), kMaxTextLength);
  EXPECT_EQ(quads.back().first[0], 2.0f * (50 + 8 * (static_cast<float>(kMaxTextLength) - 1)));
}

TEST_F(GlyphQuadTest, NoViewSizeOrTextureSizeMakesNoQuads) {
  PlantView(0, 720, 0, 0);
  EXPECT_TRUE(Quads("AA", 0, 0).empty());
  PlantView(1280, 0, 0, 0);
  EXPECT_TRUE(Quads("AA", 0, 0).empty());
  PlantView(1280, 720, 0, 0);
  PlantTextureSize(0, 64);
  EXPECT_TRUE(Quads("AA", 0, 0).empty());
  PlantTextureSize(128, 0);
  EXPECT_TRUE(Quads("AA", 0, 0).empty());
  PlantTextureSize(128, 64);
  PlantU32(kFontTextureWord, 0);
  EXPECT_TRUE(Quads("AA", 0, 0).empty());
}

// A forged glyph table of the largest columns and rows, a font texture and a view of the largest
// sizes, and 100 KB of text without its zero, codes of 128 and above among them: at most the
// length bound of quads, every float finite; a 1 x 1 texture holds no glyph.
TEST_F(GlyphQuadTest, HostileTablesSizesAndTextsStayBounded) {
  for (uint32_t c = 0; c < 128; ++c) PlantGlyph(c, 0xFFFF, 0x7FFF);
  PlantTextureSize(0xFFFF, 0xFFFF);
  PlantView(0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFF, -0x7FFFFFFF - 1);
  const uint32_t length = 100 * 1024;
  for (uint32_t i = 0; i < length; ++i) PlantU8(kText + i, static_cast<uint8_t>(1 + i % 255));
  const std::vector<ScreenQuadPairs> quads = TextGlyphQuads(kText, 0x7FFFFFFF, 0x7FFFFFFF, kView);
  EXPECT_LE(quads.size(), kMaxTextLength);
  EXPECT_GT(quads.size(), 0u);
  for (const ScreenQuadPairs& q : quads) {
    const float all[8] = {q.first[0], q.first[1], q.second[0], q.second[1],
                          q.third[0], q.third[1], q.fourth[0], q.fourth[1]};
    for (const float f : all) EXPECT_TRUE(std::isfinite(f));
  }
  DrawDebugTextQuads(kText, 0x7FFFFFFF, -0x7FFFFFFF - 1);
  EXPECT_EQ(Draws().size(), quads.size());
  PlantTextureSize(1, 1);
  EXPECT_TRUE(TextGlyphQuads(kText, 0, 0, kView).empty());
}

// One draw a glyph with the font material on a copy of view 0, each reading the vertices the
// screen quad makes of that glyph's pairs.
TEST_F(GlyphQuadTest, TheQuadsAreDrawnOnView0WithTheFontMaterial) {
  PlantString(kText, "A?A");
  DrawDebugTextQuads(kText, 10, 20);
  ASSERT_EQ(copied_views_.size(), 1u);
  EXPECT_EQ(copied_views_[0], 0);
  ASSERT_EQ(applied_.size(), 2u);
  for (const Applied& a : applied_) EXPECT_EQ(a.material, kFontMaterial);
  ASSERT_EQ(Draws().size(), 2u);
  const std::vector<ScreenQuadPairs> quads = Quads("A?A", 10, 20);
  ASSERT_EQ(quads.size(), 2u);
  for (const ScreenQuadPairs& pairs : quads)
    tavo::render::passes::DrawScreenQuad(kView, pairs, kFontMaterial);
  ASSERT_EQ(Draws().size(), 4u);
  EXPECT_EQ(Draws()[0].vertex_hash, Draws()[2].vertex_hash);
  EXPECT_EQ(Draws()[1].vertex_hash, Draws()[3].vertex_hash);
  EXPECT_NE(Draws()[0].vertex_hash, Draws()[1].vertex_hash);
}

TEST_F(GlyphQuadTest, WithoutView0NothingIsDrawn) {
  view_present_ = false;
  PlantString(kText, "AAA");
  DrawDebugTextQuads(kText, 10, 20);
  EXPECT_EQ(copied_views_.size(), 1u);
  EXPECT_TRUE(applied_.empty());
  EXPECT_TRUE(Draws().empty());
}

// With the font available the text entry point draws the quads when the font texture and
// material both exist, and nothing (no fallback) when either is missing.
TEST_F(GlyphQuadTest, DrawTextDrawsThroughTheQuadsWithTheFont) {
  PlantU32(kFontAvailable, 1);
  PlantString(kText, "AAA");
  DrawText(kText, 0, 0);
  EXPECT_EQ(Draws().size(), 3u);
  EXPECT_EQ(applied_.size(), 3u);
  PlantU32(kFontMaterialWord, 0);
  DrawText(kText, 0, 0);
  PlantU32(kFontMaterialWord, kFontMaterial);
  PlantU32(kFontTextureWord, 0);
  DrawText(kText, 0, 0);
  EXPECT_EQ(Draws().size(), 3u);
  EXPECT_EQ(copied_views_.size(), 1u);
}

}  // namespace
