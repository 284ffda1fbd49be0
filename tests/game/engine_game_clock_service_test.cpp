// The game clock on the stopwatch service itself, on a driven counter: one stopwatch however
// often the engine boots, and the milliseconds of a run with a pause between frames.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_stopwatch_fixture.h"
#include "frontend/menus/menus_api.h"

namespace tavo::test {
namespace {

namespace menus = frontend::menus;

constexpr uint32_t kClockStopwatchField = 0x82C06288;
constexpr uint32_t kGameTimeField = 0x82C0628C;
constexpr uint32_t kFrameMsField = 0x82C06290;
constexpr uint32_t kPausedGameTimeField = 0x82C062D8;
constexpr uint32_t kFrameScaleField = 0x82C062DC;
constexpr uint32_t kTicksPerMsField = 0x82C062F0;

class EngineClockOnServiceTest : public EngineStopwatchFixture {
 protected:
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    PlantFloat(kFrameScaleField, 16.0f);
  }
};

TEST_F(EngineClockOnServiceTest, BootsReuseOneStopwatchAndLeaveTheOtherSlotsFree) {
  for (int boot = 0; boot < 40; ++boot) menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 0u);
  EXPECT_EQ(ReadU32(kTicksPerMsField), 50'000u);
  EXPECT_EQ(ReadU16(kUsedCount), 1u);
  // The fifteen other slots are still there to take.
  for (uint32_t id = 1; id < 16; ++id) EXPECT_EQ(game::kCreateTimer(1), id);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineClockOnServiceTest, AShutdownBetweenBootsGivesTheClockANewStopwatch) {
  menus::kClockInit();
  game::kShutdownTimers();
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatchField), 0u);
  EXPECT_EQ(ReadU16(kUsedCount), 1u);
  EXPECT_EQ(StateOf(0), 1u);  // reset, ready to start
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineClockOnServiceTest, FramesAndAPauseCountTheRunningMillisecondsOnly) {
  menus::kClockInit();
  counter = 1'000'000;
  menus::kResetGameClock();
  EXPECT_EQ(ReadU32(kGameTimeField), 0u);
  const uint32_t frame_ms[] = {1, 2, 1, 2};
  for (const uint32_t ms : frame_ms) {
    counter += 75'000;
    game::kFrameClockTick();
    EXPECT_EQ(ReadU32(kFrameMsField), ms);
  }
  EXPECT_EQ(ReadU32(kGameTimeField), 6u);
  counter += 50'000;
  menus::kPauseGameClock();
  EXPECT_EQ(ReadU32(kPausedGameTimeField), 7u);
  counter += 1'000'000'000;  // 20 s paused
  menus::kResumeGameClock();
  EXPECT_EQ(ReadU32(kGameTimeField), 7u);
  counter += 100'000;
  game::kFrameClockTick();
  // The 50,000 ticks before the pause are in the paused game time; 100,000 since the resume.
  EXPECT_EQ(ReadU32(kFrameMsField), 2u);
  EXPECT_EQ(ReadU32(kGameTimeField), 9u);
  menus::kStopGameClockTimer();
  EXPECT_EQ(StateOf(0), 3u);
  EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace tavo::test
