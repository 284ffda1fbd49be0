// Pool sets: set selection with the published array bases, the move to the next set and its end,
// default counts, positions saved, restored, reset and cleared, and the shared record addresses.
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kEntries = 0x82BD0680;
constexpr uint32_t kSetWord = 0x82885FBC;
constexpr uint32_t kCurrentWords = 0x82BCF124;

constexpr uint32_t EntryAt(uint32_t set, uint32_t i) {
  return kEntries + 260 * set + 20 * i;
}
// Array j's base in set s.
constexpr uint32_t SetTable(uint32_t j, uint32_t set) {
  return 0x82BCF160 + 0x1A0 * j + 4 * set;
}

class PoolSetsTest : public ObjectServicesTest {
 protected:
  // Every array base of the set: 0x1000 * (set + 1) + j.
  void PlantSet(uint32_t set) {
    for (uint32_t j = 0; j < 13; ++j)
      PlantU32(SetTable(j, set), 0x1000 * (set + 1) + j);
  }
  void ExpectCurrentWordsOf(uint32_t set) {
    for (uint32_t j = 0; j < 13; ++j)
      EXPECT_EQ(ReadU32(kCurrentWords + 4 * j), 0x1000 * (set + 1) + j) << "array " << j;
  }
};

TEST_F(PoolSetsTest, SelectPoolSetPublishesTheThirteenBasesAndTakesTheLowByte) {
  PlantSet(7);
  kSelectElementPools(0x1207);  // low 8 bits: set 7
  ExpectCurrentWordsOf(7);
  EXPECT_EQ(ReadU32(kSetWord), 7u);
  EXPECT_EQ(kGetCurrentPoolSet(), 7u);
}

TEST_F(PoolSetsTest, SelectNextPoolSetMovesOnOnlyToASetWithACount) {
  PlantSet(3);
  PlantSet(4);
  PlantSet(5);
  PlantU32(EntryAt(5, 0) + 8, 9);  // set 5 has a count, set 4 none
  kSelectElementPools(3);
  EXPECT_EQ(kSelectNextPoolSet(), 0u);
  EXPECT_EQ(ReadU32(kSetWord), 4u);
  ExpectCurrentWordsOf(3);  // still set 3's bases
  EXPECT_EQ(kSelectNextPoolSet(), 1u);
  EXPECT_EQ(ReadU32(kSetWord), 5u);
  ExpectCurrentWordsOf(5);
}

// At the last set the word stays a valid set id (it was left at 100).
TEST_F(PoolSetsTest, SelectNextPoolSetAtTheLastSetKeepsTheSetWord) {
  PlantSet(99);
  kSelectElementPools(99);
  EXPECT_EQ(kSelectNextPoolSet(), 0u);
  EXPECT_EQ(ReadU32(kSetWord), 99u);
  ExpectCurrentWordsOf(99);
  PlantU32(EntryAt(99, 2), 0xABCD);
  EXPECT_EQ(kGetCurrentPoolPointer(2), 0xABCDu);
}

TEST_F(PoolSetsTest, SetPoolCountDefaultFillsOnlyAnUnsetCount) {
  PlantU32(EntryAt(2, 4) + 8, 5);
  kSetPoolCountDefault(2, 4, 40);
  kSetPoolCountDefault(2, 5, 40);
  EXPECT_EQ(ReadU32(EntryAt(2, 4) + 8), 5u);
  EXPECT_EQ(ReadU32(EntryAt(2, 5) + 8), 40u);
}

TEST_F(PoolSetsTest, PositionsAreSavedRestoredResetAndCleared) {
  PlantU32(kSetWord, 6);
  for (uint32_t i = 0; i < 13; ++i) {
    PlantU32(EntryAt(6, i) + 0, 100 + i);
    PlantU32(EntryAt(6, i) + 4, 200 + i);
    PlantU32(EntryAt(6, i) + 12, 300 + i);
  }
  kSavePoolPositions();
  EXPECT_EQ(ReadU32(EntryAt(6, 12) + 16), 212u);
  PlantU32(EntryAt(6, 12) + 4, 1);
  kRestorePoolPositions();
  EXPECT_EQ(ReadU32(EntryAt(6, 12) + 4), 212u);
  EXPECT_EQ(ReadU32(EntryAt(6, 12) + 0), 212u);

  kResetPoolPositions(0);  // bases kept, copied into +0 and +4 of every set
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 12), 303u);
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 4), 303u);
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 0), 303u);
  kResetPoolPositions(1);
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 12), 0u);
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 4), 0u);
  EXPECT_EQ(ReadU32(EntryAt(6, 3) + 0), 0u);

  PlantU32(EntryAt(99, 12) + 8, 7);
  PlantU32(EntryAt(99, 12) + 16, 7);
  kClearPoolSets();
  EXPECT_EQ(ReadU32(EntryAt(99, 12) + 8), 0u);
  EXPECT_EQ(ReadU32(EntryAt(99, 12) + 16), 0u);
  EXPECT_EQ(ReadU32(EntryAt(6, 0) + 16), 0u);
}

TEST_F(PoolSetsTest, RecordAddressesAndTheAnimationForward) {
  EXPECT_EQ(kGetPoolRecord16(0), 0x82BCEF20u);
  EXPECT_EQ(kGetPoolRecord16(3), 0x82BCEF50u);
  int fills = 0;
  RegisterDouble<void()>(0x8213F860, [&] { ++fills; });
  kForwardToAnimationStep();
  EXPECT_EQ(fills, 1);
}

}  // namespace
}  // namespace tavo::engine::objects::test
