// The debug menu's frame step driven by scripted control states: the cursor's moves, wraps and
// held-button repeats, the page controls, select and back, the value under the cursor and the
// handler's key.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_scene_driver_debug_menu_fixture.h"

namespace tavo::render::scene_driver::debug_menu::test {
namespace {

constexpr uint32_t kHandler = 0x82830200;  // a served address no function takes

class DebugMenuInputTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    RegisterDouble<void(int32_t)>(kHandler, [this](int32_t key) { keys_.push_back(key); });
  }
  // A root table: two labels, five lines with keys 11..15, a label between the third and fourth.
  uint32_t OpenSample() {
    table_ = Table({{" Head ", 0},
                    {" Sub ", 0},
                    {" One ", 11},
                    {" Two ", 12},
                    {" Three ", 13},
                    {" Gap ", 0},
                    {" Four ", 14},
                    {" Five ", 15}});
    OpenRootMenu(Title("ROOT"), table_, kHandler);
    return table_;
  }
  std::string Leads() const {
    std::string leads;
    for (uint32_t i = 0; i < 8; ++i) leads.push_back(Lead(table_, i));
    return leads;
  }

  uint32_t table_ = 0;
  std::vector<int32_t> keys_;
};

TEST_F(DebugMenuInputTest, TheFirstStepPutsTheCursorOnTheFirstSelectableLine) {
  OpenSample();
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(Cursor(), 2);
  EXPECT_EQ(Leads(), "  >     ");
  EXPECT_EQ(keys_, std::vector<int32_t>{0});  // the handler gets 0 when nothing is chosen
}

TEST_F(DebugMenuInputTest, NextAndPreviousSkipLabelsAndWrap) {
  OpenSample();
  Frame();
  struct Step {
    uint32_t slot;
    int32_t cursor;
  };
  const std::vector<Step> steps = {{kNext, 3},     {kNext, 4},     {kNext, 6}, {kNext, 7},
                                   {kNext, 2},     {kPrevious, 7}, {kPrevious, 6},
                                   {kPrevious, 4}};
  for (const Step& s : steps) {
    Frame({{s.slot, 1}});
    Frame();  // released
    EXPECT_EQ(Cursor(), s.cursor);
    std::string want(8, ' ');
    want[static_cast<size_t>(s.cursor)] = '>';
    EXPECT_EQ(Leads(), want);
  }
}

TEST_F(DebugMenuInputTest, WrapsRecomputePageAndRow) {
  OpenSample();
  Frame();
  Frame({{kPrevious, 1}});  // from the first to the last
  EXPECT_EQ(Cursor(), 7);
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(Row(), 8);
  Frame({{kNext, 1}});  // from the last to the first
  EXPECT_EQ(Cursor(), 2);
  EXPECT_EQ(Row(), 3);
  Frame({{kNext, 1}});  // single steps move the row by one
  EXPECT_EQ(Row(), 4);
}

// Single steps move the row by one, also when they skip labels (the row then no longer matches
// the index): 2, 3, 4, then 6 over the label at 5, and back.
TEST_F(DebugMenuInputTest, ARowMovesByOneAStepWhateverTheLabelsSkipped) {
  OpenSample();
  Frame();
  ASSERT_EQ(Row(), 3);
  struct Step {
    uint32_t slot;
    int32_t cursor, row;
  };
  for (const Step& s : std::vector<Step>{{kNext, 3, 4},
                                         {kNext, 4, 5},
                                         {kNext, 6, 6},
                                         {kNext, 7, 7},
                                         {kPrevious, 6, 6},
                                         {kPrevious, 4, 5}}) {
    Frame({{s.slot, 1}});
    EXPECT_EQ(Cursor(), s.cursor);
    EXPECT_EQ(Row(), s.row) << s.cursor;
    EXPECT_EQ(Page(), 1);
  }
}

// One move on the first frame down, none while the state is 2..15, then one a frame.
TEST_F(DebugMenuInputTest, AHeldControlRepeatsAfterFifteenFrames) {
  OpenSample();
  Frame();
  std::vector<int32_t> cursors;
  for (int32_t state = 1; state <= 18; ++state) {
    Frame({{kNext, state}});
    cursors.push_back(Cursor());
  }
  std::vector<int32_t> want(15, 3);
  want.insert(want.end(), {4, 6, 7});
  EXPECT_EQ(cursors, want);
}

TEST_F(DebugMenuInputTest, NextWinsOverPreviousInOneFrame) {
  OpenSample();
  Frame();
  Frame({{kNext, 1}, {kPrevious, 1}});
  EXPECT_EQ(Cursor(), 3);
}

TEST_F(DebugMenuInputTest, SelectReportsTheKeyToTheHandler) {
  OpenSample();
  Frame();
  Frame({{kNext, 1}});
  EXPECT_EQ(Frame({{kSelect, 1}}), 12);
  EXPECT_EQ(Frame({{kSelect, 2}}), 0);  // only on the first frame down
  EXPECT_EQ(keys_, (std::vector<int32_t>{0, 0, 12, 0}));
}

// The menu's controls are the control table's records of their slots: select fires from record
// 43 and next from record 45; with a table of 45 records next is past its end and moves nothing,
// while select still chooses; with no table nothing fires.
TEST_F(DebugMenuInputTest, TheSlotsAreRecordsOfTheControlTable) {
  OpenSample();
  Frame();
  struct Case {
    uint32_t count;
    uint32_t table;
    uint32_t slot;
    int32_t key;
    int32_t cursor;
  };
  for (const Case& c : {Case{kControlRecords, kControls, kNext, 0, 3},
                        Case{kControlRecords, kControls, kSelect, 12, 3},
                        Case{45, kControls, kNext, 0, 3}, Case{45, kControls, kSelect, 12, 3},
                        Case{kControlRecords, 0, kNext, 0, 3},
                        Case{kControlRecords, 0, kSelect, 0, 3}}) {
    PlantU32(kControlCount, c.count);
    PlantU32(kControlTable, c.table);
    EXPECT_EQ(Frame({{c.slot, 1}}), c.key) << c.slot << " of " << c.count;
    EXPECT_EQ(Cursor(), c.cursor) << c.slot << " of " << c.count;
  }
}

TEST_F(DebugMenuInputTest, BackWinsOverSelectAndClosesTheSubmenu) {
  const uint32_t root = OpenSample();
  Frame();
  const uint32_t sub = Table(Lines(3));
  std::vector<int32_t> sub_keys;
  RegisterDouble<void(int32_t)>(0x82830204, [&](int32_t key) { sub_keys.push_back(key); });
  OpenSubMenu(Title("SUB"), sub, 0x82830204);
  Frame();
  EXPECT_EQ(Frame({{kBack, 1}, {kSelect, 1}}), 0);
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(CurrentTable(), root);
  EXPECT_EQ(Cursor(), 2);
  EXPECT_EQ(Lead(sub, 0), ' ');
  EXPECT_EQ(sub_keys, std::vector<int32_t>{0});
  EXPECT_EQ(keys_.back(), 0);  // the root's handler runs on the closing frame
  EXPECT_EQ(keys_.size(), 2u);
}

// Select on the first frame after an open leaves the cursor at -1, so a submenu opened then saves
// 0xFFFF and closing it gives the parent cursor 65535: no mark is written that far past a table.
TEST_F(DebugMenuInputTest, ACursorSavedBeforeTheFirstStepMarksNothingPastTheTable) {
  const uint32_t root = Table(Lines(3));
  const uint32_t middle = Table(Lines(3));
  const uint32_t far_root = root + 36 * 65535;
  const uint32_t far_middle = middle + 36 * 65535;
  for (const uint32_t far : {far_root, far_middle}) {
    PlantString(far, "X");
    PlantU32(far + 32, 5);
  }
  OpenRootMenu(Title("ROOT"), root, kHandler);
  EXPECT_EQ(Frame({{kSelect, 1}}), 1);
  EXPECT_EQ(Cursor(), -1);
  OpenSubMenu(Title("MIDDLE"), middle, kHandler);
  OpenSubMenu(Title("LEAF"), Table(Lines(2)), kHandler);
  EXPECT_EQ(ReadU16(Level(0) + 56), 0xFFFF);
  EXPECT_EQ(ReadU16(Level(1) + 56), 0xFFFF);
  CloseSubMenu();
  EXPECT_EQ(Cursor(), 65535);
  CloseSubMenu();  // the cursor 65535 names no entry of the middle table
  EXPECT_EQ(Cursor(), 65535);
  EXPECT_EQ(Frame(), 0);  // settles on the first line; the old mark is past the table
  EXPECT_EQ(Cursor(), 0);
  EXPECT_EQ(Lead(root, 0), '>');
  EXPECT_EQ(ReadString(far_root), "X");
  EXPECT_EQ(ReadString(far_middle), "X");
}

TEST_F(DebugMenuInputTest, ATableWithoutSelectableLinesAnswersOnlyBack) {
  OpenRootMenu(Title("ROOT"), Table(Lines(2)), kHandler);
  OpenSubMenu(Title("EMPTY"), Table({}), kHandler);
  EXPECT_EQ(Frame({{kNext, 1}, {kSelect, 1}}), 0);
  EXPECT_EQ(Cursor(), -1);
  Frame({{kBack, 1}});
  EXPECT_EQ(Depth(), 0);
}

TEST_F(DebugMenuInputTest, PageControlsNeedTwoPagesAndWrap) {
  const uint32_t table = Table(Lines(45));
  OpenRootMenu(Title("ROOT"), table, kHandler);
  Frame();
  Frame({{kNextPage, 1}});  // one page: nothing
  EXPECT_EQ(Cursor(), 0);
  PlantU8(kMenu + 1, 3);
  Frame({{kPreviousPage, 1}});  // page 1 to page 3, row 1: index 40
  EXPECT_EQ(Page(), 3);
  EXPECT_EQ(Cursor(), 40);
  EXPECT_EQ(Lead(table, 40), '>');
  EXPECT_EQ(Lead(table, 0), ' ');
  Frame({{kNextPage, 1}});  // page 3 to page 1
  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(Cursor(), 0);
  Frame({{kNextPage, 1}});
  EXPECT_EQ(Cursor(), 20);
}

TEST_F(DebugMenuInputTest, TheValueUnderTheCursorIsSteppedAndClamped) {
  OpenSample();
  const uint32_t value = kTables + 0x7000;
  PlantU32(value, 100);
  SetValueItem(2, value, 5, 0, 100);
  Frame();
  Frame({{kIncrease, 1}});
  EXPECT_EQ(ReadU32(value), 100u);
  Frame({{kDecrease, 1}});
  EXPECT_EQ(ReadU32(value), 95u);
  Frame({{kDecrease, 5}});  // held, not yet repeating
  EXPECT_EQ(ReadU32(value), 95u);
  for (int32_t state = 16; state < 40; ++state) Frame({{kDecrease, state}});
  EXPECT_EQ(ReadU32(value), 0u);
  Frame({{kIncrease, 1}, {kDecrease, 1}});  // both in one frame
  EXPECT_EQ(ReadU32(value), 0u);
  Frame({{kNext, 1}, {kIncrease, 1}});  // the cursor moves off the item first
  EXPECT_EQ(ReadU32(value), 0u);
}

TEST_F(DebugMenuInputTest, AMinimumAboveTheMaximumGivesTheMaximum) {
  OpenSample();
  const uint32_t value = kTables + 0x7000;
  PlantU32(value, 7);
  SetValueItem(2, value, 1, 50, 10);
  Frame();
  EXPECT_EQ(ReadU32(value), 10u);
}

// The sound line (key 17) hands its value to the sound engine on every frame the cursor is on
// it, the percentage held to 0..100.
TEST_F(DebugMenuInputTest, TheSoundLinePassesItsValueToTheSoundEngine) {
  const uint32_t table = Table({{" Other ", 3}, {" Sound ", 17}});
  OpenRootMenu(Title("ROOT"), table, kHandler);
  SetValueItem(0, kMenu + 52, 5, 0, 100);
  SetValueItem(1, kMenu + 52, 5, 0, 100);
  PlantU32(kMenu + 52, 40);
  Frame();  // the cursor is on key 3: nothing is handed on
  EXPECT_EQ(ReadFloat(kSoundSetting), 0.0f);
  Frame({{kNext, 1}});
  EXPECT_EQ(ReadFloat(kSoundSetting), 40.0f * 0.01f);
  Frame({{kIncrease, 1}});
  EXPECT_EQ(ReadFloat(kSoundSetting), 45.0f * 0.01f);
}

// With ten levels open the new table is shown in the deepest level, whose own table still names
// the keys: the value under the cursor is handed on by the key of that level's table.
TEST_F(DebugMenuInputTest, TheValueKeyComesFromTheLevelsOwnTable) {
  OpenRootMenu(Title("L0"), Table(Lines(2)), kHandler);
  for (uint32_t n = 1; n < 9; ++n) OpenSubMenu(Title("L"), Table(Lines(2)), kHandler);
  OpenSubMenu(Title("L9"), Table({{" Sound ", 17}}), kHandler);
  OpenSubMenu(Title("L10"), Table({{" Other ", 3}}), kHandler);
  ASSERT_EQ(Depth(), 9);
  SetValueItem(0, kMenu + 52, 5, 0, 100);
  PlantU32(kMenu + 52, 60);
  Frame();
  EXPECT_EQ(ReadFloat(kSoundSetting), 60.0f * 0.01f);
}

TEST_F(DebugMenuInputTest, SoundPercentIsHeldToItsRange) {
  struct Case {
    int32_t percent;
    float stored;
  };
  for (const Case& c : std::vector<Case>{{-5, 0.0f}, {0, 0.0f}, {50, 50.0f * 0.01f},
                                         {100, 100.0f * 0.01f}, {250, 100.0f * 0.01f}}) {
    PlantU32(kMenu + 52, static_cast<uint32_t>(c.percent));
    ApplyMenuValueChange(17);
    EXPECT_EQ(ReadFloat(kSoundSetting), c.stored) << c.percent;
  }
  PlantU32(kSoundSetting, 0x12345678);
  ApplyMenuValueChange(16);
  EXPECT_EQ(ReadU32(kSoundSetting), 0x12345678u);
}

}  // namespace
}  // namespace tavo::render::scene_driver::debug_menu::test
