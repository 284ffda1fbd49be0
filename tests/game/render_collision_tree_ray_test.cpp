// Tree leaves along a ray: the walk's pruning, keys and order on a hand-planted octree of one
// root and eight leaves, the walk's bound on a tree whose children name the root again, and the
// sorted insertion (ties, a full list, a broken count).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

constexpr uint32_t kTree = 0x82A01000;
constexpr uint32_t kRoot = 0x82A02000;
constexpr uint32_t kLeaf0 = 0x82A02020;  // leaf k at kLeaf0 + 32 * k
constexpr uint32_t kChildren = 0x82A03000;
constexpr uint32_t kItems = 0x82A03100;  // a leaf's item list (its contents are not read)
constexpr uint32_t kLeaves = 0x82A04000;
constexpr uint32_t kKeys = 0x82A04400;
constexpr uint32_t kCount = 0x82A04800;
constexpr uint32_t kDepth = 0x82C89B6C;

class TreeRayTest : public CollisionPrimitiveTest {
 protected:
  void SetUp() override {
    CollisionPrimitiveTest::SetUp();
    Commit(0x82C89000, 0x1000);
    // The root (0, 0, 0) to (4, 4, 4) divided at (2, 2, 2); octant k takes the upper x half for
    // bit value 4, y for 2, z for 1. Every leaf has items unless a test clears them.
    PlantNode(kRoot, {0, 0, 0}, {4, 4, 4}, kChildren, 0);
    for (uint32_t k = 0; k < 8; ++k) {
      const float x = (k & 4) != 0 ? 2.0f : 0.0f;
      const float y = (k & 2) != 0 ? 2.0f : 0.0f;
      const float z = (k & 1) != 0 ? 2.0f : 0.0f;
      PlantNode(Leaf(k), {x, y, z}, {x + 2, y + 2, z + 2}, 0, kItems);
      PlantU32(kChildren + 4 * k, Leaf(k));
    }
    PlantU32(kTree + 0, kRoot);
  }
  static uint32_t Leaf(uint32_t k) { return kLeaf0 + 32 * k; }
  void PlantNode(uint32_t node, const Vec& min, const Vec& max, uint32_t children, uint32_t items) {
    PlantVec(node + 0, min);
    PlantVec(node + 12, max);
    PlantU32(node + 24, children);
    PlantU32(node + 28, items);
  }
  void Walk(const Vec& start, const Vec& far_point, const Vec& direction) {
    PlantVec(kP0, start);
    PlantVec(kP1, far_point);
    PlantVec(kP2, direction);
    PlantU16(kCount, 0x7777);
    kCollectLeavesAlongRay(kTree, kP0, kP1, kP2, kLeaves, kKeys, kCount);
  }
  struct Listed {
    uint32_t leaf;
    float key;
    bool operator==(const Listed& o) const { return leaf == o.leaf && Bits(key) == Bits(o.key); }
  };
  std::vector<Listed> List() const {
    std::vector<Listed> out;
    const int16_t n = static_cast<int16_t>(ReadU16(kCount));
    for (int16_t i = 0; i < n; ++i)
      out.push_back({ReadU32(kLeaves + 4 * i), ReadFloat(kKeys + 4 * i)});
    return out;
  }
};

TEST_F(TreeRayTest, ListsTheLeavesTheRayReachesByEntryParameter) {
  struct Case {
    const char* name;
    Vec start, far_point, direction;
    std::vector<Listed> expected;
  };
  const Case cases[] = {
      // Along x at y = z = 1: octants 0 (entered at x = 0) and 4 (at x = 2).
      {"entering from min x", {-1, 1, 1}, {5, 1, 1}, {1, 0, 0}, {{Leaf(0), 1.0f}, {Leaf(4), 3.0f}}},
      // The other way: octant 0 is visited first but enters later; the insertion sorts.
      {"entering from max x",
       {5, 1, 1},
       {-1, 1, 1},
       {-1, 0, 0},
       {{Leaf(4), 1.0f}, {Leaf(0), 3.0f}}},
      // The start inside octant 0: its key is 0.0.
      {"starting inside", {1, 1, 1}, {5, 1, 1}, {1, 0, 0}, {{Leaf(0), 0.0f}, {Leaf(4), 1.0f}}},
      // The far point short of the box: the leaves beyond it are listed all the same.
      {"box beyond the far point",
       {-4, 1, 1},
       {-3, 1, 1},
       {1, 0, 0},
       {{Leaf(0), 4.0f}, {Leaf(4), 6.0f}}},
      {"missing the root", {-1, 5, 1}, {5, 5, 1}, {1, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU16(kDepth, 9);
    Walk(c.start, c.far_point, c.direction);
    EXPECT_EQ(List(), c.expected);
    EXPECT_EQ(ReadU16(kDepth), 0);  // back to 0 when the walk ends
  }
}

TEST_F(TreeRayTest, LeavesWithoutItemsAreNotListed) {
  PlantU32(Leaf(0) + 28, 0);
  Walk({-1, 1, 1}, {5, 1, 1}, {1, 0, 0});
  EXPECT_EQ(List(), (std::vector<Listed>{{Leaf(4), 3.0f}}));
}

TEST_F(TreeRayTest, TreeAddressZeroSetsOnlyTheCount) {
  PlantU16(kDepth, 9);
  PlantU16(kCount, 5);
  PlantU32(kLeaves, 0x11111111);
  kCollectLeavesAlongRay(0, kP0, kP1, kP2, kLeaves, kKeys, kCount);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 9);
  EXPECT_EQ(ReadU32(kLeaves), 0x11111111u);
}

TEST_F(TreeRayTest, AWalkOfATreeWhoseChildrenNameTheRootEnds) {
  // Every child is the root itself: the walk stops at the depth and visit bounds, lists nothing
  // and leaves the depth counter at 0.
  for (uint32_t k = 0; k < 8; ++k)
    PlantU32(kChildren + 4 * k, kRoot);
  Walk({-1, 1, 1}, {5, 1, 1}, {1, 0, 0});
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kDepth), 0);
  // The next walk starts afresh.
  PlantU32(kChildren, Leaf(0));
  for (uint32_t k = 1; k < 8; ++k)
    PlantU32(kChildren + 4 * k, Leaf(k));
  Walk({-1, 1, 1}, {5, 1, 1}, {1, 0, 0});
  EXPECT_EQ(List(), (std::vector<Listed>{{Leaf(0), 1.0f}, {Leaf(4), 3.0f}}));
}

class InsertLeafTest : public TreeRayTest {
 protected:
  void PlantList(const std::vector<float>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      PlantU32(kLeaves + 4 * static_cast<uint32_t>(i), 0x1000 + static_cast<uint32_t>(i));
      PlantFloat(kKeys + 4 * static_cast<uint32_t>(i), keys[i]);
    }
    PlantU16(kCount, static_cast<uint16_t>(keys.size()));
  }
  void Insert(uint32_t leaf, float key) {
    kInsertLeafByDistance(leaf, key, kLeaves, kKeys, kCount);
  }
};

TEST_F(InsertLeafTest, KeepsKeysAscendingWithTiesInInsertionOrder) {
  PlantList({1, 2, 3});
  Insert(0xA, 2.0f);
  Insert(0xB, 0.5f);
  Insert(0xC, 9.0f);
  EXPECT_EQ(
      List(),
      (std::vector<Listed>{
          {0xB, 0.5f}, {0x1000, 1.0f}, {0x1001, 2.0f}, {0xA, 2.0f}, {0x1002, 3.0f}, {0xC, 9.0f}}));
}

TEST_F(InsertLeafTest, AFullListDropsItsLastEntryOrIgnoresTheNewOne) {
  std::vector<float> keys;
  for (int i = 0; i < 100; ++i)
    keys.push_back(static_cast<float>(i));
  PlantList(keys);
  PlantU32(kLeaves + 400, 0xEEEEEEEE);  // the word past the leaf array
  PlantU32(kKeys + 400, 0xEEEEEEEE);
  Insert(0xA, 99.0f);  // equal to the last key: not inserted
  EXPECT_EQ(ReadU16(kCount), 100);
  EXPECT_EQ(ReadU32(kLeaves + 4 * 99), 0x1000u + 99);
  Insert(0xB, 50.5f);  // displaces the last entry
  EXPECT_EQ(ReadU16(kCount), 100);
  EXPECT_EQ(ReadU32(kLeaves + 4 * 51), 0xBu);
  EXPECT_EQ(ReadFloat(kKeys + 4 * 51), 50.5f);
  EXPECT_EQ(ReadU32(kLeaves + 4 * 52), 0x1000u + 51);
  EXPECT_EQ(ReadU32(kLeaves + 4 * 99), 0x1000u + 98);
  EXPECT_EQ(ReadU32(kLeaves + 400), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU32(kKeys + 400), 0xEEEEEEEEu);
}

TEST_F(InsertLeafTest, ACountOutsideTheListIsTakenAtItsNearerEnd) {
  // A negative count is an empty list; one above 100 a full list, never read or written past.
  PlantU32(kLeaves + 400, 0xEEEEEEEE);
  PlantU16(kCount, 0xFFFF);
  Insert(0xA, 1.0f);
  EXPECT_EQ(ReadU16(kCount), 1);
  EXPECT_EQ(ReadU32(kLeaves), 0xAu);
  std::vector<float> keys(100, 5.0f);
  PlantList(keys);
  PlantU16(kCount, 300);
  Insert(0xB, 1.0f);
  EXPECT_EQ(ReadU16(kCount), 300);  // a full list's count is left as it is
  EXPECT_EQ(ReadU32(kLeaves), 0xBu);
  EXPECT_EQ(ReadU32(kLeaves + 400), 0xEEEEEEEEu);
}

}  // namespace
}  // namespace tavo::render::collision::test
