// Rate meters: the ten-bucket window, the total, the window's extremes and the average.
#include <array>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/core_runtime/statistics/rate_meter.h"

namespace {

namespace cr = tavo::online::core_runtime;

constexpr uint32_t kMeter = 0x82600000;  // 112 bytes
constexpr uint32_t kBuckets = 20, kMin = 60, kMax = 64, kSum = 68, kTotal = 72, kLast = 80,
                   kStart = 88, kWindow = 96;

class RateMeterTest : public OnlineTest {
 protected:
  // A meter as its constructor leaves it, started at `start`.
  void PlantMeter(uint64_t start, uint64_t window = 1000) {
    for (uint32_t i = 0; i < 112; i += 4)
      PlantU32(kMeter + i, 0);
    PlantU32(kMeter + kMin, 0xFFFFFFFF);
    PlantU64(kMeter + kStart, start);
    PlantU64(kMeter + kWindow, window);
  }
  uint32_t Bucket(uint32_t i) { return ReadU32(kMeter + kBuckets + 4 * i); }
  void PlantBuckets(const std::array<uint32_t, 10>& values) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 10; ++i) {
      PlantU32(kMeter + kBuckets + 4 * i, values[i]);
      sum += values[i];
    }
    PlantU32(kMeter + kSum, sum);
  }
  std::array<uint32_t, 10> Buckets() {
    std::array<uint32_t, 10> values{};
    for (uint32_t i = 0; i < 10; ++i)
      values[i] = Bucket(i);
    return values;
  }
};

using Buckets10 = std::array<uint32_t, 10>;

TEST_F(RateMeterTest, TheFirstUpdateClearsEveryBucketAndAddsToTheBucketOfItsTime) {
  PlantMeter(0);
  PlantBuckets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  cr::RateMeterAdd(kMeter, 1234, 7);
  EXPECT_EQ(Buckets(), (Buckets10{0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadU32(kMeter + kTotal), 7u);
  EXPECT_EQ(ReadU32(kMeter + kSum), 7u);
  EXPECT_EQ(ReadU64(kMeter + kLast), 1234u);
}

TEST_F(RateMeterTest, BucketsPassedSinceTheLastUpdateAreCleared) {
  struct Case {
    const char* name;
    uint64_t last;
    uint64_t now;
    Buckets10 after;  // before adding 100 at now
  };
  const Buckets10 start{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Case cases[] = {
      {"same bucket", 1230, 1290, start},
      {"forward", 1230, 1550, {1, 2, 3, 0, 0, 0, 7, 8, 9, 10}},
      {"wrapped past nine", 1850, 2150, {0, 0, 3, 4, 5, 6, 7, 8, 9, 0}},
      {"a whole window", 1230, 2230, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"more than a window", 1230, 9999, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Less than a window, but ten bucket numbers on: the indices are equal, nothing cleared.
      {"ten buckets on", 199, 1100, start},
  };
  for (const Case& c : cases) {
    PlantMeter(0);
    PlantBuckets(start);
    PlantU64(kMeter + kLast, c.last);
    cr::RateMeterAdd(kMeter, c.now, 100);
    Buckets10 expected = c.after;
    expected[c.now / 100 % 10] += 100;
    EXPECT_EQ(Buckets(), expected) << c.name;
    uint32_t sum = 0;
    for (const uint32_t b : expected)
      sum += b;
    EXPECT_EQ(ReadU32(kMeter + kSum), sum) << c.name;
    EXPECT_EQ(ReadU32(kMeter + kTotal), 100u) << c.name;
  }
}

TEST_F(RateMeterTest, ReadersUpdateFirst) {
  PlantMeter(0);
  cr::RateMeterAdd(kMeter, 5000, 3);
  cr::RateMeterAdd(kMeter, 5050, 4);  // same bucket: 7
  EXPECT_EQ(Bucket(0), 7u);
  EXPECT_EQ(cr::RateMeterWindowSum(kMeter, 5400), 7u);
  EXPECT_EQ(cr::RateMeterTotal(kMeter, 5900), 7u);
  // A window after the last update the window is empty and the total stays.
  EXPECT_EQ(cr::RateMeterWindowSum(kMeter, 6900), 0u);
  EXPECT_EQ(ReadU32(kMeter + kTotal), 7u);
  EXPECT_EQ(ReadU64(kMeter + kLast), 6900u);
}

TEST_F(RateMeterTest, ExtremesAreRecordedOnlyMoreThanAWindowAfterTheStart) {
  PlantMeter(10000);
  cr::RateMeterAdd(kMeter, 10500, 50);
  EXPECT_EQ(cr::RateMeterMinimum(kMeter, 10900), 0xFFFFFFFFu);
  EXPECT_EQ(cr::RateMeterMaximum(kMeter, 11000), 0u);  // exactly a window: nothing recorded
  EXPECT_EQ(cr::RateMeterMaximum(kMeter, 11001), 50u);
  EXPECT_EQ(ReadU32(kMeter + kMin), 50u);
  cr::RateMeterAdd(kMeter, 11100, 30);  // 50 + 30 in the window
  EXPECT_EQ(cr::RateMeterMaximum(kMeter, 11150), 80u);
  EXPECT_EQ(cr::RateMeterMinimum(kMeter, 11150), 50u);
  EXPECT_EQ(cr::RateMeterMinimum(kMeter, 12200), 0u);  // an empty window
  EXPECT_EQ(ReadU32(kMeter + kMax), 80u);
}

TEST_F(RateMeterTest, AddingTheTwosComplementUndoesAnAmount) {
  PlantMeter(0);
  cr::RateMeterAdd(kMeter, 3000, 10);
  cr::RateMeterAdd(kMeter, 3010, 25);
  cr::RateMeterAdd(kMeter, 3020, static_cast<uint32_t>(-25));
  EXPECT_EQ(ReadU32(kMeter + kTotal), 10u);
  EXPECT_EQ(Bucket(0), 10u);
  EXPECT_EQ(ReadU32(kMeter + kSum), 10u);
  cr::RateMeterAdd(kMeter, 3030, static_cast<uint32_t>(-11));  // below zero wraps
  EXPECT_EQ(ReadU32(kMeter + kTotal), 0xFFFFFFFFu);
}

TEST_F(RateMeterTest, AverageIsTheTotalPerWholeWindowSinceTheStart) {
  PlantMeter(1000);
  cr::RateMeterAdd(kMeter, 1500, 500);
  EXPECT_EQ(cr::RateMeterAverage(kMeter, 2000), cr::kRateMeterAverageBeforeWindow);  // one window
  EXPECT_EQ(cr::RateMeterAverage(kMeter, 3500), 250.0f);  // 2,500 ms: two whole windows
  EXPECT_EQ(cr::RateMeterAverage(kMeter, 4000), 500.0f / 3.0f);
  EXPECT_EQ(ReadU32(kMeter + kTotal), 500u);
}

TEST_F(RateMeterTest, AWindowBelowTenMillisecondsUsesOneMillisecondBuckets) {
  PlantMeter(0, 5);
  cr::RateMeterAdd(kMeter, 13, 2);
  EXPECT_EQ(Bucket(3), 2u);
  EXPECT_EQ(cr::RateMeterAverage(kMeter, 20), 2.0f / 4.0f);
  PlantMeter(0, 0);
  cr::RateMeterAdd(kMeter, 7, 3);
  EXPECT_EQ(Bucket(7), 3u);
  EXPECT_EQ(cr::RateMeterAverage(kMeter, 6), 3.0f / 6.0f);
}

TEST_F(RateMeterTest, UpdatesFromTwoThreadsAreSerialisedByTheStatisticsLock) {
  PlantMeter(0);
  cr::RateMeterAdd(kMeter, 5000, 0);
  constexpr uint32_t kRounds = 20000;
  auto work = [] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    for (uint32_t i = 0; i < kRounds; ++i)
      cr::RateMeterAdd(kMeter, 5000, 1);
  };
  std::thread first(work);
  std::thread second(work);
  first.join();
  second.join();
  EXPECT_EQ(ReadU32(kMeter + kTotal), 2 * kRounds);
  EXPECT_EQ(Bucket(0), 2 * kRounds);
  EXPECT_EQ(ReadU32(kMeter + kSum), 2 * kRounds);
}


// Updates at the time of the last one clear nothing (also a meter whose buckets were planted
// beside it), and updates made together under one lock leave each meter as separate adds would.
TEST_F(RateMeterTest, UpdatesAtTheSameTimeClearNothingAndTogetherMatchSeparateAdds) {
  PlantMeter(0);
  PlantBuckets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  PlantU64(kMeter + kLast, 5320);
  cr::RateMeterAdd(kMeter, 5320, 5);  // bucket 3 of a window of 1000
  EXPECT_EQ(Buckets(), (Buckets10{1, 2, 3, 9, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ReadU32(kMeter + kSum), 60u);
  EXPECT_EQ(ReadU32(kMeter + kTotal), 5u);
  // Planted again beside a second meter: three additions together, then the same one by one.
  constexpr uint32_t kOther = kMeter + 0x100;
  const auto plant_both = [&] {
    PlantMeter(0);
    PlantBuckets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    PlantU64(kMeter + kLast, 5320);
    for (uint32_t i = 0; i < 112; i += 4)
      PlantU32(kOther + i, ReadU32(kMeter + i));
  };
  plant_both();
  const std::array<cr::RateMeterAddition, 3> together{{{kMeter, 5}, {0, 9}, {kOther, 1}}};
  cr::RateMeterAddEach(together, 5710);
  const Buckets10 after = Buckets();
  std::array<uint32_t, 28> other{};
  for (uint32_t i = 0; i < 28; ++i)
    other[i] = ReadU32(kOther + 4 * i);
  EXPECT_EQ(after, (Buckets10{1, 2, 3, 4, 0, 0, 0, 5, 9, 10}));  // 4 to 7 passed
  plant_both();
  cr::RateMeterAdd(kMeter, 5710, 5);
  cr::RateMeterAdd(kOther, 5710, 1);
  EXPECT_EQ(Buckets(), after);
  for (uint32_t i = 0; i < 28; ++i)
    EXPECT_EQ(ReadU32(kOther + 4 * i), other[i]) << "word " << i;
}

// Times past 32 bits pick their bucket from the whole 64-bit quotient: (2^32 + 250) / 100 is
// 42,949,675, bucket 5; 350 ms later (42,949,678) buckets 6 to 8 have passed.
TEST_F(RateMeterTest, TimesPastThirtyTwoBitsUseTheWholeQuotient) {
  constexpr uint64_t kLate = (uint64_t{1} << 32) + 250;
  PlantMeter(kLate - 5000);
  cr::RateMeterAdd(kMeter, kLate, 3);
  EXPECT_EQ(Buckets(), (Buckets10{0, 0, 0, 0, 0, 3, 0, 0, 0, 0}));
  PlantBuckets({1, 1, 1, 1, 1, 3, 1, 1, 1, 1});
  cr::RateMeterAdd(kMeter, kLate + 350, 2);
  EXPECT_EQ(Buckets(), (Buckets10{1, 1, 1, 1, 1, 3, 0, 0, 2, 1}));
}

}  // namespace
