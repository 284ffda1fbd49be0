// The service's small record routines: a u32 map's entry set (made when absent, replaced when
// present), the list pair with its lock and the map followed by a value, each torn down with
// every block back. Literal offsets: a tree or list {head +0, count +4}; the pair's second list
// +8, its lock +16 (section +0, tag +8 of the lock); the map's value +8.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/remote_calls/service_objects/small_service_routines.h"

namespace {

namespace rc = tavo::online::remote_calls;

constexpr uint32_t kMap = 0x82850000;
constexpr uint32_t kPair = 0x82850100;
constexpr uint32_t kObject = 0x82850200;

class OnlineSmallServiceRoutinesTest : public OnlineTest {
 protected:
  // The allocator's first use makes state that lasts the generation: made before any count.
  void SetUp() override {
    OnlineTest::SetUp();
    rc::ConstructListPairWithLock(kPair);
    rc::DestroyListPairWithLock(kPair);
    rc::ConstructMapWithValue(kObject, 0);
    rc::SetMapEntry(kObject, 1, 1);
    rc::DestroyU32Map(kObject);
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  static uint32_t Lookup(uint32_t map, uint32_t key) {
    uint32_t value = 0xFFFFFFFF;
    EXPECT_TRUE(rc::FindMapEntry(map, key, &value)) << key;
    return value;
  }
};

TEST_F(OnlineSmallServiceRoutinesTest, SetMapEntryMakesAnAbsentEntryAndReplacesAPresentOne) {
  const uint32_t blocks = LiveBlocks();
  rc::ConstructMapWithValue(kObject, 0x5A5A5A5A);
  EXPECT_EQ(ReadU32(kObject + 8), 0x5A5A5A5Au);
  EXPECT_NE(ReadU32(kObject), 0u);
  EXPECT_EQ(ReadU32(kObject + 4), 0u);
  struct Step {
    uint32_t key, value, count;
  };
  // Keys ordered unsigned: 0x80000000 after 7.
  for (const Step s : {Step{7, 70, 1}, Step{0x80000000, 1, 2}, Step{3, 30, 3}, Step{7, 71, 3},
                       Step{0, 0, 4}, Step{0x80000000, 2, 4}}) {
    EXPECT_TRUE(rc::SetMapEntry(kObject, s.key, s.value));
    EXPECT_EQ(ReadU32(kObject + 4), s.count);
  }
  EXPECT_EQ(Lookup(kObject, 7), 71u);
  EXPECT_EQ(Lookup(kObject, 3), 30u);
  EXPECT_EQ(Lookup(kObject, 0), 0u);
  EXPECT_EQ(Lookup(kObject, 0x80000000), 2u);
  uint32_t untouched = 9;
  EXPECT_FALSE(rc::FindMapEntry(kObject, 4, &untouched));
  EXPECT_EQ(untouched, 9u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x5A5A5A5Au);  // the value after the map is its own
  rc::DestroyU32Map(kObject);
  EXPECT_EQ(ReadU32(kObject), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineSmallServiceRoutinesTest, AMapWithoutItsHeadRefusesTheEntry) {
  PlantU32(kMap, 0);
  PlantU32(kMap + 4, 0);
  const uint32_t blocks = LiveBlocks();
  EXPECT_FALSE(rc::SetMapEntry(kMap, 1, 2));
  EXPECT_EQ(ReadU32(kMap + 4), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(OnlineSmallServiceRoutinesTest, TheListPairHasTwoEmptyListsAndALockTaggedZero) {
  const uint32_t blocks = LiveBlocks();
  for (uint32_t offset = 0; offset < 36; offset += 4) PlantU32(kPair + offset, 0xCCCCCCCC);
  EXPECT_EQ(rc::ConstructListPairWithLock(kPair), kPair);
  EXPECT_NE(ReadU32(kPair + 0), 0u);
  EXPECT_EQ(ReadU32(kPair + 4), 0u);
  EXPECT_NE(ReadU32(kPair + 8), 0u);
  EXPECT_EQ(ReadU32(kPair + 12), 0u);
  EXPECT_NE(ReadU32(kPair + 0), ReadU32(kPair + 8));
  EXPECT_NE(ReadU32(kPair + 16), 0u);      // its critical section
  EXPECT_EQ(ReadU32(kPair + 16 + 8), 0u);  // tag 0
  rc::DestroyListPairWithLock(kPair);
  EXPECT_EQ(LiveBlocks(), blocks);
}

}  // namespace
