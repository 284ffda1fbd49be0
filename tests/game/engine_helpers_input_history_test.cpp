// The input history readers: an entry of a ring some steps back from its newest, and a counter
// over its divisor guarded by the image's 0.0.
#include <cmath>
#include <limits>

#include "engine/helpers/helpers_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace helpers = tavo::engine::helpers;

constexpr uint32_t kRing = 0x82600000;     // +0x10 capacity, +0x12 newest, +0x18 entries
constexpr uint32_t kEntries = 0x82600100;  // 12-byte entries: +0 word, +4 short
constexpr uint32_t kRecord = 0x82601000;   // +4 divisors, +8 counters
constexpr uint32_t kDivisors = 0x82601100;
constexpr uint32_t kCounters = 0x82601800;
constexpr uint32_t kZeroConstant = 0x82005390;

class InputHistoryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kZeroConstant, 0.0f);
  }
  void Ring(int16_t capacity, int16_t newest) {
    PlantU16(kRing + 0x10, static_cast<uint16_t>(capacity));
    PlantU16(kRing + 0x12, static_cast<uint16_t>(newest));
    PlantU32(kRing + 0x18, kEntries);
    for (uint32_t i = 0; i < 8; ++i) {
      PlantU32(kEntries + 12 * i, 0xA000 + i);
      PlantU16(kEntries + 12 * i + 4, static_cast<uint16_t>(0xB0 + i));
    }
  }
};

TEST_F(InputHistoryTest, EntriesStepsBackFromTheNewestWrapAroundTheRing) {
  Ring(4, 1);
  struct Case {
    int16_t back;
    uint32_t slot;
  };
  // (newest - back + capacity) modulo the capacity; beyond newest + capacity the remainder would
  // be negative and is taken into the ring as well.
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 3}, Case{3, 2}, Case{4, 1}, Case{5, 0},
                       Case{6, 3}, Case{10, 3}, Case{-1, 2}, Case{-5, 2}}) {
    EXPECT_EQ(helpers::kGetPadHistoryWord(kRing, c.back), 0xA000u + c.slot) << c.back;
    EXPECT_EQ(helpers::kGetPadHistoryShort(kRing, c.back), 0xB0u + c.slot) << c.back;
  }
}

TEST_F(InputHistoryTest, ACapacityOfZeroRaisesTheAssertion) {
  Ring(0, 0);
  const tavo::test::LogCapture capture;
  EXPECT_EQ(helpers::kGetPadHistoryWord(kRing, 1), 0u);
  EXPECT_EQ(helpers::kGetPadHistoryShort(kRing, 1), 0u);
  int traps = 0;
  for (const std::string& line : capture.Lines()) {
    traps += line.find("tw/td trap hit (type 22)") != std::string::npos;
  }
  EXPECT_EQ(traps, 2);
  Ring(-3, 0);  // a damaged capacity has no entries either
  EXPECT_EQ(helpers::kGetPadHistoryWord(kRing, 1), 0u);
}

TEST_F(InputHistoryTest, TheRatioOfACounterToItsDivisor) {
  PlantU32(kRecord + 4, kDivisors);
  PlantU32(kRecord + 8, kCounters);
  struct Case {
    int32_t divisor;
    int32_t counter;
    float result;
  };
  const Case cases[] = {{32767, 16000, 16000.0f / 32767.0f},
                        {4, -3, -0.75f},
                        {0, 5, 0.0f},
                        {-8, 5, 0.0f},
                        {1, 16777217, 16777216.0f}};
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    PlantU32(kDivisors + 16 + 12 * i, static_cast<uint32_t>(cases[i].divisor));
    PlantU32(kCounters + 4 * (i + 3), static_cast<uint32_t>(cases[i].counter));
  }
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(helpers::kGetCounterRatio(kRecord, i), cases[i].result) << i;
  }
  // The guard is the image's value: divisors not above it give it back.
  PlantFloat(kZeroConstant, 8.0f);
  EXPECT_EQ(helpers::kGetCounterRatio(kRecord, 0), 16000.0f / 32767.0f);
  EXPECT_EQ(helpers::kGetCounterRatio(kRecord, 1), 8.0f);
  PlantFloat(kZeroConstant, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(helpers::kGetCounterRatio(kRecord, 0)));
}

}  // namespace
