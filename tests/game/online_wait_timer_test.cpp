// Timing records on the framework clock: wait timers and their remaining time, the stopwatch's
// microsecond cross-check, sample statistics, the pausable stopwatch's readings, time fields and
// the clock-seeded random start.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_clock_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

constexpr uint32_t kTimer = 0x82600000;  // a WaitTimer: 40 bytes
// WaitTimer offsets.
constexpr uint32_t kOnTimeout = 4;
constexpr uint32_t kTimeout = 8;
constexpr uint32_t kStart = 16;
constexpr uint32_t kElapsed = 24;
constexpr uint32_t kPoll = 28;
constexpr uint32_t kExpired = 32;

constexpr uint32_t kStopwatch = 0x82600100;   // first field, start
constexpr uint32_t kStatistics = 0x82600200;  // a SampleStatistics: 72 bytes
constexpr uint32_t kTimes = 0x82600300;       // start time, resumed at, accumulated, state
constexpr uint32_t kField = 0x82600400;       // a u64 time field or an interval record

class WaitTimerTest : public OnlineClockTest {};

TEST_F(WaitTimerTest, ConstructionRecordsTheStartAndTheClassTable) {
  SetTime(1000);
  PlantBytes(kTimer, std::vector<uint8_t>(40, 0xAA));
  strings::WaitTimerInit(kTimer, 10, 5000);
  EXPECT_EQ(ReadU32(kTimer), strings::WaitTimerClassTable());
  EXPECT_EQ(ReadU16(kTimer + kOnTimeout), 1u);
  EXPECT_EQ(ReadU32(kTimer + kTimeout), 5000u);
  EXPECT_EQ(ReadU64(kTimer + kStart), 1000u);
  EXPECT_EQ(ReadU32(kTimer + kElapsed), 0u);
  EXPECT_EQ(ReadU32(kTimer + kPoll), 10u);
  EXPECT_EQ(ReadU8(kTimer + kExpired), 0u);

  // Slot 0, the deleting destructor, puts the wait timer's table back (a derived class's table
  // that shares the slot stands in for the class the object had), and frees with flags bit 0.
  constexpr uint32_t kDerivedTable = 0x82600800;
  const uint32_t table = strings::WaitTimerClassTable();
  PlantU32(kDerivedTable, ReadU32(table));
  PlantU32(kTimer, kDerivedTable);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, kTimer, 0u)), kTimer);
  EXPECT_EQ(ReadU32(kTimer), table);
  const uint32_t held = core::FrameworkAllocate(40, core::AllocationCategory::kObject);
  ASSERT_NE(held, 0u);
  strings::WaitTimerInit(held, 10, 100);
  strings::WaitTimerDestroy(held);
  EXPECT_EQ(ReadU32(held), table);
  EXPECT_EQ((vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, held, 1u)), held);
}

TEST_F(WaitTimerTest, RemainingTimeCountsDownToZero) {
  SetTime(1000);
  strings::WaitTimerInit(kTimer, 10, 5000);
  struct Step {
    uint64_t now;
    int32_t remaining;
    uint32_t elapsed;
  };
  for (const Step s : {Step{3000, 3000, 2000}, Step{6000, 0, 5000}, Step{9000, 0, 8000}}) {
    SCOPED_TRACE(s.now);
    SetTime(s.now);
    EXPECT_EQ(strings::WaitTimerRemaining(kTimer), s.remaining);
    EXPECT_EQ(ReadU32(kTimer + kElapsed), s.elapsed);
  }

  strings::WaitTimerInit(kTimer, 10, -1);
  PlantU32(kTimer + kElapsed, 77);
  SetTime(20000);
  EXPECT_EQ(strings::WaitTimerRemaining(kTimer), -1);
  EXPECT_EQ(ReadU32(kTimer + kElapsed), 77u);  // unchanged without a limit
}

TEST_F(WaitTimerTest, StepsExpireStrictlyPastTheTimeOut) {
  struct Case {
    int32_t timeout;
    uint16_t on_timeout;
    uint64_t advance;
    bool result;
    uint8_t expired;
  };
  const Case cases[] = {
      {100, 1, 100, true, 0},  // equal: not yet expired
      {100, 1, 101, true, 1}, {100, 2, 101, false, 1}, {100, 2, 100, true, 0},
      {0, 1, 1, true, 1},     {0, 2, 1, false, 1},     {-1, 2, 1'000'000, true, 0},
  };
  uint64_t base = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timeout << " " << c.on_timeout << " " << c.advance);
    SetTime(base);
    strings::WaitTimerInit(kTimer, 1, c.timeout);
    PlantU16(kTimer + kOnTimeout, c.on_timeout);
    base += c.advance;
    SetTime(base);
    EXPECT_EQ(strings::WaitTimerStep(kTimer), c.result);
    EXPECT_EQ(ReadU8(kTimer + kExpired), c.expired);
    EXPECT_EQ(ReadU32(kTimer + kElapsed), static_cast<uint32_t>(c.advance));
  }
}

TEST_F(WaitTimerTest, TheStopwatchTrustsTheCounterWithinATenthOfASecond) {
  struct Case {
    uint64_t fine, coarse, expected;
  };
  for (const Case c : {Case{2'500'000, 2'450'000, 2'500'000}, Case{2'500'000, 2'300'000, 2'300'000},
                       Case{2'300'000, 2'500'000, 2'500'000}, Case{2'400'000, 2'500'000, 2'400'000},
                       Case{2'600'000, 2'500'000, 2'600'000}}) {
    EXPECT_EQ(strings::ChooseElapsedMicroseconds(c.fine, c.coarse), c.expected);
  }

  counter_->Set(10'000);
  SetTime(1000);
  strings::StopwatchRestart(kStopwatch);
  EXPECT_EQ(ReadU64(kStopwatch), 10'000'000u);
  counter_->Advance(2500);
  EXPECT_EQ(strings::StopwatchElapsedMicroseconds(kStopwatch, 0), 2'500'000u);
  // The framework time jumps ahead: the counter is more than 0.1 s away and loses.
  SetTime(1000 + 2500 + 300);
  EXPECT_EQ(strings::StopwatchElapsedMicroseconds(kStopwatch, 1), 2'800'000u);
  EXPECT_EQ(ReadU64(kStopwatch), 12'500'000u);  // restarted after the reading
  EXPECT_EQ(ReadU64(kStopwatch + 8), 3800u);
}

TEST_F(WaitTimerTest, SampleStatisticsSumExtremesAndPeriod) {
  SetTime(1000);
  PlantBytes(kStatistics, std::vector<uint8_t>(72, 0));
  strings::SampleStatisticsReset(kStatistics, 1000);
  EXPECT_EQ(ReadU64(kStatistics + 16), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(ReadU64(kStatistics + 40), 1000u);
  strings::SampleStatisticsAdd(kStatistics, 5);
  strings::SampleStatisticsAdd(kStatistics, 3);
  EXPECT_EQ(ReadU64(kStatistics + 0), 34u);  // sum of squares
  EXPECT_EQ(ReadU64(kStatistics + 8), 8u);
  EXPECT_EQ(ReadU64(kStatistics + 16), 3u);
  EXPECT_EQ(ReadU64(kStatistics + 24), 5u);
  EXPECT_EQ(ReadU64(kStatistics + 32), 3u);
  EXPECT_EQ(ReadU32(kStatistics + 48), 2u);
  EXPECT_EQ(ReadU16(kStatistics + 62), 0u);  // no period

  // With a period of 250 ms the index follows now / 250 (16 bits).
  PlantU32(kStatistics + 52, 250);
  SetTime(1000 + 250 * 0x10003);
  strings::SampleStatisticsAdd(kStatistics, 0xFFFFFFFFFFFFFFFF);
  EXPECT_EQ(ReadU16(kStatistics + 62), 7u);  // (4 + 0x10003) & 0xFFFF
  EXPECT_EQ(ReadU64(kStatistics + 24), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(ReadU64(kStatistics + 16), 3u);
  EXPECT_EQ(ReadU64(kStatistics + 8), 7u);  // wrapped
  strings::SampleStatisticsReset(kStatistics, 99);
  EXPECT_EQ(ReadU32(kStatistics + 48), 0u);
  EXPECT_EQ(ReadU32(kStatistics + 52), 250u);  // the period stays
  EXPECT_EQ(ReadU16(kStatistics + 62), 7u);
}

TEST_F(WaitTimerTest, PausableStopwatchReadingsSumTheRunningStretches) {
  SetTime(1000);
  PlantU64(kTimes, 1000);
  PlantU64(kTimes + 8, 0);
  PlantU32(kTimes + 16, 0);
  PlantU32(kTimes + 20, 0);  // running
  SetTime(1500);
  EXPECT_EQ(strings::PausableStopwatchElapsed(kTimes), 500u);
  strings::PausableStopwatchAccumulate(kTimes);  // the pause at 1500
  PlantU32(kTimes + 20, 1);
  SetTime(4000);
  EXPECT_EQ(strings::PausableStopwatchElapsedB(kTimes), 500u);  // paused: accumulated only
  PlantU64(kTimes + 8, 3000);                                   // resumed at 4000
  PlantU32(kTimes + 20, 0);
  SetTime(4200);
  EXPECT_EQ(strings::PausableStopwatchElapsed(kTimes), 700u);
  PlantU32(kTimes + 20, 2);
  EXPECT_EQ(strings::PausableStopwatchElapsed(kTimes), 500u);
}

TEST_F(WaitTimerTest, TimeFieldsFromTheCurrentTime) {
  PlantU32(kField + 4, 1000);  // interval
  PlantU64(kField + 8, 5000);  // start
  SetTime(5999);
  EXPECT_FALSE(strings::IntervalDue(kField));
  SetTime(6000);
  EXPECT_TRUE(strings::IntervalDue(kField));
  EXPECT_TRUE(strings::IntervalTimerIsDue(kField));  // the interval timer's name for the check
  EXPECT_EQ(strings::IntervalTimerIsDue, &strings::IntervalDue);

  strings::ArmDueTime(kField, -1);
  EXPECT_EQ(ReadU64(kField), 5999u);
  strings::StampTime(kField);
  EXPECT_EQ(ReadU64(kField), 6000u);

  PlantU32(kField, 250);  // an interval schedule: interval, next due, deadline
  strings::IntervalTimerRearm(kField);
  EXPECT_EQ(ReadU64(kField + 8), 6250u);
  strings::IntervalTimerSetDeadline(kField, -1);
  EXPECT_EQ(ReadU64(kField + 16), 5999u);
}

TEST_F(WaitTimerTest, ClockSeededRandomStartAndTheStartTimeRecord) {
  counter_->Set(4357);
  SetTime(42);
  EXPECT_EQ(strings::StartTimeRecord(), 0u);
  EXPECT_EQ(strings::SeedGlobalRandomFromClock(0x1234), 0x1234u);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), 0xD13C8AF5u);  // the reference's first draw for 4357
  const uint32_t record = strings::StartTimeRecord();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU64(record), 0u);
  EXPECT_EQ(ReadU64(record + 8), 42u);

  // Within the same millisecond: the same sequence; the record is made once.
  strings::SeedGlobalRandomFromClock(0);
  EXPECT_EQ(core::RandomBelow(0xFFFFFFFF), 0xD13C8AF5u);
  EXPECT_EQ(strings::StartTimeRecord(), record);
}

}  // namespace
