// The highlight and option rows: the highlight pulse's steps and its standstill, the highlighted
// row's box and formatted text (an alignment code dropped, a long line cut to its buffer), both
// option pairs in their senses and spacing, and the message box's choice word.
//
// Planted: highlight format "<%d>%s", separators " / " and " | ", position scale 8, text
// position to screen 1/8, highlight margins 4 and 3, option gap 6, centring 0.5, extra width 10.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

class FrontendUiToolkitRowsTest : public tavo::test::UiToolkitTest {
 protected:
  void SetUp() override {
    UiToolkitTest::SetUp();
    PlantU32(kIconMaterialWord, kIconMaterial);
  }
  void Pulse(int32_t value, uint32_t rising, uint32_t enabled) {
    PlantU32(kHighlightValue, static_cast<uint32_t>(value));
    PlantU32(kHighlightRising, rising);
    PlantU32(kHighlightEnabled, enabled);
  }
  struct Shown {
    std::string text;
    uint32_t colour;
    float x;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> ShownTexts() const {
    std::vector<Shown> out;
    for (const UiDrawCall& c : ui_.TextCalls())
      out.push_back({c.text, c.colour, c.f[0]});
    return out;
  }
};

TEST_F(FrontendUiToolkitRowsTest, ThePulseRunsBetweenItsBoundsInStepsOfThree) {
  struct Case {
    int32_t value;
    uint32_t rising;
    uint32_t enabled;
    uint32_t mode;
    int32_t next_value;
    uint32_t next_rising;
  };
  const std::vector<Case> cases = {
      {160, 0, 1, 0, 157, 1},                          // below 160: turns to rise
      {157, 1, 1, 0, 160, 1}, {210, 1, 1, 0, 213, 0},  // above 210: turns to fall
      {163, 0, 1, 0, 160, 0},                          // 160 is not below 160
      {207, 1, 1, 0, 210, 1}, {180, 0, 1, 7, 180, 0},  // the message box holds it
      {180, 1, 1, 8, 180, 1},                          // and the message page
      {180, 0, 0, 0, 180, 0},                          // disabled
      {180, 0, 1, 5, 177, 0},                          // any other mode steps
  };
  for (const Case& c : cases) {
    Pulse(c.value, c.rising, c.enabled);
    PlantU32(kMenuMode, c.mode);
    ui::UpdateHighlightPulse();
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kHighlightValue)), c.next_value) << c.value;
    EXPECT_EQ(ReadU32(kHighlightRising), c.next_rising) << c.value;
  }
}

TEST_F(FrontendUiToolkitRowsTest, ThePulseResumesWhereTheMessageBoxStoppedIt) {
  Pulse(160, 0, 1);
  PlantU32(kMenuMode, 0);
  ui::UpdateHighlightPulse();
  PlantU32(kMenuMode, 7);
  ui::UpdateHighlightPulse();
  ui::UpdateHighlightPulse();
  EXPECT_EQ(ReadU32(kHighlightValue), 157u);
  PlantU32(kMenuMode, 0);
  ui::UpdateHighlightPulse();
  EXPECT_EQ(ReadU32(kHighlightValue), 160u);
}

TEST_F(FrontendUiToolkitRowsTest, TheSelectedRowHasItsBoxAndThePulsedTextWithoutItsAlignment) {
  Pulse(157, 1, 1);
  // "\jcPLAY": 7 characters, 35 units wide, 20 high; at text position (800, 400) = (100, 50).
  ui::DrawSelectedItem(FreeText(0, "\\jcPLAY"), 800.0f, 400.0f);
  const std::vector<UiDrawCall> draws = ui_.Draws();
  ASSERT_EQ(draws.size(), 2u);
  ASSERT_EQ(draws[0].kind, UiCall::kSprite);
  EXPECT_EQ(draws[0].material, kIconMaterial);
  EXPECT_EQ(draws[0].view, kView);
  const std::vector<float> box = {100 - 35 - 4, 50 - 3, 100 + 35 + 4, 50 + 20,
                                  0.25f,        0.5f,   0.0f,         0.125f};
  EXPECT_EQ(std::vector<float>(draws[0].f.begin(), draws[0].f.begin() + 8), box);
  ASSERT_EQ(draws[1].kind, UiCall::kText);
  EXPECT_EQ(draws[1].text, "<157>PLAY");
  EXPECT_EQ(draws[1].colour, kHighlight);
  EXPECT_EQ(draws[1].f[0], 800.0f);
  EXPECT_EQ(draws[1].f[1], 400.0f);
}

TEST_F(FrontendUiToolkitRowsTest, OnlyAnAlignmentCodeIsDroppedFromTheSelectedRow) {
  Pulse(200, 0, 1);
  const std::vector<std::pair<std::string, std::string>> cases = {{"\\jlBACK", "<200>BACK"},
                                                                  {"\\cBACK", "<200>\\cBACK"},
                                                                  {"jxBACK", "<200>jxBACK"},
                                                                  {"\\j", "<200>"}};
  for (const auto& [text, shown] : cases) {
    ui_.Clear();
    ui::DrawSelectedItem(FreeText(0, text), 0.0f, 0.0f);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{shown}) << text;
  }
}

TEST_F(FrontendUiToolkitRowsTest, ASelectedRowLongerThanItsBufferIsCut) {
  Pulse(157, 0, 1);
  const std::string item(200, 'M');
  ui::DrawSelectedItem(FreeText(0, item), 0.0f, 0.0f);
  // The 112-byte buffer: "<157>" and the first 106 characters.
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"<157>" + std::string(106, 'M')});
}

TEST_F(FrontendUiToolkitRowsTest, TheChoicePairHighlightsItsSecondOptionForSelectorZero) {
  // T75 and T76 are 3 characters (15 units, 120 positions); " / " too.
  ui::DrawChoicePair(0, 100.0f, 30.0f);
  EXPECT_EQ(ShownTexts(),
            (std::vector<Shown>{
                {"T75", kDim, 100.0f}, {" / ", kNormal, 220.0f}, {"T76", kHighlight, 340.0f}}));
  ui_.Clear();
  ui::DrawChoicePair(1, 100.0f, 30.0f);
  EXPECT_EQ(ShownTexts(),
            (std::vector<Shown>{
                {"T75", kHighlight, 100.0f}, {" / ", kNormal, 220.0f}, {"T76", kDim, 340.0f}}));
}

TEST_F(FrontendUiToolkitRowsTest, TheCentredPairHighlightsItsFirstOptionForSelectorZero) {
  // total = 15 + 15 + 15 + 10 = 55; x0 = 400 - 27.5; x1 = x0 + 120 + 6; x2 = x1 + 120 + 6.
  const float x0 = 400.0f - 27.5f;
  ui::DrawCentredChoicePair(0, 400.0f, 30.0f);
  EXPECT_EQ(ShownTexts(), (std::vector<Shown>{{"T90", kHighlight, x0},
                                              {" | ", kNormal, x0 + 126.0f},
                                              {"T91", kDim, x0 + 252.0f}}));
  ui_.Clear();
  ui::DrawCentredChoicePair(1, 400.0f, 30.0f);
  EXPECT_EQ(ShownTexts(), (std::vector<Shown>{{"T90", kDim, x0},
                                              {" | ", kNormal, x0 + 126.0f},
                                              {"T91", kHighlight, x0 + 252.0f}}));
}

TEST_F(FrontendUiToolkitRowsTest, TheChoiceWordIsSetReadAndToggledBack) {
  ui::SetConfirmChoice(1);
  EXPECT_EQ(ui::GetConfirmChoice(), 1u);
  EXPECT_EQ(ReadU32(kConfirmChoice), 1u);
  ui::ToggleConfirmChoice();
  EXPECT_EQ(ui::GetConfirmChoice(), 0u);
  ui::ToggleConfirmChoice();
  EXPECT_EQ(ui::GetConfirmChoice(), 1u);
}

}  // namespace
