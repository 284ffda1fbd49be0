// The game clock's routines: set-up at every boot with one stopwatch, the restart at a level
// start, stop, pause and resume on a driven counter, and the smoothed frame time.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>

#include "engine/game/game_api.h"
#include "engine_clock_fixture.h"
#include "frontend/menus/menus_api.h"
#include "support/log_capture.h"

namespace tavo::test {
namespace {

namespace game = engine::game;
namespace menus = frontend::menus;

class EngineClockInitTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    RegisterDouble(game::kInitTimers, [this]() {
      calls_.push_back("init");
      return 0u;
    });
    // The service's table: the slot of a created stopwatch is taken with kind 1.
    RegisterDouble(game::kCreateTimer, [this](uint32_t kind) {
      calls_.push_back("create " + std::to_string(kind));
      if (next_timer_ < 16) TakeSlot(next_timer_);
      return next_timer_;
    });
    RegisterDouble(game::kGetTickRateForKind, [](uint32_t kind) {
      return kind == 1 ? 50'000'000u : 0u;
    });
  }
  void TakeSlot(uint32_t timer) {
    PlantU16(kTimerTable + 36 * timer, 1);      // kind
    PlantU16(kTimerTable + 36 * timer + 2, 1);  // state: reset
  }
  static constexpr uint32_t kTimerTable = 0x82C89900;
  uint32_t next_timer_ = 3;
};

TEST_F(EngineClockInitTest, EveryBootRunsItAndTheFirstStopwatchIsKept) {
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 3u);
  EXPECT_EQ(ReadU32(kTicksPerMs), 50'000u);
  next_timer_ = 4;
  for (int boot = 0; boot < 20; ++boot) menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 3u);
  std::vector<std::string> expected{"init", "create 1"};
  for (int boot = 0; boot < 20; ++boot) expected.push_back("init");
  EXPECT_EQ(calls_, expected);
}

TEST_F(EngineClockInitTest, AStopwatchFreedSinceTheLastBootIsMadeAgain) {
  menus::kClockInit();
  PlantU16(kTimerTable + 36 * 3 + 2, 0);  // freed by a shutdown of the service
  next_timer_ = 0;
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 0u);
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 0u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"init", "create 1", "init", "create 1", "init"}));
}

TEST_F(EngineClockInitTest, AFailedCreationIsStoredAndTriedAgainAtTheNextBoot) {
  next_timer_ = 0x7FFF;
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 0x7FFFu);
  next_timer_ = 0;
  menus::kClockInit();
  EXPECT_EQ(ReadU16(kClockStopwatch), 0u);
  menus::kClockInit();
  EXPECT_EQ(calls_, (std::vector<std::string>{"init", "create 1", "init", "create 1", "init"}));
}

class EngineClockSmoothingTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    PlantFloat(kFrameScale, 0.016f);  // 16 ms a frame: low 8, high 32
  }
  uint32_t Sample(int32_t frame_ms) {
    PlantU32(kFrameMs, static_cast<uint32_t>(frame_ms));
    return menus::kUpdateFrameTime();
  }
};

TEST_F(EngineClockSmoothingTest, TheFirstFramesAverageInAZeroEntryThenFiveSamplesAreWeighted) {
  EXPECT_EQ(Sample(10), 5u);    // (10 + 0) / 2
  EXPECT_EQ(Sample(20), 10u);   // (10 + 20 + 0) / 3
  EXPECT_EQ(Sample(3), 9u);     // 3 below 8 enters as 8: 38 / 4 = 9.5
  EXPECT_EQ(Sample(100), 14u);  // 100 above 32 enters as 32: 70 / 5
  EXPECT_EQ(ReadU32(kRingSamples), 4u);
  EXPECT_EQ(Sample(12), 16u);  // 0.2 x 82
  EXPECT_EQ(ReadU32(kRingSamples), 5u);
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  EXPECT_EQ(Sample(30), 20u);  // the ring wraps: 0.2 x (30 + 20 + 8 + 32 + 12)
  EXPECT_EQ(ReadU32(kRingSamples), 5u);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
  const float ring[] = {30, 20, 8, 32, 12};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadFloat(kRing + 4 * i), ring[i]) << i;
}

TEST_F(EngineClockSmoothingTest, SamplesAreClampedToTheScaledBounds) {
  struct Case {
    float scale;
    int32_t frame_ms;
    float sample;
  };
  const Case cases[] = {
      {0.016f, 8, 8.0f},    // at the lower bound: kept
      {0.016f, 7, 8.0f},    // below: the bound
      {0.016f, -1, 8.0f},   // a negative time counts as below
      {0.016f, 32, 32.0f},  // at the upper bound: kept
      {0.016f, 33, 32.0f},  // above: the bound
      {0.0078125f, 2, 3.0f},    // low 3.90625 truncated
      {0.0078125f, 16, 15.0f},  // high 15.625 truncated
      {0.0078125f, 4, 4.0f},
  };
  for (const Case& c : cases) {
    PlantU32(kRingIndex, 2);
    PlantU32(kRingSamples, 0);
    PlantFloat(kFrameScale, c.scale);
    Sample(c.frame_ms);
    EXPECT_EQ(ReadFloat(kRing + 8), c.sample) << c.scale << " " << c.frame_ms;
  }
}

TEST_F(EngineClockSmoothingTest, TheFactorsAreSettings) {
  auto& flags = vdk::cvar::Library();
  // The factors found are put back, so that the tests after this one run on the defaults.
  const double low = flags.frame_time_low_factor.Get();
  const double high = flags.frame_time_high_factor.Get();
  const double average = flags.frame_time_average_factor.Get();
  flags.frame_time_low_factor.Set(1000.0);
  flags.frame_time_high_factor.Set(2.0);
  flags.frame_time_average_factor.Set(1.0);
  PlantU32(kRingSamples, 4);
  PlantU32(kRingIndex, 4);
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(kRing + 4 * i, 1.0f);
  const uint32_t smoothed = Sample(100);  // low 16, high 32: 4 + 32
  flags.frame_time_low_factor.Set(low);
  flags.frame_time_high_factor.Set(high);
  flags.frame_time_average_factor.Set(average);
  EXPECT_EQ(smoothed, 36u);
}

// The engine sets the scale to its frame time in seconds (SetFrameTime: the renderer's frame
// interval over the counter's rate); a frame of 16 ms at 60 frames a second is kept as 16 ms,
// where a factor meant for a scale in milliseconds clamped every sample to under 1 ms and the
// smoothed time, the motion updates' time step, was 0 in every frame.
TEST_F(EngineClockSmoothingTest, AFrameAtTheEnginesOwnFrameTimeKeepsItsMilliseconds) {
  PlantFloat(kFrameScale, 1.0f / 60.0f);  // low 8.33, high 33.3
  PlantU32(kRingSamples, 5);
  PlantU32(kRingIndex, 0);
  for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, 16.0f);
  EXPECT_EQ(Sample(16), 16u);
  EXPECT_EQ(ReadFloat(kRing), 16.0f);
  EXPECT_EQ(Sample(2), 14u);   // enters as 8 (8.33 truncated): 0.2 x (16 x 4 + 8)
  EXPECT_EQ(Sample(90), 17u);  // enters as 33 (33.3 truncated): 0.2 x (16 x 3 + 8 + 33)
}

TEST_F(EngineClockSmoothingTest, AWritePositionOutsideTheRingRestartsIt) {
  PlantU32(kRingIndex, 0x40000000);
  PlantU32(kRing + 20, 0x12345678);  // the word after the ring
  Sample(10);
  EXPECT_EQ(ReadFloat(kRing), 10.0f);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
  EXPECT_EQ(ReadU32(kRing + 20), 0x12345678u);
}

class EngineClockRunTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    PlantU32(kTicksPerMs, 50'000);
    PlantFloat(kFrameScale, 0.016f);  // 16 ms a frame
  }
};

TEST_F(EngineClockRunTest, ARestartSetsTheGameTimeFromTheStopwatchAndClearsTheCounters) {
  for (uint32_t p = 0; p < 16; ++p) PlantU32(kPhaseWords + 4 * p, 0xAAAAAAAA);
  PlantU32(kFrameCounter, 999);
  PlantU32(kFrameMs, 10);
  PlantCount(kLastCount, 0x11111111'22222222ull);
  // The double answers 150,000 ticks (3 ms) since the start.
  RegisterDouble(game::kGetTimerElapsed, [this](uint32_t timer, uint32_t out) {
    calls_.push_back("elapsed " + std::to_string(timer));
    PlantCount(out, 150'000);
    return 0u;
  });
  menus::kResetGameClock();
  EXPECT_EQ(calls_, (std::vector<std::string>{"reset 6", "start 6", "elapsed 6"}));
  EXPECT_EQ(ReadCount(kLastCount), 150'000u);
  EXPECT_EQ(ReadU32(kGameTime), 3u);
  EXPECT_EQ(ReadU32(kSmoothedMs), 5u);  // the first sample, 10, averaged with a zero entry
  EXPECT_EQ(ReadU32(kFrameCounter), 1u);
  EXPECT_EQ(Phase(0), 1u);
  for (uint32_t p = 1; p < 16; ++p) EXPECT_EQ(Phase(p), 0u) << p;
  EXPECT_EQ(ReadU32(kPhaseWords + 64), 5u);  // the smoothed time just after the counters
}

TEST_F(EngineClockRunTest, StopStopsTheClockStopwatch) {
  menus::kStopGameClockTimer();
  EXPECT_EQ(calls_, (std::vector<std::string>{"stop 6"}));
}

TEST_F(EngineClockRunTest, APauseDoesNotShowAsOneLongFrame) {
  PlantU32(kTickRemainder, 0);
  menus::kResetGameClock();  // at counter 0
  EXPECT_EQ(ReadU32(kGameTime), 0u);
  now_ = 2'000'000;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kGameTime), 40u);
  now_ = 2'100'000;
  PlantU64(kStampNow, 0x1122334455667788ull);
  menus::kPauseGameClock();
  EXPECT_EQ(ReadCount(kPausedCount), 2'100'000u);
  EXPECT_EQ(ReadU32(kPausedGameTime), 42u);  // 40 + 100,000 ticks
  EXPECT_EQ(ReadU64(kStampPaused), 0x1122334455667788ull);
  EXPECT_EQ(ReadU32(kGameTime), 40u);

  now_ = 90'000'000;  // a long pause
  calls_.clear();
  menus::kResumeGameClock();
  EXPECT_EQ(calls_, (std::vector<std::string>{"hold 6", "start 6"}));
  EXPECT_EQ(ReadU32(kGameTime), 42u);
  EXPECT_EQ(ReadCount(kLastCount), 2'100'000u);
  EXPECT_EQ(accumulated_, 2'100'000u);

  now_ += 150'000;  // 3 ms after the resume
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameMs), 3u);
  EXPECT_EQ(ReadU32(kGameTime), 45u);
}

TEST_F(EngineClockRunTest, PausesPairWithResumesOneAfterAnother) {
  menus::kResetGameClock();
  uint32_t expected_game_time = 0;
  for (int round = 0; round < 3; ++round) {
    now_ += 500'000;  // 10 ms running
    game::kFrameClockTick();
    expected_game_time += 10;
    menus::kPauseGameClock();
    now_ += 7'777'777;  // paused
    menus::kResumeGameClock();
    EXPECT_EQ(ReadU32(kGameTime), expected_game_time) << round;
  }
  now_ += 100'000;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kGameTime), expected_game_time + 2);
}

TEST_F(EngineClockRunTest, ASecondPauseTakesTheLaterTimeAndTheResumeContinuesFromIt) {
  menus::kResetGameClock();  // at counter 0
  now_ = 1'000'000;
  menus::kPauseGameClock();
  EXPECT_EQ(ReadCount(kPausedCount), 1'000'000u);
  EXPECT_EQ(ReadU32(kPausedGameTime), 20u);
  now_ = 1'500'000;  // paused again without a resume: still counted from the reset
  menus::kPauseGameClock();
  EXPECT_EQ(ReadCount(kPausedCount), 1'500'000u);
  EXPECT_EQ(ReadU32(kPausedGameTime), 30u);
  EXPECT_EQ(ReadU32(kGameTime), 0u);

  now_ = 9'000'000;
  menus::kResumeGameClock();
  EXPECT_EQ(ReadU32(kGameTime), 30u);
  EXPECT_EQ(ReadCount(kLastCount), 1'500'000u);
  now_ += 100'000;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kGameTime), 32u);
}

TEST_F(EngineClockRunTest, AResumeWithoutAPauseRestoresWhatThePauseWordsHold) {
  PlantCount(kPausedCount, 250'000);
  PlantU32(kPausedGameTime, 777);
  menus::kResumeGameClock();
  EXPECT_EQ(ReadU32(kGameTime), 777u);
  EXPECT_EQ(ReadCount(kLastCount), 250'000u);
  EXPECT_EQ(accumulated_, 250'000u);
}

TEST_F(EngineClockRunTest, AZeroTickRateCountsAsOneAndIsSaidOnce) {
  LogCapture log;
  PlantU32(kTicksPerMs, 0);
  now_ = 0;
  menus::kResetGameClock();
  RegisterDouble(game::kGetTimerElapsed, [this](uint32_t, uint32_t out) {
    PlantCount(out, 150);
    return 0u;
  });
  menus::kResetGameClock();
  EXPECT_EQ(ReadU32(kGameTime), 150u);  // 150 ticks at 1 tick per millisecond
  PlantCount(kLastCount, 100);
  menus::kPauseGameClock();
  EXPECT_EQ(ReadU32(kPausedGameTime), 200u);  // 150 + (150 - 100)
  menus::kPauseGameClock();
  size_t said = 0;
  for (const std::string& line : log.Lines())
    if (line.find("0 ticks per millisecond") != std::string::npos) ++said;
  EXPECT_EQ(said, 1u);
  EXPECT_FALSE(log.Contains("trap hit"));
}

}  // namespace
}  // namespace tavo::test
