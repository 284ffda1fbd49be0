// The framework clock: GetCurrentTime, a u64 count of milliseconds (FrameworkTime) that starts
// at 1 with the first reading and never goes backwards. Its raw input is the performance counter
// in milliseconds (foundation/time/performance_clock.h) or an installed time-source object in guest
// memory (slot 1: GetTime(result, source), the result's address first); a signed offset maps the
// raw reading onto the time line and moves when the source changes or goes backwards. ClockLock
// guards offset changes (a recursive framework lock made on first use, skipped while framework
// locking is disabled); the fast path reads and writes the offset and the last time atomically.
//
// Deadlines are FrameworkTime values, 0 for none; time-outs are signed 32-bit milliseconds, -1
// for none. Results go to guest u64 cells given by address.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The time-source object's slot: GetTime(result u64 address, source).
inline constexpr uint32_t kTimeSourceGetTimeSlot = 1;

// The built-in millisecond clock, stored at `result`. ClockMillisecondsAlt is the same routine,
// so the image's switch between the two copies is not kept.
void ClockMilliseconds(uint32_t result);

// The raw reading at `result`: the time source's GetTime, else the millisecond clock.
void ReadRawTime(uint32_t result);

// The framework time at `result`; lock_held: the caller holds ClockLock.
void GetCurrentTime(uint32_t result, uint8_t lock_held);
// GetCurrentTime under ClockLock.
void GetCurrentTimeLocked(uint32_t result);
// GetCurrentTime with lock_held 0; returns `result`.
uint32_t QueryCurrentTime(uint32_t result);
// The framework time as a value (what the framework's own C++ callers use).
uint64_t CurrentTime();

// Installs (or, with 0, removes) a time source without a jump of framework time.
void SetTimeSource(uint32_t source);
// Counts the change in the diagnostic counters (counter 3, when they exist), then SetTimeSource.
void SetTimeSourceCounted(uint32_t source);
uint32_t InstalledTimeSource();
// TimeOffset = b - a, without the lock: a later raw reading a maps to b.
void SetTimeOffset(uint64_t a, uint64_t b);
// The next reading starts the time line at 1 again (both copies of the image).
void ResetFrameworkClock();

// `result` = 0 for -1, else now + timeout_ms (sign-extended). Returns `result`.
uint32_t MakeDeadline(uint32_t result, int32_t timeout_ms);
uint64_t MakeDeadlineValue(int32_t timeout_ms);
// -1 for deadline 0, 0 for a deadline at or before now, else the low 32 bits of deadline - now.
uint32_t TimeUntilDeadline(uint64_t deadline);

// Both fields 0, then start = now.
void StopwatchStart(uint32_t stopwatch);
// The first field = ClockMicroseconds, start = now.
void StopwatchRestart(uint32_t stopwatch);
// `result` = now - start.
void StopwatchElapsed(uint32_t result, uint32_t stopwatch);

// The deadline operations of objects that keep one u64 deadline field, by the field's address:
// arm = MakeDeadline(timeout_ms); reached = TimeUntilDeadline of the field is 0.
void ArmDeadline(uint32_t deadline_field, int32_t timeout_ms);
bool DeadlineReached(uint32_t deadline_field);

// The forms objects call as their own operations (the object is not read): TimeUntilDeadline of
// `deadline`, and whether that is 0 (a deadline that is set and reached; false for 0).
uint32_t TimeUntilDeadlineMember(uint32_t object, uint64_t deadline);
bool DeadlineReached(uint32_t object, uint64_t deadline);
// False for no timer (field address 0) or a deadline of 0; else deadline < now, signed 64-bit.
bool DeadlineExpired(uint32_t deadline_field);
// The u64 time at `time_field` < now, signed 64-bit (0 means nothing of its own here).
bool TimeReached(uint32_t time_field);

}  // namespace tavo::online::strings
