// The item visit stamps of the tree queries (segment hits, the yes-or-no segment test, triangles
// near a point): every item the leaves list is handled once per query whether the stamp array is
// there, missing, or made for a smaller tree than the one queried, and nothing is written past
// the array.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace {

using namespace tavo::render::collision;

constexpr uint32_t kStart = 0x82A00000;
constexpr uint32_t kEnd = 0x82A00010;
constexpr uint32_t kDelta = 0x82A00020;
constexpr uint32_t kPoint = 0x82A00030;
constexpr uint32_t kCount = 0x82A00050;
constexpr uint32_t kFlag = 0x82A00054;
constexpr uint32_t kList = 0x82A00100;  // 24-byte hits or 4-byte triangle references
constexpr uint32_t kPlantedStamps = 0x82A01000;
constexpr uint32_t kQueryStamp = 0x82C89B54;
constexpr uint32_t kStampArray = 0x82C89B50;
constexpr uint32_t kLargest = 0x82C89B58;
constexpr uint32_t kUntouched = 0x5EED5EED;

using Items = std::vector<std::pair<uint16_t, uint16_t>>;  // (part, element)

class ItemStampsTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
  }

  // Three triangles (0,0,z) (4,0,z) (0,4,z) facing +z at z = 1, 2, 3 (elements 0, 1, 2 of part
  // 0), and a tree whose root's eight children are two leaves over the whole mesh, each listing
  // all three items: every item is listed eight times.
  uint32_t Scene() {
    std::vector<std::vector<float>> points;
    for (float z : {1.0f, 2.0f, 3.0f}) {
      points.push_back({0, 0, z});
      points.push_back({4, 0, z});
      points.push_back({0, 4, z});
    }
    const PlantedMesh m = PlantMesh(points, 1);
    PlantTrianglePart(m, 0, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const auto node = [this](uint32_t children, uint32_t items) {
      const uint32_t n = Take(32);
      PlantVertices(n, {{-1, -1, -1}, {5, 5, 5}});
      PlantU32(n + 24, children);
      PlantU32(n + 28, items);
      return n;
    };
    const uint32_t list = Take(8);
    PlantBytes(list, std::vector<uint8_t>{0, 3, 0, 0, 0, 1, 0, 2});
    const uint32_t leaves[2] = {node(0, list), node(0, list)};
    const uint32_t children = Take(32);
    for (uint32_t k = 0; k < 8; ++k)
      PlantU32(children + 4 * k, leaves[k % 2]);
    const uint32_t first = Take(2);
    PlantU16(first, 0);
    const uint32_t tree = Take(36);
    PlantU32(tree, node(children, 0));
    PlantU16(tree + 4, 3);
    PlantU32(tree + 8, first);
    PlantU32(m.mesh + 20, tree);
    PlantU32(kQueryStamp, 70);
    return m.mesh;
  }
  void Segment(std::vector<float> s, std::vector<float> e) {
    PlantVertices(kStart, {s});
    PlantVertices(kEnd, {e});
    PlantVertices(kDelta, {{e[0] - s[0], e[1] - s[1], e[2] - s[2]}});
  }
  Items Listed(uint32_t entry_size) {
    Items items;
    for (uint32_t i = 0; i < ReadU16(kCount); ++i) {
      const uint32_t at = kList + entry_size * i + (entry_size == 24 ? 16 : 0);
      items.push_back({ReadU16(at), ReadU16(at + 2)});
    }
    return items;
  }
};

TEST_F(ItemStampsTest, EveryListedItemIsHandledOnceWhateverTheStampArray) {
  enum class Array { kNone, kMadeForASmallerTree, kPlantedForTheLargestTree };
  const struct {
    const char* name;
    Array array;
    uint32_t guest_slots;  // the slots the queries stamp; the words after them stay
  } cases[] = {
      {"no stamp array", Array::kNone, 0},
      {"an array made before a tree of more items", Array::kMadeForASmallerTree, 1},
      {"an array of the largest tree's size", Array::kPlantedForTheLargestTree, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kResetTreeScratch();
    const uint32_t mesh = Scene();
    uint32_t stamps = 0;
    if (c.array == Array::kMadeForASmallerTree) {
      PlantU32(kLargest, 1);  // the largest tree when the stamps were made: one item
      kAllocItemQueryStamps();
      stamps = ReadU32(kStampArray);
      ASSERT_EQ(allocations_.back().size, 4u);
      PlantU32(kLargest, 3);  // then a tree of three items was built
    } else if (c.array == Array::kPlantedForTheLargestTree) {
      stamps = kPlantedStamps;
      PlantU32(kStampArray, stamps);
      PlantU32(kLargest, 3);
    }
    for (uint32_t k = 0; k < 3 && stamps != 0; ++k)
      PlantU32(stamps + 4 * k, k < c.guest_slots ? 0 : kUntouched);
    const auto expect_stamps = [&](uint32_t stamp) {
      for (uint32_t k = 0; k < 3 && stamps != 0; ++k)
        EXPECT_EQ(ReadU32(stamps + 4 * k), k < c.guest_slots ? stamp : kUntouched) << k;
    };

    // Down through the three triangles: each is hit once, nearest first.
    Segment({1, 1, 5}, {1, 1, -5});
    EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh, 8, kCount, kList), 1u);
    EXPECT_EQ(Listed(24), (Items{{0, 2}, {0, 1}, {0, 0}}));
    EXPECT_EQ(ReadU32(kQueryStamp), 71u);
    expect_stamps(71);

    // The yes-or-no test: a hit, then a segment inside the leaves that misses every triangle.
    EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, mesh), 1u);
    Segment({4.5f, 4.5f, 5}, {4.5f, 4.5f, -5});
    EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, mesh), 0u);
    EXPECT_EQ(ReadU32(kQueryStamp), 73u);
    expect_stamps(73);

    // Within 1.5 of (1, 1, 2) lie edges of all three triangles: each listed once, in leaf order.
    PlantVertices(kPoint, {{1, 1, 2}});
    EXPECT_EQ(kCollectCollisionTrianglesNearPoint(kPoint, 0, mesh, 10, kCount, kList, kFlag, 1.5f),
              1u);
    EXPECT_EQ(Listed(4), (Items{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(ReadU32(kQueryStamp), 74u);
    expect_stamps(74);
  }
}

}  // namespace
