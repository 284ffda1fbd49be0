// The debug menu's model: opening and closing levels, the marks, the cursor's page and row and
// the value items.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_scene_driver_debug_menu_fixture.h"

namespace tavo::render::scene_driver::debug_menu::test {
namespace {

using DebugMenuModelTest = DebugMenuTest;

// Pages hold 20 lines, and page and row both count from 1: index 39 is page 39 / 20 + 1 = 2, row
// 39 % 20 + 1 = 20, and index 40 starts page 3.
TEST_F(DebugMenuModelTest, PageAndRowOfAnIndex) {
  struct Case {
    uint32_t index;
    int32_t page, row;
  };
  for (const Case& c : std::vector<Case>{{0, 1, 1}, {19, 1, 20}, {20, 2, 1}, {39, 2, 20},
                                         {40, 3, 1}}) {
    SetCursorPageRow(c.index);
    EXPECT_EQ(Page(), c.page) << c.index;
    EXPECT_EQ(Row(), c.row) << c.index;
  }
}

TEST_F(DebugMenuModelTest, OpenRootFillsLevelZeroAndClearsLeadMarks) {
  std::vector<Line> lines = {{" Label ", 0}, {" Header ", 0}, {">One ^", 5}, {"^Two  ", 6}};
  const uint32_t table = Table(lines);
  OpenRootMenu(Title("ROOT"), table, 0x82830128);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(ReadString(Level(0)), "ROOT");
  // A level record holds the title from +0, its table at +52, the cursor saved for a submenu at
  // +56 (16 bits), the handler at +60 and 20-byte value items from +64.
  EXPECT_EQ(ReadU32(Level(0) + 52), table);
  EXPECT_EQ(ReadU16(Level(0) + 56), 0);
  EXPECT_EQ(ReadU32(Level(0) + 60), 0x82830128u);
  EXPECT_EQ(CurrentTable(), table);
  EXPECT_EQ(Cursor(), -1);  // until the next navigation step
  EXPECT_EQ(ReadU8(kMenu + 1), 1);
  EXPECT_EQ(Text(table, 2), " One ^");  // the check mark stays
  EXPECT_EQ(Text(table, 3), " Two  ");
  EXPECT_EQ(Text(table, 0), " Label ");
  EXPECT_EQ(Page(), 1);  // the first selectable entry, index 2
  EXPECT_EQ(Row(), 3);
}

TEST_F(DebugMenuModelTest, ATitleIsCutTo51Characters) {
  OpenRootMenu(Title(std::string(80, 'T')), Table(Lines(2)), 0);
  EXPECT_EQ(ReadString(Level(0), 80), std::string(51, 'T'));
  // 52 characters is the shortest title that does not fit: uncut, its terminator would land on the
  // first byte of the table address at +52.
  OpenSubMenu(Title(std::string(52, 'S')), Table(Lines(2)), 0);
  EXPECT_EQ(ReadString(Level(1), 80), std::string(51, 'S'));
  EXPECT_EQ(ReadU32(Level(1) + 52), CurrentTable());  // the field after the title is intact
}

TEST_F(DebugMenuModelTest, OpenSubSavesTheCursorAndCloseRestoresIt) {
  const uint32_t root = Table(Lines(5));
  const uint32_t sub = Table(Lines(3));
  OpenRootMenu(Title("ROOT"), root, 0x11);
  PlantU32(kMenu + 8, 3);
  PlantU8(root + 36 * 3, '>');
  OpenSubMenu(Title("SUB"), sub, 0x22);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(ReadU16(Level(0) + 56), 3);
  EXPECT_EQ(ReadString(Level(1)), "SUB");
  EXPECT_EQ(ReadU32(Level(1) + 60), 0x22u);
  EXPECT_EQ(CurrentTable(), sub);
  EXPECT_EQ(Cursor(), -1);
  PlantU32(kMenu + 8, 1);
  PlantU8(sub + 36, '>');
  CloseSubMenu();
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(Lead(sub, 1), ' ');
  EXPECT_EQ(CurrentTable(), root);
  EXPECT_EQ(Cursor(), 3);
  EXPECT_EQ(Lead(root, 3), '>');  // the parent's mark is kept
  CloseSubMenu();                 // at the root: nothing
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(CurrentTable(), root);
}

TEST_F(DebugMenuModelTest, TenLevelsOpenKeepTheDeepestAndShowTheNewTable) {
  OpenRootMenu(Title("L0"), Table(Lines(2)), 0x10);
  // Level 0 and these nine give depth 9, the deepest level there is.
  for (uint32_t n = 1; n < 10; ++n) {
    OpenSubMenu(Title("L" + std::to_string(n)), Table(Lines(2)), 0x10 + n);
  }
  ASSERT_EQ(Depth(), 9);
  const uint32_t deepest = ReadU32(Level(9) + 52);
  PlantU32(Level(9) + 64 + 20 * 1 + 16, 1);  // an active value item
  const uint32_t extra = Table(Lines(4));
  OpenSubMenu(Title("L10"), extra, 0x99);
  EXPECT_EQ(Depth(), 9);
  EXPECT_EQ(ReadString(Level(9)), "L9");
  EXPECT_EQ(ReadU32(Level(9) + 60), 0x19u);
  EXPECT_EQ(ReadU32(Level(9) + 52), deepest);
  // Only the current table moves on; level 9 keeps its title, handler (0x10 + 9 = 0x19) and own
  // table, so the two table addresses now differ.
  EXPECT_EQ(CurrentTable(), extra);
  EXPECT_EQ(ReadU8(Level(9) + 64 + 20 * 1 + 16), 0);
}

TEST_F(DebugMenuModelTest, CheckMarksFollowTheKeyAndSkipEmptyTexts) {
  const uint32_t table = Table({{" A ", 7}, {"", 7}, {" B ", 7}, {" C ", 8}, {" D ", 0}});
  OpenRootMenu(Title("T"), table, 0);
  SetEntryCheckMark(7, 1);
  EXPECT_EQ(Text(table, 0), " A^");
  EXPECT_EQ(Text(table, 1), "");
  EXPECT_EQ(Text(table, 2), " B^");
  EXPECT_EQ(Text(table, 3), " C ");
  EXPECT_EQ(IsEntryChecked(7), 1u);
  PlantU8(table + 2, ' ');  // the first entry with the key decides
  EXPECT_EQ(IsEntryChecked(7), 0u);
  EXPECT_EQ(IsEntryChecked(9), 0u);
  SetEntryCheckMark(8, 1);
  SetEntryCheckMark(8, 0);
  EXPECT_EQ(Text(table, 3), " C ");
  SetAllLeadMarks(1);
  EXPECT_EQ(Text(table, 0), "^A ");
  EXPECT_EQ(Text(table, 1), "");
  EXPECT_EQ(Text(table, 4), " D ");  // labels keep their lead
}

TEST_F(DebugMenuModelTest, SettleWrapsFromTheTerminator) {
  std::vector<Line> lines = Lines(40);
  lines[0].key = 0;
  OpenRootMenu(Title("T"), Table(lines), 0);
  PlantU32(kMenu + 12, 3);  // page 3, row 1: index 40, the terminator
  PlantU32(kMenu + 16, 1);
  EXPECT_EQ(SettleCursorFromPageRow(1), 1);
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(Row(), 2);
  PlantU32(kMenu + 12, 1);  // on a label: the next selectable entry
  PlantU32(kMenu + 16, 1);
  EXPECT_EQ(SettleCursorFromPageRow(1), 1);
}

TEST_F(DebugMenuModelTest, SettleOnATableWithoutSelectableEntriesEnds) {
  OpenRootMenu(Title("T"), Table(Lines(3, 0)), 0);
  // With no line to settle on, the wrapping search has to end by itself and answers 0; without a
  // bound it would circle the labels forever.
  EXPECT_EQ(SettleCursorFromPageRow(0), 0);
}

TEST_F(DebugMenuModelTest, ValueItemsOfTheCurrentLevel) {
  OpenRootMenu(Title("T"), Table(Lines(6)), 0);
  PlantU32(kTables + 0x7000, 42);
  SetValueItem(3, kTables + 0x7000, 5, 0, 100);
  EXPECT_EQ(IsMenuValueItemActive(3), 1);
  EXPECT_EQ(IsMenuValueItemActive(2), 0);
  // The item stores the address of the value, not the value, so 42 is read through it.
  EXPECT_EQ(GetMenuValueItemValue(3), 42);
  // Item 3 starts 3 * 20 = 60 bytes into the items; its step follows the address at +4.
  EXPECT_EQ(ReadU32(Level(0) + 64 + 60 + 4), 5u);
  // Indexes outside the items answer inactive.
  EXPECT_EQ(IsMenuValueItemActive(-1), 0);
  EXPECT_EQ(IsMenuValueItemActive(100), 0);
  ClearMenuValueItems();
  EXPECT_EQ(IsMenuValueItemActive(3), 0);
  EXPECT_EQ(ReadU32(Level(0) + 64 + 60), kTables + 0x7000);  // only the flag is cleared
}

}  // namespace
}  // namespace tavo::render::scene_driver::debug_menu::test
