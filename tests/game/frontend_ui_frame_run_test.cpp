// The UI frame routine over every page id: the backdrop under the page and over it (alpha-test
// references 0 and 128), the title box, prompt icons and decorations around ordinary pages and
// none around the full-screen ones, page 27's black screen with no animation step, the default
// list page for ids without a routine, and where the ring page's marker goes by the menu mode.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_frame_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

constexpr uint32_t kTitleColour = 0xFFF8E0AC;
constexpr uint32_t kSlot = 3;

class FrontendUiFrameRunTest : public tavo::test::UiFrameTest {
 protected:
  // Every front-end material slot and picture holds a material of its own (records from +0x600).
  void SetUp() override {
    UiFrameTest::SetUp();
    for (uint32_t slot = 3; slot < 58; ++slot) PlantU32(kMaterialSlots + 4 * slot, Other(slot));
    PlantU32(kMaterialSlots + 4, Other(1));
    for (uint32_t k = 0; k < 23; ++k) PlantU32(kMaterialSlots + 236 + 4 * k, Other(58 + k));
  }
  static uint32_t Other(uint32_t n) { return kMaterials + 0x600 + 0x200 * n; }
  void ShowPage(uint32_t page_id, uint32_t mode = 0) {
    SetPage(kSlot, page_id, "Heading");
    PlantU32(Page(kSlot) + 580, 2);  // visible rows
    PlantU32(Page(kSlot) + 584, 2);  // items
    PlantString(Page(kSlot) + 58, "first");
    PlantString(Page(kSlot) + 108, "second");
    PlantU32(kCurrentSlot, kSlot);
    PlantU32(kNextSlot, kSlot);
    PlantU32(kMode, mode);
    PlantU32(kToolkit + 8, 0);   // the highlight pulse at 0, falling
    PlantU32(kToolkit + 12, 0);
    PlantU32(kToolkit + 16, 0);  // standing still until the input gate enables it
    ui_.Clear();
  }
  // The index in the log of the first call matching, or -1.
  int IndexOf(bool (*match)(const UiDrawCall&, uint32_t), uint32_t value, int from = 0) const {
    for (size_t i = static_cast<size_t>(from); i < ui_.calls.size(); ++i) {
      if (match(ui_.calls[i], value)) return static_cast<int>(i);
    }
    return -1;
  }
  static bool SpriteOf(const UiDrawCall& c, uint32_t material) {
    return c.kind == UiCall::kSprite && c.material == material;
  }
  static bool TextIn(const UiDrawCall& c, uint32_t colour) {
    return c.kind == UiCall::kText && c.colour == colour;
  }
};

TEST_F(FrontendUiFrameRunTest, EveryPageIdGetsItsBackdropAndTheElementsThatBelongToIt) {
  for (uint32_t id = 0; id <= 28; ++id) {
    ShowPage(id);
    PlantU32(kPromptSlots2To5 + 4, 1);  // prompt slot 3: its icon's left edge is 62
    ui::RunUiFrame(kView);
    bool icon = false;
    for (const UiDrawCall& c : ui_.SpritesOf(kIcons)) icon = icon || c.f[0] == 62.0f;
    EXPECT_EQ(ReadU32(kCurrentTextView), kView);
    const bool full_screen = id == 5 || id == 13 || id == 24 || id == 25 || id == 27;
    const std::vector<UiDrawCall> backdrops = ui_.SpritesOf(kBackdrop);
    if (full_screen) {
      EXPECT_TRUE(backdrops.empty()) << id;
      EXPECT_TRUE(ui_.Of(UiCall::kRotatedSprite).empty()) << id;
    } else {
      ASSERT_EQ(backdrops.size(), 2u) << id;
      EXPECT_EQ(backdrops[0].alpha_reference, 0u) << id;
      EXPECT_EQ(backdrops[1].alpha_reference, 128u) << id;
      EXPECT_EQ(backdrops[0].blend_mode, 8u) << id;
      EXPECT_EQ(backdrops[0].f[2], 100.0f);
      EXPECT_EQ(ui_.Of(UiCall::kRotatedSprite).size(), 3u) << id;
    }
    EXPECT_EQ(icon, !full_screen) << id;
    // The title box around ordinary pages; the leaderboard page draws its own.
    if (!full_screen || id == 24) {
      EXPECT_EQ(TextsIn(kTitleColour), (std::vector<std::string>{"Heading"})) << id;
    }
    EXPECT_EQ(ReadU32(kMode), 0u) << id;
  }
}

TEST_F(FrontendUiFrameRunTest, IdsWithoutARoutineDrawTheDefaultListPage) {
  ShowPage(4);
  ui::RunUiFrame(kView);
  const std::vector<std::string> list = ui_.Texts();
  const std::vector<UiCall> kinds = ui_.DrawKinds();
  for (const uint32_t id : {7u, 10u, 16u, 26u, 28u, 1000u}) {
    ShowPage(id);
    ui::RunUiFrame(kView);
    EXPECT_EQ(ui_.Texts(), list) << id;
    EXPECT_EQ(ui_.DrawKinds(), kinds) << id;
  }
  EXPECT_NE(std::find(list.begin(), list.end(), "second"), list.end());
}

TEST_F(FrontendUiFrameRunTest, PageTwentySevenBlanksTheScreenAndStopsEveryAnimation) {
  ShowPage(27, 2);
  PlantFloat(kTitleOffset, 0.0f);
  PlantFloat(kSlideX, 40.0f);
  ui::RunUiFrame(kView);
  EXPECT_EQ(ReadU32(kMode), 0u);
  EXPECT_EQ(ReadFloat(kTitleOffset), 0.0f);  // no slide step ran
  EXPECT_EQ(ReadFloat(kSlideX), 40.0f);
  const std::vector<UiDrawCall> rectangles = ui_.Of(UiCall::kRectangle);
  ASSERT_FALSE(rectangles.empty());
  EXPECT_EQ(rectangles[0].colour, 0xFF000000u);
  EXPECT_EQ(rectangles[0].material, 0u);
  EXPECT_EQ(rectangles[0].f[1], 1000.0f);  // the view's width and height in pixels
  EXPECT_EQ(rectangles[0].f[3], 1000.0f);
  EXPECT_EQ(rectangles[0].render_alpha, 255.0f);
}

TEST_F(FrontendUiFrameRunTest, AnOrdinaryPageSlidesEachFrameWhileTheFullScreenOnesDoToo) {
  // Mode 2 on an ordinary page: one slide-out step per frame.
  ShowPage(3, 2);
  PlantFloat(kTitleOffset, 0.0f);
  PlantFloat(kSlideX, 40.0f);
  ui::RunUiFrame(kView);
  EXPECT_EQ(ReadFloat(kTitleOffset), -10.0f);
  EXPECT_EQ(ReadFloat(kSlideX), 30.0f);
  // The text sheet page (full screen) still steps its slide.
  ShowPage(5, 2);
  ui::RunUiFrame(kView);
  EXPECT_EQ(ReadFloat(kTitleOffset), -20.0f);
}

TEST_F(FrontendUiFrameRunTest, TheRingPageMarkerComesBeforeTheTitleExceptDuringItsGrowth) {
  // The marker is the atlas sprite with the not-reached texture rectangle (0.5 to 0.6 in u).
  const float u0 = ReadFloat(Constant(368));
  const float u1 = ReadFloat(Constant(372));
  auto marker_index = [&]() {
    for (size_t i = 0; i < ui_.calls.size(); ++i) {
      const UiDrawCall& c = ui_.calls[i];
      if (SpriteOf(c, kIcons) && c.f[4] == u0 && c.f[5] == u1) return static_cast<int>(i);
    }
    return -1;
  };
  // Modes 0 and 5: the marker, then the title.
  for (const uint32_t mode : {0u, 5u}) {
    ShowPage(2, mode);
    PlantFloat(kShakeAmplitude, 8.0f);
    ui::RunUiFrame(kView);
    const int marker = marker_index();
    const int title = IndexOf(&TextIn, kTitleColour);
    ASSERT_GE(marker, 0) << mode;
    ASSERT_GE(title, 0) << mode;
    EXPECT_LT(marker, title) << mode;
  }
  // Mode 4: after the backdrop over the page, which follows the title.
  ShowPage(2, 4);
  PlantU32(kMarkerFrames, 0);
  ui::RunUiFrame(kView);
  const int over = IndexOf(&SpriteOf, kBackdrop, IndexOf(&SpriteOf, kBackdrop) + 1);
  const int title = IndexOf(&TextIn, kTitleColour);
  const int marker = marker_index();
  ASSERT_GE(over, 0);
  EXPECT_GT(over, title);
  EXPECT_GT(marker, over);
}

TEST_F(FrontendUiFrameRunTest, TheModeSixPanelIsDrawnOverFullScreenPagesToo) {
  for (const uint32_t id : {3u, 5u, 0u, 2u}) {
    ShowPage(id, 6);
    ui::RunUiFrame(kView);
    std::vector<std::string> panel;
    for (const std::string& t : ui_.Texts()) {
      if (t.rfind("panel", 0) == 0) panel.push_back(t);
    }
    std::vector<std::string> expected = {"panel0", "panel1"};
    if (id == 0) expected.push_back("panel2");
    if (id == 2) expected.push_back("panel3");
    EXPECT_EQ(panel, expected) << id;
    EXPECT_EQ(ReadU32(kMode), 6u);
  }
}

}  // namespace

namespace {

TEST_F(FrontendUiFrameRunTest, AnOrdinaryPageGetsItsElementsInTheFrameOrder) {
  ShowPage(3);
  PlantU32(kPromptSlots2To5 + 4, 1);  // prompt slot 3
  ui::RunUiFrame(kView);
  const int under = IndexOf(&SpriteOf, kBackdrop);
  const int title = IndexOf(&TextIn, kTitleColour);
  const int over = IndexOf(&SpriteOf, kBackdrop, under + 1);
  int icon = -1;
  int decoration = -1;
  for (size_t i = static_cast<size_t>(over) + 1; i < ui_.calls.size(); ++i) {
    const UiDrawCall& c = ui_.calls[i];
    if (icon < 0 && SpriteOf(c, kIcons) && c.f[0] == 62.0f) icon = static_cast<int>(i);
    if (decoration < 0 && c.kind == UiCall::kRotatedSprite) decoration = static_cast<int>(i);
  }
  ASSERT_EQ(under, 0);
  EXPECT_LT(under, title);
  EXPECT_LT(title, over);
  EXPECT_LT(over, icon);
  EXPECT_LT(icon, decoration);
  EXPECT_EQ(ui_.Of(UiCall::kRotatedSprite).size(), 3u);
}

}  // namespace
