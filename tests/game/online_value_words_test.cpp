// The value words of 32 and 16 bits: wrapping arithmetic and comparisons on words planted in
// guest memory.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/values/value_halfword.h"
#include "online/foundation/values/value_word.h"

namespace {

namespace foundation = tavo::online::foundation;

// 32-bit words, apart.
constexpr uint32_t kA = 0x82600100;
constexpr uint32_t kB = 0x82600200;
constexpr uint32_t kC = 0x82600300;
// Neighbouring 16-bit values.
constexpr uint32_t kV = 0x82600000;
// Two bytes after kV, with no gap, so a store to kV wider than 16 bits would also change this
// value.
constexpr uint32_t kW = 0x82600002;
constexpr uint32_t kOut = 0x82600004;

class ValueWordsTest : public OnlineTest {};

TEST_F(ValueWordsTest, ValueWordsWrapModulo2To32) {
  foundation::ValueWordSet(kA, 0xFFFFFFFF);
  // 0xFFFFFFFF + 2 wraps to 1, and the sum is both returned and stored back in the word.
  EXPECT_EQ(foundation::ValueWordAdd(kA, 2), 1u);
  EXPECT_EQ(ReadU32(kA), 1u);
  // 1 - 3 wraps to 0xFFFFFFFE; the copy below relies on this result being stored in kA.
  EXPECT_EQ(foundation::ValueWordSubtract(kA, 3), 0xFFFFFFFEu);
  foundation::ValueWordCopy(kB, kA);
  EXPECT_EQ(foundation::ValueWordGet(kB), 0xFFFFFFFEu);
  EXPECT_TRUE(foundation::ValueWordEquals(kA, kB));
  foundation::ValueWordSum(kC, kA, 5);
  EXPECT_EQ(ReadU32(kC), 3u);
  // Destination and source are the same word here: 3 - 4 wraps to 0xFFFFFFFF.
  foundation::ValueWordDifference(kC, kC, 4);
  EXPECT_EQ(ReadU32(kC), 0xFFFFFFFFu);
  // The distance is the first word minus the second: 0xFFFFFFFE - 0xFFFFFFFF wraps to 0xFFFFFFFF,
  // while the opposite order would give 1.
  EXPECT_EQ(foundation::ValueWordDistance(kA, kC), 0xFFFFFFFFu);
  EXPECT_TRUE(foundation::ValueWordDiffers(kA, kC));
  foundation::ValueWordClear(kA);
  EXPECT_EQ(ReadU32(kA), 0u);
}

TEST_F(ValueWordsTest, HalfwordsWrapAndCompare) {
  PlantU16(kV, 0xFFFF);
  // The increment returns the address of the halfword, not its new value, which has wrapped to 0.
  EXPECT_EQ(foundation::ValueHalfwordIncrement(kV), kV);
  EXPECT_EQ(ReadU16(kV), 0u);
  foundation::ValueHalfwordSet(kV, 0xFFF0);
  EXPECT_EQ(foundation::ValueHalfwordGet(kV), 0xFFF0u);
  // 0xFFF0 + 0x20 is 0x10010, of which the low 16 bits, 0x10, are stored.
  foundation::ValueHalfwordSum(kOut, kV, 0x20);
  EXPECT_EQ(ReadU16(kOut), 0x10u);
  foundation::ValueHalfwordSum(kOut, kV, 0x00010010);  // the high half of n drops out
  EXPECT_EQ(ReadU16(kOut), 0u);
  foundation::ValueHalfwordCopy(kW, kV);
  EXPECT_EQ(ReadU16(kW), 0xFFF0u);
  EXPECT_TRUE(foundation::ValueHalfwordEquals(kV, kW));
  EXPECT_FALSE(foundation::ValueHalfwordDiffers(kV, kW));
  foundation::ValueHalfwordClear(kW);
  EXPECT_EQ(ReadU16(kW), 0u);
  EXPECT_FALSE(foundation::ValueHalfwordEquals(kV, kW));
  EXPECT_TRUE(foundation::ValueHalfwordDiffers(kV, kW));
  // Destroying leaves the stored value as it was.
  foundation::ValueHalfwordDestroy(kV);
  EXPECT_EQ(ReadU16(kV), 0xFFF0u);
  EXPECT_EQ(ReadU16(kV + 2), 0u);  // the neighbour untouched by the 16-bit writes
}

}  // namespace
