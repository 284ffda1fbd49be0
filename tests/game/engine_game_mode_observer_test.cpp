// The host's observers of the engine mode byte and of the level steps, through the real level
// loop, level load, level unload and mode setter (every other routine a recording double): the
// mode path of a run that boots, loads the start level, changes level once and quits, and each
// store of the byte that bypasses the setter.
//   Engine state block 0x82C06220: +0 mode byte. SetEngineMode 0x82101C18, RunMainLoop
//   0x828063D8, InitLevel 0x820FF340, EndLevel 0x820FF638, LoadStartLevel 0x82101948, LoadLevel
//   0x821014F0, UnloadLevel 0x82100BB8, LoadLevelDataKeepingState 0x82100608.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>

#include "engine/game/game_api.h"
#include "engine_game_level_fixture.h"

namespace tavo::engine::game::test {
namespace {

// The level loop's own callees outside the level steps (the level fixture doubles those).
constexpr uint32_t kBootEngineAt = 0x82100330;
constexpr uint32_t kReapplyViewCamerasAt = 0x82110468;
constexpr uint32_t kReapplyVolumeAt = 0x8210D960;
constexpr uint32_t kSetRendererStateAt = 0x821BD138;
constexpr uint32_t kApplyControllerOptionAt = 0x8210C340;
constexpr uint32_t kReportLevelAt = 0x820F2F20;
constexpr uint32_t kUnloadGlobalDataAt = 0x822A6BF0;
constexpr uint32_t kControlFileCopyAt = 0x820FF190;
constexpr uint32_t kRunFrameStepAt = 0x820FF708;
constexpr uint32_t kPumpNotificationsAt = 0x820F2FD8;
constexpr uint32_t kEndPlatformSessionAt = 0x820F3000;
// The quit's tear-down.
constexpr uint32_t kTearDownCallees[] = {0x82102110, 0x82110180, 0x82297880, 0x821411C8,
                                         0x82140D80, 0x82127D80, 0x82114E38, 0x8210AB00};

// What the observers saw, in order: "m<old>><new>" per mode write, "load" and "unload" per step.
std::vector<std::string>* g_seen = nullptr;
// Run by the observers after they record (a test's look at the state at the moment it is told).
std::function<void()> g_on_seen;

void SeeMode(uint8_t old_mode, uint8_t new_mode) {
  if (g_seen != nullptr) g_seen->push_back("m" + std::to_string(old_mode) + ">" +
                                           std::to_string(new_mode));
  if (g_on_seen) g_on_seen();
}
void SeeStep(LevelStep step) {
  if (g_seen != nullptr) g_seen->push_back(step == LevelStep::kLoaded ? "load" : "unload");
  if (g_on_seen) g_on_seen();
}

class EngineModeObserverTest : public EngineLevelFixture {
 protected:
  void SetUp() override {
    EngineLevelFixture::SetUp();
    // The real mode setter in place of the fixture's double.
    RegisterRaw(kSetEngineModeAt, vdk::guest::Registry::Global().Find(kSetEngineModeAt));
    RecordCalls({kBootEngineAt, kReapplyViewCamerasAt, kReapplyVolumeAt, kSetRendererStateAt,
                 kApplyControllerOptionAt, kReportLevelAt, kUnloadGlobalDataAt,
                 kControlFileCopyAt, kPumpNotificationsAt, kEndPlatformSessionAt});
    for (const uint32_t address : kTearDownCallees) RecordCalls(address);
    StandIn({kSnapshotScene, kSetUpObjects});
    // Each frame asks for the next mode through the setter, as the level-change and quit
    // built-ins do.
    RegisterRawDouble(kRunFrameStepAt, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kRunFrameStepAt, c);
      if (frame_ < frame_modes_.size()) kSetEngineMode(frame_modes_[frame_]);
      ++frame_;
    });
    g_seen = &seen_;
    SetEngineModeObserver(&SeeMode);
    SetLevelStepObserver(&SeeStep);
  }
  void TearDown() override {
    SetEngineModeObserver(nullptr);
    SetLevelStepObserver(nullptr);
    g_seen = nullptr;
    g_on_seen = nullptr;
    EngineLevelFixture::TearDown();
  }

  std::vector<std::string> seen_;
  std::vector<uint8_t> frame_modes_;
  size_t frame_ = 0;
};

// Boot (1), front-end start (3) with the start level loaded in mode 5, running (9), a level
// change (6), the next level loaded (5), running (9), quit (2). The level-data loader's restore
// of the kept mode is a write too (5 over 5), once per load.
TEST_F(EngineModeObserverTest, ARunOfTwoLevelsShowsEveryWriteOfTheModePath) {
  PlantU8(kModeByte, 1);
  frame_modes_ = {6, 2};
  kRunMainLoop();
  EXPECT_EQ(seen_, (std::vector<std::string>{"m1>3", "m3>5", "m5>5", "load", "m5>3", "m3>9",
                                             "m9>6", "unload", "m6>5", "m5>5", "load", "m5>9",
                                             "m9>2", "unload"}));
  EXPECT_EQ(ReadU8(kModeByte), 2u);
  EXPECT_EQ(CallsOf(kRunFrameStepAt).size(), 2u);
  EXPECT_EQ(CallsOf(kEndPlatformSessionAt).size(), 1u);
}

// The restart from boot stores mode 1 directly (no report for the mode it replaces) before the
// boot's mode 3.
TEST_F(EngineModeObserverTest, RestartFromBootIsSeenBeforeTheBootMode) {
  PlantU8(kModeByte, 10);
  kInitLevel();
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_EQ(seen_[0], "m10>1");
  EXPECT_EQ(seen_[1], "m1>3");
}

// The loader may leave any mode behind: the kept mode's store is seen with what it replaces.
TEST_F(EngineModeObserverTest, KeptModeStoreAfterTheLoaderIsSeen) {
  PlantU8(kModeByte, 5);
  RegisterRawDouble(kLoadLevelDataFile, [this](vdk::PPCContext& c, uint8_t*) {
    Record(kLoadLevelDataFile, c);
    PlantU8(kModeByte, 11);
  });
  kLoadLevelDataKeepingState();
  EXPECT_EQ(seen_, (std::vector<std::string>{"m11>5"}));
  EXPECT_EQ(ReadU8(kModeByte), 5u);
}

// The setter's reports do not stop the write or its observation: out-of-range modes are seen.
TEST_F(EngineModeObserverTest, OutOfRangeModesAreStoredAndSeen) {
  constexpr uint32_t kClearErrorAt = 0x82296400;
  constexpr uint32_t kRaiseErrorAt = 0x82296510;
  RecordCalls({kClearErrorAt, kRaiseErrorAt});
  PlantU8(kModeByte, 9);
  kSetEngineMode(0);
  kSetEngineMode(200);
  EXPECT_EQ(seen_, (std::vector<std::string>{"m9>0", "m0>200"}));
  EXPECT_EQ(ReadU8(kModeByte), 200u);
  EXPECT_EQ(CallsOf(kRaiseErrorAt).size(), 3u);  // 19, then 49 and 19
}

// The observer is told after the store (the byte holds the new mode) and after the setter's
// reports: the report for an out-of-range mode is made before the write it concerns.
TEST_F(EngineModeObserverTest, TheWriteIsSeenAfterTheStoreAndTheSettersReports) {
  constexpr uint32_t kClearErrorAt = 0x82296400;
  constexpr uint32_t kRaiseErrorAt = 0x82296510;
  RecordCalls({kClearErrorAt, kRaiseErrorAt});
  std::vector<uint32_t> byte_when_seen;
  std::vector<size_t> reports_when_seen;
  g_on_seen = [&] {
    byte_when_seen.push_back(ReadU8(kModeByte));
    reports_when_seen.push_back(CallsOf(kRaiseErrorAt).size());
  };
  PlantU8(kModeByte, 9);
  kSetEngineMode(12);  // out of range: one report
  kSetEngineMode(4);   // none
  EXPECT_EQ(seen_, (std::vector<std::string>{"m9>12", "m12>4"}));
  EXPECT_EQ(byte_when_seen, (std::vector<uint32_t>{12, 4}));
  EXPECT_EQ(reports_when_seen, (std::vector<size_t>{1, 1}));
}

// Each level step is told at its very end: the load after its last blank frames and the start
// sound, the unload after the level's channel pair is released and the level-change movie.
TEST_F(EngineModeObserverTest, TheLevelStepsAreToldAtTheirEnd) {
  std::vector<size_t> presents;
  std::vector<size_t> sounds;
  std::vector<size_t> releases;
  std::vector<size_t> movies;
  g_on_seen = [&] {
    presents.push_back(CallsOf(kClearAndPresent).size());
    sounds.push_back(CallsOf(kStoreGlobalSlot).size());
    releases.push_back(CallsOf(kFinalObjectUnload).size());
    movies.push_back(CallsOf(kMovieLevelChange).size());
  };
  PlantU8(kModeByte, 5);
  PlantU8(kSoundFlag, 1);
  kLoadLevel();
  ASSERT_EQ(seen_.back(), "load");
  EXPECT_GE(presents.back(), 2u);
  EXPECT_EQ(presents.back(), CallsOf(kClearAndPresent).size());
  EXPECT_EQ(sounds.back(), 1u);

  PlantU8(kModeByte, 6);
  kUnloadLevel();
  ASSERT_EQ(seen_.back(), "unload");
  EXPECT_EQ(releases.back(), 1u);
  EXPECT_EQ(movies.back(), 1u);
}

// Without observers the steps run as before; an observer removed sees nothing more.
TEST_F(EngineModeObserverTest, RemovedObserversSeeNothing) {
  SetEngineModeObserver(nullptr);
  SetLevelStepObserver(nullptr);
  PlantU8(kModeByte, 6);
  kEndLevel();
  kInitLevel();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(ReadU8(kModeByte), 9u);
}

}  // namespace
}  // namespace tavo::engine::game::test
