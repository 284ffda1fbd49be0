// The entry ordered by a signed 64-bit key, on records planted in guest memory.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/values/keyed_entry.h"

namespace {

namespace foundation = tavo::online::foundation;

constexpr uint32_t kOut = 0x82600004;

class KeyedEntryTest : public OnlineTest {};

// Filling the entry with 0xEE first makes the cleared words show: +0 and the four words of the
// 64-bit key at +8 and value at +16 turn to 0, while the word at +4 keeps its filling.
TEST_F(KeyedEntryTest, KeyedEntriesOrderBySignedKey) {
  constexpr uint32_t kA = 0x82600100;
  constexpr uint32_t kB = 0x82600200;
  for (uint32_t offset = 0; offset < 24; offset += 4)
    PlantU32(kA + offset, 0xEEEEEEEE);
  foundation::KeyedEntryClear(kA);
  for (uint32_t offset : {0u, 8u, 12u, 16u, 20u})
    EXPECT_EQ(ReadU32(kA + offset), 0u) << offset;
  EXPECT_EQ(ReadU32(kA + 4), 0xEEEEEEEEu);  // the alignment gap
  foundation::KeyedEntrySetWord(kA, 0x12345678);
  EXPECT_EQ(foundation::KeyedEntryGetWord(kA), 0x12345678u);
  foundation::KeyedEntrySetValue(kA, 0x0102030405060708);
  EXPECT_EQ(ReadU64(kA + 16), 0x0102030405060708u);
  PlantU64(kA + 8, 0xFFFFFFFFFFFFFFFF);  // -1
  foundation::KeyedEntryClear(kB);
  // The key at +8 compares as signed: all ones is -1 and comes before the cleared key 0, where an
  // unsigned comparison would give the reverse.
  EXPECT_TRUE(foundation::KeyedEntryLess(kA, kB));
  EXPECT_FALSE(foundation::KeyedEntryLess(kB, kA));
  // The order is strict, so an entry is not less than itself.
  EXPECT_FALSE(foundation::KeyedEntryLess(kA, kA));
  foundation::KeyedEntryGetKey(kOut, kA);
  EXPECT_EQ(ReadU64(kOut), 0xFFFFFFFFFFFFFFFFu);
}

}  // namespace
