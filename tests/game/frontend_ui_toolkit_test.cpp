// The drawing toolkit: shadowed texts at their positions, measurement in screen units whatever
// the view's size, the bounded line format, the pulsing sprite's shrink and growth with its reset.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/ui_toolkit_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

class FrontendUiToolkitTest : public tavo::test::UiToolkitTest {};

TEST_F(FrontendUiToolkitTest, AUiTextIsDrawnOverItsShadowOnTheCurrentView) {
  const uint32_t text = FreeText(0, "PLAY");
  ui::DrawUiText(text, 0xFFF5E9CF, 100.0f, 50.0f);
  const std::vector<UiDrawCall> texts = ui_.Of(UiCall::kText);
  ASSERT_EQ(texts.size(), 2u);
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
  EXPECT_EQ(small.width, 20.0f);
  EXPECT_EQ(small.height, 20.0f);
}

TEST_F(FrontendUiToolkitTest, AFormattedLineIsCutToItsBufferAndTerminated) {
  const uint32_t buffer = 0x82C97000;
  const uint32_t format = FreeText(0, "<%s>");
  const uint32_t long_text = FreeText(1, std::string(100, 'x'));
  for (uint32_t i = 0; i < 80; ++i) PlantU8(buffer + i, 0xEE);
  ui::FormatUiLine(buffer, 64, format, {long_text});
  EXPECT_EQ(ReadString(buffer, 200), "<" + std::string(62, 'x'));
  EXPECT_EQ(ReadU8(buffer + 63), 0u);
  EXPECT_EQ(ReadU8(buffer + 64), 0xEEu);  // nothing past the buffer
  ui::FormatUiLine(buffer, 64, format, {FreeText(2, "ok")});
  EXPECT_EQ(ReadString(buffer), "<ok>");
}

TEST_F(FrontendUiToolkitTest, APulsingSpriteShrinksToTheMinimumAndGrowsBack) {
  // Default scale 1, step 0.25, minimum 0.5, centring 0.5; an 80 x 40 sprite at (100, 200).
  PlantFloat(kPulseScale, 1.0f);
  PlantU32(kPulseGrowing, 0);
  const uint32_t material = 0x82C98000;
  const std::vector<float> scales = {1.0f, 0.75f, 0.5f, 0.75f, 1.0f, 0.75f};
  for (size_t frame = 0; frame < scales.size(); ++frame) {
    ui_.Clear();
    ui::DrawPulsingSprite(kView, 100.0f, 200.0f, 180.0f, 240.0f, 0.25f, 0.5f, 0.0f, 1.0f,
                          material);
    const std::vector<UiDrawCall> sprites = ui_.Of(UiCall::kSprite);
    ASSERT_EQ(sprites.size(), 1u) << frame;
    const float s = scales[frame];
    const float left = 100.0f + (80.0f - 80.0f * s) * 0.5f;
    const float top = 200.0f + (40.0f - 40.0f * s) * 0.5f;
    EXPECT_EQ(sprites[0].f[0], left) << frame;
    EXPECT_EQ(sprites[0].f[1], top) << frame;
    EXPECT_EQ(sprites[0].f[2], left + 80.0f * s) << frame;
    EXPECT_EQ(sprites[0].f[3], top + 40.0f * s) << frame;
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
  EXPECT_EQ(ui_.Of(UiCall::kSprite)[0].f[2], 40.0f);
  EXPECT_EQ(ReadFloat(kPulseScale), 1.25f);
  EXPECT_EQ(ReadU32(kPulseGrowing), 0u);
}

}  // namespace
