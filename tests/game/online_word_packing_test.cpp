// The byte sum of a word and the packing of two halves.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/values/word_packing.h"

namespace {

namespace foundation = tavo::online::foundation;

constexpr uint32_t kOut = 0x82600004;

class WordPackingTest : public OnlineTest {};

TEST_F(WordPackingTest, ByteSumAndPackHalves) {
  struct Case {
    uint32_t x;
    uint8_t sum;
  };
  // Four 0xFF bytes add up to 0x3FC, of which the u8 result keeps 0xFC.
  for (const Case& c : {Case{0x01020304, 10}, Case{0xFFFFFFFF, 0xFC}, Case{0, 0}}) {
    // No case expects 0x77, so a sum that is never written fails, even for the zero word.
    PlantU8(kOut, 0x77);
    foundation::ByteSum(kOut, c.x);
    EXPECT_EQ(ReadU8(kOut), c.sum) << c.x;
  }
  EXPECT_EQ(foundation::PackHalves(0x1234, 0x5678), 0x56781234u);
  // The second half alone gives 0x10000; adding the first's bit 16 would give 0x20000.
  EXPECT_EQ(foundation::PackHalves(0x10000, 1), 0x10000u);
}

}  // namespace
