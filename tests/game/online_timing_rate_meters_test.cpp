// Rate meters fed and read with the framework clock: statistics by kind (the average rounded,
// a window length of 0), counting and uncounting, and the traffic statistics block of 13 meters.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/strings/timing/rate_meter_adapters.h"

namespace {

namespace strings = tavo::online::strings;

// One meter stands alone and the block of 13 starts 0x1000 bytes after it, so planting or counting
// in one cannot reach the other.
constexpr uint32_t kMeter = 0x82600000;  // 112 bytes
constexpr uint32_t kStats = 0x82601000;  // 13 x 112 bytes
// Byte offsets inside a meter. Ten 4-byte buckets fill 20 to 59. The last sample time, the start
// and the window are 64-bit, so they need the U64 helpers.
constexpr uint32_t kSerial = 8, kName = 12, kBuckets = 20, kMin = 60, kMax = 64, kSum = 68,
                   kTotal = 72, kLast = 80, kStart = 88, kWindow = 96, kFlags = 104;

class OnlineTimingRateMeterTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
  }
  // Clears all 28 words first, since the later writes fill fields inside the same 112 bytes. The
  // last sample time is left at 0.
  void PlantMeter(uint32_t meter, uint64_t start, uint64_t window = 1000) {
    for (uint32_t i = 0; i < 112; i += 4)
      PlantU32(meter + i, 0);
    // An empty meter's minimum is all ones, so any smaller sample replaces it.
    PlantU32(meter + kMin, 0xFFFFFFFF);
    PlantU64(meter + kStart, start);
    PlantU64(meter + kWindow, window);
  }

  // Made after the fixture's reset, which removes any installed counter.
  std::optional<DrivenCounter> counter_;
};

TEST_F(OnlineTimingRateMeterTest, UnknownKindsAnswerZeroAndLeaveTheMeterAlone) {
  counter_->SetFrameworkTime(50'000);
  PlantMeter(kMeter, 1000);
  PlantU32(kMeter + kTotal, 77);
  PlantU64(kMeter + kLast, 400);
  // The last time stays 400 although the clock reads 50,000, so an unknown kind must be turned
  // down before the meter takes a sample.
  for (const uint32_t kind : {0u, 6u, 0xFFFFFFFFu}) {
    EXPECT_EQ(strings::RateMeterStatistic(kMeter, kind), 0u) << kind;
    EXPECT_EQ(ReadU64(kMeter + kLast), 400u);
    EXPECT_EQ(ReadU32(kMeter + kTotal), 77u);
  }
}

TEST_F(OnlineTimingRateMeterTest, AMeterIdleForAWindowHasAnEmptyWindowSum) {
  counter_->SetFrameworkTime(50'000);
  PlantMeter(kMeter, 1000);
  PlantU32(kMeter + kBuckets + 8, 9);
  PlantU32(kMeter + kSum, 9);
  // The gap is 50,000 - 48,000 = 2,000 ms, twice the window, so the planted 9 is out of date.
  PlantU64(kMeter + kLast, 48'000);
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterWindowSum), 0u);
  // The bucket itself must be emptied, not just the sum reported as 0.
  EXPECT_EQ(ReadU32(kMeter + kBuckets + 8), 0u);
}

TEST_F(OnlineTimingRateMeterTest, TheTotalIsReadWithoutChangeAndTheSampleTimeMoves) {
  counter_->SetFrameworkTime(50'000);
  PlantMeter(kMeter, 1000);
  PlantU32(kMeter + kTotal, 1234);
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterTotal), 1234u);
  EXPECT_EQ(ReadU32(kMeter + kTotal), 1234u);
  // Reading a statistic writes to the meter: the last time goes from 0 to the current clock.
  EXPECT_EQ(ReadU64(kMeter + kLast), 50'000u);
}

TEST_F(OnlineTimingRateMeterTest, ExtremesAreTheRecordedFields) {
  counter_->SetFrameworkTime(50'000);
  PlantMeter(kMeter, 1000);
  // The minimum starts above 0, so the zero sample taken by the read shows as 3 becoming 0, while
  // the maximum of 900 stands.
  PlantU32(kMeter + kMin, 3);
  PlantU32(kMeter + kMax, 900);
  // The zero sample finds an empty window (sum 0) more than a window after the start.
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterMinimum), 0u);
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterMaximum), 900u);
}

TEST_F(OnlineTimingRateMeterTest, TheAverageIsTheTotalPerWholeWindowRounded) {
  struct Case {
    uint32_t total;
    uint64_t elapsed;
    uint32_t expected;
  };
  // 30 over 3 whole windows is 10; 35 over 3 is 11.67, rounded 12; 25 over 2 is 12.5, 13;
  // no whole window yet gives the average 0.0, rounded 0.
  for (const Case c :
       {Case{30, 3'500, 10}, Case{35, 3'000, 12}, Case{25, 2'999, 13}, Case{30, 1'000, 0}}) {
    counter_->SetFrameworkTime(100'000);
    // Planted afresh for each case because a read alters the meter. The edge matters: 3,000 ms
    // counts as three windows, but exactly 1,000 ms still expects 0. The 12.5 case expects 13, so
    // a half goes up and not to the even number.
    PlantMeter(kMeter, 100'000 - c.elapsed);
    PlantU32(kMeter + kTotal, c.total);
    EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterAveragePerWindow), c.expected)
        << c.total << " over " << c.elapsed;
  }
}

TEST_F(OnlineTimingRateMeterTest, AWindowOfZeroCountsMillisecondWindows) {
  counter_->SetFrameworkTime(100'000);
  // With a window of 0 the 40 ms elapsed count as 40 windows, so a total of 80 averages 2.
  PlantMeter(kMeter, 100'000 - 40, 0);
  PlantU32(kMeter + kTotal, 80);
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterAveragePerWindow), 2u);
  EXPECT_EQ(strings::RateMeterStatistic(kMeter, strings::kRateMeterWindowSum), 0u);
}

// A plain C++ cast is undefined for NaN and for values out of range, so these results have to be
// fixed explicitly. NaN gives the minimum, and 9.3e18 is finite but above 2^63 (about 9.22e18), so
// it gives the maximum.
TEST_F(OnlineTimingRateMeterTest, TruncationSaturates) {
  EXPECT_EQ(strings::TruncateToInt64Saturating(10.9f), 10);
  EXPECT_EQ(strings::TruncateToInt64Saturating(-10.9f), -10);
  EXPECT_EQ(strings::TruncateToInt64Saturating(std::nanf("")), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(strings::TruncateToInt64Saturating(std::numeric_limits<float>::infinity()),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(strings::TruncateToInt64Saturating(9.3e18f), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(strings::TruncateToInt64Saturating(-std::numeric_limits<float>::infinity()),
            std::numeric_limits<int64_t>::min());
}

TEST_F(OnlineTimingRateMeterTest, UncountingACountAtTheSameTimeRestoresBucketAndTotal) {
  PlantMeter(kMeter, 0);
  // The time is passed in, so this case sets no clock. Uncounting has to use the time of the count
  // it takes back.
  strings::RateMeterCount(kMeter, 4, 2'050);
  const uint32_t bucket = ReadU32(kMeter + kBuckets);
  const uint32_t total = ReadU32(kMeter + kTotal);
  strings::RateMeterCount(kMeter, 5, 2'050);
  EXPECT_EQ(ReadU32(kMeter + kTotal), total + 5);
  strings::RateMeterUncount(kMeter, 5, 2'050);
  EXPECT_EQ(ReadU32(kMeter + kBuckets), bucket);
  EXPECT_EQ(ReadU32(kMeter + kTotal), total);
  EXPECT_EQ(total, 4u);
}

TEST_F(OnlineTimingRateMeterTest, TrafficStatsAddCountsIndicesUpToTwelve) {
  counter_->SetFrameworkTime(7'000);
  for (uint32_t i = 0; i < 13; ++i)
    PlantMeter(kStats + 112 * i, 0);
  // The word after the block must stay untouched by index 13.
  PlantU32(kStats + 13 * 112 + kTotal, 0xABCD);
  strings::TrafficStatsAdd(kStats, 12, 6);
  EXPECT_EQ(ReadU32(kStats + 12 * 112 + kTotal), 6u);
  // TrafficStatsAdd takes no time argument; the meter is stamped from the framework clock.
  EXPECT_EQ(ReadU64(kStats + 12 * 112 + kLast), 7'000u);
  strings::TrafficStatsAdd(kStats, 13, 6);
  EXPECT_EQ(ReadU32(kStats + 13 * 112 + kTotal), 0xABCDu);
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(ReadU32(kStats + 112 * i + kTotal), 0u) << i;
}

TEST_F(OnlineTimingRateMeterTest, TrafficStatsResetRestartsEveryMeterAndKeepsItsIdentity) {
  counter_->SetFrameworkTime(9'000);
  for (uint32_t i = 0; i < 13; ++i) {
    const uint32_t meter = kStats + 112 * i;
    // The factor runs from 1 to 13, so each word is nonzero and none is all ones. A field the
    // reset skips therefore cannot pass for a cleared one or for an empty minimum.
    for (uint32_t w = 0; w < 112; w += 4)
      PlantU32(meter + w, 0x11111111 * (i % 15 + 1));
    // Written after the fill, which would overwrite them. Serial, name and window differ from
    // meter to meter, so values moved between meters would show.
    PlantU32(meter + kSerial, 100 + i);
    PlantU32(meter + kName, 0x82700000 + i);
    PlantU64(meter + kWindow, 2000 + i);
    PlantU8(meter + kFlags, 1);
  }
  strings::TrafficStatsReset(kStats);
  for (uint32_t i = 0; i < 13; ++i) {
    const uint32_t meter = kStats + 112 * i;
    for (uint32_t b = 0; b < 10; ++b)
      EXPECT_EQ(ReadU32(meter + kBuckets + 4 * b), 0u);
    EXPECT_EQ(ReadU32(meter + kSum), 0u);
    EXPECT_EQ(ReadU32(meter + kTotal), 0u);
    EXPECT_EQ(ReadU32(meter + kMax), 0u);
    EXPECT_EQ(ReadU32(meter + kMin), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU64(meter + kLast), 0u);
    // The start becomes the time of the reset, so averages count windows from here, while the last
    // sample time goes back to 0.
    EXPECT_EQ(ReadU64(meter + kStart), 9'000u);
    EXPECT_EQ(ReadU32(meter + kSerial), 100u + i);
    EXPECT_EQ(ReadU32(meter + kName), 0x82700000u + i);
    EXPECT_EQ(ReadU64(meter + kWindow), 2000u + i);
    EXPECT_EQ(ReadU8(meter + kFlags), 1u);
  }
}

}  // namespace
