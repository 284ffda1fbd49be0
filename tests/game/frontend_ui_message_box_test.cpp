// The message box and the message page: their pieces in order, the marker under the chosen
// option (both option texts keep the normal colour), the prompt line, and a taller text moving
// what lies below it down by the extra height.
//
// Planted: pieces 0 to 2 at (-, 100, 600, 140), (40, 140, 600, 300), (40, 300, 600, 340); the
// page's piece 0 from x 30; the page band 100 to 540; the markers 200 to 300 and 340 to 440; lift
// 4, height 24; option offset 200, band offset 180, centring 0.5; page text at 480, box text
// height 1200; single-text format "%s!". A text measures 20 units high a line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

constexpr uint32_t kPieces[4] = {0x82C98100, 0x82C98200, 0x82C98300, 0x82C98400};

class FrontendUiMessageBoxTest : public tavo::test::UiToolkitTest {
 protected:
  void SetUp() override {
    UiToolkitTest::SetUp();
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kMessageBoxMaterialWords + 4 * i, kPieces[i]);
    const float pieces[12] = {0, 100, 600, 140, 40, 140, 600, 300, 40, 300, 600, 340};
    for (uint32_t i = 0; i < 12; ++i)
      PlantFloat(kBlock + 304 + 4 * i, pieces[i]);
    const float rest[] = {30, 100, 540, 200, 300, 340, 440, 4, 24, 200, 180, 480, 1200};
    for (uint32_t i = 0; i < 13; ++i)
      PlantFloat(kBlock + 352 + 4 * i, rest[i]);
    PlantString(kBlock + 624, "%s!");
    measure_ = [](const std::string& text) {
      float lines = 1;
      for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && text[i + 1] == 'l') lines += 1;
      }
      return std::pair<float, float>{10.0f * static_cast<float>(text.size()), 20.0f * lines};
    };
  }
  // The rectangle of the i-th sprite.
  std::vector<float> Sprite(size_t i) const {
    const std::vector<UiDrawCall> sprites = ui_.Of(UiCall::kSprite);
    if (i >= sprites.size()) return {};
    return {sprites[i].f[0], sprites[i].f[1], sprites[i].f[2], sprites[i].f[3]};
  }
};

TEST_F(FrontendUiMessageBoxTest, TheMarkerLiesUnderTheChosenOption) {
  PlantU32(kConfirmText, FreeText(0, "QUIT?"));
  // t = 20 + 200 - 0.5; the marker from t - 4 to t + 24 - 4; the options at t x 8.
  const float t = 219.5f;
  for (uint32_t choice : {0u, 1u}) {
    ui_.Clear();
    PlantU32(kConfirmChoice, choice);
    ui::DrawMessageBox();
    const std::vector<UiDrawCall> draws = ui_.Draws();
    ASSERT_EQ(draws.size(), 7u);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(draws[i].kind, UiCall::kSprite);
      EXPECT_EQ(draws[i].material, kPieces[i]);
      EXPECT_EQ(draws[i].view, kView);
      EXPECT_EQ(std::vector<float>(draws[i].f.begin() + 4, draws[i].f.begin() + 8),
                (std::vector<float>{0, 1, 0, 1}));
    }
    EXPECT_EQ(Sprite(0), (std::vector<float>{-6, 100, 600, 140}));
    EXPECT_EQ(Sprite(1), (std::vector<float>{40, 140, 600, 300}));
    EXPECT_EQ(Sprite(2), (std::vector<float>{40, 300, 600, 340}));
    const std::vector<float> marker = choice == 0 ? std::vector<float>{200, t - 4, 300, t + 24 - 4}
                                                  : std::vector<float>{340, t - 4, 440, t + 24 - 4};
    EXPECT_EQ(Sprite(3), marker);
    const std::vector<UiDrawCall> texts = ui_.TextCalls();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "QUIT?");
    EXPECT_EQ(texts[0].f[0], 400.0f);
    EXPECT_EQ(texts[0].f[1], 1200.0f);
    EXPECT_EQ(texts[1].text, "T90");
    EXPECT_EQ(texts[1].f[0], 350.0f);
    EXPECT_EQ(texts[1].f[1], t * 8);
    EXPECT_EQ(texts[2].text, "T91");
    EXPECT_EQ(texts[2].f[0], 450.0f);
    EXPECT_EQ(texts[2].f[1], t * 8);
    for (const UiDrawCall& c : texts)
      EXPECT_EQ(c.colour, kNormal);
  }
}

TEST_F(FrontendUiMessageBoxTest, TheMessagePageBandsTheTextAndPromptsBelowIt) {
  PlantU32(kMessageText, FreeText(0, "SAVED"));
  ui::DrawMessagePage();
  // u = 20 + 180 - 0.5
  const float u = 199.5f;
  EXPECT_EQ(Sprite(0), (std::vector<float>{30, 100, 600, 140}));
  EXPECT_EQ(Sprite(1), (std::vector<float>{40, 140, 600, 300}));
  EXPECT_EQ(Sprite(2), (std::vector<float>{40, 300, 600, 340}));
  EXPECT_EQ(Sprite(3), (std::vector<float>{100, u - 4, 540, u + 24 - 4}));
  const std::vector<UiDrawCall> texts = ui_.TextCalls();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "SAVED");
  EXPECT_EQ(texts[0].f[0], 480.0f);
  EXPECT_EQ(texts[0].f[1], 480.0f);
  EXPECT_EQ(texts[1].text, "T64!");
  EXPECT_EQ(texts[1].f[0], 480.0f);
  EXPECT_EQ(texts[1].f[1], u * 8);
  EXPECT_EQ(texts[1].colour, kNormal);
}

TEST_F(FrontendUiMessageBoxTest, ATallerTextMovesWhatLiesBelowItDown) {
  PlantU32(kConfirmText, FreeText(0, "ONE\\lTWO"));
  PlantU32(kMessageText, FreeText(1, "ONE\\lTWO"));
  PlantU32(kConfirmChoice, 0);
  ui::DrawMessageBox();
  EXPECT_EQ(Sprite(3), (std::vector<float>{200, 235.5f, 300, 259.5f}));
  EXPECT_EQ(ui_.TextCalls()[1].f[1], 239.5f * 8);
  ui_.Clear();
  ui::DrawMessagePage();
  EXPECT_EQ(Sprite(3), (std::vector<float>{100, 215.5f, 540, 239.5f}));
  EXPECT_EQ(ui_.TextCalls()[1].f[1], 219.5f * 8);
}

}  // namespace
