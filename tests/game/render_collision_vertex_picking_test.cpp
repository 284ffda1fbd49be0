// Picking mesh vertices along a ray: the hit list in ascending distance from the ray's line (equal
// distances in vertex order), only vertices strictly ahead of the origin, the capacity, and the
// post-pass naming the last part that uses each vertex (a dynamic mesh's point parts renumbering
// the vertex).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_dynamic_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

// Along the ray from the origin in +x: vertex 0 at distance 1, 1 at 0.5, 2 behind, 3 level with
// the origin, 4 at 2, 5 at 0.5 (after vertex 1), 6 at 3 and just ahead, 7 at 0.25.
const std::vector<std::vector<float>> kVertices = {{2, 1, 0},      {1, 0.5f, 0}, {-1, 0.1f, 0},
                                                   {0, 0.2f, 0},   {3, 0, 2},    {4, 0.5f, 0},
                                                   {0.001f, 3, 0}, {5, 0, 0.25f}};

class VertexPickingTest : public DynamicMeshPlanting {
 protected:
  static constexpr uint32_t kOrigin = 0x82380000;
  static constexpr uint32_t kDirection = 0x82380010;
  static constexpr uint32_t kCount = 0x82380020;
  static constexpr uint32_t kList = 0x82381000;  // 24-byte entries
  static constexpr uint8_t kFill = 0xAB;

  void SetUp() override {
    DynamicMeshPlanting::SetUp();
    PlantVertices(kOrigin, {{0, 0, 0}});
    PlantVertices(kDirection, {{1, 0, 0}});
    PlantU16(kCount, 0x5555);
    for (uint32_t i = 0; i < 24 * 12; ++i)
      PlantU8(kList + i, kFill);
  }

  struct Entry {
    std::vector<float> point;
    float distance;
    uint16_t part, vertex;
  };
  void ExpectList(const std::vector<Entry>& expected) {
    ASSERT_EQ(ReadU16(kCount), expected.size());
    for (size_t h = 0; h < expected.size(); ++h) {
      const uint32_t e = kList + 24 * static_cast<uint32_t>(h);
      SCOPED_TRACE(h);
      EXPECT_EQ(ReadFloat(e), expected[h].point[0]);
      EXPECT_EQ(ReadFloat(e + 4), expected[h].point[1]);
      EXPECT_EQ(ReadFloat(e + 8), expected[h].point[2]);
      EXPECT_EQ(ReadFloat(e + 12), expected[h].distance);
      EXPECT_EQ(ReadU16(e + 16), expected[h].part);
      EXPECT_EQ(ReadU16(e + 22), expected[h].vertex);
      // The element and the two bytes after it keep what the caller's array held.
      for (uint32_t k = 18; k < 22; ++k)
        EXPECT_EQ(ReadU8(e + k), kFill);
    }
  }
  // A part record with the address of an array of the u16 words at array_at and a u16 count at
  // count_at.
  uint32_t PlantRecord(const std::vector<uint16_t>& words, uint32_t array_at, uint32_t count_at,
                       uint16_t count) {
    const uint32_t array = Take(2 * static_cast<uint32_t>(words.size()));
    for (size_t k = 0; k < words.size(); ++k)
      PlantU16(array + 2 * static_cast<uint32_t>(k), words[k]);
    const uint32_t part = Take(20);
    PlantU32(part + array_at, array);
    PlantU16(part + count_at, count);
    return part;
  }
  // A sphere, segment or box element part: +0 elements, +4 u16 count.
  uint32_t PlantElements(const std::vector<uint16_t>& words) { return PlantRecord(words, 0, 4, 1); }
};

TEST_F(VertexPickingTest, CollisionMeshListsTheNearestVerticesAheadAndTheirLastParts) {
  const auto m = PlantMesh(kVertices, 5);
  PlantTrianglePart(m, 0, {{0, 1, 4}}, {{0, 0, 1}});
  PlantSpherePart(m, 1, {{5, 1.0f}});
  PlantBoxPart(m, 2, {{0, 6}});
  PlantU16(m.kinds + 8, 9);  // a kind the post-pass passes over, naming vertex 1 at +8
  PlantU32(m.parts + 16, PlantElements({0, 0, 0, 0, 1}));

  EXPECT_EQ(collision::kPickCollisionMeshVertices(kOrigin, kDirection, m.mesh, 10, kCount, kList),
            1u);
  ExpectList({{{5, 0, 0}, 0.25f, 7, 7},
              {{1, 0, 0}, 0.5f, 0, 1},
              {{4, 0, 0}, 0.5f, 1, 5},
              {{2, 0, 0}, 1.0f, 2, 0},
              {{3, 0, 0}, 2.0f, 0, 4},
              {{0.001f, 0, 0}, 3.0f, 2, 6}});
}

TEST_F(VertexPickingTest, CapacityKeepsTheNearestAndDropsTheRest) {
  const auto m = PlantMesh(kVertices, 0);
  PlantU16(m.mesh, 7);  // vertex 7 left out
  EXPECT_EQ(collision::kPickCollisionMeshVertices(kOrigin, kDirection, m.mesh, 3, kCount, kList),
            1u);
  ExpectList({{{1, 0, 0}, 0.5f, 1, 1}, {{4, 0, 0}, 0.5f, 5, 5}, {{2, 0, 0}, 1.0f, 0, 0}});
  // The fourth entry was never written.
  for (uint32_t k = 0; k < 24; ++k)
    EXPECT_EQ(ReadU8(kList + 72 + k), kFill);

  for (const int16_t capacity : {0, -1}) {
    SCOPED_TRACE(capacity);
    for (uint32_t i = 0; i < 24; ++i)
      PlantU8(kList + i, kFill);
    EXPECT_EQ(
        collision::kPickCollisionMeshVertices(kOrigin, kDirection, m.mesh, capacity, kCount, kList),
        0u);
    EXPECT_EQ(ReadU16(kCount), 0u);
    EXPECT_EQ(ReadU32(kList), 0xABABABABu);
  }
}

TEST_F(VertexPickingTest, ZeroDirectionAndVerticesLevelWithTheOriginRecordNothing) {
  const auto m = PlantMesh(kVertices, 0);
  PlantVertices(kDirection, {{0, 0, 0}});
  EXPECT_EQ(collision::kPickCollisionMeshVertices(kOrigin, kDirection, m.mesh, 10, kCount, kList),
            0u);
  EXPECT_EQ(ReadU16(kCount), 0u);

  // Only vertices 2 (behind) and 3 (level): nothing ahead. A vertex count of 32768 or more runs
  // no loop.
  const auto behind = PlantMesh({{-1, 0.1f, 0}, {0, 0.2f, 0}}, 0);
  PlantVertices(kDirection, {{1, 0, 0}});
  EXPECT_EQ(
      collision::kPickCollisionMeshVertices(kOrigin, kDirection, behind.mesh, 10, kCount, kList),
      0u);
  PlantU16(m.mesh, 0x8000);
  EXPECT_EQ(collision::kPickCollisionMeshVertices(kOrigin, kDirection, m.mesh, 10, kCount, kList),
            0u);
  EXPECT_EQ(ReadU16(kCount), 0u);
}

TEST_F(VertexPickingTest, DynamicMeshPostPassRenumbersByPointListPlaces) {
  const uint32_t mesh = PlantDynamicMesh(kVertices, 7);
  // Slot 0: points {9, 4, 1}: vertex 1 found at place 2; vertex 4 at place 1, then (now 1) at
  // place 2. Slot 1: the line (2, 8) uses both renumbered entries. Slot 2: the triangle
  // (1, 3, 3) matches none of the renumbered. Slot 3: the sphere at vertex 5. Slot 4: the segment
  // (6, 0). Slot 5: kind 9 and slot 6 kind 2 are passed over.
  PlantDynamicSlot(mesh, 0, 5, PlantRecord({9, 4, 1}, 4, 12, 3));  // +4 indices, +12 count
  PlantDynamicSlot(mesh, 1, 6, PlantRecord({2, 8}, 4, 16, 1));     // +4 pairs, +16 count
  PlantDynamicTriangles(mesh, 2, {{1, 3, 3}}, {{0, 0, 1}});
  PlantDynamicSlot(mesh, 3, 7, PlantElements({0, 0, 0, 0, 5}));
  PlantDynamicSlot(mesh, 4, 8, PlantElements({6, 0}));
  PlantDynamicSlot(mesh, 5, 9, PlantElements({7, 7}));
  PlantDynamicSlot(mesh, 6, 2, PlantElements({7, 7}));

  EXPECT_EQ(collision::kPickDynamicMeshVertices(kOrigin, kDirection, mesh, 10, kCount, kList), 1u);
  ExpectList({{{5, 0, 0}, 0.25f, 7, 7},
              {{1, 0, 0}, 0.5f, 1, 2},
              {{4, 0, 0}, 0.5f, 3, 5},
              {{2, 0, 0}, 1.0f, 4, 0},
              {{3, 0, 0}, 2.0f, 1, 2},
              {{0.001f, 0, 0}, 3.0f, 4, 6}});
}

}  // namespace
