// The frame clock's tick: whole milliseconds from the clock stopwatch with the fraction carried,
// the local time every 60th tick, the entropy word and the frame phase counters.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "engine_clock_fixture.h"
#include "support/log_capture.h"

namespace tavo::test {
namespace {

namespace game = engine::game;

// Each test plants the clock's guest words, sets now_ as the next counter reading, runs the real
// tick and reads the words back. The rate is 50,000 counts a millisecond unless a test plants
// another.
class EngineClockTickTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    state_ = kRunning;
    PlantU32(kTicksPerMs, 50'000);
    // The fixed answer 7 matches no frame duration used here, so finding it in kSmoothedMs shows
    // that the tick stores what this routine returns.
    RegisterDouble(frontend::menus::kUpdateFrameTime, [this]() {
      ++smoothing_calls_;
      return 7u;
    });
  }
  int smoothing_calls_ = 0;
};

TEST_F(EngineClockTickTest, SeventyFiveThousandTicksAFrameGiveOneAndTwoMillisecondsInTurn) {
  struct Frame {
    uint32_t ms, remainder, game_time;
  };
  // At 50,000 a millisecond, 75,000 counts give 1 ms with 25,000 left. The next frame divides
  // 25,000 + 75,000 = 100,000 into 2 ms with nothing left, so two frames add exactly 3 ms.
  const Frame frames[] = {{1, 25'000, 1}, {2, 0, 3}, {1, 25'000, 4}, {2, 0, 6}};
  uint32_t counter = 0;
  for (const Frame& frame : frames) {
    now_ += 75'000;
    game::kFrameClockTick();
    ++counter;
    EXPECT_EQ(ReadU32(kFrameMs), frame.ms);
    EXPECT_EQ(ReadU32(kTickRemainder), frame.remainder);
    EXPECT_EQ(ReadU32(kGameTime), frame.game_time);
    EXPECT_EQ(ReadU32(kFrameCounter), counter);
    EXPECT_EQ(ReadCount(kLastCount), now_);
    EXPECT_EQ(ReadU32(kSmoothedMs), 7u);
  }
  EXPECT_EQ(smoothing_calls_, 4);
  EXPECT_EQ(calls_, std::vector<std::string>(4, "elapsed 6"));
}

TEST_F(EngineClockTickTest, TheLowWordWrappingBetweenTwoTicksStillGivesTheDelta) {
  // The previous count's high word differs: only the low words are compared.
  PlantCount(kLastCount, 0x00000005'FFFFF000ull);
  // The low words give 0x00010000 - 0xFFFFF000 = 0x11000 modulo 2^32. A 64-bit difference would be
  // 0x100011000 and a far longer frame.
  now_ = 0x00000007'00010000ull;
  game::kFrameClockTick();
  // 0x11000 = 69,632 ticks: 1 ms and 19,632 carried.
  EXPECT_EQ(ReadU32(kFrameMs), 1u);
  EXPECT_EQ(ReadU32(kTickRemainder), 19'632u);
  EXPECT_EQ(ReadCount(kLastCount), 0x00000007'00010000ull);
}

TEST_F(EngineClockTickTest, ATickWithoutAWholeMillisecondStillCountsTheFrame) {
  PlantU32(kFrameCounter, 41);
  PlantU32(kGameTime, 900);
  // 30,000 counts are less than one millisecond, so all of them go to the remainder while the
  // frame counter still moves.
  now_ = 30'000;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameCounter), 42u);
  EXPECT_EQ(ReadU32(kFrameMs), 0u);
  EXPECT_EQ(ReadU32(kGameTime), 900u);
  EXPECT_EQ(ReadU32(kTickRemainder), 30'000u);
}

TEST_F(EngineClockTickTest, AZeroRateTrapsAndCarriesTheWholeDelta) {
  PlantU32(kTicksPerMs, 0);
  PlantU32(kTickRemainder, 100);
  PlantU32(kGameTime, 5);
  now_ = 75'000;
  // The capture has to be in place before the tick, since the trap is logged during it. The tick
  // then runs on with a quotient of 0 and keeps 100 + 75,000 as the remainder.
  const LogCapture capture;
  game::kFrameClockTick();
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 0)"));
  EXPECT_EQ(ReadU32(kFrameMs), 0u);
  EXPECT_EQ(ReadU32(kTickRemainder), 75'100u);
  EXPECT_EQ(ReadU32(kGameTime), 5u);
}

TEST_F(EngineClockTickTest, TheLocalTimeIsRefreshedOnTheSixtiethTickAndEverySixtyAfter) {
  // No field of a real local time can be 0xFFFF, so any of the eight halfwords still holding it
  // has not been written.
  for (uint32_t k = 0; k < 16; k += 2) PlantU16(kCurrentLocalTime + k, 0xFFFF);
  // now_ stays put through the loop, so the refresh depends on the number of ticks and not on
  // elapsed time.
  for (int tick = 1; tick <= 59; ++tick) game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kRefreshCounter), 59u);
  for (uint32_t k = 0; k < 16; k += 2) EXPECT_EQ(ReadU16(kCurrentLocalTime + k), 0xFFFF) << k;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kRefreshCounter), 0u);
  // The time comes from the running machine, so only ranges can be checked.
  const uint16_t year = ReadU16(kCurrentLocalTime);
  const uint16_t month = ReadU16(kCurrentLocalTime + 2);
  const uint16_t weekday = ReadU16(kCurrentLocalTime + 4);
  const uint16_t day = ReadU16(kCurrentLocalTime + 6);
  EXPECT_GE(year, 2000);
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  EXPECT_LE(weekday, 6);
  EXPECT_GE(day, 1);
  EXPECT_LE(day, 31);
  EXPECT_LT(ReadU16(kCurrentLocalTime + 8), 24);  // hour
  // The next refresh is 60 ticks later.
  for (uint32_t k = 0; k < 16; k += 2) PlantU16(kCurrentLocalTime + k, 0xFFFF);
  for (int tick = 1; tick <= 59; ++tick) game::kFrameClockTick();
  EXPECT_EQ(ReadU16(kCurrentLocalTime), 0xFFFF);
  game::kFrameClockTick();
  EXPECT_NE(ReadU16(kCurrentLocalTime), 0xFFFF);
}

TEST_F(EngineClockTickTest, TheEntropyWordMixesInTheGameTimeJustAdvanced) {
  PlantU32(kEntropy, 0x40000001);
  PlantU32(kGameTime, 10);
  // The game time goes from 10 to 12 before the mix. Mixing in the old 10 would give 0x40000037
  // instead.
  now_ = 100'000;  // 2 ms
  game::kFrameClockTick();
  // 5 x (0x40000001 + 12), wrapping at 32 bits.
  EXPECT_EQ(ReadU32(kEntropy), 0x40000041u);
  game::kFrameClockTick();  // no time: 5 x (0x40000041 + 12)
  EXPECT_EQ(ReadU32(kEntropy), 0x40000181u);
}

TEST_F(EngineClockTickTest, PhaseCountersCountModuloTheirIndexFromARestart) {
  for (uint32_t p = 0; p < 16; ++p) PlantU32(kPhaseWords + 4 * p, 0);
  PlantU32(kPhaseWords, 1);
  PlantU32(kPhaseWords + 4, 0xABCD);  // words 0 and 1 are no counters
  for (uint32_t tick = 1; tick <= 30; ++tick) {
    // Word p restarts at 0 on reaching p: after tick 30, word 7 holds 2 and word 15 holds 0 for
    // the second time.
    game::kFrameClockTick();
    for (uint32_t p = 2; p < 16; ++p)
      ASSERT_EQ(Phase(p), tick % p) << "tick " << tick << " p " << p;
  }
  EXPECT_EQ(Phase(0), 1u);
  EXPECT_EQ(Phase(1), 0xABCDu);
}

TEST_F(EngineClockTickTest, PhaseCountersTwoAndFifteenAsTheyAreTested) {
  for (uint32_t p = 0; p < 16; ++p) PlantU32(kPhaseWords + 4 * p, 0);
  std::vector<uint32_t> two;
  for (int tick = 1; tick <= 15; ++tick) {
    game::kFrameClockTick();
    if (tick <= 4) two.push_back(Phase(2));
    if (tick == 14) {
      EXPECT_EQ(Phase(15), 14u);
    }
  }
  EXPECT_EQ(two, (std::vector<uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ(Phase(15), 0u);
}

TEST_F(EngineClockTickTest, AFailedStopwatchReadLeavesTheLastCountAndAddsNoTime) {
  PlantCount(kLastCount, 0x00000001'00030000ull);
  PlantU32(kTickRemainder, 123);
  PlantU32(kGameTime, 77);
  // This double reports failure and writes no count, so the tick must not take a reading from it.
  // The frame is counted all the same.
  RegisterDouble(game::kGetTimerElapsed, [](uint32_t, uint32_t) { return 0x7FFFu; });
  game::kFrameClockTick();
  EXPECT_EQ(ReadCount(kLastCount), 0x00000001'00030000ull);
  EXPECT_EQ(ReadU32(kFrameMs), 0u);
  EXPECT_EQ(ReadU32(kTickRemainder), 123u);
  EXPECT_EQ(ReadU32(kGameTime), 77u);
  EXPECT_EQ(ReadU32(kFrameCounter), 1u);
}

TEST_F(EngineClockTickTest, GetFrameCountAnswersTheFrameCounter) {
  PlantU32(kFrameCounter, 0x01020304);
  EXPECT_EQ(game::kGetFrameCount(), 0x01020304u);
}

}  // namespace
}  // namespace tavo::test
