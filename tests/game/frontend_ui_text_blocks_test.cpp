// Text blocks: lines split at "\l" and aligned by "\j" prefixes, the "\hm" cap on the line
// advance, the line buffer's bound, range tracking's first-line widening, the phase, and the
// drawing wrappers. The view is 1024 x 512 and a descriptor at (0.25, 0.5) starts at pixel
// (256, 256); a glyph's quad spans its advance and rises its height above the baseline; a line
// advances by its tallest glyph plus the gap 4, at least the font's "a" (12) plus 4.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_text_blocks_fixture.h"
#include "render/geometry/geometry_records.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::GlyphCorner;
using CornerList = std::vector<GlyphCorner>;

class FrontendUiTextBlocksTest : public tavo::test::TextBlockFixture {
 protected:
  void DrawBlock(const std::string& text, uint8_t state = 0) {
    PlantString(kText, text);
    PlantDescriptor(kDescriptor, kText, 0.25f, 0.5f, 0x00FF8040, 200, state);
    ui::DrawTextBlock(kView, kDescriptor);
  }
};

TEST_F(FrontendUiTextBlocksTest, LinesAlignLeftCentredAndRightByTheirPrefix) {
  struct Case {
    const char* text;
    CornerList corners;
  };
  const Case cases[] = {
      // Left: two A side by side; the second line one advance (20 + 4) lower.
      {"AA\\lA", {{256, 236}, {266, 236}, {256, 260}}},
      // "\jc" on the second line: the first stays left, the second and third are centred (half
      // their measured width to the left).
      {"AA\\l\\jcB\\lA", {{256, 236}, {266, 236}, {253, 272}, {251, 276}}},
      // Right: the measured width (16, then 6) to the left.
      {"\\jrAB\\lB", {{240, 236}, {250, 248}, {250, 272}}},
      // Centre, then left again.
      {"\\jcA\\l\\jlA", {{251, 236}, {256, 260}}},
      // "\jq" is no alignment: the line is drawn from its fourth character, still centred.
      {"\\jcA\\l\\jqA", {{251, 236}, {251, 260}}},
  };
  for (const Case& c : cases) {
    sprites_.Clear();
    DrawBlock(c.text);
    EXPECT_EQ(Corners(), c.corners) << c.text;
  }
}

TEST_F(FrontendUiTextBlocksTest, TheBlockPrefixCapsEveryLineAdvance) {
  struct Case {
    const char* text;
    float second_top;  // the top of the glyph on the second line
  };
  const Case cases[] = {
      {"A\\lA", 260},         // uncapped: 256 + 24 - 20
      {"\\HM12:A\\lA", 248},  // capital letters; 256 + 12 - 20
      {"\\hm12:A\\lA", 248},
      {"\\hm 7:A\\lA", 243},  // the scan skips white space
      {"\\hm30:A\\lA", 260},  // a cap above the advance changes nothing
      {"\\hm0:A\\lA", 260},   // 0 and negative numbers leave it uncapped
      {"\\hm-5:A\\lA", 260},
      {"\\hm:A\\lA", 260},            // no number
      {"\\hmA\\lA", 260},             // no colon: the text goes on after the prefix
      {"\\hm4294967301:A\\lA", 260},  // saturates at the largest integer (no wrap to 5)
  };
  for (const Case& c : cases) {
    sprites_.Clear();
    DrawBlock(c.text);
    ASSERT_EQ(sprites_.quads.size(), 2u) << c.text;
    EXPECT_EQ(sprites_.quads[0].top, 236.0f) << c.text;
    EXPECT_EQ(sprites_.quads[1].top, c.second_top) << c.text;
  }
}

TEST_F(FrontendUiTextBlocksTest, ALineOfSmallGlyphsAdvancesByTheLetterA) {
  // B is 8 high: 8 + 4 is less than a's 12 + 4, so the second line starts 16 lower.
  DrawBlock("B\\lB");
  EXPECT_EQ(Corners(), (CornerList{{256, 248}, {256, 264}}));
  // A tall glyph advances by itself: 30 + 4.
  sprites_.Clear();
  DrawBlock("C\\lB");
  EXPECT_EQ(Corners(), (CornerList{{256, 226}, {256, 282}}));
}

TEST_F(FrontendUiTextBlocksTest, ALineLongerThanTheBufferIsCut) {
  // 400 A on one line: 319 are drawn and the constants after the buffer stay as planted.
  DrawBlock(std::string(400, 'A').append("\\lB"));
  ASSERT_EQ(sprites_.quads.size(), 320u);
  EXPECT_EQ(sprites_.quads[318].left, 256.0f + 318 * 10);
  EXPECT_EQ(sprites_.quads[319].top, 272.0f);  // the B of the next line
  EXPECT_EQ(ReadU8(kLineBuffer + 319), 0u);
  EXPECT_EQ(ReadFloat(kPhaseStep), 0.25f);
  EXPECT_EQ(ReadFloat(kColourUnit), 1.0f / 256);
}

TEST_F(FrontendUiTextBlocksTest, ABareAlignmentCodeEndsItsLine) {
  // The buffer still holds a longer earlier line; "\j" with nothing after it draws none of it.
  DrawBlock("AAAAA");
  sprites_.Clear();
  DrawBlock("B\\l\\j");
  EXPECT_EQ(Corners(), (CornerList{{256, 248}}));
}

TEST_F(FrontendUiTextBlocksTest, ATextRunningIntoMissingMemoryEndsThere) {
  // Three characters at the very end of the committed image region, no terminator.
  constexpr uint32_t kEdge = 0x82CE0000 - 3;
  PlantBytes(kEdge, std::vector<uint8_t>{'A', 'A', 'A'});
  PlantDescriptor(kDescriptor, kEdge, 0.25f, 0.5f, 0, 255, 0);
  ui::DrawTextBlock(kView, kDescriptor);
  EXPECT_EQ(Corners(), (CornerList{{256, 236}, {266, 236}, {276, 236}}));
}

TEST_F(FrontendUiTextBlocksTest, MaterialColourAndAlphaComeFromTheDescriptor) {
  DrawBlock("A");
  ASSERT_FALSE(sprites_.colours.empty());
  const tavo::test::RecordedColour& c = sprites_.colours[0];
  EXPECT_EQ(c.material, kMaterial);
  EXPECT_EQ(c.rgba[0], 255.0f / 256);
  EXPECT_EQ(c.rgba[1], 128.0f / 256);
  EXPECT_EQ(c.rgba[2], 64.0f / 256);
  EXPECT_EQ(c.rgba[3], 1.0f);
  ASSERT_FALSE(sprites_.alphas_set.empty());
  EXPECT_EQ(sprites_.alphas_set[0], 200.0);
  // The scales end at the default and the global scales neutral.
  EXPECT_EQ(ReadFloat(kStyleWidth), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleHeight), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleVertical), 1.0f);
  EXPECT_EQ(ReadU32(kCurrentView), kView);
}

TEST_F(FrontendUiTextBlocksTest, AStateByteTakesTheDefaultScale) {
  PlantString(kText, "A");
  PlantDescriptor(kDescriptor, kText, 0.25f, 0.5f, 0, 255, 0);
  PlantFloat(kDescriptor + 16, 2.0f);
  ui::DrawTextBlock(kView, kDescriptor);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].right - sprites_.quads[0].left, 20.0f);  // twice the advance
  sprites_.Clear();
  PlantU8(kDescriptor + 27, 2);  // fading out
  ui::DrawTextBlock(kView, kDescriptor);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].right - sprites_.quads[0].left, 10.0f);
}

TEST_F(FrontendUiTextBlocksTest, RangeTrackingWidensTheYRangeOnceAtTheFirstLine) {
  struct Case {
    float y_min, y_max;  // planted
    float want_y_min, want_y_max;
  };
  const Case cases[] = {
      {5000, -5000, 256, 256},  // lowered and raised to the first line's position
      {100, 400, 100, 400},     // already covering it
      {300, 300, 256, 300},
  };
  for (const Case& c : cases) {
    sprites_.Clear();
    PlantRange(5000, c.y_min, -5000, c.y_max);
    PlantU32(kTracking, 1);
    DrawBlock("z\\lz");  // z is absent: the glyphs widen nothing
    EXPECT_TRUE(sprites_.quads.empty());
    EXPECT_EQ(ReadFloat(kRange + 4), c.want_y_min);
    EXPECT_EQ(ReadFloat(kRange + 12), c.want_y_max);
  }
}

TEST_F(FrontendUiTextBlocksTest, ThePhaseGrowsByItsStepAtEveryBlock) {
  PlantFloat(kPhase, 1.0f);
  DrawBlock("A");
  EXPECT_EQ(ReadFloat(kPhase), 1.25f);
  // A descriptor without text still grows it, sets the colour and alpha, and draws nothing.
  sprites_.Clear();
  PlantDescriptor(kDescriptor, 0, 0.25f, 0.5f, 0x00010203, 17, 0);
  ui::DrawTextBlock(kView, kDescriptor);
  EXPECT_EQ(ReadFloat(kPhase), 1.5f);
  EXPECT_TRUE(sprites_.quads.empty());
  ASSERT_EQ(sprites_.colours.size(), 1u);
  EXPECT_EQ(sprites_.colours[0].rgba[2], 3.0f / 256);
  ASSERT_EQ(sprites_.alphas_set.size(), 1u);
  EXPECT_EQ(sprites_.alphas_set[0], 17.0);
}

TEST_F(FrontendUiTextBlocksTest, TextAtAPointTakesTheDefaultColourAndFullAlpha) {
  PlantString(kText, "A");
  PlantU32(kDefaultColour, 0x00800000);
  PlantU32(kTracking, 1);
  ui::DrawTextAt(kView, kText, 0.5f, 0.25f, 0.0f);
  EXPECT_EQ(ReadU32(kTracking), 0u);  // tracking is cleared: the text is drawn
  EXPECT_EQ(Corners(), (CornerList{{512, 108}}));
  ASSERT_FALSE(sprites_.colours.empty());
  EXPECT_EQ(sprites_.colours[0].rgba[0], 0.5f);
  EXPECT_EQ(sprites_.alphas_set.at(0), 255.0);
  // A null text does nothing at all.
  sprites_.Clear();
  PlantFloat(kPhase, 0.0f);
  ui::DrawTextAt(kView, 0, 0.5f, 0.25f, 0.0f);
  EXPECT_TRUE(sprites_.events.empty());
  EXPECT_EQ(ReadFloat(kPhase), 0.0f);
}

TEST_F(FrontendUiTextBlocksTest, ColouredTextThroughItsEntryKeepsTheDefaultColour) {
  PlantString(kText, "A");
  PlantU32(kDefaultColour, 0x00123456);
  ui::kDrawColouredTextAt(kView, kText, 0.25f, 0.5f, 0.0f, 0x00004000);
  EXPECT_EQ(Corners(), (CornerList{{256, 236}}));
  ASSERT_FALSE(sprites_.colours.empty());
  EXPECT_EQ(sprites_.colours[0].rgba[0], 0.0f);
  EXPECT_EQ(sprites_.colours[0].rgba[1], 0.25f);
  EXPECT_EQ(ReadU32(kDefaultColour), 0x00123456u);
}

TEST_F(FrontendUiTextBlocksTest, TheMainViewNeedsTheTextMaterial) {
  PlantString(kText, "A");
  PlantView(kEngineViews, 512, 256);  // the engine's first view: half the planted one
  PlantU32(kMaterialWord, 0);
  PlantFloat(kPhase, 0.0f);
  EXPECT_EQ(ui::DrawTextOnMainView(kText, 1, 2, 3, 0x00FFFFFF, 0.25f, 0.5f, 0.0f), 0u);
  EXPECT_TRUE(sprites_.events.empty());
  EXPECT_EQ(ReadFloat(kPhase), 0.0f);

  PlantU32(kMaterialWord, kMaterial);
  EXPECT_EQ(ui::DrawTextOnMainView(kText, 1, 2, 3, 0x00FFFFFF, 0.25f, 0.5f, 0.0f), 1u);
  ASSERT_EQ(sprites_.quads.size(), 1u);
  EXPECT_EQ(sprites_.quads[0].view, kEngineViews);
  EXPECT_EQ(sprites_.quads[0].left, 128.0f);
  EXPECT_EQ(sprites_.quads[0].top, 128.0f - 10);  // the A is 10 high on this view
}

// The text is drawn with the material the renderer's start-up makes from the font image (its
// font material word); no other code makes a text material, so text drawn with any other word
// would never show.
TEST_F(FrontendUiTextBlocksTest, TextIsDrawnWithTheRenderersFontMaterial) {
  PlantString(kText, "AB");
  PlantU32(tavo::render::geometry::kFontMaterial.address(), kMaterial);
  ui::DrawTextAt(kView, kText, 0.25f, 0.5f, 0.0f);
  ASSERT_EQ(sprites_.quads.size(), 2u);
  for (const auto& quad : sprites_.quads) EXPECT_EQ(quad.material, kMaterial);
  EXPECT_EQ(ui::DrawTextOnMainView(kText, 1, 2, 3, 0x00FFFFFF, 0.25f, 0.5f, 0.0f), 1u);
}

TEST_F(FrontendUiTextBlocksTest, AShadowIsDrawnFirstInNearBlackOffsetRightAndDown) {
  PlantString(kText, "A");
  ui::DrawShadowedText(kView, kText, 0.25f, 0.5f, 0.0f, 0x00FF0000);
  // The offset 0.125 is 128 pixels across and 64 down.
  EXPECT_EQ(Corners(), (CornerList{{384, 300}, {256, 236}}));
  ASSERT_EQ(sprites_.quads.size(), 2u);
  EXPECT_EQ(sprites_.quads[0].colour[0], 1.0f / 256);
  EXPECT_EQ(sprites_.quads[0].colour[1], 1.0f / 256);
  EXPECT_EQ(sprites_.quads[1].colour[0], 255.0f / 256);
  EXPECT_EQ(sprites_.quads[1].colour[1], 0.0f);
}

TEST_F(FrontendUiTextBlocksTest, TextWithAnAlphaTakesItsLowByte) {
  PlantString(kText, "A");
  ui::DrawTextWithAlpha(kView, 7, 8, kText, 0x00000080, 300, 0.25f, 0.5f);
  EXPECT_EQ(Corners(), (CornerList{{256, 236}}));
  EXPECT_EQ(sprites_.alphas_set.at(0), 44.0);
  EXPECT_EQ(sprites_.colours.at(0).rgba[2], 0.5f);
}

}  // namespace
