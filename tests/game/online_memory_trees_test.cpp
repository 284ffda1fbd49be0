// Ordered tree storage: the head node, red-black insertion with a multimap's equal keys in
// insertion order, clearing that releases every node, and damaged trees.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/collections/collections_storage_records.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace {

namespace coll = tavo::online::collections;

constexpr uint32_t kTree = 0x82640000;     // {head, count}
constexpr uint32_t kElement = 0x82640100;  // the element to insert

class OnlineMemoryTreesTest : public OnlineTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(tavo::online::core_runtime::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  uint32_t Head() { return ReadU32(kTree); }
  uint32_t Left(uint32_t n) { return ReadU32(n); }
  uint32_t Parent(uint32_t n) { return ReadU32(n + 4); }
  uint32_t Right(uint32_t n) { return ReadU32(n + 8); }
  uint8_t Colour(uint32_t n) { return ReadU8(n + 12); }
  bool Nil(uint32_t n) { return ReadU8(n + 13) != 0; }

  // A word-keyed map insertion: {node, inserted}.
  coll::TreeInsertResult InsertUniqueWord(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    return coll::ContainerTreeInsertUnique(
        kTree, kElement, 8,
        [&](uint32_t element) { return key < vdk::guest::At<vdk::be_u32>(element); },
        [&](uint32_t element) { return vdk::guest::At<vdk::be_u32>(element) < key; });
  }
  // The node holding `key` (the first in order), or the head.
  uint32_t FindWord(uint32_t key) {
    for (uint32_t node = Left(Head()); !Nil(node); node = coll::ContainerTreeNext(kTree, node))
      if (ReadU32(node + 16) == key) return node;
    return Head();
  }
  // A word-keyed multimap insertion (element {key, value}).
  uint32_t InsertWord(uint32_t key, uint32_t value) {
    PlantU32(kElement, key);
    PlantU32(kElement + 4, value);
    return coll::ContainerTreeInsertEqual(kTree, kElement, 8, [&](uint32_t element) {
      return key < vdk::guest::At<vdk::be_u32>(element);
    });
  }
  // The elements' first words in order (the in-order successor walk from the smallest node).
  std::vector<uint32_t> InOrder(uint32_t word = 0) {
    std::vector<uint32_t> out;
    uint32_t node = Left(Head());
    for (uint32_t steps = 0; !Nil(node) && steps < 100000; ++steps) {
      out.push_back(ReadU32(node + 16 + word));
      if (!Nil(Right(node))) {
        node = Right(node);
        while (!Nil(Left(node)))
          node = Left(node);
      } else {
        uint32_t parent = Parent(node);
        while (!Nil(parent) && node == Right(parent)) {
          node = parent;
          parent = Parent(parent);
        }
        node = parent;
      }
    }
    return out;
  }
  // Red-black rules below `node`: parent links, no red child of a red node; the black height.
  int BlackHeight(uint32_t node, uint32_t parent) {
    if (Nil(node)) return 1;
    EXPECT_EQ(Parent(node), parent);
    if (Colour(node) == 0) {
      EXPECT_NE(Colour(Left(node)) == 0 && !Nil(Left(node)), true);
      EXPECT_NE(Colour(Right(node)) == 0 && !Nil(Right(node)), true);
    }
    const int left = BlackHeight(Left(node), node);
    const int right = BlackHeight(Right(node), node);
    EXPECT_EQ(left, right);
    return left + (Colour(node) == 1 ? 1 : 0);
  }
  void ExpectSound() {
    const uint32_t root = Parent(Head());
    if (Nil(root)) return;
    EXPECT_EQ(Colour(root), 1u);
    BlackHeight(root, Head());
  }
};

TEST_F(OnlineMemoryTreesTest, ANewTreeIsItsHeadNodeLinkedToItself) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  const uint32_t head = Head();
  EXPECT_EQ(ReadU32(kTree + 4), 0u);
  EXPECT_EQ(Left(head), head);
  EXPECT_EQ(Parent(head), head);
  EXPECT_EQ(Right(head), head);
  EXPECT_EQ(Colour(head), 1u);
  EXPECT_TRUE(Nil(head));
  coll::ContainerTreeDestroy(kTree);
  EXPECT_EQ(Head(), 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(head - 4));
}

TEST_F(OnlineMemoryTreesTest, InsertionsKeepOrderAndBalance) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  std::vector<uint32_t> expected;
  uint32_t x = 12345;
  for (uint32_t i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t key = (x >> 8) % 1000;
    ASSERT_NE(InsertWord(key, i), 0u);
    expected.push_back(key);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ReadU32(kTree + 4), 300u);
  EXPECT_EQ(InOrder(), expected);
  ExpectSound();
  // The head's left and right are the smallest and the largest.
  EXPECT_EQ(ReadU32(Left(Head()) + 16), expected.front());
  EXPECT_EQ(ReadU32(Right(Head()) + 16), expected.back());

  // Clearing releases every node and leaves the tree usable.
  const uint32_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  coll::ContainerTreeClear(kTree);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live - 300);
  EXPECT_EQ(ReadU32(kTree + 4), 0u);
  EXPECT_TRUE(InOrder().empty());
  ASSERT_NE(InsertWord(5, 0), 0u);
  EXPECT_EQ(InOrder(), (std::vector<uint32_t>{5}));
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryTreesTest, EqualDeadlinesComeOutInTheOrderTheyWereScheduled) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  struct Job {
    uint64_t deadline;
    uint32_t job;
  };
  const Job jobs[] = {{500, 1}, {0x100000000ull, 2}, {500, 3}, {100, 4}, {500, 5}};
  for (const Job& j : jobs) {
    vdk::guest::At<coll::DeadlineQueueElement>(kElement).deadline = j.deadline;
    vdk::guest::At<coll::DeadlineQueueElement>(kElement).job = j.job;
    ASSERT_NE(coll::ContainerTreeInsertEqual(
                  kTree, kElement, sizeof(coll::DeadlineQueueElement),
                  [&](uint32_t element) {
                    return j.deadline <
                           vdk::guest::At<coll::DeadlineQueueElement>(element).deadline;
                  }),
              0u);
  }
  EXPECT_EQ(InOrder(8), (std::vector<uint32_t>{4, 1, 3, 5, 2}));
  ExpectSound();
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryTreesTest, AMapKeepsOneElementPerKey) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  for (const uint32_t key : {5u, 1u, 9u, 3u, 7u}) {
    const coll::TreeInsertResult result = InsertUniqueWord(key, key * 10);
    EXPECT_TRUE(result.inserted);
    EXPECT_EQ(ReadU32(result.node + 16), key);
  }
  for (const uint32_t key : {5u, 1u, 9u, 3u, 7u}) {
    const coll::TreeInsertResult again = InsertUniqueWord(key, 0);
    EXPECT_FALSE(again.inserted) << key;
    EXPECT_EQ(ReadU32(again.node + 20), key * 10);  // the element already there
  }
  EXPECT_EQ(ReadU32(kTree + 4), 5u);
  EXPECT_EQ(InOrder(), (std::vector<uint32_t>{1, 3, 5, 7, 9}));
  ExpectSound();
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryTreesTest, ErasureKeepsOrderBalanceAndTheEnds) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  std::vector<uint32_t> keys;
  for (uint32_t i = 0; i < 200; ++i)
    keys.push_back((i * 73) % 200);
  for (const uint32_t key : keys)
    InsertUniqueWord(key, 0);
  const uint32_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  std::vector<uint32_t> left;
  for (uint32_t key = 0; key < 200; ++key) {
    if (key % 3 == 0) {
      const uint32_t node = FindWord(key);
      const uint32_t next = coll::ContainerTreeErase(kTree, node);
      EXPECT_EQ(next, key == 198 ? FindWord(199) : FindWord(key + 1));
    } else {
      left.push_back(key);
    }
  }
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live - (200 - left.size()));
  EXPECT_EQ(ReadU32(kTree + 4), left.size());
  EXPECT_EQ(InOrder(), left);
  ExpectSound();
  EXPECT_EQ(ReadU32(Left(Head()) + 16), 1u);
  EXPECT_EQ(ReadU32(Right(Head()) + 16), 199u);
  // The head erases nothing; a range erase from the smallest to the end empties the tree.
  EXPECT_EQ(coll::ContainerTreeErase(kTree, Head()), Head());
  const uint32_t middle = FindWord(100);
  EXPECT_EQ(coll::ContainerTreeEraseRange(kTree, FindWord(50), middle), middle);
  EXPECT_EQ(InOrder().front(), 1u);
  EXPECT_EQ(FindWord(50), Head());
  EXPECT_EQ(FindWord(98), Head());
  ExpectSound();
  EXPECT_EQ(coll::ContainerTreeEraseRange(kTree, Left(Head()), Head()), Head());
  EXPECT_EQ(ReadU32(kTree + 4), 0u);
  EXPECT_EQ(Left(Head()), Head());
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryTreesTest, ErasingEveryNodeOneByOneEmptiesTheTree) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  for (uint32_t i = 0; i < 64; ++i)
    InsertWord(i % 8, i);  // equal keys too
  for (uint32_t i = 0; i < 64; ++i) {
    coll::ContainerTreeErase(kTree, Parent(Head()));  // always the root
    ExpectSound();
  }
  EXPECT_EQ(ReadU32(kTree + 4), 0u);
  EXPECT_EQ(Parent(Head()), Head());
  EXPECT_EQ(Left(Head()), Head());
  EXPECT_EQ(Right(Head()), Head());
  coll::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineMemoryTreesTest, ADamagedTreeRefusesInsertionAndIsClearedOnce) {
  ASSERT_TRUE(coll::ContainerTreeInit(kTree));
  for (uint32_t key : {1u, 2u, 3u})
    InsertWord(key, 0);
  // A cycle: the root's right child points back to the root, the count says 3.
  const uint32_t root = Parent(Head());
  const uint32_t right = Right(root);
  PlantU32(right + 8, root);
  EXPECT_EQ(InsertWord(9, 0), 0u);
  EXPECT_EQ(ReadU32(kTree + 4), 3u);
  // Inserting at the head of a tree that has elements is refused too.
  EXPECT_EQ(coll::ContainerTreeInsertAt(kTree, Head(), true, kElement, 8), 0u);
  const uint32_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  coll::ContainerTreeClear(kTree);  // each node once
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live - 3);
  coll::ContainerTreeDestroy(kTree);
  // A tree without a head does nothing.
  PlantU32(kTree, 0);
  EXPECT_EQ(coll::ContainerTreeInsertAt(kTree, 0, true, kElement, 8), 0u);
  coll::ContainerTreeClear(kTree);
}

// A node whose two child links name one node: that node and what hangs below it are given back
// once, for a small tree and for one too large for the clear's inline walk; the right subtree
// the damage cut off stays allocated.
TEST_F(OnlineMemoryTreesTest, ANodeWhoseTwoChildLinksAgreeIsClearedOnce) {
  for (const uint32_t size : {3u, 40u}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(coll::ContainerTreeInit(kTree));
    for (uint32_t key = 0; key < size; ++key)
      InsertWord(key, 0);
    const uint32_t root = Parent(Head());
    // Nodes below `node` as the links stand (the head and nil nodes end a branch).
    std::function<uint32_t(uint32_t)> below = [&](uint32_t node) -> uint32_t {
      if (node == Head() || Nil(node)) return 0;
      return 1 + below(Left(node)) + below(Right(node));
    };
    const uint32_t kept = 1 + below(Left(root));
    std::vector<uint32_t> cut_off;
    std::function<void(uint32_t)> collect = [&](uint32_t node) {
      if (node == Head() || Nil(node)) return;
      cut_off.push_back(node);
      collect(Left(node));
      collect(Right(node));
    };
    collect(Right(root));
    PlantU32(root + 8, Left(root));
    const uint32_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
    coll::ContainerTreeClear(kTree);
    EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live - kept);
    EXPECT_EQ(ReadU32(kTree + 4), 0u);
    for (const uint32_t node : cut_off)
      tavo::online::strings::ContainerDeallocate(0, node);
    coll::ContainerTreeDestroy(kTree);
  }
}

}  // namespace
