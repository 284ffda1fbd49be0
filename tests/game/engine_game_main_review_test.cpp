// The game main and the level loop under hostile data and at the points their order matters:
// the callbacks in place before the level report and the load, every mode byte at the set-up and
// the end, level names without terminators and name counts past the table, launch strings and
// settings-file names past their buffers, and an overlong data path.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/launch_command_line.h>

#include "engine/game/game_api.h"
#include "engine_game_main_fixture.h"

namespace tavo::engine::game::test {
namespace {

class EngineMainReviewTest : public EngineMainFixture {};

// The game-state update is installed before the level report and both callbacks before the
// level load: the loading frames run the frame step while the load is on.
TEST_F(EngineMainReviewTest, LoadSeesBothCallbacksAndTheReportOnlyTheUpdate) {
  PlantString(kCurrentName, "FOREST");
  PlantString(kNameTable, "forest");
  PlantU8(kNameCount, 1);
  PlantU8(kMode, 5);
  std::vector<uint32_t> at_report, at_load;
  RegisterRawDouble(kReportLevel, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kReportLevel, c);
    at_report = {ReadU32(kGameStateUpdateWord), ReadU32(kViewDrawWord)};
  });
  RegisterRawDouble(kLoadLevel, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadLevel, c);
    at_load = {ReadU32(kGameStateUpdateWord), ReadU32(kViewDrawWord), ReadU8(kMode)};
  });
  kInitLevel();
  EXPECT_EQ(at_report, (std::vector<uint32_t>{kGameStateUpdate, 0}));
  EXPECT_EQ(at_load, (std::vector<uint32_t>{kGameStateUpdate, kDrawView, 5}));
}

// The front-end start installs both callbacks after the start level's load and before the mode.
TEST_F(EngineMainReviewTest, FrontEndStartInstallsTheCallbacksAfterTheStartLevel) {
  PlantU8(kMode, 3);
  std::vector<uint32_t> at_start_level, at_mode;
  RegisterRawDouble(kLoadStartLevel, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadStartLevel, c);
    at_start_level = {ReadU32(kGameStateUpdateWord), ReadU32(kViewDrawWord)};
  });
  RegisterRawDouble(kSetEngineMode, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kSetEngineMode, c);
    at_mode = {ReadU32(kGameStateUpdateWord), ReadU32(kViewDrawWord)};
    PlantU8(kMode, static_cast<uint8_t>(c.r3.u32));
  });
  kInitLevel();
  EXPECT_EQ(at_start_level, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(at_mode, (std::vector<uint32_t>{kGameStateUpdate, kDrawView}));
}

// The frame step sees the main view group already copied into the state block: the copy comes
// before every frame of the main loop and of the one-frame entry.
TEST_F(EngineMainReviewTest, FrameStepSeesTheViewGroupOfItsFrame) {
  std::vector<uint32_t> seen;
  uint32_t frame = 0;
  RegisterRawDouble(kRunFrameStep, [&](vdk::PPCContext& c, uint8_t*) {
    Record(kRunFrameStep, c);
    seen.push_back(ReadU16(kStateViewGroup));
    PlantU16(kMainViewGroup, static_cast<uint16_t>(0x40 + frame));  // the next frame's group
    if (++frame == 3) PlantU8(kMode, 2);
  });
  PlantU16(kStateViewGroup, 0xEEEE);
  PlantU16(kMainViewGroup, 0x11);
  kRunOneFrame();
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x11}));
  seen.clear();
  PlantU16(kStateViewGroup, 0xEEEE);
  PlantU8(kMode, 7);
  kRunMainLoop();
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x40, 0x41}));
}

// Every mode byte: the set-up knows 1, 3, 5, 7 and 10, the end 2, 6 and 8; all others are the
// fatal errors 17 and 18 and nothing else runs.
TEST_F(EngineMainReviewTest, EveryModeByteAtTheSetUpAndTheEnd) {
  for (uint32_t mode = 0; mode < 256; ++mode) {
    const bool set_up = mode == 1 || mode == 3 || mode == 5 || mode == 7 || mode == 10;
    const bool end = mode == 2 || mode == 6 || mode == 8;
    ClearCalls();
    PlantU8(kMode, static_cast<uint8_t>(mode));
    kInitLevel();
    if (set_up) {
      EXPECT_TRUE(CallsOf(kRaiseError).empty()) << mode;
    } else {
      ASSERT_EQ(CallOrder(), (Order{kClearError, kRaiseError})) << mode;
      EXPECT_EQ(CallsOf(kRaiseError).at(0).R(6), 17u) << mode;
      EXPECT_EQ(ReadU8(kMode), mode);
    }
    ClearCalls();
    PlantU8(kMode, static_cast<uint8_t>(mode));
    kEndLevel();
    if (end) {
      EXPECT_TRUE(CallsOf(kRaiseError).empty()) << mode;
    } else {
      ASSERT_EQ(CallOrder(), (Order{kClearError, kRaiseError})) << mode;
      EXPECT_EQ(CallsOf(kRaiseError).at(0).R(6), 18u) << mode;
      EXPECT_EQ(ReadU8(kMode), mode);
    }
  }
}

// Level names filling their 30-byte fields (no terminator) and counts past the table's 150
// slots: each compare stays in its field, no slot past 150 is read, and nothing is written.
TEST_F(EngineMainReviewTest, HostileLevelNamesAndCounts) {
  // The 30-byte slots from the table up to the count byte (0x82C07D52).
  constexpr uint32_t kSlotsBeforeCount = 174;
  const std::string full(30, 'Q');
  const struct {
    const char* what;
    uint8_t count;
    std::string current;
    std::vector<std::pair<uint32_t, std::string>> entries;
    int32_t expected;  // the index reported, -1 for none
  } cases[] = {
      {"unterminated names equal within the field", 2, full + "tail",
       {{0, "q" + std::string(28, 'Q') + "X"}, {1, std::string(30, 'q') + "other"}}, 1},
      {"unterminated, differing in the last byte", 1, full, {{0, std::string(29, 'Q') + "R"}}, -1},
      {"count 255, the match past slot 150", 255, "CAVE", {{150, "CAVE"}, {173, "CAVE"}}, -1},
      {"count 255, the match in slot 149", 255, "CAVE", {{149, "cave"}, {151, "CAVE"}}, 149},
      {"count 151", 151, "CAVE", {{150, "CAVE"}}, -1},
      {"empty current name, empty entries", 3, "", {}, 0},
  };
  for (const auto& c : cases) {
    ClearCalls();
    // A clean table and name fields, then the case's names (their bytes may run on).
    PlantBytes(kCurrentName, std::vector<uint8_t>(60, 0));
    PlantBytes(kNameTable, std::vector<uint8_t>(kSlotsBeforeCount * 30, 0));
    PlantString(kCurrentName, c.current);
    for (const auto& [index, name] : c.entries) PlantString(kNameTable + index * 30, name);
    PlantU8(kNameCount, c.count);
    const std::vector<uint8_t> names_before = ReadBytes(kCurrentName, 60);
    const std::vector<uint8_t> table_before = ReadBytes(kNameTable, kSlotsBeforeCount * 30);
    PlantU8(kMode, 5);
    kInitLevel();
    const auto reports = CallsOf(kReportLevel);
    if (c.expected < 0) {
      EXPECT_TRUE(reports.empty()) << c.what;
    } else {
      ASSERT_EQ(reports.size(), 1u) << c.what;
      EXPECT_EQ(reports[0].R(3), kCurrentName) << c.what;
      EXPECT_EQ(reports[0].R(4), static_cast<uint32_t>(c.expected)) << c.what;
    }
    EXPECT_EQ(ReadBytes(kCurrentName, 60), names_before) << c.what;
    EXPECT_EQ(ReadBytes(kNameTable, kSlotsBeforeCount * 30), table_before) << c.what;
    EXPECT_EQ(ReadU8(kNameCount), c.count) << c.what;
  }
}

// A data path far longer than the formatted name's buffer: the name is cut, the check still
// runs, the loaded name is left alone.
TEST_F(EngineMainReviewTest, OverlongDataPathIsCutForTheCheck) {
  PlantString(0x82005238, "%s\\global");
  PlantString(kDataPathText, std::string(600, 'p'));
  PlantString(kLoadedDataName, "game:\\data\\global");
  PlantU32(kReloadRequest, 7);
  PlantU8(kMode, 5);
  kInitLevel();
  EXPECT_EQ(ReadU32(kReloadRequest), 0u);
  EXPECT_EQ(ReadString(kLoadedDataName), "game:\\data\\global");
  EXPECT_EQ(CallOrderOf({kUnloadGlobalData, kLoadWorldTable, kLoadLevel}),
            (Order{kUnloadGlobalData, kLoadWorldTable, kLoadLevel}));
  EXPECT_EQ(ReadU8(kMode), 9u);
}

class EngineMainReviewStartTest : public EngineMainStartFixture {};

// Launch strings of any length: the copy keeps at most 255 characters and its terminator, the
// words after it are untouched, and an option cut by the bound is not found.
TEST_F(EngineMainReviewStartTest, LaunchStringsOfAnyLength) {
  const struct {
    std::string line;
    std::string kept;
    uint32_t word_a;
  } cases[] = {
      {"", "", 0},
      {std::string(254, 'x'), std::string(254, 'x'), 0},
      {std::string(255, 'x'), std::string(255, 'x'), 0},
      {std::string(256, 'x'), std::string(255, 'x'), 0},
      {std::string(249, 'x') + "-alpha", std::string(249, 'x') + "-alpha", 1},
      {std::string(250, 'x') + "-alpha", std::string(250, 'x') + "-alph", 0},
      {std::string(294, 'x') + "-alpha", std::string(255, 'x'), 0},
      {std::string(3000, 'y') + "-alpha", std::string(255, 'y'), 0},
  };
  for (const auto& c : cases) {
    PlantBytes(kLaunchCopy, std::vector<uint8_t>(256, 'J'));  // an old copy
    PlantU32(kLaunchCopy + 256, 0xA5A5A5A5);
    PlantU32(kLaunchCopy - 4, 0x5A5A5A5A);
    PlantU32(kWordA, 0);
    vdk::kernel::SetLaunchCommandLine(c.line);
    EXPECT_EQ(kGameMain(), 0) << c.line.size();
    EXPECT_EQ(ReadString(kLaunchCopy, 1000), c.kept) << c.line.size();
    EXPECT_EQ(ReadU32(kLaunchCopy + 256), 0xA5A5A5A5u) << c.line.size();
    EXPECT_EQ(ReadU32(kLaunchCopy - 4), 0x5A5A5A5Au) << c.line.size();
    EXPECT_EQ(ReadU32(kWordA), c.word_a) << c.line.size();
  }
}

// A drive prefix without its terminator and a settings-file name longer than the path buffer:
// the path is cut to 255 characters after the two prefix characters, and the value buffers
// beside it stay empty.
TEST_F(EngineMainReviewStartTest, OverlongSettingsPathIsCut) {
  PlantBytes(kDrivePrefix, std::vector<uint8_t>{'e', ':', 'Z', 'Z', 'Z'});
  PlantString(kSettingsName, std::string(400, 'n'));
  vdk::kernel::SetLaunchCommandLine("game.xex");
  EXPECT_EQ(kGameMain(), 0);
  const auto reads = CallsOf(kGetProfileString);
  ASSERT_EQ(reads.size(), 3u);
  for (const Call& read : reads) {
    EXPECT_EQ(ReadString(read.R(8), 1000), "e:" + std::string(253, 'n'));
    EXPECT_EQ(ReadString(read.R(6), 1000), "");
    EXPECT_EQ(read.R(7), 255u);
  }
  EXPECT_EQ(ReadString(kDrivePrefix, 5), "e:ZZZ");
}

}  // namespace
}  // namespace tavo::engine::game::test
