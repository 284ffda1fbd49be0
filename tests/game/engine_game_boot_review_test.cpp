// Hostile data for the frame step and the boot: view counts and view-order entries out of range,
// a callback word that holds no function, file lists that loop, launch strings far over their
// copy, console settings out of range, and the fields next to the ones the boot writes.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_config.h>

#include "engine/game/game_api.h"
#include "frontend/ui/ui_api.h"
#include "engine_game_boot_fixture.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kDrawView = 0x8210DF38;
constexpr uint32_t kGameStateUpdate = 0x8210FA88;
constexpr uint32_t kFrameEnd = 0x82100018;
// The current view and the order flag are neighbouring bytes, 0x82875A70 and 0x82875A71, so a
// store to the current view wider than one byte would also change the flag, which the range test
// reads back.
constexpr uint32_t kCurrentView = 0x82875A70;
constexpr uint32_t kOrderFlag = 0x82875A71;
constexpr uint32_t kOrderTable = 0x82C07EF8;

class EngineBootReviewFrameStepTest : public EngineBootFixture {
 protected:
  static constexpr uint32_t kViewCount = kBlock + 0xD4;

  void SetUp() override {
    // The base set-up installs the registered functions, so it has to run first; the doubles added
    // afterwards then stand in their place.
    EngineBootFixture::SetUp();
    RecordAll({0x828067F8, 0x82246F60, 0x821BD150, 0x8210D5B8, 0x822E2740, 0x821BD518,
               0x821C71A0, 0x821C89F8, 0x821C3330, 0x8211DAA8, 0x822F67C0, 0x822F6930,
               0x821C8400, 0x8211D578, 0x82111248, 0x82118780, 0x82114940, 0x82114530,
               0x82107910, 0x82107AC0, 0x82113DC0, 0x82296400, 0x82296510, 0x820FB100,
               0x820FB0E0, kGameStateUpdate, kFrameEnd, kDrawView});
    RecordCalls(0x821BDE98, 1);
    // The frame step reaches this callee through a word in memory, not by a fixed address. The
    // word must hold the address of something callable, because a call through any other value
    // ends the process, as the death test shows.
    PlantU32(0x82836CEC, kGameStateUpdate);
    PlantU32(0x82836CF0, kDrawView);
    PlantU32(0x82836CE8, kFrameEnd);
    PlantU8(kMode, 9);
    // Guard bytes before the current view and on both sides of the four-byte order table. 0x5A
    // differs from the 255 that the frame step leaves in the current view, so a stray store of
    // that value would show.
    PlantU8(kCurrentView - 1, 0x5A);
    PlantU8(kOrderTable - 1, 0x5A);
    PlantU8(kOrderTable + 4, 0x5A);
  }
  // Gives the views in the order they were drawn and keeps repeats, so a test compares the whole
  // sequence and not just the set of views.
  std::vector<uint32_t> ViewsDrawn() const {
    std::vector<uint32_t> out;
    for (const Call& call : CallsOf(kDrawView)) out.push_back(call.R(3));
    return out;
  }
};

TEST_F(EngineBootReviewFrameStepTest, ViewCountsAndOrderEntriesOutOfRange) {
  // With a nonzero flag the four table entries are walked in order and an entry is drawn only if
  // it is below the count. For count 5 and table {4, 5, 255, 0} that leaves 4 and 0. The count
  // does not limit how many entries are walked: count 2 with four entries of 1 draws view 1 four
  // times. With flag 0 the table is ignored and views 0 to count - 1 are drawn.
  const struct {
    uint8_t flag, count;
    std::vector<uint8_t> table;
    std::vector<uint32_t> drawn;
  } cases[] = {
      {1, 4, {4, 5, 255, 0}, {0}},
      {1, 5, {4, 5, 255, 0}, {4, 0}},
      {1, 255, {255, 254, 0, 0}, {254, 0, 0}},
      {1, 0, {0, 0, 0, 0}, {}},
      {0x80, 2, {1, 1, 1, 1}, {1, 1, 1, 1}},
      {0, 6, {3, 0, 7, 1}, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.flag} << " " << int{c.count});
    // Calls add up over the test, so without this each case would also see the views drawn by the
    // cases before it.
    ClearCalls();
    PlantU8(kOrderFlag, c.flag);
    PlantU8(kViewCount, c.count);
    PlantBytes(kOrderTable, c.table);
    game::kRunFrameStep();
    EXPECT_EQ(ViewsDrawn(), c.drawn);
    // 255 means no view. It is expected after each case, even when the count is 0 and nothing was
    // drawn.
    EXPECT_EQ(ReadU8(kCurrentView), 255u);
    // The flag and the table are input only; the frame step must leave both as planted, including
    // entries it skipped.
    EXPECT_EQ(ReadU8(kOrderFlag), c.flag);
    EXPECT_EQ(ReadBytes(kOrderTable, 4), c.table);
    EXPECT_EQ(ReadU8(kCurrentView - 1), 0x5Au);
    EXPECT_EQ(ReadU8(kOrderTable - 1), 0x5Au);
    EXPECT_EQ(ReadU8(kOrderTable + 4), 0x5Au);
  }
}

TEST_F(EngineBootReviewFrameStepTest, AllViewsOfTheLargestCountEndOnNoView) {
  PlantU8(kOrderFlag, 0);
  // 255 is the largest count a byte holds. The last view is then 254, so no drawn view shares the
  // number 255 that marks no view. A loop index that wrapped at the wrong place would show in the
  // size or in the last entry.
  PlantU8(kViewCount, 255);
  game::kRunFrameStep();
  const std::vector<uint32_t> drawn = ViewsDrawn();
  ASSERT_EQ(drawn.size(), 255u);
  EXPECT_EQ(drawn.front(), 0u);
  EXPECT_EQ(drawn.back(), 254u);
  EXPECT_EQ(ReadU8(kCurrentView), 255u);
}

// A callback word that holds no guest function is reported by the runtime with its address.
using EngineBootReviewFrameStepDeathTest = EngineBootReviewFrameStepTest;

TEST_F(EngineBootReviewFrameStepDeathTest, ACallbackWordThatIsNoFunctionIsReported) {
  // This style starts the test program again for the dying statement, so the child runs the set-up
  // itself and does not depend on the state of threads in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Replaces the address planted by the set-up. The expected text is the same number in
  // hexadecimal, which ties the failure to this word and not to some other crash.
  PlantU32(0x82836CEC, 0x82AB0000);
  EXPECT_DEATH(game::kRunFrameStep(), "82AB0000");
}

// The level folder list over planted file lists (head, tail, count; 16-byte nodes: next,
// previous, owner, name) that loop; every level file is missing, so every visited node is
// removed.
class EngineBootReviewFolderListTest : public EngineBootFixture {
 protected:
  static constexpr uint32_t kList = 0x82CD1000;
  static constexpr uint32_t kNodes = 0x82CD1100;
  static constexpr uint32_t kNames = 0x82CD1400;
  static constexpr uint32_t kPrefix = 0x82CD0800;
  static constexpr uint32_t kListFiles = 0x822A74D8;
  static constexpr uint32_t kFileExists = 0x822A7688;
  static constexpr uint32_t kRemoveListItem = 0x822A75A0;

  void SetUp() override {
    EngineBootFixture::SetUp();
    RecordCalls(0x82226C90, kPrefix);
    RecordCalls(kListFiles, kList);
    RecordCalls(kFileExists, 0);
    // The double records the call but unlinks nothing, so the planted links stay as they are and a
    // loop remains a loop throughout the walk.
    RecordCalls(kRemoveListItem);
    PlantString(kPrefix, "d:\\");
    PlantString(0x82005448, "%sF\\*");
    PlantString(0x8200543C, "%s%s\\%s.%s");
    PlantString(0x82005438, "lvl");
  }
  // Nodes 0..n-1 with names "a", "b", ...; next[i] gives each node's successor (-1: none).
  void PlantLoopingList(const std::vector<int>& next, uint32_t count) {
    // Nodes are 16 bytes apart and names 8 bytes apart, enough for one letter and its terminator.
    // The 0x300 bytes between the two areas hold 48 nodes; a longer list would run into the names.
    for (size_t i = 0; i < next.size(); ++i) {
      const uint32_t node = kNodes + 16 * static_cast<uint32_t>(i);
      const uint32_t name = kNames + 8 * static_cast<uint32_t>(i);
      PlantU32(node, next[i] < 0 ? 0 : kNodes + 16 * static_cast<uint32_t>(next[i]));
      PlantU32(node + 4, 0);
      PlantU32(node + 8, kList);
      PlantU32(node + 12, name);
      PlantString(name, std::string(1, static_cast<char>('a' + i)));
    }
    PlantU32(kList, kNodes);
    // The tail points at the first node too, whatever the list's length, so it does not tell where
    // a looping list ends.
    PlantU32(kList + 4, kNodes);
    PlantU32(kList + 8, count);
  }
};

TEST_F(EngineBootReviewFolderListTest, LoopingListsVisitEachNodeOnce) {
  // The walk stops at whichever comes first: the count used up, a null link, or a node already
  // visited. For links {1, 2, 1} it goes 0, 1, 2 and stops when 2 leads back to 1. Counts such as
  // 0x80000000 would be negative as signed numbers, so a signed comparison would visit nothing and
  // fail the case.
  const struct {
    const char* what;
    std::vector<int> next;
    uint32_t count;
    std::vector<uint32_t> removed;  // node indexes
  } cases[] = {
      {"two in a loop, huge count", {1, 0}, 0xFFFFFFFF, {0, 1}},
      {"two in a loop, count 7", {1, 0}, 7, {0, 1}},
      {"a tail into a loop of two", {1, 2, 1}, 0xFFFFFFFF, {0, 1, 2}},
      {"the last links to itself", {1, 2, 2}, 1000, {0, 1, 2}},
      {"the first links to itself", {0, 1}, 0x80000000, {0}},
      {"count below the nodes", {1, 2, 3, -1}, 2, {0, 1}},
      {"count 0", {1, -1}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    PlantLoopingList(c.next, c.count);
    game::kBuildLevelFolderList();
    std::vector<uint32_t> expected;
    for (const uint32_t i : c.removed) expected.push_back(kNodes + 16 * i);
    std::vector<uint32_t> removed;
    for (const Call& call : CallsOf(kRemoveListItem)) removed.push_back(call.R(3));
    EXPECT_EQ(removed, expected);
    // One existence check per visited node shows that a node met again is not looked up a second
    // time before the walk stops.
    EXPECT_EQ(CallsOf(kFileExists).size(), expected.size());
    // Both words are expected in each case, so the list address is stored even when the count is 0
    // and no node is visited.
    EXPECT_EQ(ReadU32(kBlock + 0x618), kList);
    EXPECT_EQ(ReadU32(kBlock + 0x6C4), 0x00FF00FFu);
  }
}

// The boot's start-up movies with launch strings far over the 255 characters the launch copy
// keeps, and console regions and languages out of range.
class EngineBootReviewSettingsTest : public EngineBootFixture {
 protected:
  static constexpr uint32_t kLaunch = 0x82CD0000;
  static constexpr uint32_t kPlayMovieNow = 0x82227358;
  static constexpr uint32_t kLanguage = kBlock + 0x1B38;

  void SetUp() override {
    EngineBootFixture::SetUp();
    RecordCalls(0x828067B8, kLaunch);
    RecordCalls(kPlayMovieNow);
    PlantString(0x82005394, "-level=");
  }
  void TearDown() override {
    // The region and language settings are held by the runtime, outside this fixture, so they are
    // put back here or later tests would run with the last case's values.
    vdk::kernel::UseConsoleSettings();
    EngineBootFixture::TearDown();
  }
};

// The whole 32-bit region must equal 0xFF. 0x1FF has the same low byte and 0xFF00 holds the same
// bits higher up, yet both give one movie.
TEST_F(EngineBootReviewSettingsTest, RegionMovieOnlyForRegionFF) {
  const struct {
    uint32_t region;
    size_t movies;
  } cases[] = {{0xFF, 2}, {0x00, 1}, {0x1FF, 1}, {0xFF00, 1}, {0xFFFFFFFE, 1}, {0x80000000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.region);
    ClearCalls();
    vdk::kernel::SetGameRegion(c.region);
    game::kPlayStartupMovies();
    // This has to be an assertion that leaves the test, because taking the last element of an
    // empty call list is undefined.
    ASSERT_EQ(CallsOf(kPlayMovieNow).size(), c.movies);
    // The same movie comes last with one movie or two, so the region movie plays before it.
    EXPECT_EQ(CallsOf(kPlayMovieNow).back().R(3), 0x82005380u);
  }
}

TEST_F(EngineBootReviewSettingsTest, ConsoleLanguagesOutOfRangeGiveAGameLanguage) {
  // The setting is judged as a full word before it is mapped. Setting 3 gives game language 4, but
  // 0x103 and 0x80000003, which would also be 3 if cut to a byte, give 1. Zero, 13 and 0xFFFFFFFE
  // give 1 as well, and setting 6 with region 0 gives 3.
  const struct {
    uint32_t setting, region;
    uint8_t game;
  } cases[] = {
      {0, 0x2FF, 1},          {13, 0x2FF, 1},      {0xFFFFFFFE, 0x101, 1}, {0x80000003, 0xFF, 1},
      {0x103, 0x2FF, 1},      {3, 0xFFFFFFFE, 4},  {6, 0, 3},             {0, 0x1FC, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.region);
    vdk::kernel::SetUserLanguageSetting(c.setting);
    vdk::kernel::SetGameRegion(c.region);
    // 0xEE is not an expected language, so a case cannot pass unless the byte is written; 0x11 and
    // 0x22 catch a store that is too wide or misplaced.
    PlantBytes(kLanguage - 1, std::vector<uint8_t>{0x11, 0xEE, 0x22});
    tavo::frontend::ui::LanguageFromConsole();
    EXPECT_EQ(ReadBytes(kLanguage - 1, 3), (std::vector<uint8_t>{0x11, c.game, 0x22}));
  }
}

// The whole boot with launch strings of 300 characters (the launch copy keeps 255 of them and a
// terminator; the boot searches what the copy returns) and the option at their end or nowhere.
TEST_F(EngineBootReviewSettingsTest, LongLaunchStrings) {
  // Every other callee of the boot answers 0.
  RecordAll({0x822A4AF8, 0x8210D918, 0x828067F8, 0x8210D280, 0x820FFB40, 0x821BCD90,
             0x8210D2D8, 0x82110E88, 0x821307D8, 0x82114888, 0x821294F0, 0x820FFCE0,
             0x82129870, 0x820FFC98, 0x82226E38, 0x82130368, 0x8211EF80, 0x82226C90,
             0x822A74D8, 0x8212F588, 0x8222B5C8, 0x8212EB50, 0x822A6CE8, 0x822969A8,
             0x821C9978, 0x821CA3B0, 0x821C98F8, 0x821CD708, 0x82189068, 0x821C0BA0,
             0x82118420, 0x8212C500, 0x8221BF90, 0x822F6788, 0x822A49B0, 0x821CCD00,
             0x82106940, 0x8229D0A0, 0x8212A4E8, 0x82118170, 0x821CBC70, 0x821CA598,
             0x821BCFF0});
  PlantU32(0x829A3E80, 0);
  // Filler characters, then the tail.
  const struct {
    // 248 fillers and the seven-character option make exactly 255 characters. 293 fillers put the
    // option wholly past the 255 kept by the copy, and it still suppresses the movie, so the
    // search covers the full string. "-level" without the equals sign does not count as the
    // option.
    size_t filler;
    const char* tail;
    size_t movies;
  } cases[] = {
      {300, "", 1}, {255, "", 1}, {248, "-level=", 0}, {290, "-level", 1}, {293, "-level=", 0},
  };
  // Any region but 0xFF leaves a single start-up movie, so the count is 1 without the option and 0
  // with it.
  vdk::kernel::SetGameRegion(0x2FF);
  for (const auto& c : cases) {
    const std::string launch = std::string(c.filler, 'x') + c.tail;
    SCOPED_TRACE(launch.size());
    ClearCalls();
    PlantString(kLaunch, launch);
    // The terminator sits at the string's length, so this guard is the first byte after it.
    PlantU8(kLaunch + launch.size() + 1, 0x5A);
    game::kBootEngine();
    EXPECT_EQ(CallsOf(kPlayMovieNow).size(), c.movies);
    EXPECT_EQ(ReadString(kLaunch), launch);
    EXPECT_EQ(ReadU8(kLaunch + launch.size() + 1), 0x5Au);
  }
}

// ResetEngineState writes its fields and nothing next to them.
TEST_F(EngineBootReviewSettingsTest, ResetEngineStateLeavesTheNeighbouringFields) {
  // The answer is stored as a halfword at offset 0xE8, and offset 0xEA in the list below is the
  // first byte after it.
  RecordCalls(0x828067F8, 0x4321);
  const uint32_t kept[] = {0x5A, 0x5D, 0xD3, 0xD7, 0xEA, 0x5D8, 0x5D9, 0x5DA, 0x5DB,
                           0x5E8, 0x5F0, 0x60C, 0x60F, 0x1B33, 0x1B37};
  for (const uint32_t offset : kept) PlantU8(kBlock + offset, 0xA5);
  EXPECT_EQ(game::kResetEngineState(), 1u);
  for (const uint32_t offset : kept)
    EXPECT_EQ(ReadU8(kBlock + offset), 0xA5u) << std::hex << offset;
  EXPECT_EQ(ReadU16(kBlock + 0xE8), 0x4321u);
}

}  // namespace
