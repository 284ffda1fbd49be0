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
