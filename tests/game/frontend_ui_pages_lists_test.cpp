// The saved-games and unlock list pages (the window's rows, the selection rectangle and
// highlight, saves whose data was not read, locked captions, the row limit, the scroll markers)
// and the unlock grid (locked and unlocked cells, the pulsing selection, the caption).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend_ui_pages_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
namespace menus = tavo::frontend::menus;
using tavo::test::UiCall;

constexpr uint32_t kNormal = 0xFFF5E9CF;
constexpr uint32_t kHighlight = 0xFFFFDA00;
constexpr uint32_t kSelection = 0x8000AA88;
// The page record's fields: +580 visibleRows, +584 itemCount, +588 firstVisible.
constexpr uint32_t kVisibleRows = 580;
constexpr uint32_t kItemCount = 584;
constexpr uint32_t kFirstVisible = 588;
// The saved-games list: 52-byte entries, +8 name, +16 date, +44 value A, +48 value B.
constexpr uint32_t kSaveList = 0x82B6D000;
// The unlocked counts of the progress state.
constexpr uint32_t kUnlockedListItems = 0x8288661E;
constexpr uint32_t kUnlockedGridCells = 0x8288661F;
// The materials of the unlock grid.
constexpr uint32_t kSheet = 0x30020000;
constexpr uint32_t kLocked = 0x30020200;

class FrontendUiPagesListsTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    *menus::kCurrentPageSlot = kSlot;
    *menus::kFrontEndLayoutWords = 9;
    menus::kFrontEndLayoutWords[1] = 18;
  }
  uint32_t Page() const { return menus::PageAt(kSlot).address(); }
  void Window(uint32_t first, uint32_t rows, uint32_t items) {
    PlantU32(Page() + kFirstVisible, first);
    PlantU32(Page() + kVisibleRows, rows);
    PlantU32(Page() + kItemCount, items);
  }
  void Save(uint32_t i, const std::string& name, const std::string& date, int32_t a, int32_t b) {
    const uint32_t entry = kSaveList + 52 * i;
    PlantString(entry + 8, name);
    PlantString(entry + 16, date);
    PlantU32(entry + 44, static_cast<uint32_t>(a));
    PlantU32(entry + 48, static_cast<uint32_t>(b));
  }
  static constexpr uint32_t kSlot = 12;
};

TEST_F(FrontendUiPagesListsTest, SavedGamesShowTwoLinesARowAndTheSelectionRectangle) {
  SetEntryText(65, "Score");
  SetEntryText(66, "Level");
  Save(4, "SAVE4", "1/2/2026", 120, 3);
  Save(5, "SAVE5", "2/2/2026", -1, 7);
  Save(6, "SAVE6", "3/2/2026", 0, 0);
  Window(4, 3, 9);
  *menus::kSelectedItem = 1;
  ui::DrawSavedGamesPage();
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"SAVE4  1/2/2026", "Score 120  Level 3",
                                                   "SAVE5  2/2/2026", "Score -  Level -",
                                                   "SAVE6  3/2/2026", "Score 0  Level 0"}));
  const auto texts = ui_.TextCalls();
  EXPECT_EQ(texts[0].f[1], 360.0f);
  EXPECT_EQ(texts[1].f[1], 410.0f);
  EXPECT_EQ(texts[2].f[1], 540.0f);
  EXPECT_EQ(texts[5].f[1], 770.0f);
  // One selection rectangle, behind the second row (screen y 49 to 60: 490 to 600 pixels).
  const auto rects = ui_.Of(UiCall::kRectangle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].colour, kSelection);
  EXPECT_EQ(rects[0].f[2], 490.0f);
  EXPECT_EQ(rects[0].f[3], 600.0f);
}

TEST_F(FrontendUiPagesListsTest, ANameFillingItsFieldIsShownWithoutTheDate) {
  Save(0, "", "date", 1, 1);
  for (uint32_t i = 0; i < 8; ++i) PlantU8(kSaveList + 8 + i, 'A' + i);  // no terminator
  Window(0, 1, 1);
  ui::DrawSavedGamesPage();
  ASSERT_FALSE(ui_.Texts().empty());
  EXPECT_EQ(ui_.Texts()[0], "ABCDEFGH  date");
}

TEST_F(FrontendUiPagesListsTest, UnlockCaptionsFollowTheUnlockedCountAndTheRowOnScreen) {
  SetEntryText(107, "locked");
  Window(2, 4, 9);
  PlantU8(kUnlockedListItems, 4);
  *menus::kSelectedItem = 0;
  ui::DrawUnlockListPage();
  // Indices 2..5: entries 20 and 21 unlocked, then two locked.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"t20", "t21", "locked", "locked"}));
  const auto texts = ui_.TextCalls();
  EXPECT_EQ(texts[0].colour, kHighlight);  // the first row on screen, not list index 0
  EXPECT_EQ(texts[1].colour, kNormal);
  EXPECT_EQ(texts[3].f[1], 680.0f);  // 380 + 100 x 3

  ui_.Clear();
  PlantU8(kUnlockedListItems, 0);
  ui::DrawUnlockListPage();
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>(4, "locked")));
}

TEST_F(FrontendUiPagesListsTest, RowsAreCutAtTenAndNoRowsLeaveOnlyTheMarkers) {
  Window(0, 0xFFFFFFFF, 0xFFFFFFFF);
  PlantU8(kUnlockedListItems, 255);
  ui::DrawUnlockListPage();
  EXPECT_EQ(ui_.Texts().size(), 10u);

  ui_.Clear();
  Window(1, 0, 9);
  ui::DrawUnlockListPage();
  ui::DrawSavedGamesPage();
  EXPECT_TRUE(ui_.Texts().empty());
  // The two scroll markers of each page (scrolled by one, items below the empty window).
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 4u);
}

TEST_F(FrontendUiPagesListsTest, AWindowPastTheSavedGamesListDrawsNoRowsOfIt) {
  Window(98, 3, 200);
  ui::DrawSavedGamesPage();
  EXPECT_EQ(ui_.Texts().size(), 4u);  // entries 98 and 99 only, two lines each
}

class FrontendUiPagesGridTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    *menus::kFrontEndLayoutWords = 9;
    *menus::kUnlockSheetMaterial = kSheet;
    *menus::kLockedPictureMaterial = kLocked;
    PlantU32(kKeyColumns, 3);
    PlantU32(kKeyRows, 2);
    PlantU32(kKeyColumn, 1);
    PlantU32(kKeyRow, 1);
    SetEntryText(107, "locked");
  }
};

TEST_F(FrontendUiPagesGridTest, CellsShowTheirTileOrTheLockedPictureAndTheSelectionPulses) {
  struct Case {
    uint8_t unlocked;
    uint32_t sheet_cells;
    const char* caption;
  };
  const Case cases[] = {{0, 0, "locked"}, {4, 4, "locked"}, {5, 5, "t13"}, {6, 6, "t13"},
                        {200, 6, "t13"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlocked);
    ui_.Clear();
    PlantFloat(kToolkit + 0, 0.75f);  // the sprite pulse mid-way
    PlantU8(kUnlockedGridCells, c.unlocked);
    ui::DrawUnlockGridPage();
    const auto sprites = ui_.Of(UiCall::kSprite);
    ASSERT_EQ(sprites.size(), 6u);
    uint32_t sheet = 0;
    for (uint32_t i = 0; i < 6; ++i) {
      const bool unlocked = i < c.unlocked;
      EXPECT_EQ(sprites[i].material, unlocked ? kSheet : kLocked);
      if (unlocked) {
        ++sheet;
        EXPECT_EQ(sprites[i].f[4], 0.25f * static_cast<float>(i % 3));  // the cell's tile
        EXPECT_EQ(sprites[i].f[6], 0.25f * static_cast<float>(i / 3));
      } else {
        EXPECT_EQ(sprites[i].f[4], 0.0f);  // the whole locked picture
        EXPECT_EQ(sprites[i].f[5], 1.0f);
      }
    }
    EXPECT_EQ(sheet, c.sheet_cells);
    // Cell 4 (row 1, column 1) is selected: it pulses, so it is drawn smaller than its cell.
    const float width = sprites[4].f[2] - sprites[4].f[0];
    EXPECT_LT(width, 12.0f);
    EXPECT_EQ(sprites[3].f[2] - sprites[3].f[0], 12.0f);
    EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{c.caption}));
  }
}

TEST_F(FrontendUiPagesGridTest, NoCountsDrawNoCellsAndWildCountsAreBounded) {
  PlantU32(kKeyColumns, 0);
  ui::DrawUnlockGridPage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 0u);
  ui_.Clear();
  PlantU32(kKeyColumns, 0x7FFFFFFF);
  PlantU32(kKeyRows, 0x7FFFFFFF);
  ui::DrawUnlockGridPage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 256u);
}

}  // namespace
