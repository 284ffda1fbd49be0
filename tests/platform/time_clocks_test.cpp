// Time: the broken-down time of known instants, the local time-zone bias, and the clocks' agreement
// with the guest time base (tick count, performance counter, system time).
#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <vdkruntime/clock.h>
#include <vdkruntime/kernel/exports_time.h>
#include <vdkruntime/kernel/time.h>

#include "support/guest_test.h"

namespace {

using vdk::be_u64;
using vdk::GuestPtr;
using vdk::kernel::TimeFields;

// Counts 100-ns intervals from 1601. The casts to unsigned make a negative argument wrap modulo
// 2^64, so an instant before 1970 still comes out right as long as it is not before 1601.
constexpr uint64_t FromUnix(int64_t seconds, int64_t milliseconds = 0) {
  return vdk::kernel::kUnixEpochAsSystemTime +
         static_cast<uint64_t>(seconds) * vdk::kernel::kIntervalsPerSecond +
         static_cast<uint64_t>(milliseconds) * vdk::kernel::kIntervalsPerMillisecond;
}

struct InstantCase {
  const char* name;
  uint64_t time;
  TimeFields fields;  // year, month, day, hour, minute, second, ms, weekday (0 = Sunday)
};

// Each row is checked in both directions, so time and fields must match to the millisecond. 2000
// is a leap year because 400 divides it; 2100 is not, so the midnight that follows 28 February
// there is already 1 March.
const InstantCase kInstants[] = {
    {"Epoch1601", 0, {1601, 1, 1, 0, 0, 0, 0, 1}},
    {"UnixEpoch", FromUnix(0), {1970, 1, 1, 0, 0, 0, 0, 4}},
    {"LeapDay2000", FromUnix(951827696, 789), {2000, 2, 29, 12, 34, 56, 789, 2}},
    {"LastMillisecondOf2024", FromUnix(1735689599, 999), {2024, 12, 31, 23, 59, 59, 999, 2}},
    {"NoLeapDayIn2100", FromUnix(4107542400), {2100, 3, 1, 0, 0, 0, 0, 1}},
};

class TimeFieldsTest : public GuestTest, public ::testing::WithParamInterface<InstantCase> {};

TEST_P(TimeFieldsTest, TimeToFieldsAndBack) {
  EXPECT_EQ(vdk::kernel::TimeToFields(GetParam().time), GetParam().fields);
  // Starts at a value no row expects: with 0, the Epoch1601 row would pass even if the call stored
  // nothing.
  uint64_t back = 1;
  ASSERT_TRUE(vdk::kernel::FieldsToTime(GetParam().fields, back));
  EXPECT_EQ(back, GetParam().time);
}

TEST_P(TimeFieldsTest, RtlTimeToTimeFieldsWritesSixteenBigEndianHalfWords) {
  constexpr uint32_t kTime = 0x82600000;
  // 16 bytes past the input, so the eight half-words written here (16 bytes) cannot overlap the
  // 8-byte time.
  constexpr uint32_t kFields = 0x82600010;
  PlantU64(kTime, GetParam().time);
  ctx().r3.u64 = kTime;
  ctx().r4.u64 = kFields;
  __imp__RtlTimeToTimeFields(ctx(), base());
  const TimeFields& f = GetParam().fields;
  // In this record the weekday comes last, unlike the GetLocalTime record, which has it third.
  const int16_t expected[] = {f.year,   f.month,  f.day,          f.hour,
                              f.minute, f.second, f.milliseconds, f.weekday};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(static_cast<int16_t>(ReadU16(kFields + 2 * i)), expected[i]) << "half-word " << i;
}

INSTANTIATE_TEST_SUITE_P(Instants, TimeFieldsTest, ::testing::ValuesIn(kInstants),
                         [](const ::testing::TestParamInfo<InstantCase>& test_info) {
                           // The row's name becomes the end of the test's name, so it must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(test_info.param.name);
                         });

TEST(TimeFieldsToTimeTest, RejectsFieldsOutOfRange) {
  uint64_t time = 0;
  EXPECT_FALSE(vdk::kernel::FieldsToTime({2023, 2, 29, 0, 0, 0, 0, 0}, time));
  EXPECT_FALSE(vdk::kernel::FieldsToTime({2024, 13, 1, 0, 0, 0, 0, 0}, time));
  EXPECT_FALSE(vdk::kernel::FieldsToTime({1600, 12, 31, 0, 0, 0, 0, 0}, time));
  EXPECT_FALSE(vdk::kernel::FieldsToTime({2024, 1, 1, 24, 0, 0, 0, 0}, time));
  // 29 February 2024 was a Thursday, yet weekday 0 is accepted: the weekday is not checked on the
  // way in.
  EXPECT_TRUE(vdk::kernel::FieldsToTime({2024, 2, 29, 0, 0, 0, 0, 0}, time));
}

// Sets TZ for the test's length.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ now. The variable belongs to the whole process, so no
    // other thread may depend on the zone meanwhile.
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", saved_.c_str(), 1);
    }
    tzset();
  }

 private:
  // Stays empty when TZ was not set, which the destructor takes as the sign to remove the
  // variable.
  std::string saved_;
};

TEST(TimeZoneTest, LocalTimeIsTheSystemTimeMinusTheBias) {
  ScopedTimeZone zone("EST5");  // five hours west of Greenwich, no daylight saving
  EXPECT_EQ(vdk::kernel::TimeZoneBias(), 300);
  // The clock moves between calls, so the local time is bracketed by two readings instead of
  // compared for equality.
  const uint64_t before = vdk::kernel::SystemTime();
  const uint64_t local = vdk::kernel::LocalSystemTime();
  const uint64_t after = vdk::kernel::SystemTime();
  const uint64_t shift = 300 * vdk::kernel::kIntervalsPerMinute;
  EXPECT_GE(local + shift, before);
  EXPECT_LE(local + shift, after);
}

TEST(TimeZoneTest, EastOfGreenwichTheBiasIsNegative) {
  // A POSIX zone string gives what must be added to local time to reach UTC, so nine hours east is
  // written -9 and the bias is -9 * 60 = -540 minutes.
  ScopedTimeZone zone("JST-9");
  EXPECT_EQ(vdk::kernel::TimeZoneBias(), -540);
}

TEST(ClockTest, TickCountIsTheTimeBaseInMillisecondsTruncatedTo32Bits) {
  // 50,000,000 ticks a second make 50,000 a millisecond. The 32-bit count wraps after about 49.7
  // days, hence the unsigned differences below: from before = 0xFFFFFFFF to ticks = 0 is 1, while
  // a count behind before gives a huge number and fails.
  const uint64_t before = vdk::chrono::Clock::QueryGuestTickCount() / 50'000;
  const uint32_t ticks = vdk::kernel::TickCount();
  const uint64_t after = vdk::chrono::Clock::QueryGuestTickCount() / 50'000;
  // Within [before, after] modulo 2^32.
  EXPECT_LE(static_cast<uint32_t>(ticks - static_cast<uint32_t>(before)),
            static_cast<uint32_t>(after - before));
}

TEST(ClockTest, PerformanceCounterIsTheTimeBaseAtItsFrequency) {
  EXPECT_EQ(vdk::kernel::PerformanceFrequency(), vdk::chrono::Clock::kGuestTickFrequency);
  EXPECT_EQ(vdk::kernel::KeQueryPerformanceFrequency(), 50'000'000u);
  const uint64_t before = vdk::chrono::Clock::QueryGuestTickCount();
  const uint64_t counter = vdk::kernel::PerformanceCounter();
  const uint64_t after = vdk::chrono::Clock::QueryGuestTickCount();
  EXPECT_GE(counter, before);
  EXPECT_LE(counter, after);
  EXPECT_NE(counter, 0u);
}

TEST(ClockTest, SystemTimeMovesWithTheTimeBaseAndMatchesTheWallClock) {
  // The tick readings enclose the system time readings, so the tick span can only be the longer
  // one.
  const uint64_t t0 = vdk::chrono::Clock::QueryGuestTickCount();
  const uint64_t s0 = vdk::kernel::SystemTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const uint64_t s1 = vdk::kernel::SystemTime();
  const uint64_t t1 = vdk::chrono::Clock::QueryGuestTickCount();
  // 5 guest ticks per 100-ns interval: the system time advanced no more than the time base.
  EXPECT_GT(s1, s0);
  // The 1 allows for rounding down: ticks 4 to 13 cross two interval boundaries, though 9 / 5 is
  // 1.
  EXPECT_LE(s1 - s0, (t1 - t0) / 5 + 1);

  const auto wall = std::chrono::system_clock::now().time_since_epoch();
  const uint64_t wall_now =
      vdk::kernel::kUnixEpochAsSystemTime +
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()) *
          10;
  // Subtracts the smaller from the larger, since an unsigned difference would wrap if the wall
  // clock were ahead.
  const uint64_t drift = s1 > wall_now ? s1 - wall_now : wall_now - s1;
  EXPECT_LT(drift, 5 * vdk::kernel::kIntervalsPerSecond);
}

class TimeExportsTest : public GuestTest {};

TEST_F(TimeExportsTest, CountersAreWrittenInGuestOrderAndReportSuccess) {
  constexpr uint32_t kOut = 0x82600000;
  ctx().r3.u64 = kOut;
  __imp__QueryPerformanceFrequency(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);
  EXPECT_EQ(ReadU32(kOut), 0u);  // high word first
  EXPECT_EQ(ReadU32(kOut + 4), 50'000'000u);

  // r3 carries the result back as well as the argument, so the address is set again before each
  // call.
  ctx().r3.u64 = kOut;
  __imp__QueryPerformanceCounter(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);
  EXPECT_NE(ReadU64(kOut), 0u);

  const uint64_t before = vdk::kernel::SystemTime();
  ctx().r3.u64 = kOut;
  __imp__KeQuerySystemTime(ctx(), base());
  EXPECT_GE(ReadU64(kOut), before);

  vdk::kernel::GetSystemTimeAsFileTime(GuestPtr<vdk::kernel::FileTimeRecord>(kOut));
  // The halves are joined by hand because ReadU64 expects the high word first.
  const uint64_t file_time = (uint64_t{ReadU32(kOut + 4)} << 32) | ReadU32(kOut);  // low first
  EXPECT_GE(file_time, before);
}

TEST_F(TimeExportsTest, GetLocalTimeFillsTheWrapperLayoutWithTheWeekdayThird) {
  // With a zero bias, local time equals system time and can be compared with the fields of now.
  ScopedTimeZone zone("UTC0");
  constexpr uint32_t kOut = 0x82600000;
  const TimeFields now = vdk::kernel::TimeToFields(vdk::kernel::SystemTime());
  vdk::kernel::GetLocalTime(GuestPtr<vdk::kernel::SystemTimeRecord>(kOut));
  EXPECT_EQ(ReadU16(kOut), static_cast<uint16_t>(now.year));
  EXPECT_EQ(ReadU16(kOut + 2), static_cast<uint16_t>(now.month));
  EXPECT_EQ(ReadU16(kOut + 4), static_cast<uint16_t>(now.weekday));
  // Day and milliseconds are only held to their upper limits, as time passes between the two
  // readings.
  EXPECT_LE(ReadU16(kOut + 6), 31);
  EXPECT_LE(ReadU16(kOut + 14), 999);
}

}  // namespace
