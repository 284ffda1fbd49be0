// Timing on the driven framework clock: the elapsed-time timer's start, pause, resume and stop
// with their wrong-state reports, the time window's wait step and the stopwatch pause, the
// framework timer's three start modes and its poll, and the rate ticker's construction.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/timing/elapsed_timers.h"
#include "online/serialisation/instances/system_error.h"
#include "online/serialisation/timing/window_waits.h"
#include "online/shared_objects/threads/rate_ticker.h"
#include "online/shared_objects/threads/timer_polling.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/events/slot_registration.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;
namespace col = tavo::online::collections;

constexpr uint32_t kTimer = 0x82600000;   // elapsed-time timer: 40 bytes
constexpr uint32_t kWindow = 0x82600100;  // wait timer: 40 bytes
constexpr uint32_t kClock = 0x82600200;   // timed state: 24 bytes
constexpr uint32_t kTicker = 0x82600300;  // rate ticker: 72 bytes
constexpr uint32_t kNoTotal = 0xFFFFFFFF;

class OnlineThreadsTimingTest : public OnlineClockTest {
 protected:
  uint32_t LastError() { return ser::GetLastSystemError(); }
  void ClearError() { ser::ReportSystemError(0, 0); }
};

TEST_F(OnlineThreadsTimingTest, ANewTimerIsStoppedWithItsStartFixed) {
  SetTime(1000);
  EXPECT_EQ(ser::ElapsedTimerInit(kTimer), kTimer);
  EXPECT_EQ(ReadU32(kTimer), ser::ElapsedTimerTable());
  EXPECT_EQ(ReadU64(kTimer + 8), 0u);
  EXPECT_EQ(ReadU64(kTimer + 16), 1000u);  // start
  EXPECT_EQ(ReadU64(kTimer + 24), 0u);     // offset
  EXPECT_EQ(ReadU32(kTimer + 32), 0u);     // accumulated
  EXPECT_EQ(ReadU32(kTimer + 36), 2u);     // stopped
  // Stop and resume on a stopped timer: refused, reported, nothing changed.
  EXPECT_EQ(ser::ElapsedTimerStop(kTimer), kNoTotal);
  EXPECT_EQ(LastError(), 0xE000000Eu);
  ClearError();
  EXPECT_FALSE(ser::ElapsedTimerResume(kTimer));
  EXPECT_EQ(LastError(), 0xE000000Eu);
  EXPECT_EQ(ReadU32(kTimer + 36), 2u);
}

TEST_F(OnlineThreadsTimingTest, APausedStretchDoesNotCount) {
  SetTime(1000);
  ser::ElapsedTimerInit(kTimer);
  SetTime(1100);
  ASSERT_TRUE(ser::ElapsedTimerStart(kTimer));
  EXPECT_EQ(ReadU64(kTimer + 24), 100u);  // offset = now - start
  SetTime(1130);
  EXPECT_EQ(ser::ElapsedTimerPause(kTimer), 30u);
  EXPECT_EQ(ReadU32(kTimer + 36), 1u);
  SetTime(1180);
  ASSERT_TRUE(ser::ElapsedTimerResume(kTimer));
  SetTime(1200);
  EXPECT_EQ(ser::ElapsedTimerTotal(kTimer), 50u);
  EXPECT_EQ(ser::ElapsedTimerStop(kTimer), 50u);
  EXPECT_EQ(ReadU32(kTimer + 36), 2u);
  // Start again: the count restarts from 0.
  SetTime(1300);
  ASSERT_TRUE(ser::ElapsedTimerStart(kTimer));
  SetTime(1310);
  EXPECT_EQ(ser::ElapsedTimerStop(kTimer), 10u);
}

TEST_F(OnlineThreadsTimingTest, ASecondStartFailsAndKeepsTheCount) {
  SetTime(500);
  ser::ElapsedTimerInit(kTimer);
  ASSERT_TRUE(ser::ElapsedTimerStart(kTimer));
  SetTime(540);
  ClearError();
  EXPECT_FALSE(ser::ElapsedTimerStart(kTimer));
  EXPECT_EQ(LastError(), 0xE000000Eu);
  EXPECT_EQ(ser::ElapsedTimerStop(kTimer), 40u);
}

TEST_F(OnlineThreadsTimingTest, TheStopwatchPauseReturnsTheElapsedTimeOnce) {
  SetTime(1000);
  PlantU64(kTimer + 16, 1000);  // start 1000, offset 0, accumulated 0, running
  PlantU64(kTimer + 24, 0);
  PlantU32(kTimer + 32, 0);
  PlantU32(kTimer + 36, 0);
  SetTime(1250);
  EXPECT_EQ(ser::StopwatchPause(kTimer + 16), 250);
  EXPECT_EQ(ReadU32(kTimer + 36), 1u);
  ClearError();
  EXPECT_EQ(static_cast<uint32_t>(ser::StopwatchPause(kTimer + 16)), kNoTotal);
  EXPECT_EQ(LastError(), 0xE000000Eu);
}

TEST_F(OnlineThreadsTimingTest, TheWindowStepExpiresPastTheWindowLength) {
  SetTime(2000);
  str::WaitTimerInit(kWindow, 0, 100);  // step 0, window 100
  PlantU16(kWindow + 4, 2);             // mode 2: an expiry ends the wait
  SetTime(2100);
  EXPECT_TRUE(ser::TimedWindowStep(kWindow));
  EXPECT_EQ(ReadU32(kWindow + 24), 100u);
  EXPECT_EQ(ReadU8(kWindow + 32), 0u);
  SetTime(2101);
  ClearError();
  EXPECT_FALSE(ser::TimedWindowStep(kWindow));
  EXPECT_EQ(ReadU8(kWindow + 32), 1u);
  EXPECT_EQ(LastError(), 0xE000000Cu);

  // Mode 1 goes on and leaves the expired byte to the caller; window 0 expires at once.
  SetTime(3000);
  str::WaitTimerInit(kWindow, 0, 0);
  SetTime(3001);
  EXPECT_TRUE(ser::TimedWindowStep(kWindow));
  EXPECT_EQ(ReadU8(kWindow + 32), 1u);
}

TEST_F(OnlineThreadsTimingTest, TheTimerModesDecideWhatAPollLeaves) {
  SetTime(10000);
  col::TimedStateInit(kClock);

  so::TimerStartLatched(kClock, 0);  // interval 0: expired on every poll
  EXPECT_EQ(ReadU32(kClock + 16), 1u);
  EXPECT_TRUE(so::TimerPoll(kClock));
  EXPECT_TRUE(so::TimerPoll(kClock));

  so::TimerStartOneShot(kClock, 50);
  SetTime(10049);
  EXPECT_FALSE(so::TimerPoll(kClock));
  SetTime(10050);
  EXPECT_TRUE(so::TimerPoll(kClock));  // reported once, then stopped
  EXPECT_EQ(ReadU32(kClock + 16), 0u);
  // Stopped: the clock test passes (start and interval 0), the poll does not.
  EXPECT_FALSE(so::TimerPoll(kClock));

  SetTime(20000);
  so::TimerStartPeriodic(kClock, 100);
  SetTime(20250);
  EXPECT_TRUE(so::TimerPoll(kClock));
  EXPECT_EQ(ReadU64(kClock + 8), 20250u);  // the next period starts at this poll
  SetTime(20349);
  EXPECT_FALSE(so::TimerPoll(kClock));
  SetTime(20350);
  EXPECT_TRUE(so::TimerPoll(kClock));
  EXPECT_EQ(ReadU32(kClock + 16), 3u);

  const uint32_t owned = tavo::online::core_runtime::FrameworkAllocate(
      24, tavo::online::core_runtime::AllocationCategory::kObject);
  col::TimedStateInit(owned);
  EXPECT_EQ(so::TimerDeletingDestroy(owned, 1), owned);
  EXPECT_EQ(so::TimerDeletingDestroy(kClock, 0), kClock);
}

struct PeriodCase {
  float rate;
  int32_t period;
};

TEST_F(OnlineThreadsTimingTest, TheTickerPeriodIsAThousandOverTheRate) {
  const PeriodCase cases[] = {
      {0.0f, 0},      // the reference rate
      {1000.0f, 1},   // one millisecond
      {30.0f, 33},    // 33.33 truncated
      {-8.0f, -125},  // toward zero
      {std::numeric_limits<float>::quiet_NaN(), 0},  // the most negative 64-bit value, low word
      {1e-30f, -1},   // saturated at the largest 64-bit value, low word
  };
  for (const PeriodCase& c : cases) EXPECT_EQ(so::RateTickerPeriod(c.rate), c.period) << c.rate;
}

TEST_F(OnlineThreadsTimingTest, ANewTickerOwnsOneEventWhoseSlotIsTaken) {
  SetTime(4000);
  EXPECT_EQ(so::RateTickerInit(kTicker, 50.0f), kTicker);
  EXPECT_EQ(ReadU32(kTicker), so::RateTickerTable());
  EXPECT_FLOAT_EQ(ReadFloat(kTicker + 4), 50.0f);
  EXPECT_EQ(ReadU32(kTicker + 8), ser::ElapsedTimerTable());
  EXPECT_EQ(ReadU64(kTicker + 24), 4000u);  // the timing record's start
  EXPECT_EQ(ReadU32(kTicker + 44), 2u);     // and its state
  EXPECT_EQ(ReadU8(kTicker + 48), 1u);      // active
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kTicker + 60)), 20);
  EXPECT_EQ(ReadU8(kTicker + 64), 0u);
  const uint32_t event = ReadU32(kTicker + 52);
  ASSERT_NE(event, 0u);
  EXPECT_EQ(ReadU16(event + 32), 1u);  // one event
  const uint32_t record = ReadU32(kTicker + 56);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(ReadU32(event + 24)), record);  // its only slot
  EXPECT_EQ(ReadU32(record), event);
  EXPECT_EQ(str::SlotPoll(record), 0u);  // not signalled
}

TEST_F(OnlineThreadsTimingTest, DestroyingATickerWithoutAnEventDoesNothing) {
  PlantBytes(kTicker, std::vector<uint8_t>(72, 0));
  PlantU32(kTicker + 56, 0x1234);  // a wait record without its event: left alone
  so::RateTickerDestroy(kTicker);
  EXPECT_EQ(ReadU32(kTicker + 52), 0u);
  EXPECT_EQ(ReadU32(kTicker + 56), 0x1234u);
}

TEST_F(OnlineThreadsTimingTest, DestroyingATickerGivesItsSlotAndEventBack) {
  so::RateTickerInit(kTicker, 10.0f);
  const uint32_t event = ReadU32(kTicker + 52);
  ASSERT_NE(event, 0u);
  so::RateTickerDestroy(kTicker);
  EXPECT_EQ(ReadU32(kTicker + 52), 0u);
  EXPECT_EQ(ReadU32(kTicker + 56), 0u);
  so::RateTickerDestroy(kTicker);  // nothing left to give back

  // Through the class's slot 0, freeing the ticker (category 3).
  const uint32_t owned = tavo::online::core_runtime::FrameworkAllocate(
      72, tavo::online::core_runtime::AllocationCategory::kObject);
  so::RateTickerInit(owned, 10.0f);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, owned, 1u), owned);
}

}  // namespace
