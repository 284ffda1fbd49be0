/*
 * Derives the kernel's clocks from the guest tick counter and converts system time, in 100 ns
 * units since 1601, to calendar fields and back. The host's wall clock is read once to fix the
 * origin; after that system time advances with guest ticks alone. The calendar conversions go
 * through day numbers relative to 1970, shifted by a constant to 1601.
 */
#include <chrono>

#include <time.h>

#include <vdkruntime/clock.h>
#include <vdkruntime/kernel/time.h>

namespace vdk::kernel {

namespace {

constexpr uint64_t kTicksPerInterval = chrono::Clock::kGuestTickFrequency / kIntervalsPerSecond;
// A remainder would be cut off in kTicksPerInterval and make system time drift against the tick
// counter.
static_assert(chrono::Clock::kGuestTickFrequency % kIntervalsPerSecond == 0);
constexpr uint64_t kTicksPerMillisecond = chrono::Clock::kGuestTickFrequency / 1000;

// The system time at time-base 0, fixed from the host's wall clock on first use.
uint64_t SystemTimeAtTimeBaseZero() {
  // Initialised once, even with several threads calling, so later changes to the host's clock do
  // not move guest time.
  static const uint64_t origin = [] {
    const auto since_unix = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t ticks = chrono::Clock::QueryGuestTickCount();
    const uint64_t now =
        kUnixEpochAsSystemTime +
        static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since_unix).count()) /
            100;
    // Takes off the ticks already elapsed, which SystemTime adds back.
    return now - ticks / kTicksPerInterval;
  }();
  return origin;
}

// 369 years of 365 days plus 89 leap days: 134685 + 89.
constexpr int64_t kDaysFrom1601To1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969,
  // giving era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year, month, day;
};
// Inverse of DaysFromCivil: 0 gives era 4, yoe 369, doy 306 and mp 10, which is January 1, and the
// year moves up to 1970.
constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return {yoe + era * 400 + (m <= 2), m, d};
}
static_assert(DaysFromCivil(1601, 1, 1) == -kDaysFrom1601To1970);

constexpr bool IsLeap(int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

uint64_t SystemTime() {
  return SystemTimeAtTimeBaseZero() + chrono::Clock::QueryGuestTickCount() / kTicksPerInterval;
}

// Minutes to add to local time to get UTC: two hours east, tm_gmtoff is 7200 and the result -120.
// A failed lookup counts as UTC.
int32_t TimeZoneBias() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return 0;
  return static_cast<int32_t>(-local.tm_gmtoff / 60);
}

uint64_t LocalSystemTime() {
  // East of UTC the bias is negative, and the unsigned subtraction wraps round to an addition.
  return SystemTime() -
         static_cast<int64_t>(TimeZoneBias()) * static_cast<int64_t>(kIntervalsPerMinute);
}

// Wraps to 0 after 2^32 milliseconds, about 49.7 days of guest ticks.
uint32_t TickCount() {
  return static_cast<uint32_t>(chrono::Clock::QueryGuestTickCount() / kTicksPerMillisecond);
}

uint64_t PerformanceCounter() {
  return chrono::Clock::QueryGuestTickCount();
}

uint64_t PerformanceFrequency() {
  return chrono::Clock::QueryGuestTickFrequency();
}

TimeFields TimeToFields(uint64_t time) {
  constexpr uint64_t kIntervalsPerDay = 86400 * kIntervalsPerSecond;
  const int64_t days = static_cast<int64_t>(time / kIntervalsPerDay);
  uint64_t rest = time % kIntervalsPerDay;
  const Civil date = CivilFromDays(days - kDaysFrom1601To1970);
  TimeFields f{};
  f.year = static_cast<int16_t>(date.year);
  f.month = static_cast<int16_t>(date.month);
  f.day = static_cast<int16_t>(date.day);
  f.hour = static_cast<int16_t>(rest / (3600 * kIntervalsPerSecond));
  rest %= 3600 * kIntervalsPerSecond;
  f.minute = static_cast<int16_t>(rest / kIntervalsPerMinute);
  rest %= kIntervalsPerMinute;
  f.second = static_cast<int16_t>(rest / kIntervalsPerSecond);
  rest %= kIntervalsPerSecond;
  f.milliseconds = static_cast<int16_t>(rest / kIntervalsPerMillisecond);
  // Sunday is 0. For 1970-01-01 days is 134774, and 134775 % 7 is 4, a Thursday.
  f.weekday = static_cast<int16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  return f;
}

// On false, time is left as it was. The weekday is not read, so a wrong one does no harm.
bool FieldsToTime(const TimeFields& f, uint64_t& time) {
  constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (f.year < 1601 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour < 0 || f.hour > 23 ||
      f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59 || f.milliseconds < 0 ||
      f.milliseconds > 999) {
    return false;
  }
  // The month was checked above, so the index is in range. February 29 passes for 2000 but not for
  // 1900.
  const int month_days = kMonthDays[f.month - 1] + (f.month == 2 && IsLeap(f.year) ? 1 : 0);
  if (f.day > month_days) return false;
  const int64_t days = DaysFromCivil(f.year, f.month, f.day) + kDaysFrom1601To1970;
  time = static_cast<uint64_t>(days) * 86400 * kIntervalsPerSecond +
         static_cast<uint64_t>(f.hour) * 3600 * kIntervalsPerSecond +
         static_cast<uint64_t>(f.minute) * kIntervalsPerMinute +
         static_cast<uint64_t>(f.second) * kIntervalsPerSecond +
         static_cast<uint64_t>(f.milliseconds) * kIntervalsPerMillisecond;
  return true;
}

}  // namespace vdk::kernel
