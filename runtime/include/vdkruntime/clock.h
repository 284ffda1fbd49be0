// The guest time base.
#pragma once

#include <cstdint>

namespace vdk::chrono {

class Clock {
 public:
  Clock() = delete;

  // The console's time base counts at 50 MHz (one tick every 20 ns).
  static constexpr uint64_t kGuestTickFrequency = 50'000'000;

  static uint64_t QueryGuestTickFrequency() { return kGuestTickFrequency; }

  // The guest time-base value: the host's monotonic clock in guest ticks. Never decreases and is
  // shared by all threads.
  static uint64_t QueryGuestTickCount();
};

}  // namespace vdk::chrono
