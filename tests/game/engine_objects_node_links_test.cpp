// Node linking with the parent's new child count at all five entries, against a host model over
// random sequences (links at +8 first child, +12 last child, +16 count, +20 next, +24 previous,
// +28 parent of the 128-byte node); the n-th item of a singly linked list from a record's +0x2C;
// the removal of tagged items from the list whose header is at 0x82C06808 (items: +0 next,
// +4 previous, +8 owning header, +0x4C tag).
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"
#include "support/log_capture.h"

namespace tavo::engine::objects::test {
namespace {

// Calls the list functions by guest address and checks the links they leave in guest memory. One
// entry links a child at the front of its parent's list and four link it at the end; all five
// return the parent's child count afterwards. Children() reads a list from both ends and checks
// its parent links and count, and the random test runs it on all nodes after each step. The two
// remaining tests cover lookup by index and removal by tag on lists of other layouts.
constexpr uint32_t kFirstChildEntry = 0x82126F08;
constexpr uint32_t kLastChildEntries[] = {0x8212A400, 0x82126E38, 0x82128658, 0x82128728};

class NodeLinks : public ObjectServicesTest {
 protected:
  uint32_t Link(uint32_t entry, uint32_t parent, uint32_t child) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(entry, parent, child);
  }
  // The parent's children by the first-child and next links, checked backwards too.
  std::vector<uint32_t> Children(uint32_t parent) {
    // The limit of 100 ends a walk that has run into a cycle, so a broken list fails the checks
    // below instead of hanging the test. The lists here have at most 12 nodes.
    std::vector<uint32_t> forward;
    for (uint32_t c = ReadU32(parent + 8); c != 0 && forward.size() < 100; c = ReadU32(c + 20))
      forward.push_back(c);
    std::vector<uint32_t> backward;
    for (uint32_t c = ReadU32(parent + 12); c != 0 && backward.size() < 100; c = ReadU32(c + 24))
      backward.push_back(c);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    for (uint32_t c : forward)
      EXPECT_EQ(ReadU32(c + 28), parent);
    EXPECT_EQ(ReadU32(parent + 16), forward.size());
    return forward;
  }
};

TEST_F(NodeLinks, IntoAnEmptyParentTheChildIsFirstAndLast) {
  // Three of the five entries are tried on an empty parent here; the next test covers the other
  // two.
  for (uint32_t entry : {kFirstChildEntry, kLastChildEntries[0], kLastChildEntries[3]}) {
    const uint32_t parent = Allocate(128);
    const uint32_t child = Allocate(128);
    EXPECT_EQ(Link(entry, parent, child), 1u) << std::hex << entry;
    EXPECT_EQ(ReadU32(parent + 8), child);
    EXPECT_EQ(ReadU32(parent + 12), child);
    EXPECT_EQ(ReadU32(child + 20), 0u);
    EXPECT_EQ(ReadU32(child + 24), 0u);
    EXPECT_EQ(ReadU32(child + 28), parent);
  }
}

TEST_F(NodeLinks, RelinkingUnderTheSameParentMovesTheChildAndKeepsTheCount) {
  const uint32_t parent = Allocate(128);
  const uint32_t a = Allocate(128), b = Allocate(128), c = Allocate(128);
  EXPECT_EQ(Link(kLastChildEntries[1], parent, a), 1u);
  EXPECT_EQ(Link(kLastChildEntries[2], parent, b), 2u);
  EXPECT_EQ(Link(kLastChildEntries[3], parent, c), 3u);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{a, b, c}));
  // The child is already in this list, so it must be taken out before it is put in again;
  // otherwise the count would become 4. The order goes from a, b, c to c, a, b, and then to c, b,
  // a when a is moved to the end.
  EXPECT_EQ(Link(kFirstChildEntry, parent, c), 3u);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{c, a, b}));
  EXPECT_EQ(Link(kLastChildEntries[0], parent, a), 3u);
  EXPECT_EQ(Children(parent), (std::vector<uint32_t>{c, b, a}));
}

TEST_F(NodeLinks, RandomLinkSequencesMatchAHostModel) {
  // A fixed seed gives the same sequence on each run, so a failing step number can be reproduced.
  std::mt19937 random(22);
  constexpr int kNodes = 12;
  std::vector<uint32_t> nodes;
  for (int k = 0; k < kNodes; ++k)
    nodes.push_back(Allocate(128));
  // The host model: each node's parent (0 for none) and each parent's ordered children.
  std::map<uint32_t, uint32_t> parent_of;
  std::map<uint32_t, std::vector<uint32_t>> children;
  // The walk starts at the node itself, so a node counts as its own ancestor and linking it under
  // itself is skipped too. It ends at a root, whose map entry is 0.
  auto is_ancestor = [&](uint32_t maybe, uint32_t node) {
    for (uint32_t p = node; p != 0; p = parent_of[p])
      if (p == maybe) return true;
    return false;
  };
  for (int step = 0; step < 400; ++step) {
    const uint32_t parent = nodes[random() % kNodes];
    const uint32_t child = nodes[random() % kNodes];
    if (is_ancestor(child, parent)) continue;  // no cycles
    const bool first = random() % 2 == 0;
    const uint32_t entry = first ? kFirstChildEntry : kLastChildEntries[random() % 4];
    // The child leaves its old list before the new one is extended. When both are the same list,
    // this keeps the size unchanged, as the guest functions must.
    if (parent_of[child] != 0) std::erase(children[parent_of[child]], child);
    auto& list = children[parent];
    list.push_back(child);
    // Rotating through reverse iterators brings the last element to the front: a, b, c becomes c,
    // a, b.
    if (first) std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
    parent_of[child] = parent;
    ASSERT_EQ(Link(entry, parent, child), list.size()) << "step " << step;
    // All nodes are compared, not just the new parent, so a stale link in the old parent or damage
    // to an uninvolved list shows up at the step that caused it.
    for (uint32_t node : nodes)
      ASSERT_EQ(Children(node), children[node]) << "step " << step;
  }
}

TEST_F(NodeLinks, LinkedListItemAt) {
  const uint32_t record = Allocate(0x30);
  std::vector<uint32_t> items;
  for (int k = 0; k < 4; ++k)
    items.push_back(Allocate(16));
  for (int k = 0; k < 4; ++k)
    PlantU32(items[k], k + 1 < 4 ? items[k + 1] : 0);
  PlantU32(record + 0x2C, items[0]);
  using Fn = uint32_t(uint32_t, int32_t);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, 0), items[0]);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, 3), items[3]);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, 0x10002), items[2]);  // s16: 2
  // A negative index takes no step and gives the first item.
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, -1), items[0]);
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, 4), 0u);  // just past the last item

  // The capture starts here, so the message can only come from index 9. Index 4 just returns the
  // last item's next link, which is 0; index 9 would have to go on from there.
  tavo::test::LogCapture log;
  EXPECT_EQ(vdk::guest::Call<Fn>(0x82127F78, record, 9), 0u);  // no walk through address 0
  EXPECT_TRUE(log.Contains("past the end"));
}

TEST_F(NodeLinks, RemoveTaggedItemsUnlinksEveryTaggedItem) {
  constexpr uint32_t kHeader = 0x82C06808;
  // The tags put matches at the head, next to each other, between two kept items and at the tail.
  // Only items 2 and 4 remain.
  const std::vector<uint8_t> tags = {5, 5, 1, 5, 2, 5};
  std::vector<uint32_t> items;
  for (size_t k = 0; k < tags.size(); ++k)
    items.push_back(Allocate(0x50));
  for (size_t k = 0; k < tags.size(); ++k) {
    PlantU32(items[k], k + 1 < tags.size() ? items[k + 1] : 0);
    PlantU32(items[k] + 4, k > 0 ? items[k - 1] : 0);
    PlantU32(items[k] + 8, kHeader);
    PlantU8(items[k] + 0x4C, tags[k]);
  }
  PlantU32(kHeader, items.front());
  PlantU32(kHeader + 4, items.back());
  PlantU32(kHeader + 8, static_cast<uint32_t>(items.size()));

  vdk::guest::Call<void(uint32_t)>(0x82127E98, 0x105);  // the low byte: tag 5
  EXPECT_EQ(ReadU32(kHeader), items[2]);
  EXPECT_EQ(ReadU32(kHeader + 4), items[4]);
  EXPECT_EQ(ReadU32(kHeader + 8), 2u);
  EXPECT_EQ(ReadU32(items[2]), items[4]);
  EXPECT_EQ(ReadU32(items[2] + 4), 0u);
  EXPECT_EQ(ReadU32(items[4]), 0u);
  EXPECT_EQ(ReadU32(items[4] + 4), items[2]);
  // Removed items lose their next, previous and owner words but keep their tag.
  for (size_t k : {0u, 1u, 3u, 5u}) {
    EXPECT_EQ(ReadU32(items[k]), 0u);
    EXPECT_EQ(ReadU32(items[k] + 4), 0u);
    EXPECT_EQ(ReadU32(items[k] + 8), 0u);
    EXPECT_EQ(ReadU8(items[k] + 0x4C), 5);
  }
  EXPECT_TRUE(releases_.empty());  // items are not freed
}

}  // namespace
}  // namespace tavo::engine::objects::test
