// The throttle of the lines for events a stranger can cause at will: the first event of a run is
// reported at once, the later ones within the interval are counted and reported together by the
// first event after it, and no event is lost, from any number of threads.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "online/shared_objects/logging/log_throttle.h"

namespace {

using tavo::online::shared_objects::EventLogThrottle;

constexpr uint64_t kInterval = 10'000;

struct Event {
  uint64_t now_ms;
  uint64_t reported;  // what Count answers: the events the line reports, 0 for no line
};

struct ThrottleCase {
  const char* name;
  std::vector<Event> events;
};

class EventLogThrottleTest : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(EventLogThrottleTest, ReportsEachEventInExactlyOneLine) {
  EventLogThrottle throttle(kInterval);
  size_t step = 0;
  for (const Event& event : GetParam().events) {
    EXPECT_EQ(throttle.Count(event.now_ms), event.reported) << "event " << step;
    ++step;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EventLogThrottleTest,
    ::testing::Values(
        ThrottleCase{"FirstEventIsReportedAtOnce", {{5, 1}}},
        ThrottleCase{"EventsWithinTheIntervalWaitForTheNextLine",
                     {{5, 1}, {6, 0}, {5 + kInterval - 1, 0}, {5 + kInterval, 3}}},
        ThrottleCase{"AQuietIntervalReportsTheNextEventAlone",
                     {{0, 1}, {3 * kInterval, 1}, {3 * kInterval + 1, 0}, {5 * kInterval, 2}}},
        ThrottleCase{"TheIntervalRunsFromTheLastLineNotTheLastEvent",
                     {{0, 1}, {kInterval - 1, 0}, {kInterval, 2}, {2 * kInterval - 1, 0}}},
        ThrottleCase{"AClockThatWentBackStartsANewInterval",
                     {{50'000, 1}, {50'001, 0}, {10, 2}, {11, 0}, {10 + kInterval, 2}}}),
    [](const ::testing::TestParamInfo<ThrottleCase>& row) { return row.param.name; });

// A flood from several threads at once: one line at most before the interval ends, and every
// event counted once in the lines.
TEST(EventLogThrottleThreads, AFloodFromManyThreadsLosesNoEvent) {
  EventLogThrottle throttle(kInterval);
  constexpr int kThreads = 8;
  constexpr int kEach = 5'000;
  std::vector<uint64_t> reported(kThreads, 0);
  std::vector<uint64_t> lines(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const uint64_t n = throttle.Count(100);
        reported[t] += n;
        lines[t] += n != 0 ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  uint64_t total = 0;
  uint64_t total_lines = 0;
  for (int t = 0; t < kThreads; ++t) {
    total += reported[t];
    total_lines += lines[t];
  }
  EXPECT_EQ(total_lines, 1u);
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(throttle.Count(100 + kInterval), uint64_t{kThreads} * kEach);
}

}  // namespace
