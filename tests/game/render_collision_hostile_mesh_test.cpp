// Meshes whose counts and indices disagree with their arrays (as game data or a mod may hold
// them): the preparation and the tree build read and write only inside the mesh's counts, and
// log what they pass over.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "support/log_capture.h"

namespace {

namespace collision = tavo::render::collision;

constexpr uint32_t kSentinel = 0xA5A5A5A5;

class CollisionHostileMeshTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    RegisterDouble(collision::kBoundingSphereFromPoints, [](uint32_t, uint32_t, uint32_t) {});
    RegisterDouble(
        collision::kIntersectTriangleBox,
        [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; });
  }
  // A word planted right after an array, to see that nothing writes past it.
  void Guard(uint32_t address) {
    PlantU32(address, kSentinel);
    guards_.push_back(address);
  }
  void ExpectGuardsKept() {
    for (const uint32_t g : guards_)
      EXPECT_EQ(ReadU32(g), kSentinel) << std::hex << g;
  }
  std::vector<uint32_t> guards_;
};

TEST_F(CollisionHostileMeshTest, CountsAndIndicesOutsideTheArraysAreKeptOut) {
  tavo::test::LogCapture log;
  const PlantedMesh m = PlantMesh({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 5);
  Guard(m.vertices + 36);
  PlantU16(m.mesh + 4, 0x8000);  // a negative section count
  const uint32_t negative = PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}});
  PlantU16(negative + 12, 0x8001);  // a negative triangle count
  const uint32_t spheres = PlantSpherePart(m, 1, {{0xFFFF, 1.0f}, {5, 2.0f}});
  Guard(ReadU32(spheres) + 24);
  PlantU16(m.kinds + 4, 8);  // a box part without a record
  PlantU16(m.kinds + 6, 0x1234);
  PlantU32(m.parts + 12, Take(8));
  const uint32_t wild = PlantTrianglePart(m, 4, {{0xFFFF, 0, 1}}, {{0, 0, 1}});
  Guard(ReadU32(wild + 4) + 6);
  Guard(ReadU32(wild + 8) + 12);

  collision::kPrepareCollisionMesh(m.mesh);
  EXPECT_TRUE(log.Contains("1 triangles with a corner past its 3 vertices"));
  EXPECT_TRUE(log.Contains("2 spheres centred past its 3 vertices"));
  EXPECT_TRUE(log.Contains("1 used part slots without a record"));
  EXPECT_EQ(ReadU16(m.mesh + 4), 0x8000);
  EXPECT_EQ(ReadU16(negative + 32), 0);  // no edges for a part of no triangles
  EXPECT_EQ(ReadU16(wild + 32), 3);      // the sides are numbered, no position read

  collision::kBuildCollisionTree(m.mesh, 0, 0, 100);
  const uint32_t tree = ReadU32(m.mesh + 20);
  ASSERT_NE(tree, 0u);
  EXPECT_EQ(ReadU16(tree + 4), 3);  // two spheres and one triangle
  // The box of the vertices only: the spheres name no vertex of the mesh.
  EXPECT_EQ(ReadFloat(tree + 12), 1.0f);
  EXPECT_EQ(ReadFloat(tree + 24), 3.0f);
  EXPECT_EQ(ReadU16(0x82C89B6C), 0);
  ExpectGuardsKept();
}

// Edge numbers are signed 16-bit: a part of 10,923 triangles that share no side has 32,769
// edges, and keeps an edge count of 0 (no walk reads its edge data) with a line in the log.
TEST_F(CollisionHostileMeshTest, APartOfMoreEdgesThanNumbersHoldKeepsNoEdgeData) {
  tavo::test::LogCapture log;
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 1);
  constexpr uint32_t kTriangles = 10923;
  const uint32_t part = PlantTrianglePart(m, 0, {}, {});
  const uint32_t corners = Take(6 * kTriangles);
  for (uint32_t t = 0; t < 3 * kTriangles; ++t)
    PlantU16(corners + 2 * t, static_cast<uint16_t>(t));
  PlantU32(part + 4, corners);
  PlantU32(part + 8, Take(12 * kTriangles));
  PlantU16(part + 12, kTriangles);
  PlantU16(part + 32, 77);
  collision::kBuildTriangleEdges(m.mesh);
  EXPECT_EQ(ReadU16(part + 32), 0);
  EXPECT_TRUE(log.Contains("32769 edges, more than edge numbers hold"));
}

}  // namespace
