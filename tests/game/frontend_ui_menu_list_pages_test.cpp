// The menu list pages: the start height by title, the selected row highlighted and the others in
// their colours, the two-line advance, no rows for visibleRows 0 and at most ten for more, the
// option pairs of the choice list, the spaced list's fixed heights and its shifted second row
// (slideX given back exactly), the one-line page, the ring page's action item by the progress
// words and its progress line, the last-row prompt line, and rows cut to their buffers.
//
// Planted: slideX 10 (text x 80), start heights 100 (titled) and 60, advances 40 and 70, option
// start 110 and indent 300, second-row shift 5, pair indent 200 and height 530, one-line height
// 250, action at x 320 and offset 16, progress line at 600, prompt at x 500; row format "%s",
// selected row "[%s]", single text "%s!", action "(%s)", progress "%s %s %d/%d %s %d"; the
// highlight pulse at 170.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

constexpr uint32_t kUnlockedRingPages = 0x82836F64;
constexpr uint32_t kScriptProgressFlag = 0x82876130;
constexpr uint32_t kRevisitActive = 0x82876108;
constexpr uint32_t kProgressTable = 0x82BF7A00;  // ten entries: count, score
constexpr uint32_t kProgressTargets = 0x82837460;

class FrontendUiMenuListPagesTest : public tavo::test::UiToolkitTest {
 protected:
  void SetUp() override {
    UiToolkitTest::SetUp();
    PlantU32(kIconMaterialWord, kIconMaterial);
    PlantFloat(kSlideX, 10.0f);
    PlantFloat(kSlideExtra, 3.0f);
    const float list[] = {100, 60, 40, 70, 110, 300, 5, 200, 530, 250, 320, 16, 600, 500};
    for (uint32_t i = 0; i < 14; ++i)
      PlantFloat(kBlock + 248 + 4 * i, list[i]);
    PlantString(kBlock + 592, "%s");
    PlantString(kBlock + 608, "[%s]");
    PlantString(kBlock + 624, "%s!");
    PlantString(kBlock + 640, "(%s)");
    PlantString(kBlock + 656, "%s %s %d/%d %s %d");
    PlantU32(kHighlightValue, 170);
    PlantU32(kCurrentPageSlot, 11);
  }
  struct Row {
    std::string text;
    uint32_t colour;
    float x, y;
    bool operator==(const Row&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{" << r.text << ", " << std::hex << r.colour << std::dec << ", " << r.x << ", "
              << r.y << "}";
  }
  std::vector<Row> Rows() const {
    std::vector<Row> out;
    for (const UiDrawCall& c : ui_.TextCalls())
      out.push_back({c.text, c.colour, c.f[0], c.f[1]});
    return out;
  }
};

TEST_F(FrontendUiMenuListPagesTest, TheListStartsByItsTitleAndHighlightsTheSelectedRow) {
  PlantPage(11, 4, "", {"ONE", "TWO", "THREE"}, 3, 3);
  PlantU32(kSelectedItem, 1);
  ui::DrawMenuListPage();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"ONE", kNormal, 80, 60},
                                      {"<170>[TWO]", kHighlight, 80, 100},
                                      {"THREE", kNormal, 80, 140}}));
  // The highlight box is the one sprite, behind the selected row.
  EXPECT_EQ(ui_.DrawKinds(),
            (std::vector<UiCall>{UiCall::kText, UiCall::kSprite, UiCall::kText, UiCall::kText}));
  ui_.Clear();
  PlantPage(11, 4, "OPTIONS", {"ONE"}, 1, 1);
  PlantU32(kSelectedItem, 5);
  ui::DrawMenuListPage();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"ONE", kNormal, 80, 100}}));
}

TEST_F(FrontendUiMenuListPagesTest, EveryRowMovesWithTheSlide) {
  PlantPage(11, 4, "", {"A", "B", "C"}, 3, 3);
  PlantU32(kSelectedItem, 1);
  for (float slide : {10.0f, -2.5f, 60.0f}) {
    ui_.Clear();
    PlantFloat(kSlideX, slide);
    ui::DrawMenuListPage();
    for (const Row& row : Rows())
      EXPECT_EQ(row.x, slide * 8) << row.text;
    // The highlight box follows the selected row: its centre is the row's x in screen units.
    const std::vector<UiDrawCall> box = ui_.SpritesOf(kIconMaterial);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ((box[0].f[0] + box[0].f[2]) / 2, slide) << slide;
  }
}

TEST_F(FrontendUiMenuListPagesTest, TheTopMenuStartsAtTheTitledHeightWithoutATitle) {
  PlantPage(11, 3, "", {"A", "B"}, 2, 2);
  PlantU32(kSelectedItem, 7);
  ui::DrawTopMenuPage();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"A", kNormal, 80, 100}, {"B", kNormal, 80, 140}}));
}

TEST_F(FrontendUiMenuListPagesTest, DisabledRowsAreDimAndLineBreaksAdvanceTwoLines) {
  PlantPage(11, 4, "", {"UP\\lDOWN", "OFF", "LAST"}, 3, 3);
  PlantU8(PageAddress(11) + 558 + 1, 1);  // row 1 disabled
  PlantU32(kSelectedItem, 9);
  ui::DrawMenuListPage();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"UP\\lDOWN", kNormal, 80, 60},
                                      {"OFF", kDim, 80, 130},
                                      {"LAST", kNormal, 80, 170}}));
}

TEST_F(FrontendUiMenuListPagesTest, NoRowsForNoVisibleRowsAndAtMostTen) {
  PlantPage(11, 4, "", {"A", "B", "C"}, 0, 3);
  ui::DrawMenuListPage();
  EXPECT_TRUE(ui_.calls.empty());
  // More visible rows than a page holds: the ten rows of the record, no more.
  std::vector<std::string> items;
  for (int i = 0; i < 10; ++i)
    items.push_back("R" + std::to_string(i));
  PlantPage(11, 4, "", items, 200, 10);
  PlantU32(kSelectedItem, 99);
  ui::DrawMenuListPage();
  EXPECT_EQ(ui_.Texts(), items);
}

TEST_F(FrontendUiMenuListPagesTest, TheChoiceListDrawsAPairOnEveryRow) {
  PlantPage(16, 6, "CTRL", {"X", "Y\\lZ", "W"}, 3, 3);
  PlantU32(kCurrentPageSlot, 16);
  PlantU32(kSelectedItem, 9);
  PlantBytes(PageAddress(16) + 568, std::vector<uint8_t>{0, 1, 0, 1});
  ui::DrawChoiceListPage();
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 3u + 3u * 3u);
  // The pairs: T75 and T76 at x 80 + 300 from height 110, the second row two lines high.
  const float x = 380;
  EXPECT_EQ(rows[3], (Row{"T75", kDim, x, 110}));
  EXPECT_EQ(rows[5], (Row{"T76", kHighlight, x + 240, 110}));
  EXPECT_EQ(rows[6], (Row{"T75", kHighlight, x, 150}));
  EXPECT_EQ(rows[9], (Row{"T75", kDim, x, 220}));
}

TEST_F(FrontendUiMenuListPagesTest, TheSpacedListHasFixedHeightsAndGivesSlideXBack) {
  PlantPage(18, 9, "SOUND", {"A", "B", "C"}, 3, 3);
  PlantU32(kCurrentPageSlot, 18);
  PlantU8(PageAddress(18) + 558 + 2, 1);  // never dim on this page
  PlantU8(PageAddress(18) + 568 + 1, 1);
  PlantU32(kSelectedItem, 9);
  const uint32_t slide_word = 0x4121999A;  // 10.1f
  PlantU32(kSlideX, slide_word);
  ui::DrawSpacedListPage();
  const float x = 10.1f * 8.0f;
  const float shifted = (10.1f - 5.0f) * 8.0f;
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (Row{"A", kNormal, x, 400}));
  EXPECT_EQ(rows[1], (Row{"B", kNormal, shifted, 510}));
  EXPECT_EQ(rows[2], (Row{"T75", kHighlight, shifted + 200, 530}));
  EXPECT_EQ(rows[5], (Row{"C", kNormal, x, 620}));
  EXPECT_EQ(ReadU32(kSlideX), slide_word);
}

TEST_F(FrontendUiMenuListPagesTest, TheOneLinePageShowsItsFirstItem) {
  PlantPage(28, 17, "", {"NOTICE", "OTHER"}, 0, 0);
  PlantU32(kCurrentPageSlot, 28);
  ui::DrawFirstItemPage();
  EXPECT_EQ(Rows(), (std::vector<Row>{{"NOTICE", kNormal, 80, 250}}));
}

TEST_F(FrontendUiMenuListPagesTest, TheRingPageActionFollowsTheProgressWords) {
  // Entry r + 1 of the progress table: count 3 of target 5, score 1200.
  PlantU32(kProgressTable + 8 * 3, 3);
  PlantU32(kProgressTable + 8 * 3 + 4, 1200);
  PlantU32(kProgressTargets + 4 * 3, 5);
  struct Case {
    uint32_t slot;
    int32_t unlocked;
    uint32_t script_flag;
    uint32_t revisit;
    std::string action;  // empty: none
  };
  const std::vector<Case> cases = {
      {2, 5, 0, 0, "(T32)"}, {2, 3, 1, 1, "(T32)"}, {2, 3, 0, 1, "(T31)"}, {2, 3, 0, 0, ""}};
  for (const Case& c : cases) {
    ui_.Clear();
    PlantPage(c.slot, 2, "WORLD", {}, 0, 0);
    PlantU32(kCurrentPageSlot, c.slot);
    PlantU32(kUnlockedRingPages, static_cast<uint32_t>(c.unlocked));
    PlantU32(kScriptProgressFlag, c.script_flag);
    PlantU32(kRevisitActive, c.revisit);
    ui::DrawRingLevelPage();
    std::vector<Row> expected;
    if (!c.action.empty()) expected.push_back({"<170>" + c.action, kHighlight, 320, 3 * 8 + 16});
    expected.push_back({"T29 T42 3/5 T28 1200", kNormal, 80, 600});
    EXPECT_EQ(Rows(), expected) << c.unlocked << c.script_flag << c.revisit;
  }
}

TEST_F(FrontendUiMenuListPagesTest, TheLastRowPromptIsHighlightedOnTheLastRow) {
  PlantPage(11, 4, "", {"A", "B", "C"}, 3, 3);
  for (uint32_t selected : {2u, 1u}) {
    ui_.Clear();
    PlantU32(kSelectedItem, selected);
    ui::DrawLastRowPromptLine();
    EXPECT_EQ(Rows(), (std::vector<Row>{{"T33!", selected == 2 ? kHighlight : kNormal, 500, 24}}));
  }
}

TEST_F(FrontendUiMenuListPagesTest, ASlotPastThePageRecordsDrawsNoRows) {
  // A slot word past the thirty records reads the empty slot 26: no rows, no markers.
  PlantPage(26, 0, "", {}, 0, 0);
  for (uint32_t slot : {30u, 0xFFFFFFFFu}) {
    ui_.Clear();
    PlantU32(kCurrentPageSlot, slot);
    ui::DrawMenuListPage();
    ui::DrawTopMenuPage();
    ui::DrawSpacedListPage();
    ui::DrawListScrollMarkers();
    EXPECT_TRUE(ui_.Draws().empty()) << slot;
  }
}

TEST_F(FrontendUiMenuListPagesTest, RowsAreCutToTheirBuffers) {
  // An item of 50 characters without its zero runs into the next item: the list row is cut to
  // its 64-byte buffer.
  PlantPage(11, 4, "", {"", "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"}, 1, 2);
  PlantBytes(PageAddress(11) + 58, std::vector<uint8_t>(50, 'A'));
  PlantU32(kSelectedItem, 9);
  ui::DrawMenuListPage();
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{std::string(50, 'A') + std::string(13, 'B')});
  // Every item byte, row byte and option byte set: the one-line page's 512-byte buffer keeps 511.
  ui_.Clear();
  PlantPage(28, 17, "", {}, 0, 0);
  PlantBytes(PageAddress(28) + 58, std::vector<uint8_t>(514, 'C'));
  PlantU32(kCurrentPageSlot, 28);
  ui::DrawFirstItemPage();
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{std::string(511, 'C')});
}

}  // namespace
