// The console's clocks, all derived from the guest time base (vdk::chrono::Clock, 50 MHz) so that
// they advance together: the system time, the millisecond tick count and the performance counter.
// The wall-clock time of day is taken from the host once; from then on the system time moves with
// the time base.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::kernel {

// 100-ns intervals per second and per millisecond, and from 1601-01-01 to 1970-01-01.
inline constexpr uint64_t kIntervalsPerSecond = 10'000'000;
inline constexpr uint64_t kIntervalsPerMillisecond = 10'000;
inline constexpr uint64_t kIntervalsPerMinute = 60 * kIntervalsPerSecond;
inline constexpr uint64_t kUnixEpochAsSystemTime = 116'444'736'000'000'000;

// The system time (KeQuerySystemTime): 100-ns intervals since 1601-01-01 00:00 UTC.
uint64_t SystemTime();
// The local time-zone bias in minutes: UTC = local time + bias (west of Greenwich positive).
int32_t TimeZoneBias();
// The local time as a system-time value: the system time minus the bias.
uint64_t LocalSystemTime();

// Milliseconds of the time base (GetTickCount): since the host started, wrapping at 32 bits.
uint32_t TickCount();
// The performance counter (QueryPerformanceCounter) is the time base itself, at its frequency.
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();

// The kernel's broken-down time (RtlTimeToTimeFields), 16 bytes.
struct TimeFieldsRecord {
  be_s16 year;   // 1601 ...
  be_s16 month;  // 1 to 12
  be_s16 day;    // 1 to 31
  be_s16 hour;
  be_s16 minute;
  be_s16 second;
  be_s16 milliseconds;
  be_s16 weekday;  // 0 Sunday to 6 Saturday
};
VDK_RECORD_SIZE(TimeFieldsRecord, 16);
VDK_RECORD_OFFSET(TimeFieldsRecord, milliseconds, 12);
VDK_RECORD_OFFSET(TimeFieldsRecord, weekday, 14);

// The wrapper-level broken-down time (SYSTEMTIME), 16 bytes: the weekday comes third.
struct SystemTimeRecord {
  be_u16 year;
  be_u16 month;
  be_u16 day_of_week;
  be_u16 day;
  be_u16 hour;
  be_u16 minute;
  be_u16 second;
  be_u16 milliseconds;
};
VDK_RECORD_SIZE(SystemTimeRecord, 16);
VDK_RECORD_OFFSET(SystemTimeRecord, day_of_week, 4);
VDK_RECORD_OFFSET(SystemTimeRecord, milliseconds, 14);

// A system-time value taken apart.
struct TimeFields {
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hour;
  int16_t minute;
  int16_t second;
  int16_t milliseconds;
  int16_t weekday;
  friend bool operator==(const TimeFields&, const TimeFields&) = default;
};
TimeFields TimeToFields(uint64_t time);
// The reverse; false for fields out of range.
bool FieldsToTime(const TimeFields& fields, uint64_t& time);

}  // namespace vdk::kernel
