/*
 * Derives the guest's tick counter from the host's monotonic clock by integer division of its
 * nanoseconds, so the count never runs backwards and a partial tick is dropped.
 */
#include <chrono>

#include <vdkruntime/clock.h>

namespace vdk::chrono {

uint64_t Clock::QueryGuestTickCount() {
  static_assert(1'000'000'000 % kGuestTickFrequency == 0, "a tick is a whole number of ns");
  constexpr uint64_t kNanosecondsPerTick = 1'000'000'000 / kGuestTickFrequency;
  const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return static_cast<uint64_t>(ns) / kNanosecondsPerTick;
}

}  // namespace vdk::chrono
