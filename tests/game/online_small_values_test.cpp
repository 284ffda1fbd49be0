// The 16-bit wrapping value, the entry ordered by a signed 64-bit key and the small free
// routines of the foundation, on records planted in guest memory.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/values/value_types.h"

namespace {

namespace foundation = tavo::online::foundation;

// Small records are planted at fixed guest addresses, changed by the foundation's routines and
// read back at literal offsets. The halfword records lie side by side, so a write wider than 16
// bits would show in the neighbour. The last test goes through a switch byte that outlives the
// call, so it needs the byte clear at the start and clears it again at the end.
constexpr uint32_t kV = 0x82600000;
constexpr uint32_t kW = 0x82600002;
constexpr uint32_t kOut = 0x82600004;

class SmallValuesTest : public OnlineTest {};

TEST_F(SmallValuesTest, HalfwordsWrapAndCompare) {
  PlantU16(kV, 0xFFFF);
  // 0xFFFF + 1 wraps to 0, and the call returns the record's address, not the new value.
  EXPECT_EQ(foundation::ValueHalfwordIncrement(kV), kV);
  EXPECT_EQ(ReadU16(kV), 0u);
  foundation::ValueHalfwordSet(kV, 0xFFF0);
  EXPECT_EQ(foundation::ValueHalfwordGet(kV), 0xFFF0u);
  // 0xFFF0 + 0x20 is 0x10010, of which the low 16 bits, 0x10, are kept. The sum goes to kOut and
  // kV keeps its value.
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
  // Destroying leaves the stored halfword as it was.
  foundation::ValueHalfwordDestroy(kV);
  EXPECT_EQ(ReadU16(kV), 0xFFF0u);
  EXPECT_EQ(ReadU16(kV + 2), 0u);  // the neighbour untouched by the 16-bit writes
}

TEST_F(SmallValuesTest, KeyedEntriesOrderBySignedKey) {
  constexpr uint32_t kA = 0x82600100;
  constexpr uint32_t kB = 0x82600200;
  // The fill makes each cleared word visible and shows that the gap at +4 is skipped.
  for (uint32_t offset = 0; offset < 24; offset += 4)
    PlantU32(kA + offset, 0xEEEEEEEE);
  foundation::KeyedEntryClear(kA);
  // The word is at +0, the 64-bit key at +8 and the 64-bit value at +16.
  for (uint32_t offset : {0u, 8u, 12u, 16u, 20u})
    EXPECT_EQ(ReadU32(kA + offset), 0u) << offset;
  EXPECT_EQ(ReadU32(kA + 4), 0xEEEEEEEEu);  // the alignment gap
  foundation::KeyedEntrySetWord(kA, 0x12345678);
  EXPECT_EQ(foundation::KeyedEntryGetWord(kA), 0x12345678u);
  foundation::KeyedEntrySetValue(kA, 0x0102030405060708);
  EXPECT_EQ(ReadU64(kA + 16), 0x0102030405060708u);
  PlantU64(kA + 8, 0xFFFFFFFFFFFFFFFF);  // -1
  foundation::KeyedEntryClear(kB);
  // Signed, -1 sorts before the cleared key 0. An unsigned compare would make it the largest key
  // and turn both answers round.
  EXPECT_TRUE(foundation::KeyedEntryLess(kA, kB));
  EXPECT_FALSE(foundation::KeyedEntryLess(kB, kA));
  // The order is strict: an entry is not less than itself.
  EXPECT_FALSE(foundation::KeyedEntryLess(kA, kA));
  foundation::KeyedEntryGetKey(kOut, kA);
  EXPECT_EQ(ReadU64(kOut), 0xFFFFFFFFFFFFFFFFu);
}

TEST_F(SmallValuesTest, ByteSumAndPackHalves) {
  struct Case {
    uint32_t x;
    uint8_t sum;
  };
  // The four bytes are added modulo 256: 4 x 0xFF is 0x3FC, which leaves 0xFC. The planted 0x77
  // shows that a sum of 0 is really written.
  for (const Case& c : {Case{0x01020304, 10}, Case{0xFFFFFFFF, 0xFC}, Case{0, 0}}) {
    PlantU8(kOut, 0x77);
    foundation::ByteSum(kOut, c.x);
    EXPECT_EQ(ReadU8(kOut), c.sum) << c.x;
  }
  // The second argument becomes the high half. The first is cut to 16 bits, so 0x10000 adds
  // nothing below and only 1 << 16 is left.
  EXPECT_EQ(foundation::PackHalves(0x1234, 0x5678), 0x56781234u);
  EXPECT_EQ(foundation::PackHalves(0x10000, 1), 0x10000u);
}

TEST_F(SmallValuesTest, TableEntryAndTheActiveCodeSet) {
  constexpr uint32_t kTable = 0x82600300;
  // Entries are 8 bytes apart and 12 is the last valid index: 12 x 8 is 96.
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 0), kTable);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 12), kTable + 96);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, 13), 0u);
  EXPECT_EQ(foundation::TableEntry<8>(kTable, -1), 0u);
  // The index must be checked before it is scaled: INT32_MIN x 8 wraps to 0 in 32 bits and would
  // give the table's own address.
  EXPECT_EQ(foundation::TableEntry<8>(kTable, INT32_MIN), 0u);
  // The set is 1 to 4, 6 and 7, with a hole at 5, so a plain range test would not do.
  const bool expected[] = {false, true, true, true, true, false, true, true, false, false};
  for (uint32_t code = 0; code < 10; ++code) {
    EXPECT_EQ(foundation::CodeInActiveSet(code), expected[code]) << code;
  }
  EXPECT_FALSE(foundation::CodeInActiveSet(0xFFFFFFFF));
}

TEST_F(SmallValuesTest, TheSwitchedLimitFollowsSwitchByteOne) {
  EXPECT_EQ(foundation::SwitchedLimit(), 29u);
  foundation::SetSwitchByte1(1);
  EXPECT_EQ(foundation::SwitchedLimit(), 31u);
  // Any nonzero byte selects 31, including one that is negative when read as signed.
  foundation::SetSwitchByte1(0x80);
  EXPECT_EQ(foundation::SwitchedLimit(), 31u);
  foundation::SetSwitchByte1(0);
  EXPECT_EQ(foundation::SwitchedLimit(), 29u);
}

}  // namespace
