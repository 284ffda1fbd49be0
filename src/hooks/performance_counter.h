// The performance counter the GPU wait and the event records measure time with: a monotonic
// count of ticks shared by all threads.
#pragma once

#include <cstdint>

namespace tavo::hooks {

// Ticks per second (the counter counts nanoseconds).
inline constexpr int64_t kPerformanceFrequency = 1'000'000'000;

// The counter's value now.
int64_t PerformanceCounter();

namespace testing {
// Tests only: replaces the counter by a function of the test's (null restores the real one).
void SetPerformanceCounter(int64_t (*counter)());
}  // namespace testing

}  // namespace tavo::hooks
