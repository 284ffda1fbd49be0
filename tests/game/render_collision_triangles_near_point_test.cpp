// Triangles near a point: an edge within the radius (exactly at it counts, the face's interior
// does not), the list's capacity, the material exclusions and the flag byte, and the tree path's
// leaves, visit stamps and item numbers; the dynamic mesh's twin and the two appenders.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_dynamic_mesh_fixture.h"
#include "resource/shared/shared_api.h"

namespace {

namespace collision = tavo::render::collision;
namespace shared = tavo::resource::shared;

// Triangle 0 (vertices 0 to 2) has its edges 1, 1.41 and 1 from the point (1, 1, 0); triangle 1
// (vertices 3 to 5) is 9 from it, by its edge from vertex 5 to vertex 3.
const std::vector<std::vector<float>> kVertices = {{0, 0, 0},  {4, 0, 0},  {0, 4, 0},
                                                   {10, 0, 0}, {12, 0, 0}, {10, 2, 0}};
const std::vector<float> kUp = {0, 0, 1};

using Refs = std::vector<std::pair<uint16_t, uint16_t>>;

class TrianglesNearPointTest : public DynamicMeshPlanting {
 protected:
  static constexpr uint32_t kPoint = 0x82380000;
  static constexpr uint32_t kCount = 0x82380010;
  static constexpr uint32_t kFlag = 0x82380014;
  static constexpr uint32_t kList = 0x82380100;
  static constexpr uint32_t kSurface = 0x82380200;   // a surface element: +4 its material
  static constexpr uint32_t kMaterial = 0x82380300;  // a material: +2 its u16 flags
  static constexpr uint32_t kStampWord = 0x82C89B54;
  static constexpr uint32_t kStampsWord = 0x82C89B50;
  static constexpr uint32_t kLargestWord = 0x82C89B58;
  static constexpr uint32_t kStamps = 0x82381000;

  void SetUp() override {
    DynamicMeshPlanting::SetUp();
    PlantVertices(kPoint, {{1, 1, 0}});
    RegisterDouble(shared::kGetMaterialOf,
                   [this](shared::MaterialRefPtr ref) { return ReadU32(ref.address() + 4); });
    RegisterDouble(shared::kGetMaterialFlags, [this](shared::MaterialPtr material) {
      return ReadU16(material.address() + 2);
    });
    mesh_ = PlantMesh(kVertices, 2);
    PlantTrianglePart(mesh_, 0, {{0, 1, 2}}, {kUp});
    PlantTrianglePart(mesh_, 1, {{3, 4, 5}}, {kUp});
  }

  // Part 0's surface: a material with the flags, or the material word given.
  void SetMaterial(uint32_t material_word, uint16_t flags) {
    PlantU32(ReadU32(mesh_.parts), kSurface);
    PlantU32(kSurface + 4, material_word);
    PlantU16(kMaterial + 2, flags);
  }
  uint32_t Collect(float radius, int16_t capacity = 10) {
    PlantU16(kCount, 0x5555);
    PlantU8(kFlag, 0x77);
    return collision::kCollectCollisionTrianglesNearPoint(kPoint, 0, mesh_.mesh, capacity, kCount,
                                                          kList, kFlag, radius);
  }
  Refs ReadRefs() {
    Refs refs;
    for (uint32_t i = 0; i < ReadU16(kCount); ++i)
      refs.push_back({ReadU16(kList + 4 * i), ReadU16(kList + 4 * i + 2)});
    return refs;
  }

  // A tree for the mesh: items 0 (part 0's triangle) and 1 (part 1's); the root divided, its
  // children the given leaves in octant order (empty leaves after them), each with its item list
  // bytes (none for a leaf without a list) and its box (by default one holding everything).
  struct Leaf {
    std::vector<uint8_t> bytes;
    std::vector<std::vector<float>> box = {{-100, -100, -100}, {100, 100, 100}};
  };
  void PlantTree(const std::vector<Leaf>& leaves) {
    const uint32_t tree = Take(36);
    const uint32_t first = Take(4);
    PlantU16(first, 0);
    PlantU16(first + 2, 1);
    PlantU16(tree + 4, 2);
    PlantU32(tree + 8, first);
    PlantU32(mesh_.mesh + 20, tree);
    const uint32_t root = Take(32);
    const uint32_t children = Take(32);
    PlantVertices(root, Leaf{}.box);
    PlantU32(root + 24, children);
    PlantU32(tree, root);
    for (uint32_t k = 0; k < 8; ++k) {
      const Leaf leaf = k < leaves.size() ? leaves[k] : Leaf{};
      const uint32_t node = Take(32);
      PlantVertices(node, leaf.box);
      if (!leaf.bytes.empty()) {
        const uint32_t items = Take(static_cast<uint32_t>(leaf.bytes.size()));
        PlantBytes(items, leaf.bytes);
        PlantU32(node + 28, items);
      }
      PlantU32(children + 4 * k, node);
    }
    PlantU32(kStampsWord, kStamps);
    PlantU32(kLargestWord, 2);
    PlantU32(kStampWord, 41);
  }

  PlantedMesh mesh_{};
};

TEST_F(TrianglesNearPointTest, EdgesWithinTheRadiusWithoutATree) {
  struct Case {
    float radius;
    int16_t capacity;
    Refs refs;
  };
  const Case cases[] = {
      {0.5f, 10, {}},                // inside triangle 0 but 1 from its nearest edges
      {1.0f, 10, {{0, 0}}},          // an edge at exactly the radius
      {9.1f, 10, {{0, 0}, {1, 0}}},  // both, in the order found
      {9.1f, 1, {{0, 0}}},           // a full list keeps its first entries
      {9.1f, 0, {}},                 // no room
      {9.1f, -1, {}},                // a negative capacity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    SCOPED_TRACE(c.capacity);
    EXPECT_EQ(Collect(c.radius, c.capacity), c.refs.empty() ? 0u : 1u);
    EXPECT_EQ(ReadRefs(), c.refs);
    EXPECT_EQ(ReadU8(kFlag), 0);
  }
}

TEST_F(TrianglesNearPointTest, MaterialFlagsLeaveOutAPartWithoutATree) {
  struct Case {
    uint32_t material;
    uint16_t flags;
    float radius;
    Refs refs;
    uint8_t flag;
  };
  const Case cases[] = {
      {kMaterial, 0x8000, 9.1f, {{1, 0}}, 0},
      {kMaterial, 0x4000, 9.1f, {{1, 0}}, 1},
      {kMaterial, 0x2000, 9.1f, {{1, 0}}, 1},
      {kMaterial, 0x2000, 0.5f, {}, 1},
      {kMaterial, 0x1FFF, 9.1f, {{0, 0}, {1, 0}}, 0},
      {0xFFFFFFFF, 0xE000, 9.1f, {{0, 0}, {1, 0}}, 0},
      {0, 0xE000, 9.1f, {{0, 0}, {1, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    SetMaterial(c.material, c.flags);
    EXPECT_EQ(Collect(c.radius), c.refs.empty() ? 0u : 1u);
    EXPECT_EQ(ReadRefs(), c.refs);
    EXPECT_EQ(ReadU8(kFlag), c.flag);
  }
  // A surface element of 0 lets the part through.
  SetMaterial(kMaterial, 0xE000);
  PlantU32(ReadU32(mesh_.parts), 0);
  EXPECT_EQ(Collect(9.1f), 1u);
  EXPECT_EQ(ReadRefs(), (Refs{{0, 0}, {1, 0}}));
}

TEST_F(TrianglesNearPointTest, TreeLeavesListEachItemOnce) {
  // Leaf lists: a u16 count, then per item its part and element (two bytes from 128 on, the first
  // with its top bit set). The second leaf lists both items again, the element of the first as
  // two bytes; the third has no list; the fourth names part 7 (past the parts) and element 5 of
  // part 1 (past the tree's items).
  PlantTree({{{0, 2, 0, 0, 1, 0}}, {{0, 2, 1, 0, 0, 0x80, 0x00}}, {}, {{0, 2, 7, 0, 1, 5}}});
  EXPECT_EQ(Collect(9.1f), 1u);
  EXPECT_EQ(ReadRefs(), (Refs{{0, 0}, {1, 0}}));
  EXPECT_EQ(ReadU8(kFlag), 0);
  EXPECT_EQ(ReadU32(kStampWord), 42u);
  EXPECT_EQ(ReadU32(kStamps), 42u);
  EXPECT_EQ(ReadU32(kStamps + 4), 42u);

  // An item stamped in this query already is passed over; the stamp rises once per query.
  PlantU32(kStamps + 4, 43);
  EXPECT_EQ(Collect(9.1f), 1u);
  EXPECT_EQ(ReadRefs(), (Refs{{0, 0}}));
  EXPECT_EQ(ReadU32(kStampWord), 43u);

  // Any exclusion flag raises the flag byte for a listed triangle, and its item is still stamped.
  SetMaterial(kMaterial, 0x8000);
  EXPECT_EQ(Collect(9.1f), 1u);
  EXPECT_EQ(ReadRefs(), (Refs{{1, 0}}));
  EXPECT_EQ(ReadU8(kFlag), 1);
  EXPECT_EQ(ReadU32(kStamps), 44u);
}

// The leaves are those of the box around the sphere, (1, 1, 0) +- 9.1: one touching its upper x
// face is met, one a float beyond it is not.
TEST_F(TrianglesNearPointTest, TheLeavesAreThoseTheBoxAroundTheSphereMeets) {
  const float face = 1 + 9.1f;
  const float beyond = std::nextafter(face, 100.0f);
  PlantTree({{{0, 1, 1, 0}, {{face, -1, -1}, {20, 1, 1}}},
             {{0, 1, 0, 0}, {{beyond, -1, -1}, {20, 1, 1}}}});
  EXPECT_EQ(Collect(9.1f), 1u);
  EXPECT_EQ(ReadRefs(), (Refs{{1, 0}}));
}

TEST_F(TrianglesNearPointTest, TreeWithoutLeavesStillRaisesTheStamp) {
  PlantTree({});
  EXPECT_EQ(Collect(9.1f), 0u);
  EXPECT_EQ(ReadU16(kCount), 0u);
  EXPECT_EQ(ReadU8(kFlag), 0);
  EXPECT_EQ(ReadU32(kStampWord), 42u);
}

TEST_F(TrianglesNearPointTest, DynamicMeshTestsEveryTriangleAndFiltersNothing) {
  const uint32_t mesh = PlantDynamicMesh(kVertices, 3);
  PlantDynamicTriangles(mesh, 0, {{3, 4, 5}, {0, 1, 2}}, {kUp, kUp});
  PlantDynamicSlot(mesh, 1, 2, Take(16));                              // another kind: not gathered
  PlantDynamicTriangles(mesh, 2, {{0, 1, 9}, {0, 1, 2}}, {kUp, kUp});  // vertex 9 past the mesh
  PlantU8(kFlag, 0x77);
  EXPECT_EQ(collision::kCollectDynamicMeshTrianglesNearPoint(kPoint, 0, mesh, 10, kCount, kList,
                                                             kFlag, 1.0f),
            1u);
  EXPECT_EQ(ReadRefs(), (Refs{{0, 1}, {2, 1}}));
  EXPECT_EQ(ReadU8(kFlag), 0);
  EXPECT_EQ(collision::kCollectDynamicMeshTrianglesNearPoint(kPoint, 0, mesh, 10, kCount, kList,
                                                             kFlag, 0.5f),
            0u);
  EXPECT_EQ(ReadU16(kCount), 0u);
}

TEST_F(TrianglesNearPointTest, AppendersStopAtTheCapacity) {
  PlantU16(kCount, 0);
  collision::kAppendTriangleRef(2, kCount, kList, 0, 3, 4);
  collision::kAppendTriangleRef(2, kCount, kList, 0, 5, 6);
  collision::kAppendTriangleRef(2, kCount, kList, 0, 7, 8);
  EXPECT_EQ(ReadRefs(), (Refs{{3, 4}, {5, 6}}));
  EXPECT_EQ(ReadU32(kList + 8), 0u);

  // The collision mesh's appender leaves out a triangle part of an excluded material only.
  SetMaterial(kMaterial, 0x2000);
  PlantU16(kCount, 0);
  collision::kAppendCollisionTriangleRef(5, kCount, kList, mesh_.mesh, 0, 9);
  collision::kAppendCollisionTriangleRef(5, kCount, kList, mesh_.mesh, 1, 9);
  SetMaterial(kMaterial, 0x1000);
  collision::kAppendCollisionTriangleRef(5, kCount, kList, mesh_.mesh, 0, 8);
  EXPECT_EQ(ReadRefs(), (Refs{{1, 9}, {0, 8}}));
}

}  // namespace
