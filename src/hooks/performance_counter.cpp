/*
 * Returns the steady clock's raw tick count unless a replacement counter is installed.
 */
#include "hooks/performance_counter.h"

#include <atomic>
#include <chrono>
#include <ratio>

namespace tavo::hooks {
namespace {

using Clock = std::chrono::steady_clock;
// The count is returned unscaled, so another tick period would no longer match
// kPerformanceFrequency.
static_assert(std::ratio_equal_v<Clock::period, std::nano>,
              "the counter's frequency assumes a nanosecond clock");

std::atomic<int64_t (*)()> g_counter_override{nullptr};

}  // namespace

int64_t PerformanceCounter() {
  // One load serves both test and call, so a concurrent reset to null cannot slip between them.
  if (int64_t(*counter)() = g_counter_override.load(std::memory_order_relaxed)) return counter();
  return Clock::now().time_since_epoch().count();
}

namespace testing {
void SetPerformanceCounter(int64_t (*counter)()) {
  g_counter_override.store(counter, std::memory_order_relaxed);
}
}  // namespace testing

}  // namespace tavo::hooks
