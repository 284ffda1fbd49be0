// The frame timer and the frame pacing: the frame end's count and timer restart, the wait for a
// boundary of frame periods (which sleeps to its deadline), the slowed-presentation window and
// the adaptive frame-skip count with its options.
#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render_core_frame_fixture.h"

namespace {

using namespace frame_test;
namespace core = tavo::render::core;

constexpr uint32_t kTicksPerFrame = 166'666;  // 60 frames a second at 10 MHz

class FramePacingTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    current_ = this;
    PlantU32(kTicksPerFrameWord, kTicksPerFrame);
    clock_ = {&SleepMilliseconds, &SleepTicks, &TickCount};
    core::SetRenderClock(&clock_);
  }
  void TearDown() override {
    core::SetRenderClock(nullptr);
    current_ = nullptr;
    FrameTest::TearDown();
  }

  // The frame timer, created by the first InitFrameTimer.
  FakeTimers::Timer& FrameTimer() { return timers_.timers[ReadU16(kPacing)]; }

  static void SleepMilliseconds(uint32_t ms) { current_->slept_ms_.push_back(ms); }
  // The precise sleep: the frame timer advances by exactly the ticks slept.
  static void SleepTicks(uint32_t ticks, uint32_t rate) {
    current_->slept_ticks_.push_back({ticks, rate});
    current_->FrameTimer().elapsed += ticks;
  }
  static uint32_t TickCount() { return 0; }

  static inline FramePacingTest* current_ = nullptr;
  core::RenderClock clock_{};
  std::vector<uint32_t> slept_ms_;
  std::vector<std::pair<uint32_t, uint32_t>> slept_ticks_;
};

TEST_F(FramePacingTest, TheFirstInitCreatesTheTimerAndEveryInitRestartsItAndEndsTheWindow) {
  timers_.tick_rate = 50'000;
  PlantU32(kPacing + 12, 1);   // slowed window active
  PlantU32(kPacing + 16, 40);  // frames left
  core::kInitFrameTimer();
  EXPECT_EQ(ReadU16(kPacing), 3);
  EXPECT_EQ(ReadFloat(kPacing + 4), 1000.0f / 50'000.0f);
  EXPECT_EQ(ReadU32(kPacing + 12), 0u);
  EXPECT_EQ(ReadU32(kPacing + 16), 0u);
  core::kInitFrameTimer();
  EXPECT_EQ(ReadU16(kPacing), 3);
  EXPECT_EQ(timers_.calls, (std::vector<std::pair<char, uint32_t>>{
                               {'C', 1}, {'R', 3}, {'S', 3}, {'R', 3}, {'S', 3}}));
}

TEST_F(FramePacingTest, EndFrameAndPresentCountsTheFrameAndRestartsTheTimer) {
  core::kInitFrameTimer();
  timers_.calls.clear();
  PlantU32(kPacing + 8, 41);
  EXPECT_EQ(core::kEndFrameAndPresent(), 1u);
  EXPECT_EQ(ReadU32(kPacing + 8), 42u);
  EXPECT_EQ(ReadU32(kViewTableBusy), 0u);  // the view table is free again
  EXPECT_EQ(timers_.calls, (std::vector<std::pair<char, uint32_t>>{{'R', 3}, {'S', 3}}));
}

// The timer advances one tick at every reading, so a wait that polled instead of sleeping would
// read it about 83,000 times.
TEST_F(FramePacingTest, TheFrameWaitSleepsToTheBoundaryAfterTheLastWholePeriod) {
  core::kInitFrameTimer();
  FrameTimer().elapsed = 2 * kTicksPerFrame + kTicksPerFrame / 2;  // 2.5 periods
  FrameTimer().per_reading = 1;
  FrameTimer().readings = 0;
  core::WaitForFramePeriods(1);
  EXPECT_EQ(FrameTimer().elapsed, 3u * kTicksPerFrame + 2);  // the deadline, then one reading
  EXPECT_LE(FrameTimer().readings, 3u);
  ASSERT_EQ(slept_ticks_.size(), 1u);
  EXPECT_EQ(slept_ticks_[0], (std::pair<uint32_t, uint32_t>{kTicksPerFrame / 2 - 1, 10'000'000}));
  EXPECT_TRUE(slept_ms_.empty());
}

TEST_F(FramePacingTest, TheFrameWaitReturnsAtOnceRightAfterAPresentOrForALongWait) {
  core::kInitFrameTimer();
  struct Case {
    uint64_t elapsed;
    uint32_t periods;
  };
  const Case cases[] = {
      {0, 1},                             // right after a present
      {uint64_t{1} << 32 | 5, 1},         // beyond 32 bits
      {kTicksPerFrame / 2, 100},          // 100 periods: past the longest wait
  };
  for (const Case& c : cases) {
    FrameTimer().elapsed = c.elapsed;
    core::WaitForFramePeriods(c.periods);
    EXPECT_TRUE(slept_ticks_.empty()) << c.elapsed;
    EXPECT_EQ(FrameTimer().elapsed, c.elapsed);
  }
}

TEST_F(FramePacingTest, ASlowFrameOpensAWindowOfSlowedFramesThatOnePeriodFramesCountDown) {
  core::kInitFrameTimer();
  PlantFloat(kSettings + 56, 60.0f);
  struct Case {
    double periods;
    uint32_t flag, active_before, left_before;
    uint32_t result, active_after, left_after;
  };
  const Case cases[] = {
      {1.4, 0, 0, 0, 1, 0, 0},    // u = 1 without a window
      {1.6, 0, 0, 0, 1, 1, 900},  // u = 2: the window starts (15 x 60 frames)
      {1.4, 1, 0, 0, 1, 1, 900},  // the period flag rounds up: u = 2
      {5.4, 0, 1, 7, 1, 1, 900},  // u = 5 restarts the count
      {6.0, 0, 1, 7, 1, 1, 7},    // u = 6: no change
      {1.0, 0, 1, 1, 2, 0, 0},    // the last frame of the window
      {1.0, 0, 0, 0, 1, 0, 0},    // and the next
      {0.2, 0, 1, 5, 1, 1, 5},    // u = 0
  };
  for (const Case& c : cases) {
    PlantU32(kPacing + 12, c.active_before);
    PlantU32(kPacing + 16, c.left_before);
    FrameTimer().elapsed = static_cast<uint64_t>(c.periods * kTicksPerFrame);
    EXPECT_EQ(core::UpdateSlowFrameWindow(c.flag), c.result) << c.periods;
    EXPECT_EQ(ReadU32(kPacing + 12), c.active_after) << c.periods;
    EXPECT_EQ(ReadU32(kPacing + 16), c.left_after) << c.periods;
  }
  FrameTimer().elapsed = uint64_t{1} << 32;
  EXPECT_EQ(core::UpdateSlowFrameWindow(0), 1u);
}

TEST_F(FramePacingTest, FrameSkipIsOffForModeOffAndStartsItsTimerOnTheFirstCall) {
  PlantU8(kPacing + 22, 255);
  EXPECT_EQ(core::AdvanceFrameSkip(254), 0u);
  EXPECT_EQ(core::AdvanceFrameSkip(255), 0u);
  EXPECT_TRUE(timers_.calls.empty());
  EXPECT_EQ(core::AdvanceFrameSkip(0), 0u);
  EXPECT_EQ(ReadU16(kPacing + 20), 3);
  EXPECT_EQ(timers_.calls, (std::vector<std::pair<char, uint32_t>>{{'C', 1}, {'R', 3}, {'S', 3}}));
}

TEST_F(FramePacingTest, TheAdaptiveCountStaysWithinOneAndSevenAndGivesTheFramesToAdvance) {
  PlantU32(kTicksPerFrameWord, 1000);
  EXPECT_EQ(core::AdvanceFrameSkip(0), 0u);
  struct Case {
    uint8_t mode, count, percent;
    uint32_t elapsed;
    uint8_t count_after;
    uint32_t result;
  };
  const Case cases[] = {
      {0, 1, 0, 5000, 2, 1},    // slow: up to 2; 4 whole periods beyond: 1
      {0, 7, 0, 90000, 7, 1},   // never above 7
      {0, 2, 50, 400, 1, 2},    // fast enough to come down: 1 - 0 + 1
      {0, 1, 50, 0, 1, 2},      // never below 1
      {0, 3, 0, 2500, 3, 2},    // 2500 > 3000 fails; 250000 < 100000 fails: 3 - 2 + 1
      {3, 1, 0, 5000, 1, 1},    // a fixed mode leaves the count
      {254, 4, 0, 1500, 4, 4},  // the configured mode (fixed 2) leaves it: 4 - 1 + 1
  };
  PlantU8(kPacing + 22, 2);
  for (const Case& c : cases) {
    PlantU8(kPacing + 23, c.count);
    PlantU8(kPacing + 24, c.percent);
    timers_.timers[3].elapsed = c.elapsed;
    EXPECT_EQ(core::AdvanceFrameSkip(c.mode), c.result) << c.elapsed;
    EXPECT_EQ(ReadU8(kPacing + 23), c.count_after) << c.elapsed;
  }
}

TEST_F(FramePacingTest, TheFrameSkipOptionsTakeOnlyValuesInRange) {
  PlantString(kSkipKeywords, "off");
  PlantString(kSkipKeywords + 16, "skip");
  constexpr uint32_t kTexts = 0x82B7DD00;
  PlantString(kTexts, "skip");
  PlantString(kTexts + 16, "9");
  PlantString(kTexts + 32, "101");
  PlantString(kTexts + 48, "5");
  PlantString(kTexts + 64, "40");
  PlantString(kTexts + 80, "off");
  PlantString(kTexts + 96, "");
  PlantU8(kPacing + 22, 0);
  PlantU8(kPacing + 24, 30);
  core::SetFrameSkipOptions(kTexts, kTexts + 16, kTexts + 32);  // mode 9, percent 101: neither
  EXPECT_EQ(ReadU8(kPacing + 22), 0);
  EXPECT_EQ(ReadU8(kPacing + 24), 30);
  core::SetFrameSkipOptions(kTexts, kTexts + 48, kTexts + 64);
  EXPECT_EQ(ReadU8(kPacing + 22), 5);
  EXPECT_EQ(ReadU8(kPacing + 24), 40);
  core::SetFrameSkipOptions(kTexts + 80, kTexts + 48, kTexts + 32);
  EXPECT_EQ(ReadU8(kPacing + 22), 255);
  PlantU8(kSkipKeywords, 0);  // an empty keyword
  PlantU8(kPacing + 22, 1);
  core::SetFrameSkipOptions(kTexts + 96, kTexts + 48, kTexts + 32);
  EXPECT_EQ(ReadU8(kPacing + 22), 1);
}

}  // namespace
