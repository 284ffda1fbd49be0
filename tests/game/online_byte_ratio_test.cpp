// The byte-ratio statistic: the fixed value before samples, then the second total over the first.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/diagnostics/byte_ratio.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kStats = 0x82600000;
constexpr uint32_t kFirst = 0x82600200;
constexpr uint32_t kSecond = 0x82600400;

class ByteRatioTest : public OnlineTest {};

TEST_F(ByteRatioTest, ByteRatioIsTheFixedValueBeforeSamplesThenSecondOverFirst) {
  PlantU32(kStats, 0);
  PlantU32(kStats + 4, 0);
  EXPECT_EQ(fw::ByteRatio(kStats), 1.0f);
  // Buffers: RefCounted base, data, size (+12), capacity (+16); the second's size passes its
  // capacity and counts as the capacity.
  PlantU32(kFirst + 12, 100);
  PlantU32(kFirst + 16, 200);
  PlantU32(kSecond + 12, 90);
  PlantU32(kSecond + 16, 40);
  EXPECT_EQ(fw::ByteRatioAdd(kStats, kFirst, kSecond), 40u);
  EXPECT_EQ(ReadU32(kStats), 100u);
  EXPECT_FLOAT_EQ(fw::ByteRatio(kStats), 0.4f);
}

}  // namespace
