// The stopwatch service's time sources: the performance counter in the service's count format
// (two words, the low word first), its frequency, the millisecond clock and the busy wait.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/timing/stopwatch_service.h"

namespace tavo::engine::game {

namespace {

uint32_t CounterFrequencyLow() {
  return static_cast<uint32_t>(vdk::kernel::KeQueryPerformanceFrequency());
}

}  // namespace

// The counter query writes the native order (high word first); the service keeps the low word
// first, so the words are swapped when the query succeeds.
void ReadCounter(uint32_t kind, uint32_t out) {
  vdk::guest::Enter(kReadCounter);
  if (static_cast<uint16_t>(kind) != kTimerKindPerformanceCounter) return;
  if (vdk::kernel::QueryPerformanceCounter(vdk::GuestPtr<vdk::be_u64>(out)) == 0) return;
  TickCount& count = vdk::guest::At<TickCount>(out);
  const uint32_t high = count.low;
  count.low = static_cast<uint32_t>(count.high);
  count.high = high;
}
VDK_GUEST_FUNCTION(kReadCounter, ReadCounter);

void ReadPerformanceCounter(uint32_t out) {
  vdk::guest::Enter(kReadPerformanceCounter);
  vdk::guest::StackLocal<vdk::be_u64> native;
  vdk::kernel::QueryPerformanceCounter(native.ptr());
  const uint64_t value = *native;
  TickCount& count = vdk::guest::At<TickCount>(out);
  count.low = static_cast<uint32_t>(value);
  count.high = static_cast<uint32_t>(value >> 32);
}
VDK_GUEST_FUNCTION(kReadPerformanceCounter, ReadPerformanceCounter);

uint32_t GetPerformanceFrequency() {
  vdk::guest::Enter(kGetPerformanceFrequency);
  return CounterFrequencyLow();
}
VDK_GUEST_FUNCTION(kGetPerformanceFrequency, GetPerformanceFrequency);

uint32_t GetTickRateForKind(uint32_t kind) {
  vdk::guest::Enter(kGetTickRateForKind);
  return static_cast<uint16_t>(kind) == kTimerKindPerformanceCounter ? CounterFrequencyLow() : 0;
}
VDK_GUEST_FUNCTION(kGetTickRateForKind, GetTickRateForKind);

uint32_t GetTimeMilliseconds() {
  vdk::guest::Enter(kGetTimeMilliseconds);
  if (*kCachedCounterFrequency == 0) *kCachedCounterFrequency = CounterFrequencyLow();
  vdk::guest::StackLocal<TickCount> now;
  kReadCounter(kTimerKindPerformanceCounter, now.address());
  const uint64_t count = (static_cast<uint64_t>(static_cast<uint32_t>(now->high)) << 32) |
                         static_cast<uint32_t>(now->low);
  const uint32_t frequency = *kCachedCounterFrequency;
  if (frequency == 0) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the division's zero check
    return 0;
  }
  return static_cast<uint32_t>(count * 1000u / frequency);
}
VDK_GUEST_FUNCTION(kGetTimeMilliseconds, GetTimeMilliseconds);

// Spins on the console's millisecond tick count without sleeping or yielding.
uint32_t WaitMilliseconds(uint32_t milliseconds) {
  vdk::guest::Enter(kWaitMilliseconds);
  if (*kTimerInitCount == 0) return FailTimer(kTimerErrorNotInitialised);
  const uint32_t start = vdk::kernel::GetTickCount();
  while (vdk::kernel::GetTickCount() - start < milliseconds) {
  }
  return 0;
}
VDK_GUEST_FUNCTION(kWaitMilliseconds, WaitMilliseconds);

}  // namespace tavo::engine::game
