// Timing records on the framework clock (strings_timing_records.h): the wait timer behind every
// bounded wait, the stopwatch's microsecond reading, sample statistics, the pausable stopwatch's
// readings and the one-line time-field operations. "Now" is always the framework time.
#pragma once

#include <cstdint>

#include "online/core_runtime/numbers/global_random.h"

namespace tavo::online::strings {

// --- Wait timer --------------------------------------------------------------------------------

// Constructor: the class table, the poll interval and time-out, start = now, elapsed 0, on
// time-out go on (1), not expired.
void WaitTimerInit(uint32_t timer, uint32_t poll_interval_ms, int32_t timeout_ms);
// Destructor body: the class table again.
void WaitTimerDestroy(uint32_t timer);
// Sleeps one poll interval, updates the elapsed milliseconds; past the time-out (strictly) marks
// the timer expired and, when its on-time-out word is 2, reports an expired wait as the calling
// thread's system error (serialisation/instances/system_error.h) and answers false (stop waiting). Also the
// message layer's TimedWindowStep.
bool WaitTimerStep(uint32_t timer);
// Milliseconds left: -1 without a time-out (nothing written), 0 once passed; updates elapsed.
int32_t WaitTimerRemaining(uint32_t timer);
// The class table of wait timers (slot 0 the deleting destructor).
uint32_t WaitTimerClassTable();

// --- Stopwatch ---------------------------------------------------------------------------------

// Microseconds since the stopwatch was (re)started: the counter-based value unless it is more
// than 0.1 s away from the millisecond clock's; restart != 0 restarts it afterwards.
uint64_t StopwatchElapsedMicroseconds(uint32_t stopwatch, uint8_t restart);
// The choice between the two readings.
uint64_t ChooseElapsedMicroseconds(uint64_t fine, uint64_t coarse);

// --- Sample statistics -------------------------------------------------------------------------

// Adds one sample: sums (modulo 2^64), extremes, last, count; with a period, the period index.
void SampleStatisticsAdd(uint32_t statistics, uint64_t sample);
// The sums, extremes, last and count cleared, minimum all ones, created = now; nothing else.
void SampleStatisticsReset(uint32_t statistics, uint64_t now);

// --- Pausable stopwatch readings (the four timing fields at `times`) --------------------------

// accumulated, plus the current stretch while running (32-bit sum). PausableStopwatchElapsedB is
// the same routine.
uint32_t PausableStopwatchElapsed(uint32_t times);
inline uint32_t PausableStopwatchElapsedB(uint32_t times) {
  return PausableStopwatchElapsed(times);
}
// accumulated += now - start_time - resumed_at (low 32 bits); the state is not touched.
void PausableStopwatchAccumulate(uint32_t times);

// --- Time fields -------------------------------------------------------------------------------

// True when the low 32 bits of now are at or past those of start + interval (IntervalStart). The
// one interval check: the interval timer's (IntervalTimerIsDue) and the timed state's
// (collections::IntervalElapsed) are this function.
bool IntervalDue(uint32_t timer);
inline constexpr auto IntervalTimerIsDue = &IntervalDue;
// field = now + ms (sign-extended; -1 is not special): a due time or an IntervalSchedule's
// deadline, by the field's address.
void ArmDueTime(uint32_t field, int32_t ms);
void IntervalTimerSetDeadline(uint32_t schedule, int32_t ms);
// next_due = now + interval_ms.
void IntervalTimerRearm(uint32_t schedule);
// field = now.
void StampTime(uint32_t field);

// --- Precise time stamp ------------------------------------------------------------------------

// milliseconds = 0, then TakePreciseTimeStamp. Returns `stamp`.
uint32_t PreciseTimeStampInit(uint32_t stamp);
// microseconds = counter x 1,000,000 / frequency (the product modulo 2^64; the frequency read
// once and kept; 0 when the platform reports a frequency of 0), milliseconds = now.
void TakePreciseTimeStamp(uint32_t stamp);

// --- Clock-seeded random start -----------------------------------------------------------------

// Seeds the process-wide generator from the counter in milliseconds, then makes sure the
// framework's start-time record exists. Returns `object`, which it does not use.
uint32_t SeedGlobalRandomFromClock(uint32_t object);
// The start-time record (16 bytes, category 3: two u64, the second the framework time it was
// made at), made once; 0 before.
void EnsureStartTimeRecord();
uint32_t StartTimeRecord();
// The start-time record, made on first use (EnsureStartTimeRecord); 0 when the allocator refused
// it. A record once made is returned without a clock reading. The image's second entry point of
// the same routine is GetStartTimeRecordAlt.
uint32_t GetStartTimeRecord();
inline uint32_t GetStartTimeRecordAlt() {
  return GetStartTimeRecord();
}
// `result` = now - the record's start time (u64 milliseconds); 0 when no record can be had.
void TimeSinceFrameworkStart(uint32_t result);
// The shutdown step: frees the record (category 3) and forgets it.
void ReleaseStartTimeRecord();
// The random-seed anchor of the set-up is the core runtime's seeder object: one byte of category 3
// recorded as the instance, the generator seeded from the counter in milliseconds (0 and no
// seeding when the allocation fails).
inline uint32_t CreateRandomSeedAnchor() {
  return core_runtime::CreateRandomSeeder();
}

}  // namespace tavo::online::strings
