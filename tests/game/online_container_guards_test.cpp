// Ordered trees and linked lists whose links leave guest memory or do not agree: the successor
// step ends the walk at the head, an erasure is refused with the container left as it was, and
// the walks over them end; a sound tree keeps its order and the red-black rules through random
// insertions and erasures.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/strings/containers/container_walks.h"

namespace {

namespace collections = tavo::online::collections;
namespace strings = tavo::online::strings;

constexpr uint32_t kTree = 0x82600000;
constexpr uint32_t kList = 0x82600010;
constexpr uint32_t kElement = 0x82600020;
constexpr uint32_t kForeign = 0x30000000;  // no guest memory there

class OnlineContainerGuardsTest : public OnlineTest {
 protected:
  uint32_t Head() { return ReadU32(kTree); }
  bool Nil(uint32_t node) { return node == 0 || ReadU8(node + 13) != 0; }
  uint32_t Key(uint32_t node) { return ReadU32(node + 16); }

  bool Insert(uint32_t key) {
    return collections::ContainerTreeEmplaceUnique(
               kTree, 4, [=, this](uint32_t e) { return key < ReadU32(e); },
               [=, this](uint32_t e) { return ReadU32(e) < key; },
               [=, this](uint32_t e) { PlantU32(e, key); })
        .inserted;
  }
  // The tree's nodes in order, read by following the links in this test.
  void Collect(uint32_t node, std::vector<uint32_t>& nodes) {
    if (Nil(node)) return;
    Collect(ReadU32(node), nodes);
    nodes.push_back(node);
    Collect(ReadU32(node + 8), nodes);
  }
  std::vector<uint32_t> Nodes() {
    std::vector<uint32_t> nodes;
    Collect(ReadU32(Head() + 4), nodes);
    return nodes;
  }
  uint32_t NodeOf(uint32_t key) {
    for (uint32_t node : Nodes())
      if (Key(node) == key) return node;
    return 0;
  }
  // The black height below `node`, or -1 when a red-black rule or a parent link is broken.
  int Check(uint32_t node, uint32_t parent) {
    if (Nil(node)) return 1;
    if (ReadU32(node + 4) != parent) return -1;
    const bool red = ReadU8(node + 12) == 0;
    const uint32_t left = ReadU32(node), right = ReadU32(node + 8);
    if (red && ((!Nil(left) && ReadU8(left + 12) == 0) || (!Nil(right) && ReadU8(right + 12) == 0)))
      return -1;
    const int l = Check(left, node), r = Check(right, node);
    if (l < 0 || r < 0 || l != r) return -1;
    return l + (red ? 0 : 1);
  }
  // Every byte of the container record and of the given nodes (element included).
  std::vector<uint8_t> Snapshot(uint32_t record, const std::vector<uint32_t>& nodes,
                                uint32_t node_size) {
    std::vector<uint8_t> bytes = ReadBytes(record, 8);
    for (uint32_t node : nodes) {
      const std::vector<uint8_t> part = ReadBytes(node, node_size);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
  }
  // A node's three links and its colour (0 red, 1 black).
  void PlantNode(uint32_t node, uint32_t left, uint32_t parent, uint32_t right, uint8_t colour) {
    PlantU32(node, left);
    PlantU32(node + 4, parent);
    PlantU32(node + 8, right);
    PlantU8(node + 12, colour);
  }
  // Runs the successor step from every node, a find, a whole walk and an erasure of `target`:
  // none of them may crash, the walks must end, and the erasure must be refused.
  void ExpectRefused(const std::vector<uint32_t>& nodes, uint32_t target) {
    const std::vector<uint8_t> before = Snapshot(kTree, nodes, 20);
    for (uint32_t node : nodes) {
      const uint32_t next = collections::ContainerTreeNext(kTree, node);
      EXPECT_TRUE(next == Head() || vdk::guest::HoldsBytes(next, 16));
      const uint32_t previous = collections::ContainerTreePrevious(kTree, node);
      EXPECT_TRUE(previous == Head() || vdk::guest::HoldsBytes(previous, 16));
    }
    uint32_t visits = 0;
    strings::ForEachInTree(kTree, [&](uint32_t) { ++visits; });
    EXPECT_LE(visits, nodes.size());
    EXPECT_EQ(strings::FindInTree(kTree, [](uint32_t) { return false; }), 0u);
    EXPECT_EQ(collections::ContainerTreeErase(kTree, target), Head());
    EXPECT_EQ(Snapshot(kTree, nodes, 20), before);
  }
};

enum class Forge { kChildOutside, kParentOutside, kSiblingOutside, kNephewOutside, kOwnAncestor };

struct ForgedTree {
  const char* name;
  Forge forge;
};

class OnlineContainerGuardsForgedTreeTest
    : public OnlineContainerGuardsTest,
      public ::testing::WithParamInterface<ForgedTree> {};

TEST_P(OnlineContainerGuardsForgedTreeTest, StepsRefuseTheForgedLinkAndLeaveTheTree) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  std::vector<uint32_t> keys(40);
  for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = i + 1;
  std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
  for (uint32_t key : keys) ASSERT_TRUE(Insert(key));
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 1));
  ASSERT_GT(Check(ReadU32(Head() + 4), Head()), 0);
  const std::vector<uint32_t> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 40u);
  // A black leaf (its erasure rebalances through its sibling) whose sibling is a black node.
  uint32_t leaf = 0, sibling = 0;
  for (uint32_t node : nodes) {
    const uint32_t parent = ReadU32(node + 4);
    if (parent == Head() || ReadU8(node + 12) != 1 || !Nil(ReadU32(node)) ||
        !Nil(ReadU32(node + 8)))
      continue;
    const bool left = ReadU32(parent) == node;
    const uint32_t other = ReadU32(parent + (left ? 8 : 0));
    if (Nil(other) || ReadU8(other + 12) != 1) continue;
    leaf = node;
    sibling = other;
    break;
  }
  ASSERT_NE(leaf, 0u);
  const uint32_t parent = ReadU32(leaf + 4);
  const uint32_t sibling_link = parent + (ReadU32(parent) == leaf ? 8 : 0);
  const uint32_t root = ReadU32(Head() + 4);
  uint32_t target = leaf;
  switch (GetParam().forge) {
    case Forge::kChildOutside:
      target = NodeOf(20);
      PlantU32(target + 8, kForeign);
      break;
    case Forge::kParentOutside:
      PlantU32(leaf + 4, kForeign);
      break;
    case Forge::kSiblingOutside:
      PlantU32(sibling_link, kForeign);
      break;
    case Forge::kNephewOutside:
      PlantU32(sibling, kForeign);
      break;
    case Forge::kOwnAncestor:
      PlantU32(leaf, root);  // the leaf's left child is the root, its own ancestor
      break;
  }
  ExpectRefused(nodes, target);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OnlineContainerGuardsForgedTreeTest,
    ::testing::Values(ForgedTree{"ChildOutside", Forge::kChildOutside},
                      ForgedTree{"ParentOutside", Forge::kParentOutside},
                      ForgedTree{"SiblingOutside", Forge::kSiblingOutside},
                      ForgedTree{"NephewOutside", Forge::kNephewOutside},
                      ForgedTree{"OwnAncestor", Forge::kOwnAncestor}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OnlineContainerGuardsTest, TheSuccessorOfAForeignNodeOrHeadLinkIsTheHead) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  for (uint32_t key = 1; key <= 3; ++key) ASSERT_TRUE(Insert(key));
  ASSERT_FALSE(vdk::guest::HoldsBytes(kForeign, 1));
  EXPECT_EQ(collections::ContainerTreeNext(kTree, kForeign), Head());
  PlantU32(Head(), kForeign);  // the head's smallest link
  EXPECT_EQ(collections::ContainerTreeNext(kTree, Head()), Head());
  EXPECT_EQ(strings::FindInTree(kTree, [](uint32_t) { return true; }), 0u);
  PlantU32(kTree, kForeign);  // the head itself
  EXPECT_EQ(strings::FindInTree(kTree, [](uint32_t) { return true; }), 0u);
  EXPECT_EQ(collections::ContainerTreeErase(kTree, kForeign), kForeign);
}

struct ForgedList {
  const char* name;
  int link;          // 0: the node's next, 1: its prev
  bool to_itself;    // linked to itself, else to a node that does not link back or to nowhere
  bool outside;
};

class OnlineContainerGuardsForgedListTest
    : public OnlineContainerGuardsTest,
      public ::testing::WithParamInterface<ForgedList> {};

TEST_P(OnlineContainerGuardsForgedListTest, EraseRefusesAndTheWalkEnds) {
  ASSERT_TRUE(collections::ContainerListInit(kList));
  std::vector<uint32_t> nodes;
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(kElement, 100 + i);
    nodes.push_back(collections::ContainerListInsert(kList, ReadU32(kList), kElement, 4));
    ASSERT_NE(nodes.back(), 0u);
  }
  const ForgedList& forged = GetParam();
  const uint32_t node = nodes[1];
  const uint32_t link = node + 4 * forged.link;
  PlantU32(link, forged.to_itself ? node : forged.outside ? kForeign : nodes[3]);
  std::vector<uint32_t> all = nodes;
  all.push_back(ReadU32(kList));
  const std::vector<uint8_t> before = Snapshot(kList, all, 8);
  uint32_t visits = 0;
  strings::FindNodeInList(kList, [&](uint32_t) { return ++visits > 100; });
  EXPECT_LE(visits, 4u);
  EXPECT_EQ(collections::ContainerListErase(kList, node), ReadU32(kList));
  EXPECT_EQ(Snapshot(kList, all, 8), before);
  collections::ContainerListDestroy(kList);  // gives back the nodes it can reach, each once
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OnlineContainerGuardsForgedListTest,
    ::testing::Values(ForgedList{"NextToItself", 0, true, false},
                      ForgedList{"PrevToItself", 1, true, false},
                      ForgedList{"NextNotLinkingBack", 0, false, false},
                      ForgedList{"PrevNotLinkingBack", 1, false, false},
                      ForgedList{"NextOutside", 0, false, true},
                      ForgedList{"PrevOutside", 1, false, true}),
    [](const auto& row) { return std::string(row.param.name); });

// A black leaf whose sibling is red, under a root whose parent link is null: the fix-up's
// rotation at the root is skipped, so it reads the red sibling's children itself, the outer one
// outside guest memory. The erasure is refused and nothing is written.
TEST_F(OnlineContainerGuardsTest, ARedSiblingThatCannotBeRotatedAwayHasBothChildrenChecked) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  for (uint32_t key = 1; key <= 5; ++key) ASSERT_TRUE(Insert(key));
  const uint32_t head = Head();
  const uint32_t n1 = NodeOf(1), n2 = NodeOf(2), n3 = NodeOf(3), n4 = NodeOf(4), n5 = NodeOf(5);
  // 2 (black root) with 1 (black leaf) on the left and 4 (red) on the right over 3 and 5 (black).
  PlantNode(n2, n1, head, n4, 1);
  PlantNode(n1, head, n2, head, 1);
  PlantNode(n4, n3, n2, n5, 0);
  PlantNode(n3, head, n4, head, 1);
  PlantNode(n5, head, n4, head, 1);
  PlantU32(head, n1);
  PlantU32(head + 4, n2);
  PlantU32(head + 8, n5);
  ASSERT_GT(Check(n2, head), 0);
  const std::vector<uint32_t> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 5u);
  PlantU32(n2 + 4, 0);         // the root's parent link: null
  PlantU32(n4 + 8, kForeign);  // the red sibling's outer child: outside guest memory
  ExpectRefused(nodes, n1);
}

// A black leaf whose red sibling is rotated away: the new sibling's red inner child is rotated in
// its turn, which reads that child's far link, here outside guest memory. The erasure is refused
// and nothing is written.
TEST_F(OnlineContainerGuardsTest, ARotatedRedSiblingHasItsInnerChildCheckedTwoLevelsDown) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  for (uint32_t key : {1u, 2u, 4u, 5u, 6u, 7u}) ASSERT_TRUE(Insert(key));
  const uint32_t head = Head();
  const uint32_t n1 = NodeOf(1), n2 = NodeOf(2), n4 = NodeOf(4), n5 = NodeOf(5), n6 = NodeOf(6),
                 n7 = NodeOf(7);
  // 2 (black root): 1 (black leaf) on the left, 6 (red) on the right; 6 over 5 (black) and 7
  // (black leaf); 5 over 4 (red leaf) on its left.
  PlantNode(n2, n1, head, n6, 1);
  PlantNode(n1, head, n2, head, 1);
  PlantNode(n6, n5, n2, n7, 0);
  PlantNode(n5, n4, n6, head, 1);
  PlantNode(n4, head, n5, head, 0);
  PlantNode(n7, head, n6, head, 1);
  PlantU32(head, n1);
  PlantU32(head + 4, n2);
  PlantU32(head + 8, n7);
  ASSERT_GT(Check(n2, head), 0);
  const std::vector<uint32_t> nodes = Nodes();
  ASSERT_EQ(nodes.size(), 6u);
  PlantU32(n4 + 8, kForeign);  // 4's right link: outside guest memory
  ExpectRefused(nodes, n1);
}

TEST_F(OnlineContainerGuardsTest, ASoundTreeMatchesAnOrderedMapThroughRandomInsertsAndErases) {
  ASSERT_TRUE(collections::ContainerTreeInit(kTree));
  std::mt19937 random(56);
  std::vector<uint32_t> keys(300);
  for (uint32_t& key : keys) key = random() % 100000;
  std::map<uint32_t, bool> expected;
  const auto verify = [&] {
    std::vector<uint32_t> walked;
    strings::ForEachInTree(kTree, [&](uint32_t node) { walked.push_back(Key(node)); });
    std::vector<uint32_t> want;
    for (const auto& [key, unused] : expected) want.push_back(key);
    ASSERT_EQ(walked, want);
    ASSERT_EQ(ReadU32(kTree + 4), want.size());
    if (!want.empty()) {
      ASSERT_EQ(Key(ReadU32(Head())), want.front());
      ASSERT_EQ(Key(ReadU32(Head() + 8)), want.back());
      ASSERT_EQ(ReadU8(ReadU32(Head() + 4) + 12), 1u);  // a black root
    }
    ASSERT_GT(Check(ReadU32(Head() + 4), Head()), 0);
  };
  for (uint32_t key : keys) {
    EXPECT_EQ(Insert(key), expected.emplace(key, true).second);
    verify();
  }
  std::shuffle(keys.begin(), keys.end(), random);
  for (uint32_t key : keys) {
    const uint32_t node = NodeOf(key);
    if (node == 0) {
      EXPECT_EQ(expected.count(key), 0u);
      continue;
    }
    const auto at = expected.find(key);
    const auto after = std::next(at);
    const uint32_t next = collections::ContainerTreeErase(kTree, node);
    EXPECT_EQ(next == Head() ? ~0u : Key(next), after == expected.end() ? ~0u : after->first);
    expected.erase(at);
    verify();
  }
  EXPECT_TRUE(expected.empty());
  collections::ContainerTreeDestroy(kTree);
}

}  // namespace
