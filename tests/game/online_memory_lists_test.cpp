// Linked list storage: the head node, insertion before a position, erasure and clearing, and a
// damaged list.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/core_runtime/allocation/category_check.h"

namespace {

namespace coll = tavo::online::collections;

constexpr uint32_t kList = 0x82650000;     // {head, count}
constexpr uint32_t kElement = 0x82650100;  // one 32-bit element

class OnlineMemoryListsTest : public OnlineTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(tavo::online::core_runtime::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  uint32_t Head() { return ReadU32(kList); }
  uint32_t Insert(uint32_t position, uint32_t value) {
    PlantU32(kElement, value);
    return coll::ContainerListInsert(kList, position, kElement, 4);
  }
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> out;
    for (uint32_t node = ReadU32(Head()); node != Head() && out.size() < 1000; node = ReadU32(node))
      out.push_back(ReadU32(node + 8));
    return out;
  }
  uint32_t Live() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
};

TEST_F(OnlineMemoryListsTest, ANewListIsItsHeadLinkedToItself) {
  ASSERT_TRUE(coll::ContainerListInit(kList));
  const uint32_t head = Head();
  EXPECT_EQ(ReadU32(head), head);
  EXPECT_EQ(ReadU32(head + 4), head);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  coll::ContainerListDestroy(kList);
  EXPECT_EQ(Head(), 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(head - 4));
}

TEST_F(OnlineMemoryListsTest, InsertEraseAndClear) {
  ASSERT_TRUE(coll::ContainerListInit(kList));
  const uint32_t live = Live();
  Insert(Head(), 1);
  const uint32_t three = Insert(Head(), 3);
  const uint32_t two = Insert(three, 2);  // before 3
  EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(ReadU32(kList + 4), 3u);
  EXPECT_EQ(ReadU32(Head() + 4), three);  // the head's prev is the last node
  EXPECT_EQ(coll::ContainerListErase(kList, two), three);
  EXPECT_EQ(Values(), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(coll::ContainerListErase(kList, Head()), Head());  // the head erases nothing
  EXPECT_EQ(ReadU32(kList + 4), 2u);
  coll::ContainerListClear(kList);
  EXPECT_EQ(Live(), live);
  EXPECT_TRUE(Values().empty());
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  Insert(Head(), 9);  // usable after the clear
  EXPECT_EQ(Values(), (std::vector<uint32_t>{9}));
  coll::ContainerListDestroy(kList);
}

TEST_F(OnlineMemoryListsTest, ADamagedListIsClearedOnceWithinItsCount) {
  ASSERT_TRUE(coll::ContainerListInit(kList));
  const uint32_t live = Live();
  const uint32_t first = Insert(Head(), 1);
  const uint32_t second = Insert(Head(), 2);
  PlantU32(second, first);  // a cycle: the last node's next is the first
  PlantU32(kList + 4, 50);  // and a count far above the nodes
  coll::ContainerListClear(kList);
  EXPECT_EQ(Live(), live);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  coll::ContainerListDestroy(kList);
  // A list without a head does nothing.
  EXPECT_EQ(coll::ContainerListInsert(kList, 0, kElement, 4), 0u);
  EXPECT_EQ(coll::ContainerListErase(kList, 0x82650200), 0u);
  coll::ContainerListClear(kList);
}

}  // namespace
