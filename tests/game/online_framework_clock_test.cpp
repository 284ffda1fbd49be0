// The performance-counter clocks and the framework clock: readings and the frequency cache, the
// time line from 1, a source that goes backwards, swapping time sources without a jump, the
// offset and restart, deadlines and stopwatches.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/time/performance_clock.h"
#include "online/online_methods.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace foundation = tavo::online::foundation;
namespace strings = tavo::online::strings;

// Tests also use kCell + 8 as a second u64 result. That one ends at 0x8260000F, right below
// kStopwatch, so there is no room for a third.
constexpr uint32_t kCell = 0x82600000;       // a u64 result
constexpr uint32_t kStopwatch = 0x82600010;  // 16 bytes
constexpr uint32_t kSource = 0x82600100;     // a time-source object: its table word
constexpr uint32_t kSourceTable = 0x82600200;
// Entries 762 to 767 of the strings block are not given to a group: free for test doubles.
constexpr uint32_t kGetTime = tavo::online::MethodBlockOf(44).Address(762);

class FrameworkClockTest : public OnlineTest {
 protected:
  // A time-source object whose GetTime answers source_time_.
  void PlantTimeSource() {
    PlantU32(kSource, kSourceTable);
    // The slot is an index into a table of 4-byte guest words, hence the factor 4. Only this entry
    // of the table is planted.
    PlantU32(kSourceTable + 4 * strings::kTimeSourceGetTimeSlot, kGetTime);
    // The double reads source_time_ at each call, so a test moves the source's clock by assigning
    // the member. The time goes out through the result address, not as a return value.
    RegisterDouble<void(uint32_t, uint32_t)>(kGetTime, [this](uint32_t result, uint32_t source) {
      EXPECT_EQ(source, kSource);
      ++source_calls_;
      PlantU64(result, source_time_);
    });
  }

  // Each call overwrites kCell, so a value a test keeps there must be checked before the next
  // Now().
  uint64_t Now() {
    strings::GetCurrentTime(kCell, 0);
    return ReadU64(kCell);
  }

  uint64_t source_time_ = 0;
  int source_calls_ = 0;
};

TEST_F(FrameworkClockTest, CounterReadingsDivideByTheFrequencyQueriedOnce) {
  DrivenCounter counter(50'000'000);
  counter.Set(150'000'000);
  // Raw ticks need no frequency. The first conversion to a time unit queries it, and the later
  // ones reuse the cached value.
  EXPECT_FALSE(foundation::ClockFrequencyKnown());
  EXPECT_EQ(foundation::ClockTicks(), 150'000'000u);
  EXPECT_EQ(counter.frequency_queries(), 0u);
  // 150,000,000 ticks at 50,000,000 per second are 3 seconds: 3,000,000 microseconds here and 3000
  // milliseconds below.
  EXPECT_EQ(foundation::ClockMicroseconds(), 3'000'000u);
  EXPECT_EQ(counter.frequency_queries(), 1u);
  foundation::ClockMillisecondsAlt(kCell);
  EXPECT_EQ(ReadU64(kCell), 3000u);
  strings::ClockMilliseconds(kCell + 8);
  EXPECT_EQ(ReadU64(kCell + 8), 3000u);
  EXPECT_EQ(foundation::ClockFrequency(), 50'000'000u);
  EXPECT_EQ(counter.frequency_queries(), 1u);

  // Above 2^64 / 10^6 the microsecond product wraps before the division.
  counter.Set(0x10000000000000ull);  // 2^52
  // The expected value is computed in 64 bits too, so it wraps in the same way: 2^52 * 10^6 leaves
  // 9 * 2^58, and the quotient is about 5.2 * 10^10. Without the wrap it would be 2^52 / 50, about
  // 9 * 10^13, which the next check rules out.
  EXPECT_EQ(foundation::ClockMicroseconds(), (0x10000000000000ull * 1'000'000) / 50'000'000);
  EXPECT_LT(foundation::ClockMicroseconds(), 0x10000000000000ull / 50);
}

TEST_F(FrameworkClockTest, TheTimeLineStartsAtOneAndFollowsTheCounter) {
  DrivenCounter counter;
  counter.Set(987'654);
  // The first reading fixes the offset: raw 987,654 becomes 1, so 987,653 is taken off from then
  // on. Raw 987,904 therefore gives 251.
  EXPECT_EQ(Now(), 1u);
  counter.Advance(250);
  EXPECT_EQ(Now(), 251u);
  EXPECT_EQ(Now(), 251u);  // the same raw reading gives the same time
  EXPECT_EQ(strings::CurrentTime(), 251u);
  EXPECT_EQ(strings::QueryCurrentTime(kCell + 8), kCell + 8);
  EXPECT_EQ(ReadU64(kCell + 8), 251u);
  strings::ReadRawTime(kCell);
  EXPECT_EQ(ReadU64(kCell), 987'904u);

  strings::ResetFrameworkClock();
  // The new offset is taken at the first reading after the reset, not at the reset itself, so
  // these 5000 ticks do not count.
  counter.Advance(5000);
  EXPECT_EQ(Now(), 1u);
  counter.Advance(2);
  EXPECT_EQ(Now(), 3u);
}

TEST_F(FrameworkClockTest, ASourceThatGoesBackwardsAdvancesOneMillisecondPerReading) {
  PlantTimeSource();
  strings::SetTimeSource(kSource);
  // The locked pass has to come first, because nothing in the loop turns locking on again.
  for (const bool locking : {true, false}) {
    SCOPED_TRACE(locking);
    if (!locking) tavo::online::core_runtime::DisableFrameworkLocking();
    strings::ResetFrameworkClock();
    source_time_ = 10000;
    EXPECT_EQ(Now(), 1u);
    source_time_ = 9000;
    // Raw 9000 lies before the last reading, so the time moves from 1 to 2 and the offset shifts
    // to map 9000 onto 2. In the same way 8000 becomes 3, and 8500 is then 500 later, at 503.
    EXPECT_EQ(Now(), 2u);
    EXPECT_EQ(Now(), 2u);  // caught up with the shifted offset
    source_time_ = 8000;
    EXPECT_EQ(Now(), 3u);
    source_time_ = 8500;
    EXPECT_EQ(Now(), 503u);
    strings::GetCurrentTimeLocked(kCell);
    EXPECT_EQ(ReadU64(kCell), 503u);
  }
}

TEST_F(FrameworkClockTest, SwappingTheSourceKeepsTheTimeLineContinuous) {
  DrivenCounter counter;
  counter.Set(100);
  EXPECT_EQ(Now(), 1u);
  counter.Set(799);
  EXPECT_EQ(Now(), 700u);

  PlantTimeSource();
  // Set before the swap, so that the new source already answers 5 whenever it is first read.
  source_time_ = 5;
  strings::SetTimeSource(kSource);
  EXPECT_EQ(strings::InstalledTimeSource(), kSource);
  // The swap picks a new offset: the counter's 799 stood for 700, and now the source's 5 does. Raw
  // 45 is 40 later, at 740.
  EXPECT_EQ(Now(), 700u);
  source_time_ = 45;
  EXPECT_EQ(Now(), 740u);
  EXPECT_GT(source_calls_, 0);

  strings::SetTimeSourceCounted(0);  // back to the counter
  // The counter still reads 799, which meant 700 before the swap. It now has to stand for 740, the
  // last time given out.
  EXPECT_EQ(Now(), 740u);
  counter.Advance(10);
  EXPECT_EQ(Now(), 750u);
}

TEST_F(FrameworkClockTest, AnOffsetMapsARawReadingOntoAGivenTime) {
  DrivenCounter counter;
  counter.Set(1000);
  EXPECT_EQ(Now(), 1u);
  // The first argument is the raw reading, the second the framework time it shall stand for. One
  // tick later, raw 1001 gives 50,001.
  strings::SetTimeOffset(1000, 50'000);
  EXPECT_EQ(Now(), 50'000u);
  counter.Advance(1);
  EXPECT_EQ(Now(), 50'001u);
}

TEST_F(FrameworkClockTest, DeadlinesFromTimeOutsAndTheTimeLeft) {
  DrivenCounter counter;
  counter.Set(0);
  counter.SetFrameworkTime(10'000);
  struct Case {
    int32_t timeout;
    uint64_t deadline;
  };
  // Only -1 means no time-out, stored as deadline 0. Other negative values are added like any
  // number: -5 gives 9,995, a deadline already past.
  for (const Case c : {Case{-1, 0}, Case{0, 10'000}, Case{-5, 9'995}, Case{3000, 13'000}}) {
    SCOPED_TRACE(c.timeout);
    // A value no case expects, so that the 0 for -1 must really have been written.
    PlantU64(kCell, 0xDEAD);
    EXPECT_EQ(strings::MakeDeadline(kCell, c.timeout), kCell);
    EXPECT_EQ(ReadU64(kCell), c.deadline);
  }
  EXPECT_EQ(strings::TimeUntilDeadline(0), 0xFFFFFFFFu);
  EXPECT_EQ(strings::TimeUntilDeadline(13'000), 3000u);
  EXPECT_EQ(strings::TimeUntilDeadline(10'000), 0u);
  // A deadline in the past leaves 0. A plain unsigned difference would wrap to a huge time left.
  EXPECT_EQ(strings::TimeUntilDeadline(9'000), 0u);

  strings::ArmDeadline(kCell, 20);
  EXPECT_EQ(ReadU64(kCell), 10'020u);
  EXPECT_FALSE(strings::DeadlineReached(kCell));
  counter.Advance(20);
  EXPECT_TRUE(strings::DeadlineReached(kCell));
  strings::ArmDeadline(kCell, -1);
  EXPECT_EQ(ReadU64(kCell), 0u);
  EXPECT_FALSE(strings::DeadlineReached(kCell));  // no deadline: -1 left, never reached
}

TEST_F(FrameworkClockTest, MakeDeadlineWithoutATimeOutNeverReadsTheClock) {
  PlantTimeSource();
  strings::SetTimeSource(kSource);
  // Counted from here, so that readings made while installing the source do not matter.
  const int calls = source_calls_;
  strings::MakeDeadline(kCell, -1);
  EXPECT_EQ(source_calls_, calls);
}

TEST_F(FrameworkClockTest, StopwatchesMeasureFrameworkTime) {
  DrivenCounter counter;
  counter.Set(0);
  counter.SetFrameworkTime(1000);
  // Junk in the first field shows that the start clears it.
  PlantU64(kStopwatch, 0x1234);
  strings::StopwatchStart(kStopwatch);
  EXPECT_EQ(ReadU64(kStopwatch), 0u);
  EXPECT_EQ(ReadU64(kStopwatch + 8), 1000u);
  counter.Advance(250);
  strings::StopwatchElapsed(kCell, kStopwatch);
  EXPECT_EQ(ReadU64(kCell), 250u);

  strings::StopwatchRestart(kStopwatch);
  // Unlike a start, a restart fills the first field: 250 ticks at 1000 per second are 250,000
  // microseconds. The second field takes the framework time again, 1000 + 250.
  EXPECT_EQ(ReadU64(kStopwatch), 250'000u);  // the counter in microseconds
  EXPECT_EQ(ReadU64(kStopwatch + 8), 1250u);
}

TEST_F(FrameworkClockTest, TwoThreadsNeverSeeTheTimeGoBackWhileTheCounterJumpsAround) {
  DrivenCounter counter;
  counter.Set(100'000);
  EXPECT_EQ(Now(), 1u);
  std::atomic<bool> stop{false};
  auto reader = [&stop](bool* monotonic) {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    uint64_t last = 0;
    for (int i = 0; i < 20'000 && !stop.load(); ++i) {
      // CurrentTime returns the value. Now() would have both threads write the shared kCell.
      const uint64_t now = strings::CurrentTime();
      if (now < last) *monotonic = false;
      last = now;
    }
  };
  // Each thread writes its own flag, and they are read only after the joins, so plain bools are
  // enough.
  bool first_monotonic = true, second_monotonic = true;
  std::thread first(reader, &first_monotonic);
  std::thread second(reader, &second_monotonic);
  // Forwards by 7, back by 5, again and again: the time line is pushed forward by the readings.
  for (int i = 0; i < 5000; ++i)
    counter.Advance(i % 2 == 0 ? 7 : static_cast<uint64_t>(-5));
  // The counter has made its 5000 jumps, a net gain of 2 for each pair, so readers still looping
  // can finish early.
  stop.store(true);
  first.join();
  second.join();
  EXPECT_TRUE(first_monotonic);
  EXPECT_TRUE(second_monotonic);
}

}  // namespace
