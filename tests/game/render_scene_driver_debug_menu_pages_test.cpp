// The debug menu's pages: the root menu's switches, values and links, the mode, flag and
// selector pages, the level list built from the level names and started from its cursor line,
// and the render flag marks read past the render context's state.
//   Engine state block 0x82C06220: +0x60 draw flags, +0x5DC the object list (entries: +0 scene
//   node, +4 next; node +4 game object, whose +16 state record has the flag byte at +597), level
//   names from +0x6CD (30 bytes each), level count +0x1B32, restart guard +0x1B3A.
//   Render context pointer 0x82C42194; the flag word at +0x5A6E4.
//   Doubles: GoToNextLevel 0x82102CA8, RestartLevel 0x82100F60.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/core/core_records.h"
#include "render_scene_driver_debug_menu_fixture.h"

namespace tavo::render::scene_driver::debug_menu::test {
namespace {

constexpr uint32_t kEngineState = 0x82C06220;
constexpr uint32_t kDrawFlags = kEngineState + 0x60;
constexpr uint32_t kObjectList = kEngineState + 0x5DC;
constexpr uint32_t kLevelNames = kEngineState + 0x6CD;
constexpr uint32_t kLevelCount = kEngineState + 0x1B32;
constexpr uint32_t kRestartGuard = kEngineState + 0x1B3A;
constexpr uint32_t kObjects = 0x82A40000;  // object n: entry, node, game object, state record
constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x82400000;

class DebugMenuPagesTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    OpenDebugRootMenu();
    root_ = CurrentTable();
  }
  // n objects in the engine's list, their flag bytes as given.
  void PlantObjects(const std::vector<uint8_t>& flags) {
    for (uint32_t n = 0; n < flags.size(); ++n) {
      const uint32_t entry = kObjects + 0x1000 * n;
      PlantU32(entry, entry + 0x100);              // the scene node
      PlantU32(entry + 4, n + 1 < flags.size() ? entry + 0x1000 : 0);
      PlantU32(entry + 0x100 + 4, entry + 0x200);  // the game object
      PlantU32(entry + 0x200 + 16, entry + 0x400);  // its state record
      PlantU8(entry + 0x400 + 597, flags[n]);
    }
    PlantU32(kObjectList, flags.empty() ? 0 : kObjects);
  }
  std::vector<uint8_t> ObjectFlags(uint32_t count) const {
    std::vector<uint8_t> flags;
    for (uint32_t n = 0; n < count; ++n) flags.push_back(ReadU8(kObjects + 0x1000 * n + 0x400 + 597));
    return flags;
  }
  // The check mark of the first line of the current table with the key.
  char Mark(uint32_t key) const {
    const uint32_t table = CurrentTable();
    for (uint32_t i = 0; i < 100 && ReadU32(table + 36 * i + 32) != 255; ++i) {
      if (ReadU32(table + 36 * i + 32) == key) return Check(table, i);
    }
    return '?';
  }
  uint32_t root_ = 0;
};

TEST_F(DebugMenuPagesTest, TheRootMenuCarriesItsTwoValueLines) {
  EXPECT_EQ(Depth(), 0);
  EXPECT_EQ(ReadString(Level(0)), "DEBUG MENU");
  EXPECT_EQ(ReadU32(Level(0) + 60), 0x82830128u);
  const uint32_t item4 = Level(0) + 64 + 20 * 4;
  EXPECT_EQ(ReadU32(item4), kMenu + 48);
  EXPECT_EQ(ReadU32(item4 + 4), 1u);
  EXPECT_EQ(ReadU32(item4 + 8), 1u);
  EXPECT_EQ(ReadU32(item4 + 12), 16u);
  EXPECT_EQ(ReadU8(item4 + 16), 1);
  const uint32_t item5 = Level(0) + 64 + 20 * 5;
  EXPECT_EQ(ReadU32(item5), kMenu + 52);
  EXPECT_EQ(ReadU32(item5 + 4), 5u);
  EXPECT_EQ(ReadU32(item5 + 8), 0u);
  EXPECT_EQ(ReadU32(item5 + 12), 100u);
  EXPECT_EQ(ReadU32(root_ + 36 * 5 + 32), 17u);  // the sound line's key
  for (uint32_t i = 0; ReadU32(root_ + 36 * i + 32) != 255; ++i) {
    EXPECT_LE(Text(root_, i).size(), 31u) << i;
  }
}

TEST_F(DebugMenuPagesTest, RootKeyThreeSetsEveryObjectsFlagFromTheFirst) {
  PlantObjects({0, 1, 0});
  RootMenuHandler(3);
  EXPECT_EQ(ObjectFlags(3), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(Mark(3), ' ');  // refreshed before the change
  RootMenuHandler(3);
  EXPECT_EQ(ObjectFlags(3), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(Mark(3), '^');
  PlantObjects({});
  RootMenuHandler(3);
  EXPECT_EQ(Mark(3), ' ');
}

TEST_F(DebugMenuPagesTest, RootSwitches) {
  PlantU32(kDrawFlags, 0x10);
  RootMenuHandler(4);
  EXPECT_EQ(ReadU32(kDrawFlags), 0x14u);
  EXPECT_EQ(Mark(4), '^');  // the bit was clear
  RootMenuHandler(0);
  EXPECT_EQ(Mark(4), ' ');
  RootMenuHandler(5);
  RootMenuHandler(8);
  EXPECT_EQ(ReadU32(kMenu + 56), 1u);
  EXPECT_EQ(ReadU8(kMenu + 60), 1);
  RootMenuHandler(0);
  EXPECT_EQ(Mark(5), '^');
  EXPECT_EQ(Mark(8), '^');
  RootMenuHandler(5);
  EXPECT_EQ(ReadU32(kMenu + 56), 0u);
}

TEST_F(DebugMenuPagesTest, RestartOnlyWhileTheGuardIsClear) {
  int restarts = 0;
  RegisterDouble<void()>(0x82100F60, [&] { ++restarts; });
  PlantU8(kRestartGuard, 1);
  RootMenuHandler(12);
  EXPECT_EQ(restarts, 0);
  PlantU8(kRestartGuard, 0);
  RootMenuHandler(12);
  EXPECT_EQ(restarts, 1);
}

TEST_F(DebugMenuPagesTest, ModePage) {
  RootMenuHandler(9);
  ASSERT_EQ(Depth(), 1);
  EXPECT_EQ(ReadU32(Level(1) + 60), 0x8283012Cu);
  struct Step {
    int32_t key;
    uint8_t mode;
  };
  for (const Step& s : std::vector<Step>{{19, 3}, {19, 0}, {20, 4}, {22, 1}, {22, 0}, {21, 5}}) {
    ModeMenuHandler(s.key);
    EXPECT_EQ(ReadU8(kMenu + 63), s.mode) << s.key;
  }
  PlantU8(kMenu + 63, 3);
  ModeMenuHandler(22);
  ModeMenuHandler(0);
  for (uint32_t key = 18; key <= 22; ++key) EXPECT_EQ(Mark(key), '^') << key;
  PlantU8(kMenu + 63, 4);
  ModeMenuHandler(0);
  for (uint32_t key = 18; key <= 22; ++key) EXPECT_EQ(Mark(key), key == 20 ? '^' : ' ') << key;
}

TEST_F(DebugMenuPagesTest, FlagPage) {
  RootMenuHandler(10);
  PlantU8(kMenu + 62, 5);
  FlagMenuHandler(26);
  EXPECT_EQ(ReadU8(kMenu + 62), 7);
  EXPECT_EQ(Mark(23), '^');
  EXPECT_EQ(Mark(24), ' ');
  EXPECT_EQ(Mark(26), ' ');
  FlagMenuHandler(26);
  EXPECT_EQ(ReadU8(kMenu + 62), 0);
  EXPECT_EQ(Mark(26), '^');
  FlagMenuHandler(24);
  EXPECT_EQ(ReadU8(kMenu + 62), 2);
}

TEST_F(DebugMenuPagesTest, SelectorPage) {
  RootMenuHandler(13);
  SelectorMenuHandler(28);
  EXPECT_EQ(ReadU8(kMenu + 64), 2);
  SelectorMenuHandler(0);
  for (uint32_t key = 27; key <= 30; ++key) EXPECT_EQ(Mark(key), key == 28 ? '^' : ' ');
  SelectorMenuHandler(28);
  EXPECT_EQ(ReadU8(kMenu + 64), 0);
}

TEST_F(DebugMenuPagesTest, AnEmptyLevelListHoldsOnlyTheTerminator) {
  PlantU8(kLevelCount, 0);
  RootMenuHandler(11);
  EXPECT_EQ(Depth(), 1);
  EXPECT_EQ(ReadU32(CurrentTable() + 32), 255u);
  EXPECT_EQ(Frame({{kNext, 1}, {kSelect, 1}}), 0);
}

TEST_F(DebugMenuPagesTest, TheLevelListStartsTheCursorsLevel) {
  PlantU8(kLevelCount, 3);
  PlantString(kLevelNames, "alpha");
  PlantString(kLevelNames + 30, "beta");
  PlantString(kLevelNames + 60, "gamma");
  std::vector<std::string> started;
  RegisterDouble<void(uint32_t, uint32_t)>(0x82102CA8, [&](uint32_t name, uint32_t mode) {
    started.push_back(ReadString(name) + "/" + std::to_string(mode));
  });
  PlantU8(kMenu + 60, 1);
  PlantU8(kMenu + 61, 1);
  PlantU8(kMenu + 62, 7);
  RootMenuHandler(11);
  const uint32_t table = CurrentTable();
  EXPECT_EQ(Text(table, 1), " beta ");
  EXPECT_EQ(ReadU32(table + 36 + 32), 2u);
  EXPECT_EQ(ReadU32(table + 3 * 36 + 32), 255u);
  Frame();
  Frame({{kNext, 1}});
  EXPECT_EQ(Frame({{kSelect, 1}}), 2);
  EXPECT_EQ(started, std::vector<std::string>{"beta/1"});
  EXPECT_EQ(ReadU8(kMenu + 60), 0);
  EXPECT_EQ(ReadU8(kMenu + 61), 0);
  EXPECT_EQ(ReadU8(kMenu + 62), 0);
}

// Level names fill their 30 bytes without a terminator, and the count byte may exceed the
// table: every line keeps its two marks within 31 characters and the list stops at 99.
TEST_F(DebugMenuPagesTest, LongNamesAndTooManyLevelsStayInTheTable) {
  PlantU8(kLevelCount, 150);
  for (uint32_t i = 0; i < 150; ++i) {
    PlantBytes(kLevelNames + 30 * i, std::vector<uint8_t>(30, static_cast<uint8_t>('a' + i % 26)));
  }
  BuildLevelMenuTable();
  const uint32_t table = ReadU32(kMenu + 24);
  for (uint32_t i = 0; i < 99; ++i) {
    EXPECT_EQ(Text(table, i), " " + std::string(29, static_cast<char>('a' + i % 26)) + " ") << i;
    EXPECT_EQ(ReadU32(table + 36 * i + 32), i + 1);
  }
  EXPECT_EQ(Text(table, 99), "");
  EXPECT_EQ(ReadU32(table + 36 * 99 + 32), 255u);
}

TEST_F(DebugMenuPagesTest, RenderFlagMarksReadTheWordPastTheContextState) {
  static_assert(core::kRenderContextBytes >= 0x5A6E4 + 4);
  RootMenuHandler(16);
  SetEntryCheckMark(48, 1);
  RefreshRenderFlagMarks();  // no render context yet
  for (uint32_t key = 47; key <= 51; ++key) EXPECT_EQ(Mark(key), ' ') << key;
  CloseSubMenu();
  PlantU32(kContextPointer, kContext);
  PlantU32(kContext + 0x5A6E0, 0x1F);  // the word before is not read
  PlantU32(kContext + 0x5A6E4, 0);     // as the start-up leaves it
  RootMenuHandler(16);
  RefreshRenderFlagMarks();
  for (uint32_t key = 47; key <= 51; ++key) EXPECT_EQ(Mark(key), ' ') << key;
  PlantU32(kContext + 0x5A6E4, 0x25);  // bits 0, 2 and 5
  RefreshRenderFlagMarks();
  for (uint32_t key = 47; key <= 51; ++key) {
    EXPECT_EQ(Mark(key), key == 47 || key == 49 ? '^' : ' ') << key;
  }
}

TEST_F(DebugMenuPagesTest, CheckMarksSurviveClosingAndReopening) {
  RootMenuHandler(10);
  PlantU8(kMenu + 62, 1);
  FlagMenuHandler(0);
  Frame({{kBack, 1}});
  RootMenuHandler(10);
  EXPECT_EQ(Mark(23), '^');
  OpenDebugRootMenu();  // the texts are written once
  RootMenuHandler(10);
  EXPECT_EQ(Mark(23), '^');
}

TEST_F(DebugMenuPagesTest, TheSmallRoutines) {
  EmptyDebugRoutine();
  PlantU32(kTables + 4, 0x12345678);
  EXPECT_EQ(GetMenuRecordSecondWord(kTables), 0x12345678u);
  NullMenuHandler(5);
}

}  // namespace
}  // namespace tavo::render::scene_driver::debug_menu::test
