// Wait timers, the stopwatch's microsecond reading, sample statistics, the pausable stopwatch's
// readings, time fields and the clock-seeded random start.
#include "online/strings/timing/wait_timer.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/threads.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/time/performance_clock.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

inline constexpr vdk::own::Block kTimeMethods = MethodRun(44, MethodGroup::kTimeAndNumbers);
inline constexpr vdk::guest::Entry<kTimeMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kWaitTimerDeletingDestructorEntry;

constexpr std::array<uint32_t, 1> kWaitTimerSlots{kWaitTimerDeletingDestructorEntry.kAddress};
constinit const foundation::FrameworkClass kWaitTimerClass{"WaitTimer", kWaitTimerSlots};

// The counter-based and clock-based microseconds may differ by this much.
constexpr uint64_t kMicrosecondTolerance = 100'000;

std::atomic<uint32_t> g_start_time_record{0};

// Only forgets the address; ReleaseStartTimeRecord is the one that gives the memory back.
void ResetStartTimeRecord() {
  g_start_time_record.store(0);
}
// The flag exists for its initialiser, which registers the reset handler during static
// initialisation.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetStartTimeRecord);

// Sign extension lets a negative interval move a time back: -1 becomes 0xFFFFFFFFFFFFFFFF, and
// adding it gives one millisecond earlier.
uint64_t Widen(int32_t ms) {
  return static_cast<uint64_t>(static_cast<int64_t>(ms));
}

uint32_t WaitTimerDeletingDestructor(uint32_t timer, uint32_t flags) {
  vdk::guest::Enter<"WaitTimerDeletingDestructor">();
  return DeleteRestoringTable(timer, flags, kWaitTimerClass.Table());
}
VDK_GUEST_FUNCTION(kWaitTimerDeletingDestructorEntry, WaitTimerDeletingDestructor);

// Elapsed milliseconds since the timer's start, stored in the timer.
uint32_t UpdateElapsed(WaitTimer& timer) {
  // The 64-bit difference is cut to 32 bits, so the elapsed value starts again from 0 after 2^32
  // ms, about 49.7 days.
  const auto elapsed = static_cast<uint32_t>(CurrentTime() - timer.start);
  timer.elapsed_ms = elapsed;
  return elapsed;
}

// The current stretch of a running pausable stopwatch.
uint32_t CurrentStretch(const PausableStopwatchTimes& times) {
  // resumed_at is an offset from start_time, not a clock value: with start_time 1000, resumed_at
  // 300 and now 1500 the stretch is 200.
  return static_cast<uint32_t>(CurrentTime() - times.start_time - times.resumed_at);
}

}  // namespace

uint32_t WaitTimerClassTable() {
  return kWaitTimerClass.Table();
}

void WaitTimerInit(uint32_t timer, uint32_t poll_interval_ms, int32_t timeout_ms) {
  vdk::guest::Enter<"WaitTimerInit">();
  WaitTimer& t = At<WaitTimer>(timer);
  t.table = kWaitTimerClass.Table();
  t.start = 0;
  t.poll_interval_ms = poll_interval_ms;
  t.timeout_ms = timeout_ms;
  t.start = CurrentTime();
  t.elapsed_ms = 0;
  // By default an expired timer is only marked. An owner that wants the wait to end with false
  // must set on_timeout to kWaitTimerFail after this call.
  t.on_timeout = kWaitTimerGoOn;
  t.expired = 0;
}

void WaitTimerDestroy(uint32_t timer) {
  vdk::guest::Enter<"WaitTimerDestroy">();
  At<WaitTimer>(timer).table = kWaitTimerClass.Table();
}

// Sleeps before it looks at the clock, so even a time-out of 0 costs one poll interval. True does
// not mean time is left: in the go-on mode an expired timer also answers true, and the expired
// byte, which stays set until the next WaitTimerInit, tells the two apart.
bool WaitTimerStep(uint32_t timer) {
  vdk::guest::Enter<"WaitTimerStep">();
  vdk::kernel::SleepMilliseconds(At<WaitTimer>(timer).poll_interval_ms);
  WaitTimer& t = At<WaitTimer>(timer);
  const uint32_t elapsed = UpdateElapsed(t);
  const int32_t timeout = t.timeout_ms;
  // The -1 test must come before the cast, which turns other negative values into very long limits
  // (-2 becomes 4294967294 ms). With a time-out of 100, an elapsed 100 still passes and 101
  // expires.
  if (timeout != -1 && elapsed > static_cast<uint32_t>(timeout)) {
    t.expired = 1;
    if (t.on_timeout == kWaitTimerFail) {
      serialisation::ReportSystemError(serialisation::kSystemErrorWaitExpired, 0);
      return false;
    }
  }
  return true;
}

int32_t WaitTimerRemaining(uint32_t timer) {
  vdk::guest::Enter<"WaitTimerRemaining">();
  WaitTimer& t = At<WaitTimer>(timer);
  const int32_t timeout = t.timeout_ms;
  if (timeout == -1) return -1;
  const uint32_t elapsed = UpdateElapsed(t);
  const auto limit = static_cast<uint32_t>(timeout);
  // Compared before subtracting because the unsigned difference would wrap: limit 100 and elapsed
  // 130 give 0. At exactly 100 the answer is 0 too, although WaitTimerStep does not yet count that
  // as expired.
  return limit > elapsed ? static_cast<int32_t>(limit - elapsed) : 0;
}

// The larger value is always the one subtracted from, as the numbers are unsigned. Fine 2,500,000
// against coarse 2,350,000 differs by 150,000 and yields coarse; a difference of exactly 100,000
// still yields fine.
uint64_t ChooseElapsedMicroseconds(uint64_t fine, uint64_t coarse) {
  if (fine > coarse && fine - coarse > kMicrosecondTolerance) return coarse;
  if (coarse > fine && coarse - fine > kMicrosecondTolerance) return coarse;
  return fine;
}

uint64_t StopwatchElapsedMicroseconds(uint32_t stopwatch, uint8_t restart) {
  vdk::guest::Enter<"StopwatchElapsedMicroseconds">();
  const Stopwatch& s = At<Stopwatch>(stopwatch);
  // With a fine_start of 0 this is the whole counter value, which the final choice drops once it
  // is more than the tolerance away from the clock's reading.
  const uint64_t fine = foundation::ClockMicroseconds() - s.fine_start;
  const uint64_t coarse = (CurrentTime() - s.start) * 1000;
  // Both readings must be taken before this, since s refers to the record being restarted.
  if (restart != 0) StopwatchRestart(stopwatch);
  return ChooseElapsedMicroseconds(fine, coarse);
}

void SampleStatisticsAdd(uint32_t statistics, uint64_t sample) {
  vdk::guest::Enter<"SampleStatisticsAdd">();
  SampleStatistics& s = At<SampleStatistics>(statistics);
  s.sum_of_squares = s.sum_of_squares + sample * sample;
  s.sum = s.sum + sample;
  if (sample > s.maximum) s.maximum = sample;
  if (sample < s.minimum) s.minimum = sample;
  s.last = sample;
  s.count = s.count + 1;
  const uint32_t period = s.period_ms;
  if (period == 0) return;
  // The number of whole periods on the clock, cut to 16 bits: at 70,000,000 ms with a period of
  // 1000 it is 70000, kept as 4464. Both sides of the comparison go through int16_t so that equal
  // stored bits compare equal.
  const auto index = static_cast<int16_t>(CurrentTime() / period);
  if (index != static_cast<int16_t>(static_cast<uint16_t>(s.period_index)))
    s.period_index = static_cast<uint16_t>(CurrentTime() / period);
}

void SampleStatisticsReset(uint32_t statistics, uint64_t now) {
  vdk::guest::Enter<"SampleStatisticsReset">();
  SampleStatistics& s = At<SampleStatistics>(statistics);
  s.sum_of_squares = 0;
  s.sum = 0;
  s.maximum = 0;
  s.last = 0;
  // All ones lets the first sample become the minimum; a start of 0 would never be replaced.
  s.minimum = ~uint64_t{0};
  s.created = now;
  s.count = 0;
}

uint32_t PausableStopwatchElapsed(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchElapsed">();
  const PausableStopwatchTimes& s = At<PausableStopwatchTimes>(times);
  if (s.state != kPausableRunning) return s.accumulated;
  return s.accumulated + CurrentStretch(s);
}

// Moves neither start_time nor resumed_at, so the caller must change the state or the stretch
// afterwards. With 500 accumulated and a stretch of 200 this stores 700, and
// PausableStopwatchElapsed would answer 900 if the state still said running.
void PausableStopwatchAccumulate(uint32_t times) {
  vdk::guest::Enter<"PausableStopwatchAccumulate">();
  PausableStopwatchTimes& s = At<PausableStopwatchTimes>(times);
  s.accumulated = s.accumulated + CurrentStretch(s);
}

bool IntervalDue(uint32_t timer) {
  vdk::guest::Enter<"IntervalDue">();
  const IntervalStart& r = At<IntervalStart>(timer);
  const uint64_t due = r.start + Widen(r.interval_ms);
  // The due moment itself counts: start 1000 and interval 250 answer true from 1250 on.
  return static_cast<uint32_t>(CurrentTime()) >= static_cast<uint32_t>(due);
}

void ArmDueTime(uint32_t field, int32_t ms) {
  vdk::guest::Enter<"ArmDueTime">();
  At<vdk::be_u64>(field) = CurrentTime() + Widen(ms);
}

void IntervalTimerSetDeadline(uint32_t schedule, int32_t ms) {
  vdk::guest::Enter<"IntervalTimerSetDeadline">();
  At<IntervalSchedule>(schedule).deadline = CurrentTime() + Widen(ms);
}

void IntervalTimerRearm(uint32_t schedule) {
  vdk::guest::Enter<"IntervalTimerRearm">();
  IntervalSchedule& s = At<IntervalSchedule>(schedule);
  // Counts from now and not from the old due time, so a late call shifts the schedule: interval
  // 1000, due at 5000, rearmed at 5300 gives 6300.
  s.next_due = CurrentTime() + Widen(s.interval_ms);
}

void StampTime(uint32_t field) {
  vdk::guest::Enter<"StampTime">();
  At<vdk::be_u64>(field) = CurrentTime();
}

void EnsureStartTimeRecord() {
  vdk::guest::Enter<"EnsureStartTimeRecord">();
  if (g_start_time_record.load() != 0) return;
  const uint32_t record =
      core_runtime::FrameworkAllocate(16, core_runtime::AllocationCategory::kObject);
  // The stored address stays 0 after a failed allocation, so the next call tries again.
  if (record == 0) return;
  At<vdk::be_u64>(record) = 0;
  At<vdk::be_u64>(record + 8) = 0;
  At<vdk::be_u64>(record + 8) = CurrentTime();
  // Stored last, so whoever loads a non-zero address finds the start time already written.
  g_start_time_record.store(record);
}

uint32_t StartTimeRecord() {
  return g_start_time_record.load();
}

uint32_t SeedGlobalRandomFromClock(uint32_t object) {
  vdk::guest::Enter<"SeedGlobalRandomFromClock">();
  core_runtime::SeedGlobalRandomFromCounter();
  EnsureStartTimeRecord();
  return object;
}

uint32_t PreciseTimeStampInit(uint32_t stamp) {
  vdk::guest::Enter<"PreciseTimeStampInit">();
  At<PreciseTimeStamp>(stamp).milliseconds = 0;
  TakePreciseTimeStamp(stamp);
  return stamp;
}

void TakePreciseTimeStamp(uint32_t stamp) {
  vdk::guest::Enter<"TakePreciseTimeStamp">();
  const uint64_t counter = foundation::ClockTicks();
  const uint64_t frequency = foundation::ClockFrequency();
  PreciseTimeStamp& record = At<PreciseTimeStamp>(stamp);
  // Multiplying first keeps the fraction of a second: 75 ticks at 50,000,000 per second give 1
  // microsecond, while dividing first would give 0.
  record.microseconds = frequency == 0 ? 0 : counter * 1'000'000u / frequency;
  record.milliseconds = CurrentTime();
}

uint32_t GetStartTimeRecord() {
  vdk::guest::Enter<"GetStartTimeRecord">();
  EnsureStartTimeRecord();
  return g_start_time_record.load();
}

void TimeSinceFrameworkStart(uint32_t result) {
  vdk::guest::Enter<"TimeSinceFrameworkStart">();
  // May itself create the record, in which case the time counts from this very call and the result
  // is about 0.
  const uint32_t record = GetStartTimeRecord();
  At<vdk::be_u64>(result) = record == 0 ? 0 : CurrentTime() - At<vdk::be_u64>(record + 8);
}

void ReleaseStartTimeRecord() {
  vdk::guest::Enter<"ReleaseStartTimeRecord">();
  // Taking and clearing the address in one step keeps two callers from releasing the same record.
  // A later GetStartTimeRecord makes a new one with a new start time.
  const uint32_t record = g_start_time_record.exchange(0);
  core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kObject);
}

}  // namespace tavo::online::strings
