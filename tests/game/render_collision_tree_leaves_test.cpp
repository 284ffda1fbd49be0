// The tree walks that list leaves: in a box (walk order, at most 100) and along a segment (by
// entry parameter), the depth counter back at 0, and a tree from the data walked within bounds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/trace.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace {

using namespace tavo::render::collision;

// Entries of the node walks met while the probe is on.
int64_t g_node_entries = 0;
const char* g_counted = nullptr;
void CountNodeEntry(const char* name, vdk::PPCContext*) {
  if (std::string_view(name) == g_counted) ++g_node_entries;
}

constexpr uint32_t kDepth = 0x82C89B6C;
constexpr uint32_t kQueryMin = 0x82A00000;
constexpr uint32_t kQueryMax = 0x82A00010;
constexpr uint32_t kStart = 0x82A00020;
constexpr uint32_t kDelta = 0x82A00030;
constexpr uint32_t kLeaves = 0x82A00100;  // 100 words
constexpr uint32_t kKeys = 0x82A00300;    // 100 floats
constexpr uint32_t kCount = 0x82A00500;
constexpr uint32_t kItemList = 0x82A00600;  // any non-zero item list
constexpr uint32_t kFar = 0x82A00040;

class TreeLeavesTest : public CollisionMeshTest {
 protected:
  // A node at its box; children 0 for a leaf.
  uint32_t Node(const std::vector<float>& min, const std::vector<float>& max, uint32_t children,
                uint32_t items) {
    const uint32_t node = Take(32);
    PlantVertices(node, {min, max});
    PlantU32(node + 24, children);
    PlantU32(node + 28, items);
    return node;
  }
  // A node over (lo..hi)^3 divided into octants `levels` times; leaves get items where
  // has_items(leaf number in depth-first order) says so. The leaves in depth-first order go to
  // out.
  uint32_t Cube(float lo[3], float hi[3], int levels, std::vector<uint32_t>& out,
                const std::vector<bool>& has_items) {
    if (levels == 0) {
      const size_t n = out.size();
      const bool items = n < has_items.size() ? has_items[n] : true;
      const uint32_t leaf =
          Node({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 0, items ? kItemList : 0);
      out.push_back(leaf);
      return leaf;
    }
    const uint32_t node = Node({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}, 0, 0);
    const uint32_t children = Take(32);
    PlantU32(node + 24, children);
    for (int k = 0; k < 8; ++k) {
      float clo[3], chi[3];
      for (int a = 0; a < 3; ++a) {
        const bool upper = (k & (4 >> a)) != 0;
        const float mid = (lo[a] + hi[a]) / 2;
        clo[a] = upper ? mid : lo[a];
        chi[a] = upper ? hi[a] : mid;
      }
      PlantU32(children + 4 * k, Cube(clo, chi, levels - 1, out, has_items));
    }
    return node;
  }
  uint32_t Tree(uint32_t root) {
    const uint32_t tree = Take(36);
    PlantU32(tree, root);
    return tree;
  }
  std::vector<uint32_t> Listed() {
    std::vector<uint32_t> leaves;
    const int16_t n = static_cast<int16_t>(ReadU16(kCount));
    for (int i = 0; i < n; ++i)
      leaves.push_back(ReadU32(kLeaves + 4 * i));
    return leaves;
  }
  void Box(const std::vector<float>& min, const std::vector<float>& max) {
    PlantVertices(kQueryMin, {min});
    PlantVertices(kQueryMax, {max});
  }
  void Segment(const std::vector<float>& s, const std::vector<float>& d) {
    PlantVertices(kStart, {s});
    PlantVertices(kDelta, {d});
  }
};

// Octants 0 to 7 of (0..4)^3, leaves with items in octants 0, 3, 5 and 6.
TEST_F(TreeLeavesTest, BoxWalkListsOverlappingLeavesWithItemsInOctantOrder) {
  float lo[3] = {0, 0, 0}, hi[3] = {4, 4, 4};
  std::vector<uint32_t> leaf;
  const uint32_t tree =
      Tree(Cube(lo, hi, 1, leaf, {true, false, false, true, false, true, true, false}));
  const struct {
    const char* name;
    std::vector<float> min, max;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"inside octant 0", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {leaf[0]}},
      {"touching every octant at the centre",
       {2, 2, 2},
       {3, 3, 3},
       {leaf[0], leaf[3], leaf[5], leaf[6]}},
      {"containing the tree", {-1, -1, -1}, {9, 9, 9}, {leaf[0], leaf[3], leaf[5], leaf[6]}},
      {"touching the root's x max face", {4, 0, 0}, {5, 1.5f, 4}, {leaf[5]}},
      {"missing the root", {5, 5, 5}, {6, 6, 6}, {}},
      {"only an empty leaf", {3, 0.5f, 0.5f}, {3.5f, 1, 1}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box(c.min, c.max);
    PlantU16(kCount, 77);
    PlantU16(kDepth, 7);
    kCollectLeavesInBox(tree, kQueryMin, kQueryMax, kLeaves, kCount);
    EXPECT_EQ(Listed(), c.expected);
    EXPECT_EQ(ReadU16(kDepth), 0);
  }
}

TEST_F(TreeLeavesTest, NoTreeClearsTheCountAndTheDepthOnly) {
  Box({0, 0, 0}, {1, 1, 1});
  PlantU16(kCount, 5);
  PlantU16(kDepth, 3);
  PlantU32(kLeaves, 0x12345678);
  kCollectLeavesInBox(0, kQueryMin, kQueryMax, kLeaves, kCount);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 0);
  EXPECT_EQ(ReadU32(kLeaves), 0x12345678u);
  Segment({0, 0, 0}, {1, 1, 1});
  PlantU16(kCount, 5);
  PlantU16(kDepth, 3);
  kCollectLeavesAlongSegment(0, kStart, kDelta, kLeaves, kKeys, kCount);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 0);
  EXPECT_EQ(ReadU32(kLeaves), 0x12345678u);
}

TEST_F(TreeLeavesTest, BoxWalkKeepsTheFirstHundredLeavesMet) {
  float lo[3] = {0, 0, 0}, hi[3] = {8, 8, 8};
  std::vector<uint32_t> leaf;
  const uint32_t tree = Tree(Cube(lo, hi, 3, leaf, {}));
  ASSERT_EQ(leaf.size(), 512u);
  Box({-1, -1, -1}, {9, 9, 9});
  PlantU32(kLeaves + 400, 0xABCDEF01);  // entry 100 stays as it was
  kCollectLeavesInBox(tree, kQueryMin, kQueryMax, kLeaves, kCount);
  EXPECT_EQ(Listed(), std::vector<uint32_t>(leaf.begin(), leaf.begin() + 100));
  EXPECT_EQ(ReadU32(kLeaves + 400), 0xABCDEF01u);
  EXPECT_EQ(ReadU16(kDepth), 0);
}

TEST_F(TreeLeavesTest, SegmentWalkListsLeavesByEntryParameter) {
  float lo[3] = {0, 0, 0}, hi[3] = {4, 4, 4};
  std::vector<uint32_t> leaf;
  const uint32_t tree =
      Tree(Cube(lo, hi, 1, leaf, {true, true, true, true, true, false, true, true}));
  const struct {
    const char* name;
    std::vector<float> s, d;
    std::vector<uint32_t> expected;
    std::vector<float> keys;
  } cases[] = {
      // Along y = z = 1 through octants 0 and 4: entries at x = 0 and x = 2.
      {"forward", {-1, 1, 1}, {10, 0, 0}, {leaf[0], leaf[4]}, {0.1f, 0.3f}},
      // Backwards the upper octant comes first although the walk meets it second.
      {"backward", {5, 1, 1}, {-10, 0, 0}, {leaf[4], leaf[0]}, {0.1f, 0.3f}},
      // A start inside octant 0 keys it 0.0.
      {"start inside", {1, 1, 1}, {4, 0, 0}, {leaf[0], leaf[4]}, {0.0f, 0.25f}},
      // Through octant 5 (no items) into octant 7, ending inside it: an end inside keys 1.0.
      {"past an empty leaf", {5, 1, 3}, {-2, 2, 0}, {leaf[7]}, {1.0f}},
      {"missing the root", {5, 5, 5}, {1, 1, 1}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Segment(c.s, c.d);
    PlantU16(kDepth, 9);
    kCollectLeavesAlongSegment(tree, kStart, kDelta, kLeaves, kKeys, kCount);
    EXPECT_EQ(Listed(), c.expected);
    for (size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(Bits(ReadFloat(kKeys + 4 * static_cast<uint32_t>(i))), Bits(c.keys[i])) << i;
    EXPECT_EQ(ReadU16(kDepth), 0);
  }
}

TEST_F(TreeLeavesTest, ATreeWhoseChildrenLeadBackIsWalkedWithinBounds) {
  // Every child of the root is the root itself: the walk ends, lists nothing and logs it.
  const uint32_t root = Node({0, 0, 0}, {4, 4, 4}, 0, 0);
  const uint32_t children = Take(32);
  for (int k = 0; k < 8; ++k)
    PlantU32(children + 4 * k, k == 3 ? 0 : root);  // and one child missing
  PlantU32(root + 24, children);
  const uint32_t tree = Tree(root);
  Box({1, 1, 1}, {2, 2, 2});
  kCollectLeavesInBox(tree, kQueryMin, kQueryMax, kLeaves, kCount);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 0);
  Segment({1, 1, 1}, {1, 0, 0});
  kCollectLeavesAlongSegment(tree, kStart, kDelta, kLeaves, kKeys, kCount);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 0);
}

// A root whose eight children are the root itself: each walk enters nodes until the visits reach
// the most nodes a tree of the tree's itemCount can have (the root and 16 per item, at least
// 4096), each visit trying all eight children. itemCount is read as a signed count.
TEST_F(TreeLeavesTest, ALoopingTreeIsVisitedAsOftenAsATreeOfItsItemsHasNodes) {
  const uint32_t root = Node({0, 0, 0}, {4, 4, 4}, 0, 0);
  const uint32_t children = Take(32);
  for (int k = 0; k < 8; ++k)
    PlantU32(children + 4 * k, root);
  PlantU32(root + 24, children);
  const uint32_t tree = Tree(root);
  Box({1, 1, 1}, {2, 2, 2});
  Segment({1, 1, 1}, {1, 0, 0});
  PlantVertices(kFar, {{3, 1, 1}});
  const struct {
    uint16_t item_count;
    int64_t visits;
  } cases[] = {{0, 4097}, {100, 4097}, {300, 4801}, {1000, 16001}, {0xFFFF, 4097}, {0x8000, 4097}};
  const struct {
    const char* name;
    const char* node_entry;
    void (*walk)(uint32_t tree);
  } walks[] = {
      {"box", "__imp__sub_82295810",
       [](uint32_t t) { kCollectLeavesInBox(t, kQueryMin, kQueryMax, kLeaves, kCount); }},
      {"segment", "__imp__sub_82295A60",
       [](uint32_t t) { kCollectLeavesAlongSegment(t, kStart, kDelta, kLeaves, kKeys, kCount); }},
      {"ray", "__imp__sub_822947B0",
       [](uint32_t t) { kCollectLeavesAlongRay(t, kStart, kFar, kDelta, kLeaves, kKeys, kCount); }},
  };
  for (const auto& w : walks) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.name) + " itemCount " + std::to_string(c.item_count));
      PlantU16(tree + 4, c.item_count);
      g_counted = w.node_entry;
      g_node_entries = 0;
      vdk::trace::SetProbeHook(&CountNodeEntry);
      w.walk(tree);
      vdk::trace::SetProbeHook(nullptr);
      EXPECT_EQ(g_node_entries, 1 + 8 * c.visits);
      EXPECT_EQ(ReadU16(kCount), 0);
      EXPECT_EQ(ReadU16(kDepth), 0);
    }
  }
}

}  // namespace
