// The framework clock: the raw reading, the offset onto the time line, ClockLock, deadlines and
// stopwatches.
#include "online/strings/timing/framework_clock.h"

#include <atomic>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/time/performance_clock.h"
#include "online/strings/diagnostics/diagnostic_counters.h"
#include "online/strings/diagnostics/strings_diagnostics_records.h"
#include "online/strings/timing/strings_timing_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Turns raw millisecond readings into framework time by adding a stored offset, and builds
// deadlines and stopwatches on the result. Readings of framework time go through Now, which
// normally works on atomics alone and enters ClockLock only when the raw input has fallen behind
// the last value handed out. Changing the source recomputes the offset so that time continues from
// its current value. Deadlines and stopwatch starts are plain values on this time line and mean
// something only as long as it is not restarted.
std::atomic<uint32_t> g_time_source{0};
std::atomic<int64_t> g_offset{0};
std::atomic<bool> g_started{false};
std::atomic<uint64_t> g_last{0};

// ClockLock: a process-wide lock object in guest memory, made on first use in a generation.
constinit core_runtime::ProcessLockedRecord g_clock_lock{
    "clock lock", sizeof(core_runtime::CriticalSectionObject), 0, 1, core_runtime::kProcessLockTag};

// Unlike ResetFrameworkClock, this also drops the installed time source.
void ResetClock() {
  g_time_source.store(0);
  g_offset.store(0);
  g_started.store(false);
  g_last.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetClock);

uint32_t ClockLock() {
  return g_clock_lock.Address();
}

// ClockLock for the scope, unless framework locking is disabled.
class ClockLockScope {
 public:
  ClockLockScope() {
    // The address is remembered, so the destructor unlocks exactly when this constructor locked,
    // even if the locking setting changes in between.
    if (!core_runtime::FrameworkLockingDisabled()) lock_ = ClockLock();
    if (lock_ != 0) core_runtime::FrameworkLock(lock_);
  }
  ~ClockLockScope() {
    if (lock_ != 0) core_runtime::FrameworkUnlock(lock_);
  }
  // A copy would unlock a second time.
  ClockLockScope(const ClockLockScope&) = delete;
  ClockLockScope& operator=(const ClockLockScope&) = delete;

 private:
  uint32_t lock_ = 0;
};

uint64_t SourceTime(uint32_t source) {
  // The source writes its 64-bit result through an address, so it needs a cell in guest memory.
  vdk::guest::StackLocal<vdk::be_u64> result;
  vdk::guest::Call<void(uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(source, kTimeSourceGetTimeSlot), result.address(), source);
  return *result;
}

uint64_t RawTime(uint32_t source) {
  if (source != 0) return SourceTime(source);
  return foundation::ClockMillisecondsValue();
}

// Now and NowLocked call each other; the recursion ends after one step because NowLocked passes
// lock_held as true.
uint64_t NowLocked();

uint64_t Now(bool lock_held) {
  const int64_t offset = g_offset.load();
  const uint64_t raw = RawTime(g_time_source.load());
  if (!g_started.load()) {
    g_last.store(1);
    g_started.store(true);
    // Maps this raw reading to 1: raw 5000 gives offset -4999, and a later raw 5010 reads as 11.
    g_offset.store(static_cast<int64_t>(1 - raw));
    return 1;
  }
  const uint64_t t = raw + static_cast<uint64_t>(offset);
  // With a negative offset the sum can wrap to a huge value that would pass as later than the last
  // one. With offset -4999, raw 4000 is caught by the first test.
  const bool behind =
      offset < 0 ? raw < 0 - static_cast<uint64_t>(offset) || t < g_last.load() : t < g_last.load();
  if (!behind) {
    g_last.store(t);
    return t;
  }
  // Starts over under the lock, since another thread may have moved the offset in the meantime.
  if (!lock_held) return NowLocked();
  // Moves on by one and continues from there: last 11 and raw 4000 give 12 and offset -3988, so
  // raw 4005 then reads as 17.
  const uint64_t next = g_last.load() + 1;
  g_offset.store(static_cast<int64_t>(next - raw));
  g_last.store(next);
  return next;
}

uint64_t NowLocked() {
  const ClockLockScope lock;
  return Now(true);
}

}  // namespace

void ClockMilliseconds(uint32_t result) {
  foundation::ClockMillisecondsAlt(result);
}

// Applies no offset and neither starts nor advances the time line.
void ReadRawTime(uint32_t result) {
  vdk::guest::Enter<"ReadRawTime">();
  At<vdk::be_u64>(result) = RawTime(g_time_source.load());
}

void GetCurrentTime(uint32_t result, uint8_t lock_held) {
  vdk::guest::Enter<"GetCurrentTime">();
  At<vdk::be_u64>(result) = Now(lock_held != 0);
}

void GetCurrentTimeLocked(uint32_t result) {
  vdk::guest::Enter<"GetCurrentTimeLocked">();
  At<vdk::be_u64>(result) = NowLocked();
}

uint32_t QueryCurrentTime(uint32_t result) {
  vdk::guest::Enter<"QueryCurrentTime">();
  At<vdk::be_u64>(result) = Now(false);
  return result;
}

uint64_t CurrentTime() {
  return Now(false);
}

void SetTimeSource(uint32_t source) {
  vdk::guest::Enter<"SetTimeSource">();
  const ClockLockScope lock;
  // May enter ClockLock again through NowLocked, so the lock has to be recursive.
  const uint64_t old = Now(false);
  g_time_source.store(source);
  const uint64_t raw = RawTime(source);
  // The new source carries on from the old time: at time 500 a source reading 20 gives offset 480,
  // and its 25 reads as 505.
  g_offset.store(static_cast<int64_t>(old - raw));
}

void SetTimeSourceCounted(uint32_t source) {
  vdk::guest::Enter<"SetTimeSourceCounted">();
  IncrementDiagnosticCounter(kCounterDiagnosticMessage);
  SetTimeSource(source);
}

uint32_t InstalledTimeSource() {
  return g_time_source.load();
}

void SetTimeOffset(uint64_t a, uint64_t b) {
  vdk::guest::Enter<"SetTimeOffset">();
  // The last time is left alone. If the new mapping falls below it, the next reading returns last
  // + 1 and replaces this offset.
  g_offset.store(static_cast<int64_t>(b - a));
}

void ResetFrameworkClock() {
  vdk::guest::Enter<"ResetFrameworkClock">();
  // Clearing the flag is enough, because the next reading sets both the last time and the offset
  // anew. The time source stays installed.
  g_started.store(false);
}

uint64_t MakeDeadlineValue(int32_t timeout_ms) {
  if (timeout_ms == -1) return 0;
  // Sign extension puts other negative time-outs in the past: -5 at time 1000 gives 995.
  return Now(false) + static_cast<uint64_t>(static_cast<int64_t>(timeout_ms));
}

uint32_t MakeDeadline(uint32_t result, int32_t timeout_ms) {
  vdk::guest::Enter<"MakeDeadline">();
  At<vdk::be_u64>(result) = MakeDeadlineValue(timeout_ms);
  return result;
}

uint32_t TimeUntilDeadline(uint64_t deadline) {
  vdk::guest::Enter<"TimeUntilDeadline">();
  if (deadline == 0) return 0xFFFFFFFF;
  const uint64_t now = Now(false);
  // Returning here keeps the unsigned subtraction below from wrapping.
  if (deadline <= now) return 0;
  return static_cast<uint32_t>(deadline - now);
}

void StopwatchStart(uint32_t stopwatch) {
  vdk::guest::Enter<"StopwatchStart">();
  Stopwatch& s = At<Stopwatch>(stopwatch);
  s.fine_start = 0;
  s.start = 0;
  s.start = Now(false);
}

void StopwatchRestart(uint32_t stopwatch) {
  vdk::guest::Enter<"StopwatchRestart">();
  Stopwatch& s = At<Stopwatch>(stopwatch);
  s.fine_start = foundation::ClockMicroseconds();
  s.start = Now(false);
}

void StopwatchElapsed(uint32_t result, uint32_t stopwatch) {
  vdk::guest::Enter<"StopwatchElapsed">();
  // Read before the result is written, so `result` may be the stopwatch's own cell.
  const uint64_t start = At<Stopwatch>(stopwatch).start;
  At<vdk::be_u64>(result) = Now(false) - start;
}

void ArmDeadline(uint32_t deadline_field, int32_t timeout_ms) {
  vdk::guest::Enter<"ArmDeadline">();
  At<vdk::be_u64>(deadline_field) = MakeDeadlineValue(timeout_ms);
}

bool DeadlineReached(uint32_t deadline_field) {
  vdk::guest::Enter<"DeadlineReached">();
  // A deadline of 0 yields 0xFFFFFFFF and so is not reached; one equal to the current time is.
  return TimeUntilDeadline(At<vdk::be_u64>(deadline_field)) == 0;
}

uint32_t TimeUntilDeadlineMember(uint32_t /*object*/, uint64_t deadline) {
  vdk::guest::Enter<"TimeUntilDeadlineMember">();
  return TimeUntilDeadline(deadline);
}

bool DeadlineReached(uint32_t object, uint64_t deadline) {
  vdk::guest::Enter<"DeadlineReached">();
  return TimeUntilDeadlineMember(object, deadline) == 0;
}

bool DeadlineExpired(uint32_t deadline_field) {
  vdk::guest::Enter<"DeadlineExpired">();
  if (deadline_field == 0) return false;
  const uint64_t deadline = At<vdk::be_u64>(deadline_field);
  if (deadline == 0) return false;
  // Strict, unlike DeadlineReached: at time 1000 a deadline of 1000 is reached but not yet
  // expired.
  return static_cast<int64_t>(deadline) < static_cast<int64_t>(Now(false));
}

bool TimeReached(uint32_t time_field) {
  vdk::guest::Enter<"TimeReached">();
  const uint64_t time = At<vdk::be_u64>(time_field);
  // A time of 0 counts as reached, since readings start at 1.
  return static_cast<int64_t>(time) < static_cast<int64_t>(Now(false));
}

}  // namespace tavo::online::strings
