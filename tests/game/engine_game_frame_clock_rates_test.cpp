// The frame clock's tick at tick rates other than the usual one: whole milliseconds and the carried
// fraction for rates from 1 to the largest, counts at the top of the 32-bit range, a carried sum
// that wraps, and a rate that changes between two ticks.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "engine_clock_fixture.h"

namespace tavo::test {
namespace {

namespace game = engine::game;

class EngineClockRateTest : public EngineClockFixture {
 protected:
  void SetUp() override {
    EngineClockFixture::SetUp();
    state_ = kRunning;
    RegisterDouble(frontend::menus::kUpdateFrameTime, []() { return 0u; });
  }

  // One tick from a last count of 0 with the given rate, carried remainder and counter reading.
  void Tick(uint32_t rate, uint32_t remainder, uint32_t now) {
    PlantCount(kLastCount, 0);
    PlantU32(kTicksPerMs, rate);
    PlantU32(kTickRemainder, remainder);
    PlantU32(kGameTime, 0);
    now_ = now;
    game::kFrameClockTick();
  }
};

TEST_F(EngineClockRateTest, EveryRateGivesTheQuotientAndCarriesTheRemainder) {
  struct Case {
    uint32_t rate, remainder, now, ms, carried;
  };
  const Case cases[] = {
      {1, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {2, 1, 0xFFFFFFFE, 0x7FFFFFFF, 1},
      {3, 2, 0xFFFFFFFD, 0x55555555, 0},
      {7, 0, 100, 14, 2},
      {7, 0, 6, 0, 6},
      {3, 0x10, 0xFFFFFFF8, 2, 2},  // the carried sum wraps to 8
      {50'000, 0, 0xFFFFFFFF, 85'899, 17'295},
      {65'536, 0, 0x12345678, 0x1234, 0x5678},
      {0x80000001, 0, 0xFFFFFFFF, 1, 0x7FFFFFFE},
      {0xFFFFFFFF, 0, 0xFFFFFFFE, 0, 0xFFFFFFFE},
      {0xFFFFFFFF, 1, 0xFFFFFFFE, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " remainder " << c.remainder
                                    << " now " << c.now);
    Tick(c.rate, c.remainder, c.now);
    EXPECT_EQ(ReadU32(kFrameMs), c.ms);
    EXPECT_EQ(ReadU32(kTickRemainder), c.carried);
    EXPECT_EQ(ReadU32(kGameTime), c.ms);
  }
}

TEST_F(EngineClockRateTest, ARateChangedBetweenTwoTicksIsUsedAtTheNextTick) {
  Tick(50'000, 0, 75'000);
  EXPECT_EQ(ReadU32(kFrameMs), 1u);
  EXPECT_EQ(ReadU32(kTickRemainder), 25'000u);
  // 25,000 carried and 5 new ticks at 7 a millisecond: 3,572 and 1 carried.
  PlantU32(kTicksPerMs, 7);
  now_ += 5;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameMs), 3'572u);
  EXPECT_EQ(ReadU32(kTickRemainder), 1u);
  // Back to the first rate.
  PlantU32(kTicksPerMs, 50'000);
  now_ += 49'999;
  game::kFrameClockTick();
  EXPECT_EQ(ReadU32(kFrameMs), 1u);
  EXPECT_EQ(ReadU32(kTickRemainder), 0u);
}

}  // namespace
}  // namespace tavo::test
