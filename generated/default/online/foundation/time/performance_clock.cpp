// The performance-counter clocks and the shared frequency cache.
#include "online/foundation/time/performance_clock.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/time.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

// Turns a running counter into ticks, microseconds or milliseconds. Counter and frequency both
// come from the installed source, or from the kernel when the pointer is null. The scaled readings
// take ClockTicks and divide by ClockFrequency, which fills the cache on first use. Changing the
// source also empties the cache, since a frequency belongs to its own counter.
std::atomic<const PerformanceCounterSource*> g_source{nullptr};
// The cache: filled without a lock (two first readings store the same value).
std::atomic<uint64_t> g_frequency{0};
// Kept apart from the value so that a frequency of 0 can be cached too.
std::atomic<bool> g_frequency_known{false};

void ResetPerformanceClock() {
  g_source.store(nullptr);
  g_frequency.store(0);
  g_frequency_known.store(false);
}
// Exists for its initializer, which registers the reset during static initialization.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetPerformanceClock);

uint64_t QueryFrequency() {
  const PerformanceCounterSource* source = g_source.load(std::memory_order_acquire);
  return source != nullptr ? source->Frequency() : vdk::kernel::PerformanceFrequency();
}

// The reading's divisor; a frequency of 0 raises the guest's divide-by-zero trap (logged) and the
// reading is 0.
uint64_t Scaled(uint64_t counter, uint64_t unit) {
  const uint64_t frequency = ClockFrequency();
  if (frequency == 0) [[unlikely]] {
    vdk::guest::Trap(vdk::trap::kRegisterForm);
    return 0;
  }
  // Multiplying first keeps the fraction of a second: counter 150 at frequency 100 gives 1500
  // milliseconds, where dividing first would give 1000.
  return counter * unit / frequency;
}

}  // namespace

void SetPerformanceCounterSource(const PerformanceCounterSource* source) {
  g_source.store(source, std::memory_order_release);
  g_frequency_known.store(false);
  g_frequency.store(0);
}

uint64_t ClockTicks() {
  vdk::guest::Enter<"ClockTicks">();
  const PerformanceCounterSource* source = g_source.load(std::memory_order_acquire);
  return source != nullptr ? source->Counter() : vdk::kernel::PerformanceCounter();
}

uint64_t ClockFrequency() {
  if (!g_frequency_known.load(std::memory_order_acquire)) {
    g_frequency.store(QueryFrequency(), std::memory_order_relaxed);
    // Stored after the frequency with release order, paired with the acquire load above, so that a
    // thread seeing true also sees the value written before it.
    g_frequency_known.store(true, std::memory_order_release);
  }
  return g_frequency.load(std::memory_order_relaxed);
}

bool ClockFrequencyKnown() {
  return g_frequency_known.load(std::memory_order_acquire);
}

uint64_t ClockMicroseconds() {
  vdk::guest::Enter<"ClockMicroseconds">();
  return Scaled(ClockTicks(), 1'000'000);
}

uint64_t ClockMillisecondsValue() {
  return Scaled(ClockTicks(), 1000);
}

void ClockMillisecondsAlt(uint32_t result) {
  vdk::guest::Enter<"ClockMillisecondsAlt">();
  vdk::guest::At<vdk::be_u64>(result) = ClockMillisecondsValue();
}

}  // namespace tavo::online::foundation
