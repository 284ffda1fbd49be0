// The entry module's stopwatch busy wait: its target from the wait factor and the tick rate, the
// counter reads until the count passes it, and the stopwatch released after every wait.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "game/engine_game_stopwatch_fixture.h"

namespace tavo::test {
namespace {

constexpr uint32_t kWaitFactor = 0x8200539C;

class EngineStopwatchBusyWaitTest : public EngineStopwatchFixture {
 protected:
  void SetUp() override {
    EngineStopwatchFixture::SetUp();
    ASSERT_EQ(game::kInitTimers(), 0u);
  }
};

TEST_F(EngineStopwatchBusyWaitTest, WaitsUntilTheCountIsAboveTheTargetAndReleasesItsStopwatch) {
  // 50,000,000 ticks a second times 0.001: a target of 50,000 ticks. The start reads the
  // counter once; each elapsed read then sees 10,000 more ticks: 10,000 ... 60,000.
  PlantFloat(kWaitFactor, 0.001f);
  counter = 0xFFFF'0000;  // the low word wraps during the wait
  step = 10'000;
  game::kWaitStopwatchTicks();
  EXPECT_EQ(counter_reads, 1 + 6);
  EXPECT_EQ(ReadU16(kUsedCount), 0);
  EXPECT_EQ(StateOf(0), 0);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineStopwatchBusyWaitTest, ACountEqualToTheTargetIsNotEnough) {
  PlantFloat(kWaitFactor, 0.001f);
  step = 25'000;  // elapsed 25,000, 50,000, 75,000
  game::kWaitStopwatchTicks();
  EXPECT_EQ(counter_reads, 1 + 3);
}

TEST_F(EngineStopwatchBusyWaitTest, RepeatedWaitsNeverRunOutOfStopwatches) {
  PlantFloat(kWaitFactor, 0.0f);
  step = 1;
  for (uint32_t i = 0; i < 15; ++i) ASSERT_EQ(game::kCreateTimer(1), i);
  for (int round = 0; round < 40; ++round) {
    counter_reads = 0;
    game::kWaitStopwatchTicks();
    ASSERT_EQ(counter_reads, 2) << round;  // the start, then one elapsed count of 1
  }
  EXPECT_EQ(ReadU16(kUsedCount), 15);
  EXPECT_TRUE(raised.empty());
}

TEST_F(EngineStopwatchBusyWaitTest, WithoutAFreeStopwatchItReturnsAtOnce) {
  for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(game::kCreateTimer(1), i);
  game::kWaitStopwatchTicks();
  EXPECT_EQ(counter_reads, 0);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{7});
}

TEST_F(EngineStopwatchBusyWaitTest, ATargetTheLowWordCannotPassEndsAfterTwoToThe32Ticks) {
  // A huge factor saturates the conversion: the low 32 bits of the target are 0xFFFFFFFF.
  PlantFloat(kWaitFactor, 1.0e30f);
  step = 0x8000'0000;  // elapsed 2^31, then 2^32
  game::kWaitStopwatchTicks();
  EXPECT_EQ(counter_reads, 1 + 2);
  EXPECT_EQ(ReadU16(kUsedCount), 0);
}

}  // namespace
}  // namespace tavo::test
