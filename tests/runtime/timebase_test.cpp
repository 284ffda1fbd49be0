#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/ppc/timebase.h>
#include <vdkruntime/clock.h>

namespace {

using vdk::chrono::Clock;
using namespace std::chrono_literals;

TEST(TimeBase, RunsAtFiftyMegahertz) {
  EXPECT_EQ(Clock::QueryGuestTickFrequency(), 50'000'000u);
}

TEST(TimeBase, NeverGoesBackwards) {
  uint64_t previous = vdk::ppc::ReadTimeBase();
  for (int i = 0; i < 10000; ++i) {
    const uint64_t now = vdk::ppc::ReadTimeBase();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

// Both clocks are the host's monotonic clock, so the tick count over any interval is the
// interval's length in 20 ns units; the sleep only makes the interval long.
TEST(TimeBase, CountsHostTimeInGuestTicks) {
  const auto host_before = std::chrono::steady_clock::now();
  const uint64_t ticks_before = Clock::QueryGuestTickCount();
  std::this_thread::sleep_for(10ms);
  const uint64_t ticks_after = Clock::QueryGuestTickCount();
  const auto host_after = std::chrono::steady_clock::now();

  const uint64_t ticks = ticks_after - ticks_before;
  const auto host_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(host_after - host_before).count();
  EXPECT_GE(ticks, 10'000'000u / 20 - 1) << "at least the 10 ms slept";
  EXPECT_LE(ticks, static_cast<uint64_t>(host_ns) / 20 + 1) << "at most the host interval";
}

TEST(TimeBase, LowerHalfReadIsTheLowWordOfTheCount) {
  const uint64_t before = vdk::ppc::ReadTimeBase();
  const uint32_t lower = vdk::ppc::ReadTimeBaseLower();
  const uint32_t upper = vdk::ppc::ReadTimeBaseUpper();
  const uint64_t after = vdk::ppc::ReadTimeBase();
  // Differences modulo 2^32 stay within the interval even across a wrap of the low word.
  EXPECT_LE(static_cast<uint32_t>(lower - static_cast<uint32_t>(before)),
            static_cast<uint32_t>(after - before));
  EXPECT_GE(upper, static_cast<uint32_t>(before >> 32));
  EXPECT_LE(upper, static_cast<uint32_t>(after >> 32));
}

}  // namespace
