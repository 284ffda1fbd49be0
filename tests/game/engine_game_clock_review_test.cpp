// The game clock and the frame clock on forged state: a zero tick rate in every division, a
// pause across the counter's low-word wrap, forged ring positions and sample counts, and smoothing
// factors that make no sense. Nothing may be written outside the clock's words.
#include <cstdint>
#include <limits>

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

// The smoothing factors set for one test, their defaults put back afterwards.
class ScopedFactors {
 public:
  ScopedFactors(double low, double high, double average) {
    auto& flags = vdk::cvar::Library();
    low_ = flags.frame_time_low_factor.Get();
    high_ = flags.frame_time_high_factor.Get();
    average_ = flags.frame_time_average_factor.Get();
    flags.frame_time_low_factor.Set(low);
    flags.frame_time_high_factor.Set(high);
    flags.frame_time_average_factor.Set(average);
  }
  ~ScopedFactors() {
    auto& flags = vdk::cvar::Library();
    flags.frame_time_low_factor.Set(low_);
    flags.frame_time_high_factor.Set(high_);
    flags.frame_time_average_factor.Set(average_);
  }

 private:
  double low_ = 0;
  double high_ = 0;
  double average_ = 0;
};

class EngineClockReviewTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    PlantU32(kTicksPerMs, 50'000);
    PlantFloat(kFrameScale, 0.016f);  // a 16 ms frame, in seconds: low 8 ms, high 32 ms
  }
  // Marks the words around the ring so that a stray write shows.
  void PlantGuards() {
    for (uint32_t at : kGuards) PlantU32(at, 0xA5A5A5A5);
  }
  void ExpectGuards() const {
    for (uint32_t at : kGuards) EXPECT_EQ(ReadU32(at), 0xA5A5A5A5u) << std::hex << at;
  }
  static constexpr uint32_t kGuards[] = {kRing - 8, kRing - 4, kRing + 20, kRing + 24};
};

TEST_F(EngineClockReviewTest, AZeroRateInTheRestartCountsAsOneTickPerMillisecond) {
  PlantU32(kTicksPerMs, 0);
  PlantU32(kGameTime, 1234);
  now_ = 0;
  const LogCapture capture;
  menus::kResetGameClock();
  EXPECT_TRUE(capture.Contains("0 ticks per millisecond"));
  EXPECT_FALSE(capture.Contains("tw/td trap hit"));
  EXPECT_EQ(ReadU32(kGameTime), 0u);  // 0 ticks since the restart
  EXPECT_EQ(ReadU32(kFrameCounter), 1u);
  EXPECT_EQ(Phase(0), 1u);
}

TEST_F(EngineClockReviewTest, AZeroRateInThePauseCountsAsOneTickPerMillisecond) {
  PlantU32(kTicksPerMs, 0);
  PlantU32(kGameTime, 77);
  PlantCount(kLastCount, 10);
  state_ = kHeld;
  accumulated_ = 500'010;
  const LogCapture capture;
  menus::kPauseGameClock();
  EXPECT_TRUE(capture.Contains("0 ticks per millisecond"));
  EXPECT_FALSE(capture.Contains("tw/td trap hit"));
  EXPECT_EQ(ReadU32(kPausedGameTime), 500'077u);  // 77 + 500,000 ticks at one a millisecond
  EXPECT_EQ(ReadCount(kPausedCount), 500'010u);
}

TEST_F(EngineClockReviewTest, APauseAcrossTheLowWordWrapCountsTheTicksBetween) {
  // 50,000 ticks before the wrap and 50,000 after: 2 ms; the high words play no part.
  PlantCount(kLastCount, 0x00000002'FFFF3CB0ull);
  PlantU32(kGameTime, 7);
  state_ = kHeld;
  accumulated_ = 0x00000009'0000C350ull;
  menus::kPauseGameClock();
  EXPECT_EQ(ReadU32(kPausedGameTime), 9u);
  EXPECT_EQ(ReadCount(kPausedCount), 0x00000009'0000C350ull);
}

TEST_F(EngineClockReviewTest, ATickAcrossTheWrapWithARemainderCarriesTheFraction) {
  // remainder 49,999 + delta 1 (0xFFFFFFFF to 0): exactly 1 ms, nothing carried.
  state_ = kHeld;
  accumulated_ = 0x00000001'00000000ull;
  PlantCount(kLastCount, 0x00000000'FFFFFFFFull);
  PlantU32(kTickRemainder, 49'999);
  PlantU32(kGameTime, 0xFFFFFFFF);
  RegisterDouble(menus::kUpdateFrameTime, []() { return 0u; });
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameMs), 1u);
  EXPECT_EQ(ReadU32(kTickRemainder), 0u);
  EXPECT_EQ(ReadU32(kGameTime), 0u);  // the game time wraps in 32 bits
}

TEST_F(EngineClockReviewTest, ForgedRingPositionsAndSampleCountsStayInTheRing) {
  struct Case {
    uint32_t index;
    uint32_t samples;
  };
  const Case cases[] = {
      {0, 0},          {4, 3},          {4, 4},           {2, 5},
      {5, 0},          {6, 2},          {0xFFFFFFFF, 1},  {0x80000000, 4},
      {1, 6},          {3, 1000},       {0, 0xFFFFFFFE},  {4, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    PlantGuards();
    for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, 10.0f);
    PlantU32(kRingIndex, c.index);
    PlantU32(kRingSamples, c.samples);
    PlantU32(kFrameMs, 10);
    // Every entry holds 10 and so does the new sample: any average of them is 10.
    EXPECT_EQ(menus::kUpdateFrameTime(), 10u) << c.index << " " << c.samples;
    EXPECT_LT(ReadU32(kRingIndex), 5u) << c.index << " " << c.samples;
    EXPECT_LE(ReadU32(kRingSamples), 5u) << c.index << " " << c.samples;
    ExpectGuards();
  }
}

TEST_F(EngineClockReviewTest, TheSampleCountSaturatesAtFiveOnlyWhenItReachesFive) {
  // n after the increment: 4 averages entries 0 to 4 over 5; 5 and more take the weighted sum.
  const float ring[] = {1, 2, 3, 4, 0};
  for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, ring[i]);
  PlantU32(kRingIndex, 4);
  PlantU32(kRingSamples, 3);
  PlantU32(kFrameMs, 10);
  EXPECT_EQ(menus::kUpdateFrameTime(), 4u);  // (1 + 2 + 3 + 4 + 10) / 5
  EXPECT_EQ(ReadU32(kRingSamples), 4u);
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  PlantU32(kFrameMs, 20);
  EXPECT_EQ(menus::kUpdateFrameTime(), 7u);  // 0.2 x (20 + 2 + 3 + 4 + 10) = 7.8
  EXPECT_EQ(ReadU32(kRingSamples), 5u);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
}

TEST_F(EngineClockReviewTest, FactorsThatMakeNoSenseSaturateAndStayInTheRing) {
  const double kNan = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double low, high, average;
    uint32_t result;
  };
  const Case cases[] = {
      {500.0, 4.0, 1e30, 0x7FFFFFFF},   // the weighted sum beyond 32 bits saturates
      {500.0, 4.0, -1e30, 0x80000000},  // and so does a negative one
      {500.0, 4.0, kNan, 0x80000000},   // a NaN result converts as the console's does
      {kInf, 4.0, 0.2, 429'496'736},    // an infinite lower bound: the sample saturates (2^31)
      {500.0, 0.0, 0.2, 0},             // a zero upper bound: every sample 0
  };
  for (const Case& c : cases) {
    const ScopedFactors factors(c.low, c.high, c.average);
    PlantGuards();
    for (uint32_t i = 0; i < 5; ++i) PlantFloat(kRing + 4 * i, 0.0f);
    PlantU32(kRingIndex, 0);
    PlantU32(kRingSamples, 5);
    PlantU32(kFrameMs, 10);
    EXPECT_EQ(menus::kUpdateFrameTime(), c.result) << c.low << " " << c.high << " " << c.average;
    EXPECT_EQ(ReadU32(kRingIndex), 1u);
    ExpectGuards();
  }
}

}  // namespace
}  // namespace tavo::test
