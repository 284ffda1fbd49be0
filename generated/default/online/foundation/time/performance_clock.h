// The performance-counter clocks: the raw counter, its frequency (queried once and cached) and
// elapsed microseconds and milliseconds since the counter's origin. The counter is the kernel's
// (the guest time base, the same base as the network layer's default time source); a test
// installs a PerformanceCounterSource to drive it.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Where the counter and its frequency come from (tests); the default reads the kernel's.
class PerformanceCounterSource {
 public:
  virtual ~PerformanceCounterSource() = default;
  virtual uint64_t Counter() const = 0;
  virtual uint64_t Frequency() const = 0;
};
// Installs `source` (nullptr: the kernel's counter again) and forgets the cached frequency. The
// caller keeps the source alive until it is replaced; a framework reset removes it.
void SetPerformanceCounterSource(const PerformanceCounterSource* source);

// The current counter value.
uint64_t ClockTicks();
// The cached frequency; the first call (of any reading) fills the cache.
uint64_t ClockFrequency();
// Whether the frequency has been cached (0 until the first reading).
bool ClockFrequencyKnown();
// counter x 1,000,000 / frequency (the product wraps modulo 2^64).
uint64_t ClockMicroseconds();
// counter x 1000 / frequency, as a value.
uint64_t ClockMillisecondsValue();
// counter x 1000 / frequency, stored (big-endian) at the guest u64 `result`. Also the strings
// layer's ClockMilliseconds: one routine for both copies.
void ClockMillisecondsAlt(uint32_t result);

}  // namespace tavo::online::foundation
