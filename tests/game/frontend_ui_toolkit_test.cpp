// The drawing toolkit: shadowed texts at their positions, measurement in screen units whatever
// the view's size, the bounded line format, the pulsing sprite's shrink and growth with its reset.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

// Checks the basic drawing calls by planting words in guest memory, calling the toolkit and
// comparing what the recorder in ui_ captured. The recorder keeps adding calls until it is
// cleared, so tests that draw in a loop clear it before every pass. The pulse scale and direction
// live in guest words that carry over from one draw to the next, which is why the pulse tests
// plant both first. The fixture's constants are exact binary fractions, so floats can be compared
// with EXPECT_EQ rather than with a tolerance.
class FrontendUiToolkitTest : public tavo::test::UiToolkitTest {};

TEST_F(FrontendUiToolkitTest, AUiTextIsDrawnOverItsShadowOnTheCurrentView) {
  const uint32_t text = FreeText(0, "PLAY");
  ui::DrawUiText(text, 0xFFF5E9CF, 100.0f, 50.0f);
  const std::vector<UiDrawCall> texts = ui_.Of(UiCall::kText);
  ASSERT_EQ(texts.size(), 2u);
  // The shadow has to be recorded first, or it would cover the text. With the planted offset of 2
  // it lands at (100 + 2, 50 + 2).
  EXPECT_EQ(texts[0].colour, 0xFF010101u);
  EXPECT_EQ(texts[0].f[0], 102.0f);
  EXPECT_EQ(texts[0].f[1], 52.0f);
  EXPECT_EQ(texts[1].colour, 0xFFF5E9CFu);
  EXPECT_EQ(texts[1].f[0], 100.0f);
  EXPECT_EQ(texts[1].f[1], 50.0f);
  EXPECT_EQ(texts[1].f[2], 0.0f);
  EXPECT_EQ(texts[1].view, kView);
  EXPECT_EQ(texts[1].text, "PLAY");
}

TEST_F(FrontendUiToolkitTest, AChosenShadowColourComesFirstAtTheShadowOffset) {
  const uint32_t text = FreeText(0, "BACK");
  ui::DrawUiTextShadowColour(text, 0xFFFFDA00, 0xFF112233, 30.0f, 40.0f);
  const std::vector<UiDrawCall> texts = ui_.Of(UiCall::kText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].colour, 0xFF112233u);
  EXPECT_EQ(texts[0].f[0], 32.0f);
  EXPECT_EQ(texts[0].f[1], 42.0f);
  EXPECT_EQ(texts[1].colour, 0xFFFFDA00u);
  EXPECT_EQ(texts[1].f[0], 30.0f);
  EXPECT_EQ(texts[1].f[1], 40.0f);
  EXPECT_EQ(texts[1].view, kView);
}

TEST_F(FrontendUiToolkitTest, AMeasurementIsTheSameInScreenUnitsOnAnyViewSize) {
  // Glyph metrics that scale with the view: 10 pixels a character and 20 high on 1280 x 640,
  // half that on 640 x 320.
  const uint32_t small_view = 0x82C96100;
  PlantView(small_view, 640, 320);
  measure_ = [this](const std::string& text) {
    // The metrics follow the view word in guest memory, so replanting that word changes both the
    // view the toolkit divides by and the pixels reported here.
    const float per_pixel = ReadU32(kCurrentTextView) == kView ? 1.0f : 0.5f;
    return std::pair<float, float>{10.0f * per_pixel * static_cast<float>(text.size()),
                                   20.0f * per_pixel};
  };
  const uint32_t text = FreeText(0, "ABCD");
  const ui::UiTextSize large = ui::MeasureUiText(text);
  PlantU32(kCurrentTextView, small_view);
  const ui::UiTextSize small = ui::MeasureUiText(text);
  EXPECT_EQ(large.width, 20.0f);  // 40 pixels of 1280, the view 640 units wide
  EXPECT_EQ(large.height, 20.0f);
  // Half the pixels on half the view: 4 characters x 5 = 20 pixels, and 20 x 640 / 640 = 20 units,
  // the same as 40 x 640 / 1280 on the large view.
  EXPECT_EQ(small.width, 20.0f);
  EXPECT_EQ(small.height, 20.0f);
}

TEST_F(FrontendUiToolkitTest, WithoutACurrentViewNothingIsReadThroughAddressZero) {
  // No view yet: the view reads as one of no size (a rectangle of no pixels, an extent the
  // division leaves without a finite value) instead of a read at address 8.
  PlantU32(kCurrentTextView, 0);
  const ui::UiTextSize size = ui::MeasureUiText(FreeText(0, "AB"));
  // The fixture's 20 measured pixels are divided by a width of zero. The check accepts an infinity
  // as well as a NaN.
  EXPECT_FALSE(std::isfinite(size.width));
  ui::FillUiRect(64.0f, 128.0f, 32.0f, 96.0f, 0xFF000000);
  const std::vector<UiDrawCall> rects = ui_.Of(UiCall::kRectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(std::vector<float>(rects[0].f.begin(), rects[0].f.begin() + 4),
            (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(FrontendUiToolkitTest, AFormattedLineIsCutToItsBufferAndTerminated) {
  const uint32_t buffer = 0x82C97000;
  const uint32_t format = FreeText(0, "<%s>");
  const uint32_t long_text = FreeText(1, std::string(100, 'x'));
  for (uint32_t i = 0; i < 80; ++i)
    PlantU8(buffer + i, 0xEE);
  ui::FormatUiLine(buffer, 64, format, {long_text});
  // 64 bytes hold "<", 62 of the 100 x characters and the terminator, so the closing ">" is lost
  // too.
  EXPECT_EQ(ReadString(buffer, 200), "<" + std::string(62, 'x'));
  EXPECT_EQ(ReadU8(buffer + 63), 0u);
  EXPECT_EQ(ReadU8(buffer + 64), 0xEEu);  // nothing past the buffer
  // The short line goes over the long one. Without a terminator of its own after "<ok>", the old x
  // characters would be read as part of it.
  ui::FormatUiLine(buffer, 64, format, {FreeText(2, "ok")});
  EXPECT_EQ(ReadString(buffer), "<ok>");
}

TEST_F(FrontendUiToolkitTest, APulsingSpriteShrinksToTheMinimumAndGrowsBack) {
  // Default scale 1, step 0.25, minimum 0.5, centring 0.5; an 80 x 40 sprite at (100, 200).
  PlantFloat(kPulseScale, 1.0f);
  PlantU32(kPulseGrowing, 0);
  const uint32_t material = 0x82C98000;
  // The scale each frame is drawn at. A draw uses the stored scale and steps it afterwards, so the
  // first frame shows 1.0 although the word already holds 0.75 when the call returns. Direction
  // turns on reaching 0.5 and again on reaching 1.0.
  const std::vector<float> scales = {1.0f, 0.75f, 0.5f, 0.75f, 1.0f, 0.75f};
  for (size_t frame = 0; frame < scales.size(); ++frame) {
    ui_.Clear();
    ui::DrawPulsingSprite(kView, 100.0f, 200.0f, 180.0f, 240.0f, 0.25f, 0.5f, 0.0f, 1.0f, material);
    const std::vector<UiDrawCall> sprites = ui_.Of(UiCall::kSprite);
    ASSERT_EQ(sprites.size(), 1u) << frame;
    const float s = scales[frame];
    // The size lost is split evenly, which keeps the centre at (140, 220). At scale 0.5 the sprite
    // is 40 x 20: left = 100 + (80 - 40) x 0.5 = 120, right = 160, top = 210, bottom = 230.
    const float left = 100.0f + (80.0f - 80.0f * s) * 0.5f;
    const float top = 200.0f + (40.0f - 40.0f * s) * 0.5f;
    EXPECT_EQ(sprites[0].f[0], left) << frame;
    EXPECT_EQ(sprites[0].f[1], top) << frame;
    EXPECT_EQ(sprites[0].f[2], left + 80.0f * s) << frame;
    EXPECT_EQ(sprites[0].f[3], top + 40.0f * s) << frame;
    // The texture coordinates stay as passed at every scale, so the picture is squeezed rather
    // than cropped.
    EXPECT_EQ(sprites[0].f[4], 0.25f);
    EXPECT_EQ(sprites[0].f[5], 0.5f);
    EXPECT_EQ(sprites[0].f[6], 0.0f);
    EXPECT_EQ(sprites[0].f[7], 1.0f);
    EXPECT_EQ(sprites[0].material, material);
    EXPECT_EQ(sprites[0].view, kView);
  }
  EXPECT_EQ(ReadFloat(kPulseScale), 0.5f);  // at the minimum again, turned to grow
  EXPECT_EQ(ReadU32(kPulseGrowing), 1u);
}

TEST_F(FrontendUiToolkitTest, AResetRestartsThePulseAtTheDefaultScaleInItsDirection) {
  // Growing at the minimum: the reset puts the scale back to 1 and the flag keeps growing, so
  // the next step passes the default scale and turns it round.
  PlantFloat(kPulseScale, 0.5f);
  PlantU32(kPulseGrowing, 1);
  ui::ResetSpritePulse();
  EXPECT_EQ(ReadFloat(kPulseScale), 1.0f);
  EXPECT_EQ(ReadU32(kPulseGrowing), 1u);
  ui::DrawPulsingSprite(kView, 0.0f, 0.0f, 40.0f, 40.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0x82C98000);
  // Drawn at the reset scale of 1, before the step. A draw at 1.25 would have put the right edge
  // at -5 + 50 = 45.
  EXPECT_EQ(ui_.Of(UiCall::kSprite)[0].f[2], 40.0f);
  EXPECT_EQ(ReadFloat(kPulseScale), 1.25f);
  EXPECT_EQ(ReadU32(kPulseGrowing), 0u);
}

TEST_F(FrontendUiToolkitTest, AFilledRectangleTakesItsAlphaFromTheColourAndRestoresFullAlpha) {
  const uint32_t fill = 0x82C98100;
  PlantU32(kFillMaterialWord, fill);
  // Both horizontal edges come before the vertical ones here, unlike the left, top, right, bottom
  // order of the sprite and frame calls.
  ui::FillUiRect(64.0f, 128.0f, 32.0f, 96.0f, 0x80FF0000);
  ASSERT_EQ(ui_.Kinds(),
            (std::vector<UiCall>{UiCall::kSetAlpha, UiCall::kRectangle, UiCall::kSetAlpha}));
  // The top byte of the colour, 0x80, is 128. The alpha is set before the rectangle and put back
  // to 255 after it, so later draws do not inherit the half transparency.
  EXPECT_EQ(ui_.calls[0].f[0], 128.0f);
  const UiDrawCall& r = ui_.calls[1];
  // Screen units times the view's pixels (1280 x 640) times 0.25.
  EXPECT_EQ(std::vector<float>(r.f.begin(), r.f.begin() + 4),
            (std::vector<float>{20480, 40960, 5120, 15360}));
  EXPECT_EQ(r.material, fill);
  EXPECT_EQ(r.colour, 0x80FF0000u);
  EXPECT_EQ(r.view, kView);
  EXPECT_EQ(r.render_alpha, 128.0f);
  EXPECT_EQ(ui_.calls[2].f[0], 255.0f);
}

TEST_F(FrontendUiToolkitTest, TheFrameIsNinePiecesOfTheAtlasGrid) {
  PlantU32(kIconMaterialWord, kIconMaterial);
  ui::DrawUiFrame(100.0f, 200.0f, 300.0f, 260.0f);
  const std::vector<UiDrawCall> sprites = ui_.Of(UiCall::kSprite);
  ASSERT_EQ(sprites.size(), 9u);
  // Border 6: the rectangle's cuts; the atlas cuts u 0, 1/8, 3/8, 1/2 and v 1/2, 5/8, 7/8, 1.
  const float xs[4] = {100, 106, 294, 300};
  const float ys[4] = {200, 206, 254, 260};
  const float us[4] = {0.0f, 0.125f, 0.375f, 0.5f};
  const float vs[4] = {0.5f, 0.625f, 0.875f, 1.0f};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // The pieces are expected row by row from the top left. The middle one, index 4, covers
      // (106, 206) to (294, 254) with u 1/8 to 3/8 and v 5/8 to 7/8, so corners keep their 6-unit
      // size while the rest stretches.
      const UiDrawCall& c = sprites[3 * row + column];
      EXPECT_EQ(std::vector<float>(c.f.begin(), c.f.begin() + 8),
                (std::vector<float>{xs[column], ys[row], xs[column + 1], ys[row + 1], us[column],
                                    us[column + 1], vs[row], vs[row + 1]}))
          << row << column;
      EXPECT_EQ(c.material, kIconMaterial);
      EXPECT_EQ(c.view, kView);
    }
  }
}

TEST_F(FrontendUiToolkitTest, TheScrollMarkersShowWhatLiesAboveAndBelow) {
  PlantU32(kIconMaterialWord, kIconMaterial);
  struct Case {
    uint32_t items, rows, first;
    bool above, below;
  };
  // The upper marker needs a first row above 0, the lower one needs first + rows < items. With 9
  // items and 4 rows, first 5 ends exactly at 9 and shows no lower marker, while first 2 ends at 6
  // and shows both.
  const std::vector<Case> cases = {
      {9, 4, 0, false, true},  {9, 4, 5, true, false},  {9, 4, 2, true, true},
      {3, 4, 0, false, false}, {4, 4, 0, false, false},
  };
  for (const Case& c : cases) {
    ui_.Clear();
    PlantPage(19, 11, "UNLOCKS", {}, c.rows, c.items);
    // The first visible item must be planted after PlantPage, which zeroes the whole 592-byte
    // record.
    PlantU32(PageAddress(19) + 588, c.first);
    PlantU32(kCurrentPageSlot, 19);
    ui::DrawListScrollMarkers();
    std::vector<std::vector<float>> expected;
    if (c.above) expected.push_back({600, 40, 620, 60, 0.5f, 0.75f, 0.0f, 0.25f});
    if (c.below) expected.push_back({600, 560, 620, 580, 0.75f, 1.0f, 0.0f, 0.25f});
    std::vector<std::vector<float>> drawn;
    for (const UiDrawCall& s : ui_.SpritesOf(kIconMaterial))
      drawn.push_back(std::vector<float>(s.f.begin(), s.f.begin() + 8));
    EXPECT_EQ(drawn, expected) << c.items << " " << c.rows << " " << c.first;
    // Counts every recorded draw, so a sprite with another material or a stray text fails here
    // even when the markers match.
    EXPECT_EQ(ui_.Draws().size(), expected.size());
  }
}

}  // namespace
