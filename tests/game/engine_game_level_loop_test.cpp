// The level loop through its guest entries: each mode path of the set-up and the end, the main
// loop's cycles, the quit tear-down, the object restart and the level-name report.
//   RunMainLoop 0x828063D8, IsEngineQuitting 0x820FE5B0, IsLevelEnding 0x820FE5D0, InitLevel
//   0x820FF340, EndLevel 0x820FF638, TearDownGameWorld 0x820FFA80, ResetLevelObjects 0x820FFB18,
//   RunOneFrame 0x82806358, RunLevelLoopWithoutPump 0x820FF8F8.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_main_fixture.h"

namespace tavo::engine::game::test {
namespace {

// The front-end start's calls after the view cameras (launch option D clear: mode 9).
const Order kFrontEndStartOrder = {kReapplyViewCameras, kLoadStartLevel, kSetEngineMode,
                                   kReapplyVolume,      kClearNextLevelName, kClockRestart,
                                   kSetRendererState,   kApplyControllerOption};
// The quit's end of level.
const Order kQuitOrder = {kUnloadLevel,        kUnloadGlobalData,      kEnterPhase0,
                          kReleaseSecondaryViews, kReleaseInputRecords, kLoadGlobalSound,
                          kAnimationTeardownA, kObjectTeardown,        kAnimationTeardownB,
                          kReleaseScriptVariablePool};

// Joins the lists in the order given and drops nothing, so an entry in two parts appears twice.
// The boot order below relies on this: kSetEngineMode ends the first part and stands again in
// kFrontEndStartOrder.
Order Concat(std::initializer_list<Order> parts) {
  Order out;
  for (const Order& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class EngineMainLevelLoopTest : public EngineMainFixture {};

// The quit mode 2 also counts as a level ending, next to 6 and 8. Those three are the modes
// kEndLevel accepts below.
TEST_F(EngineMainLevelLoopTest, ModeTestsAnswerByMode) {
  for (uint32_t mode = 0; mode <= 11; ++mode) {
    PlantU8(kMode, static_cast<uint8_t>(mode));
    EXPECT_EQ(kIsEngineQuitting(), mode == 2 ? 1u : 0u) << mode;
    EXPECT_EQ(kIsLevelEnding(), mode == 2 || mode == 6 || mode == 8 ? 1u : 0u) << mode;
  }
}

// One kInitLevel call covers both the boot and the front-end start: mode 1 boots and sets 3, and
// mode 3 is then handled in the same call and sets 9.
TEST_F(EngineMainLevelLoopTest, BootRunsTheFrontEndStartAndEndsRunning) {
  PlantU8(kMode, 1);
  kInitLevel();
  EXPECT_EQ(CallOrder(), Concat({{kBootEngine, kClearNextLevelName, kSetEngineMode},
                                 kFrontEndStartOrder}));
  // ModesSet lists the modes passed to the setter, so the planted 1 is not in it.
  EXPECT_EQ(ModesSet(), (std::vector<uint32_t>{3, 9}));
  EXPECT_EQ(ReadU8(kMode), 9u);
  EXPECT_EQ(ReadU8(kWakeThreshold), 10u);
  EXPECT_EQ(ReadU32(kGameStateUpdateWord), kGameStateUpdate);
  EXPECT_EQ(ReadU32(kViewDrawWord), kDrawView);
  EXPECT_EQ(CallsOf(kSetRendererState).at(0).R(3), 4u);
  EXPECT_EQ(ReadU8(kStartPausedByte), 0u);
}

// Mode 10 takes the boot path again. The 1 it stores on the way goes straight to the mode byte, so
// the setter's list is the same as for a first boot: 3, then 9.
TEST_F(EngineMainLevelLoopTest, RestartFromBootStoresModeOneWithoutTheSetter) {
  PlantU8(kMode, 10);
  kInitLevel();
  EXPECT_EQ(CallOrder().at(0), kBootEngine);
  EXPECT_EQ(ModesSet(), (std::vector<uint32_t>{3, 9}));
  EXPECT_TRUE(CallsOf(kRaiseError).empty());
}

// With the flag planted, the only extra call is kClockPause. It must come after kClockRestart,
// since a restart following it would set the clock going again.
TEST_F(EngineMainLevelLoopTest, FrontEndStartPausesTheClockWhenTheLevelAsks) {
  PlantU8(kMode, 3);
  PlantU8(kStartPausedFlag, 1);
  kInitLevel();
  EXPECT_EQ(CallOrder(), (Order{kReapplyViewCameras, kLoadStartLevel, kSetEngineMode,
                                kReapplyVolume, kClearNextLevelName, kClockRestart, kClockPause,
                                kSetRendererState, kApplyControllerOption}));
  EXPECT_EQ(ReadU8(kStartPausedByte), 1u);
}

// With option word D set, the front-end start makes the same calls but passes 2 to the mode setter
// instead of 9. The loop then finds a quit mode before its first frame, runs the end of level and
// closes the platform session.
TEST_F(EngineMainLevelLoopTest, LaunchOptionDEndsTheGameWithoutAFrame) {
  PlantU8(kMode, 1);
  PlantU32(kOptionWordD, 1);
  kRunMainLoop();
  EXPECT_EQ(ModesSet(), (std::vector<uint32_t>{3, 2}));
  EXPECT_TRUE(CallsOf(kRunFrameStep).empty());
  EXPECT_TRUE(CallsOf(kPumpNotifications).empty());
  EXPECT_EQ(CallOrder(), Concat({{kBootEngine, kClearNextLevelName, kSetEngineMode},
                                 kFrontEndStartOrder, kQuitOrder, {kEndPlatformSession}}));
}

// A loop entered in mode 2 neither sets up nor ends a level, so no unload or tear-down call
// appears. In the test above those calls do run, because a level start came first.
TEST_F(EngineMainLevelLoopTest, QuitModeAtStartRunsOnlyTheEndOfRun) {
  PlantU8(kMode, 2);
  kRunMainLoop();
  EXPECT_EQ(CallOrder(), (Order{kEndPlatformSession}));
}

// Follows a level change over two steps that are linked only by the mode byte: kEndLevel turns 6
// into 5, and kInitLevel turns 5 into 9.
TEST_F(EngineMainLevelLoopTest, LevelChangeMakesTheNextNameCurrentAndLoadsIt) {
  PlantU8(kMode, 6);
  kEndLevel();
  EXPECT_EQ(CallOrder(), (Order{kUnloadLevel, kGetNextLevelName, kSetCurrentLevelName,
                                kSetEngineMode, kControlFileCopy}));
  // The setter is handed the address of the next-name field itself, not of a copy.
  EXPECT_EQ(CallsOf(kSetCurrentLevelName).at(0).R(3), kNextName);
  EXPECT_EQ(CallsOf(kControlFileCopy).at(0).R(3), 2u);
  EXPECT_EQ(ReadU8(kMode), 5u);

  // Only the recorded calls are dropped. The mode 5 that kEndLevel left stays in place and picks
  // the load path in the next call.
  ClearCalls();
  kInitLevel();
  EXPECT_EQ(CallOrder(), (Order{kLoadLevel, kSetEngineMode, kReapplyVolume, kSetRendererState}));
  EXPECT_EQ(ReadU8(kMode), 9u);
  EXPECT_EQ(ReadU32(kGameStateUpdateWord), kGameStateUpdate);
  EXPECT_EQ(ReadU32(kViewDrawWord), kDrawView);
}

// Mode 8 becomes 7 and then 9 without kUnloadLevel or kLoadLevel: the level stays loaded and only
// its objects are reset and set up again.
TEST_F(EngineMainLevelLoopTest, ObjectRestartResetsThenRebuilds) {
  PlantU8(kMode, 8);
  kEndLevel();
  EXPECT_EQ(CallOrder(), (Order{kResetObjectPlacement, kResetObjectModule, kResetEffects,
                                kSetEngineMode}));
  EXPECT_EQ(ReadU8(kMode), 7u);

  ClearCalls();
  kInitLevel();
  // The volume is reapplied before the mode is set here, whereas the mode 5 load sets the mode
  // first.
  EXPECT_EQ(CallOrder(),
            (Order{kSetUpLevelObjects, kReapplyVolume, kSetEngineMode, kSetRendererState}));
  EXPECT_EQ(ReadU8(kMode), 9u);
  EXPECT_EQ(ReadU32(kGameStateUpdateWord), 0u);  // mode 7 installs no callback
}

TEST_F(EngineMainLevelLoopTest, MainLoopWalksEveryCycle) {
  // Boot to 9; the frames end the level with 6 (level change), 8 (object restart), 2 (quit).
  PlantU8(kMode, 1);
  PlantU16(kMainViewGroup, 3);
  // Each frame step leaves the next of these modes behind, which makes the loop end the level
  // after every frame: 6 leads to 5 and 9, 8 leads to 7 and 9, and 2 leaves the loop.
  frame_modes_ = {6, 8, 2};
  kRunMainLoop();
  // The frames' own 6, 8 and 2 are missing because they do not go through the setter. The pairs
  // are boot (3, 9), level change (5, 9) and object restart (7, 9).
  EXPECT_EQ(ModesSet(), (std::vector<uint32_t>{3, 9, 5, 9, 7, 9}));
  EXPECT_EQ(CallsOf(kRunFrameStep).size(), 3u);
  EXPECT_EQ(CallsOf(kPumpNotifications).size(), 3u);
  // Only the listed calls are kept, in the order they were made. kUnloadLevel shows up twice, for
  // the level change and for the quit, and not for the object restart between them.
  EXPECT_EQ(CallOrderOf({kBootEngine, kLoadStartLevel, kLoadLevel, kSetUpLevelObjects,
                         kUnloadLevel, kResetObjectPlacement, kReleaseScriptVariablePool, kRunFrameStep,
                         kEndPlatformSession}),
            (Order{kBootEngine, kLoadStartLevel, kRunFrameStep, kUnloadLevel, kLoadLevel,
                   kRunFrameStep, kResetObjectPlacement, kSetUpLevelObjects, kRunFrameStep,
                   kUnloadLevel, kReleaseScriptVariablePool, kEndPlatformSession}));
  EXPECT_EQ(ReadU16(kStateViewGroup), 3u);
}

// kInitLevel has a path for 1, 3, 5, 7 and 10, and kEndLevel for 2, 6 and 8. Any other mode tried
// here must raise an error and make no further call, so no half-done set-up or unload is left
// behind.
TEST_F(EngineMainLevelLoopTest, ModesWithoutASetUpOrAnEndAreFatalErrors) {
  for (const uint8_t mode : {0, 2, 4, 6, 8, 9, 11, 255}) {
    ClearCalls();
    PlantU8(kMode, mode);
    kInitLevel();
    ASSERT_EQ(CallOrder(), (Order{kClearError, kRaiseError})) << int{mode};
    const Call raise = CallsOf(kRaiseError).at(0);
    EXPECT_EQ(CallsOf(kClearError).at(0).R(3), 0u);
    EXPECT_EQ(raise.R(3), 48u);
    EXPECT_EQ(raise.R(4), 7u);
    EXPECT_EQ(raise.R(5), 0u);
    // This argument tells the two failures apart: 17 from the set-up, 18 from the end of level.
    EXPECT_EQ(raise.R(6), 17u) << int{mode};
    EXPECT_EQ(raise.R(10), 0u);
    EXPECT_EQ(ReadU8(kWakeThreshold), 10u);
  }
  // These are the modes from 0 to 11 for which kIsLevelEnding answers 0.
  for (const uint8_t mode : {0, 1, 3, 4, 5, 7, 9, 10, 11}) {
    ClearCalls();
    PlantU8(kMode, mode);
    kEndLevel();
    ASSERT_EQ(CallOrder(), (Order{kClearError, kRaiseError})) << int{mode};
    EXPECT_EQ(CallsOf(kRaiseError).at(0).R(6), 18u) << int{mode};
  }
}

// The tear-down is kQuitOrder without its first two calls, the level and global data unloads,
// which the end of level makes itself. The object reset is what mode 8 runs before it sets mode 7.
TEST_F(EngineMainLevelLoopTest, TearDownAndRestartStepsInOrder) {
  kTearDownGameWorld();
  EXPECT_EQ(CallOrder(), (Order{kEnterPhase0, kReleaseSecondaryViews, kReleaseInputRecords,
                                kLoadGlobalSound, kAnimationTeardownA, kObjectTeardown,
                                kAnimationTeardownB, kReleaseScriptVariablePool}));
  ClearCalls();
  kResetLevelObjects();
  EXPECT_EQ(CallOrder(), (Order{kResetObjectPlacement, kResetObjectModule, kResetEffects}));
}

TEST_F(EngineMainLevelLoopTest, OneFrameCopiesTheViewGroupAndPumps) {
  PlantU16(kMainViewGroup, 5);
  kRunOneFrame();
  EXPECT_EQ(ReadU16(kStateViewGroup), 5u);
  EXPECT_EQ(CallOrder(), (Order{kRunFrameStep, kPumpNotifications}));
}

// Unlike kRunMainLoop, this loop neither pumps notifications, copies the view group nor closes the
// platform session. It still sets up the level, runs frames until a quit mode and tears the world
// down.
TEST_F(EngineMainLevelLoopTest, LoopWithoutPumpRunsFramesOnly) {
  PlantU8(kMode, 7);
  PlantU16(kMainViewGroup, 5);
  frame_modes_ = {2};
  EXPECT_EQ(kRunLevelLoopWithoutPump(), 0u);
  EXPECT_EQ(CallsOf(kRunFrameStep).size(), 1u);
  EXPECT_TRUE(CallsOf(kPumpNotifications).empty());
  EXPECT_TRUE(CallsOf(kEndPlatformSession).empty());
  // The main view group was planted as 5, so a 0 here shows that the copy did not happen.
  EXPECT_EQ(ReadU16(kStateViewGroup), 0u);
  EXPECT_EQ(CallOrderOf({kSetUpLevelObjects, kRunFrameStep, kUnloadLevel, kReleaseScriptVariablePool}),
            (Order{kSetUpLevelObjects, kRunFrameStep, kUnloadLevel, kReleaseScriptVariablePool}));
}

// The level-name table: 30-byte entries from +0x6CD, its count at +0x1B32.
class EngineMainLevelNameTest : public EngineMainFixture {
 protected:
  // Entries lie 30 bytes apart, so entry 2 starts 60 bytes into the table.
  void PlantEntry(uint32_t index, const std::string& name) {
    PlantString(kNameTable + index * 30, name);
  }
  // Loads a level through mode 5 and returns the reports recorded so far. The mode is planted on
  // each run because a load leaves it at 9. Earlier calls are not cleared, so a second run in one
  // test also returns the first run's reports.
  std::vector<Call> RunLoad() {
    PlantU8(kMode, 5);
    kInitLevel();
    return CallsOf(kReportLevel);
  }
};

// Entries 1 and 2 both match when case is ignored; only the lower index is reported, and the
// search stops there.
TEST_F(EngineMainLevelNameTest, ReportsTheFirstEntryEqualIgnoringCase) {
  PlantString(kCurrentName, "Forest$2");
  PlantEntry(0, "CAVE");
  PlantEntry(1, "forest$2");
  PlantEntry(2, "FOREST$2");
  PlantU8(kNameCount, 3);
  const auto reports = RunLoad();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].R(3), kCurrentName);
  EXPECT_EQ(reports[0].R(4), 1u);
  // The report comes between the two callbacks' installation and the level load.
  EXPECT_EQ(CallOrder().front(), kReportLevel);
}

// Entry 0 matches in the first run, but a count of 0 hides it. In the second run the entry is a
// mere prefix of the current name, which is not a match.
TEST_F(EngineMainLevelNameTest, NoMatchOrEmptyTableReportsNothing) {
  PlantString(kCurrentName, "FOREST");
  PlantEntry(0, "FOREST");
  PlantU8(kNameCount, 0);
  EXPECT_TRUE(RunLoad().empty());
  PlantEntry(0, "FORES");
  PlantU8(kNameCount, 1);
  EXPECT_TRUE(RunLoad().empty());
}

TEST_F(EngineMainLevelNameTest, CountAboveTheTableIsClampedTo150) {
  // Where a 151st entry would lie (the bytes after the table) a matching name is planted.
  PlantString(kCurrentName, "FOREST");
  // Entry 150 starts 4500 bytes into the table, at +0x1861, and ends before the count byte at
  // +0x1B32, so planting it leaves the count alone. A count of 200 used as it stands would reach
  // this entry.
  PlantEntry(150, "FOREST");
  PlantU8(kNameCount, 200);
  EXPECT_TRUE(RunLoad().empty());
  // Index 149 is the last one inside the clamp. Finding it shows that the limit does not cut off a
  // valid entry.
  PlantEntry(149, "forest");
  const auto reports = RunLoad();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].R(4), 149u);
}

// Mode 5 with a planted data path. The format turns "game:\data" into "game:\data\global", the
// name that is compared with the loaded one when a reload is requested.
class EngineMainDataReloadTest : public EngineMainFixture {
 protected:
  void SetUp() override {
    EngineMainFixture::SetUp();
    PlantString(0x82005238, "%s\\global");  // the name's format
    PlantString(kDataPathText, "game:\\data");
    PlantU8(kMode, 5);
  }
};

// The names differ, so the old global data is unloaded and the new data read before kLoadLevel
// runs. The request word is cleared, so the next load does not repeat the work.
TEST_F(EngineMainDataReloadTest, ChangedNameReloadsTheGlobalData) {
  PlantString(kLoadedDataName, "game:\\old\\global");
  PlantU32(kReloadRequest, 1);
  kInitLevel();
  EXPECT_EQ(ReadU32(kReloadRequest), 0u);
  EXPECT_EQ(CallOrder(), (Order{kGetDataPathBuffer, kReleaseInputRecords, kUnloadGlobalData,
                                kLoadWorldTable, kResetControllers, kRendererFolderResetA,
                                kReadRendererFolderB, kRendererFolderResetB,
                                kReadRendererFolderA, kLoadLevel, kSetEngineMode, kReapplyVolume,
                                kSetRendererState}));
  EXPECT_EQ(CallsOf(kResetControllers).at(0).R(3), 0xFFFFFFFFu);
  EXPECT_EQ(CallsOf(kResetControllers).at(0).R(4), 0xFFFFFFFFu);
}

// The request is used up even though nothing is reloaded. Fetching the path buffer is the only
// trace of the comparison.
TEST_F(EngineMainDataReloadTest, SameNameIgnoringCaseKeepsTheData) {
  PlantString(kLoadedDataName, "GAME:\\DATA\\GLOBAL");
  PlantU32(kReloadRequest, 1);
  kInitLevel();
  EXPECT_EQ(ReadU32(kReloadRequest), 0u);
  EXPECT_EQ(CallOrder(), (Order{kGetDataPathBuffer, kLoadLevel, kSetEngineMode, kReapplyVolume,
                                kSetRendererState}));
}

TEST_F(EngineMainDataReloadTest, NoRequestNoCheck) {
  // This name differs from the built one, so a comparison would lead to a reload. That none
  // happens, and that the path buffer is not even fetched, shows that the request word is tested
  // first.
  PlantString(kLoadedDataName, "other");
  kInitLevel();
  EXPECT_EQ(CallOrder(), (Order{kLoadLevel, kSetEngineMode, kReapplyVolume, kSetRendererState}));
}

}  // namespace
}  // namespace tavo::engine::game::test
