// Ordered trees whose elements are built in their node: a unique insertion keeps the in-order
// sequence sorted, the head's links on the smallest and largest nodes and the red-black rules
// (black root, no red node with a red child, the same number of black nodes on every path); the
// element is built only for an absent key; a damaged tree is refused before anything is built;
// a destroy with an element release gives every element's storage and every node back.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/category_check.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace {

namespace collections = tavo::online::collections;
namespace containers = tavo::online::containers;
namespace strings = tavo::online::strings;

constexpr uint32_t kTree = 0x82600000;

class OnlineContainersTreeRulesTest : public OnlineTest {
 protected:
  void TearDown() override {
    EXPECT_TRUE(tavo::online::core_runtime::TakeCategoryMismatches().empty());
    OnlineTest::TearDown();
  }
  collections::TreeInsertResult Insert(uint32_t key, uint32_t value = 0) {
    return collections::ContainerTreeEmplaceUnique(
        kTree, 8, [=, this](uint32_t e) { return key < ReadU32(e); },
        [=, this](uint32_t e) { return ReadU32(e) < key; },
        [=, this](uint32_t e) {
          ++built_;
          PlantU32(e, key);
          PlantU32(e + 4, value);
        });
  }
  bool Nil(uint32_t node) { return ReadU8(node + 13) != 0; }
  // The black height below `node`, or -1 when a rule is broken; the keys collected in order.
  int Check(uint32_t node, uint32_t parent, std::vector<uint32_t>& keys) {
    if (Nil(node)) return 1;
    if (ReadU32(node + 4) != parent) return -1;
    const bool red = ReadU8(node + 12) == 0;
    const uint32_t left = ReadU32(node), right = ReadU32(node + 8);
    if (red && ((!Nil(left) && ReadU8(left + 12) == 0) || (!Nil(right) && ReadU8(right + 12) == 0)))
      return -1;
    const int l = Check(left, node, keys);
    keys.push_back(ReadU32(node + 16));
    const int r = Check(right, node, keys);
    if (l < 0 || r < 0 || l != r) return -1;
    return l + (red ? 0 : 1);
  }
  uint32_t built_ = 0;
};

TEST_F(OnlineContainersTreeRulesTest, ManyInsertionsKeepTheRedBlackRulesAndTheOrder) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  const uint32_t head = ReadU32(kTree);
  std::vector<uint32_t> keys(300);
  for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = i * 7;
  std::mt19937 shuffle(5);
  std::shuffle(keys.begin(), keys.end(), shuffle);
  for (uint32_t key : keys) EXPECT_TRUE(Insert(key, key + 1).inserted);
  EXPECT_EQ(built_, 300u);
  for (uint32_t key : {0u, 7u, 2093u}) {  // present ones answer their node, unchanged, unbuilt
    const auto [node, inserted] = Insert(key, 99);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(ReadU32(node + 20), key + 1);
  }
  EXPECT_EQ(built_, 300u);
  EXPECT_EQ(ReadU32(kTree + 4), 300u);

  const uint32_t root = ReadU32(head + 4);
  EXPECT_EQ(ReadU8(root + 12), 1u);  // black
  std::vector<uint32_t> in_order;
  EXPECT_GT(Check(root, head, in_order), 0);
  std::vector<uint32_t> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(in_order, sorted);
  EXPECT_EQ(ReadU32(ReadU32(head) + 16), 0u);            // the smallest
  EXPECT_EQ(ReadU32(ReadU32(head + 8) + 16), 299u * 7);  // the largest
  const uint32_t found = strings::TreeFind(
      kTree, [this](uint32_t e) { return ReadU32(e) < 700; },
      [this](uint32_t e) { return 700 < ReadU32(e); });
  EXPECT_EQ(ReadU32(found + 20), 701u);
  collections::ContainerTreeDestroy(kTree);  // the checking heap reports any node not given back
  EXPECT_EQ(ReadU32(kTree), 0u);
}

TEST_F(OnlineContainersTreeRulesTest, ADamagedTreeDeeperThanItsCountIsRefusedUnbuilt) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  for (uint32_t key : {10u, 20u, 30u, 40u}) Insert(key);
  built_ = 0;
  PlantU32(kTree + 4, 1);  // the count says one, the tree is deeper
  const auto [node, inserted] = Insert(45);  // three levels down
  EXPECT_FALSE(inserted);
  EXPECT_EQ(node, 0u);
  EXPECT_EQ(built_, 0u);
  PlantU32(kTree + 4, 4);
  collections::ContainerTreeDestroy(kTree);
}

TEST_F(OnlineContainersTreeRulesTest, DestroyReleasesEachElementsStorageOnce) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  std::vector<uint32_t> blocks;
  for (uint32_t key : {3u, 1u, 2u}) {
    collections::ContainerTreeEmplaceUnique(
        kTree, 8, [=, this](uint32_t e) { return key < ReadU32(e); },
        [=, this](uint32_t e) { return ReadU32(e) < key; },
        [&, key](uint32_t e) {
          const uint32_t block = containers::ContainerAllocate(0, 4, 1);
          blocks.push_back(block);
          PlantU32(e, key);
          PlantU32(e + 4, block);
        });
  }
  std::vector<uint32_t> released;
  collections::ContainerTreeDestroy(kTree, [&](uint32_t e) {
    released.push_back(ReadU32(e + 4));
    strings::ContainerDeallocate(0, ReadU32(e + 4));
  });
  std::sort(blocks.begin(), blocks.end());
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, blocks);  // the checking heap reports a block not given back
  EXPECT_EQ(ReadU32(kTree), 0u);
}

}  // namespace
