// The text sheet pages (the eleven shadowed lines, the two sets and a set index out of range),
// the picture page (the frame's pieces, their alphas, the last picture and an index past it), the
// code pages (the code with '|' for '-', the same code on both) and the score status with the
// button legend (digit fields, the legend lines by page stack, mode and prompt slots).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_pages_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
namespace menus = tavo::frontend::menus;
using tavo::test::UiCall;

constexpr uint32_t kTitle = 0xFFF8E0AC;
constexpr uint32_t kSheetLine = 0xFFFFF9CD;
constexpr uint32_t kBlack = 0xFF010101;
constexpr uint32_t kSetLine = 0xFF001C5A;
constexpr uint32_t kSetShadow = 0xFFFCF6BA;
constexpr uint32_t kHint = 0xFFFCA12B;
constexpr uint32_t kStatus = 0xFF7A7777;
constexpr uint32_t kLegend = 0xFFED9E4F;
constexpr uint32_t kProgressTable = 0x82BF7A00;  // ten entries: +0 count, +4 score
constexpr uint32_t kTextSetIndex = 0x82B67024;
constexpr uint32_t kPictureIndex = 0x82B67020;
constexpr uint32_t kMaterials = 0x30030000;
// The score code's alphabet among the UI frame's constants (32 characters).
constexpr uint32_t kCodeAlphabet = 0x82B6A440;  // test materials, 0x200 bytes apart

using FrontendUiPagesSheetsTest = tavo::test::UiPagesTest;

TEST_F(FrontendUiPagesSheetsTest, TheTextSheetDrawsElevenLinesEachOverABlackShadow) {
  ui::DrawTextSheetPage();
  const auto texts = ui_.Of(UiCall::kText);
  // The title (with its ordinary drop shadow), then each line: the black shadow first.
  ASSERT_EQ(texts.size(), 2u + 22u);
  EXPECT_EQ(texts[1].text, "t186");
  EXPECT_EQ(texts[1].colour, kTitle);
  const uint32_t lines[] = {187, 190, 193, 196, 198, 199, 200, 201, 203, 205, 206};
  for (uint32_t i = 0; i < 11; ++i) {
    const auto& shadow = texts[2 + 2 * i];
    const auto& line = texts[3 + 2 * i];
    EXPECT_EQ(line.text, "t" + std::to_string(lines[i]));
    EXPECT_EQ(shadow.text, line.text);
    EXPECT_EQ(shadow.colour, kBlack);
    EXPECT_EQ(line.colour, kSheetLine);
    EXPECT_EQ(shadow.f[0], line.f[0] + 2.0f);  // the shadow offset on both axes
    EXPECT_EQ(shadow.f[1], line.f[1] + 2.0f);
  }
}

TEST_F(FrontendUiPagesSheetsTest, TheTextSetPageShowsTheSetOfItsIndexOrNone) {
  struct Case {
    int32_t index;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{0, {"t156", "t157", "t158", "t159"}},
                        {1, {"t160", "t161", "t162", "t163"}},
                        {2, {}},
                        {-1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ui_.Clear();
    PlantU32(kTextSetIndex, static_cast<uint32_t>(c.index));
    ui::DrawTextSetPage();
    EXPECT_EQ(TextsIn(kTitle), (std::vector<std::string>{"t116"}));
    EXPECT_EQ(TextsIn(kSetLine), c.lines);
    EXPECT_EQ(TextsIn(kSetShadow), c.lines);  // each set line over its shadow colour
    EXPECT_EQ(TextsIn(kHint), (std::vector<std::string>{"t35"}));
  }
}

class FrontendUiPagesPictureTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    Commit(kMaterials, 0x10000);
    *menus::kPicturePageBackgroundMaterial = Material(30);
    for (uint32_t i = 0; i < 7; ++i) menus::kPictureFrameMaterials[i] = Material(i);
    for (uint32_t i = 0; i < 23; ++i) menus::kPictureMaterials[i] = Material(40 + i);
  }
  static uint32_t Material(uint32_t n) { return kMaterials + 0x200 * n; }
};

TEST_F(FrontendUiPagesPictureTest, TheFrameDrawsItsPiecesInOrderWithTheirAlphas) {
  PlantU32(kPictureIndex, 22);
  ui::DrawPicturePageBackground();
  ui::DrawPicturePage();
  const auto sprites = ui_.Of(UiCall::kSprite);
  ASSERT_EQ(sprites.size(), 9u);
  EXPECT_EQ(sprites[0].material, Material(30));  // the background
  EXPECT_EQ(sprites[0].blend_mode, 2);
  EXPECT_EQ(sprites[0].render_alpha, 255.0f);
  EXPECT_EQ(sprites[1].material, Material(40 + 22));  // the last picture
  const uint32_t pieces[] = {2, 3, 4, 0, 1, 5, 6};
  for (uint32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sprites[2 + i].material, Material(pieces[i]));
    EXPECT_EQ(sprites[2 + i].render_alpha, i < 3 ? 200.0f : 255.0f);
    if (i < 4) {
      EXPECT_EQ(sprites[2 + i].blend_mode, 2);
    }
  }
  EXPECT_EQ(TextsIn(kHint), (std::vector<std::string>{"t35"}));
  EXPECT_EQ(TextsIn(kSheetLine), (std::vector<std::string>{"t48", "23"}));
}

TEST_F(FrontendUiPagesPictureTest, AnIndexPastTheLastPictureShowsTheFrameAndTexts) {
  PlantU32(kPictureIndex, 23);
  ui::DrawPicturePageBackground();
  ui::DrawPicturePage();
  const auto sprites = ui_.Of(UiCall::kSprite);
  ASSERT_EQ(sprites.size(), 8u);  // the background and the seven pieces
  EXPECT_EQ(sprites[0].material, Material(30));
  for (const auto& s : sprites) EXPECT_LT(s.material, Material(40));
  EXPECT_EQ(TextsIn(kSheetLine), (std::vector<std::string>{"t48", "24"}));
}

TEST_F(FrontendUiPagesPictureTest, MaterialsNotMadeGetNoBlendModeAndTheFrameStillDraws) {
  *menus::kPicturePageBackgroundMaterial = 0;
  for (uint32_t i = 0; i < 7; ++i) menus::kPictureFrameMaterials[i] = 0;
  PlantU32(kPictureIndex, 0);
  ui::DrawPicturePageBackground();
  ui::DrawPicturePage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 9u);
  EXPECT_EQ(TextsIn(kSheetLine), (std::vector<std::string>{"t48", "1"}));
}

class FrontendUiPagesStatusTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    for (uint32_t i = 0; i < 20; ++i) PlantU32(kProgressTable + 4 * i, 0);
    *menus::kPageStackDepth = -1;
    *menus::kFrontEndMode = 0;
    *menus::kCurrentPageSlot = 10;
    *menus::kPauseMenuSlot = 27;
    *menus::kControllerOptionsSlot = 16;
    *menus::kVolumeSlot = 17;
    for (uint32_t n = 1; n <= 6; ++n) *menus::PromptSlot(n) = 0;
  }
};

TEST_F(FrontendUiPagesStatusTest, TheTotalAndCountAreDrawnAsDigitFields) {
  struct Case {
    uint32_t total;
    uint32_t count;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {1234567, 7, {"12", "3", "4", "5", "6", "7", "0", "7"}},
      {0, 0, {"0", "0", "0", "0", "0", "0", "0", "0"}},
      {99, 42, {"0", "0", "0", "0", "9", "9", "4", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    ui_.Clear();
    PlantU32(kProgressTable + 8 * 3 + 4, c.total);  // world 3's score: the total is recomputed
    PlantU32(kProgressTable + 0, c.count);           // entry 0's count
    ui::DrawScoreStatus();
    std::vector<std::string> expected = {"t67"};
    for (size_t i = 0; i < 6; ++i) expected.push_back("\\z200:" + c.fields[i]);
    expected.push_back("t42");
    for (size_t i = 6; i < 8; ++i) expected.push_back("\\z200:" + c.fields[i]);
    EXPECT_EQ(TextsIn(kStatus), expected);
  }
}

TEST_F(FrontendUiPagesStatusTest, LegendLinesFollowThePageStackTheModeAndThePromptSlots) {
  struct Case {
    const char* what;
    int32_t depth;
    uint32_t mode;
    uint32_t slot;
    uint32_t hidden_prompt;  // a prompt slot set to 1 (0: none)
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a page under the current one", 0, 0, 10, 0, {"t35", "t36", "t43", "t60"}},
      {"the top of the stack", -1, 0, 10, 0, {"t34", "t36", "t43", "t60"}},
      {"the pause menu", -1, 0, 27, 0, {"t36", "t43", "t60"}},
      {"the pause mode, top", -1, 1, 10, 0, {"t36"}},
      {"the pause mode, under", 0, 1, 10, 0, {"t35", "t36"}},
      {"prompt slot 1", -1, 0, 10, 1, {"t36", "t43", "t60"}},
      {"the volume page", -1, 0, 17, 0, {"t34", "t30", "t43", "t60"}},
      {"the controller options", 0, 0, 16, 0, {"t35", "t30", "t43", "t60"}},
      {"prompt slot 6", 0, 0, 10, 6, {"t35", "t43", "t60"}},
      {"prompt slot 4", 0, 0, 10, 4, {"t35", "t36", "t60"}},
      {"prompt slot 5", 0, 0, 10, 5, {"t35", "t36", "t43"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_.Clear();
    for (uint32_t n = 1; n <= 6; ++n) *menus::PromptSlot(n) = n == c.hidden_prompt ? 1 : 0;
    *menus::kPageStackDepth = c.depth;
    *menus::kFrontEndMode = c.mode;
    *menus::kCurrentPageSlot = c.slot;
    ui::DrawButtonLegend();
    EXPECT_EQ(TextsIn(kLegend), c.lines);
  }
}

TEST_F(FrontendUiPagesStatusTest, TheNoticeLineScrollsEntry109InBlack) {
  PlantFloat(kToolkit + 236, 4.0f);      // the scroll step
  PlantFloat(kToolkit + 240, 1000.0f);   // a window wider than the text
  PlantFloat(kToolkit + 244, 0.125f);    // offsets into screen units
  PlantString(kToolkit + 576, "%s");     // the scrolling line's format
  ui::DrawNoticeLine();
  EXPECT_EQ(TextsIn(0xFF000000), (std::vector<std::string>{"t109"}));
}

TEST_F(FrontendUiPagesStatusTest, BothCodePagesShowTheSameCodeWithBarsForDashes) {
  SetEntryText(110, "Your");
  SetEntryText(111, "code:");
  PlantU32(kProgressTable + 8 * 2 + 4, 4321);
  PlantU32(kProgressTable + 0, 12);
  // Every symbol of the score code's alphabet is a '-': the code is four groups of dashes.
  for (uint32_t i = 0; i < 32; ++i) PlantU8(kCodeAlphabet + i, '-');
  ui::DrawCodePage();
  EXPECT_EQ(ReadString(kCodeText, 31), "||| ||| ||| |||");  // kept replaced until the rebuild
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"t51", "||| ||| ||| |||"}));
  EXPECT_EQ(ui_.Of(UiCall::kRectangle).at(0).colour, 0xBB000000u);

  ui_.Clear();
  ui::DrawCodeLinePage();
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"Your code: ||| ||| ||| |||"}));

  // An alphabet without dashes: both pages show the same code, unchanged.
  for (uint32_t i = 0; i < 32; ++i) PlantU8(kCodeAlphabet + i, 'A' + (i % 26));
  ui_.Clear();
  ui::DrawCodePage();
  const std::string code = ReadString(kCodeText, 31);
  EXPECT_EQ(code.size(), 15u);
  EXPECT_EQ(code.find('|'), std::string::npos);
  ui::DrawCodeLinePage();
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"t51", code, "Your code: " + code}));
}

}  // namespace
