// A collision mesh's section boxes, bounding sphere, preparation and triangle edge tables.
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "support/log_capture.h"

namespace {

namespace collision = tavo::render::collision;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class CollisionBoundsTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    RegisterDouble(collision::kBoundingSphereFromPoints,
                   [this](uint32_t mesh, uint32_t center, uint32_t radius) {
                     sphere_calls_.push_back({mesh, center, radius});
                     // What the fields hold when the sphere starts.
                     sphere_start_ = ReadWords(center, 3);
                     sphere_start_.push_back(ReadU32(radius));
                   });
  }
  std::vector<float> Box(uint32_t mesh, uint32_t section) {
    const uint32_t box = ReadU32(mesh + 24) + 24 * section;
    std::vector<float> values;
    for (uint32_t k = 0; k < 6; ++k)
      values.push_back(ReadFloat(box + 4 * k));
    return values;
  }
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> sphere_calls_;
  std::vector<uint32_t> sphere_start_;
};

TEST_F(CollisionBoundsTest, ExtendBoxByPointWidensOneSidePerAxis) {
  const uint32_t box = Take(24);
  const uint32_t point = Take(12);
  struct Case {
    std::vector<float> box, point, expected;
  };
  const float big = std::numeric_limits<float>::max();
  const Case cases[] = {
      {{0, 0, 0, 1, 1, 1}, {-1, 0.5f, 2}, {-1, 0, 0, 1, 1, 2}},
      {{0, 0, 0, 1, 1, 1}, {0, 1, 0.5f}, {0, 0, 0, 1, 1, 1}},  // on the faces: nothing
      // An empty box: the point lowers the minimum and the maximum stays (the second test runs
      // only when the first fails).
      {{big, big, big, -big, -big, -big}, {1, 2, 3}, {1, 2, 3, -big, -big, -big}},
      {{0, 0, 0, 1, 1, 1}, {kNan, 5, kNan}, {0, 0, 0, 1, 5, 1}},
  };
  for (const Case& c : cases) {
    PlantVertices(box, {{c.box[0], c.box[1], c.box[2]}, {c.box[3], c.box[4], c.box[5]}});
    PlantVertices(point, {c.point});
    collision::kExtendBoxByPoint(box, box + 12, point);
    std::vector<float> got;
    for (uint32_t k = 0; k < 6; ++k)
      got.push_back(ReadFloat(box + 4 * k));
    EXPECT_EQ(got, c.expected) << c.point[0] << " " << c.point[1] << " " << c.point[2];
  }
}

TEST_F(CollisionBoundsTest, AllocSectionBoxesMakesEmptyBoxesOnce) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 1);
  collision::kAllocSectionBoxes(m.mesh, 2);
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0].size, 48u);
  EXPECT_EQ(allocations_[0].channel, 0u);
  EXPECT_EQ(ReadU16(m.mesh + 4), 2);
  EXPECT_EQ(ReadU32(m.mesh + 24), allocations_[0].address);
  const uint32_t l = kEmptyLowWord, h = kEmptyHighWord;
  EXPECT_EQ(ReadWords(allocations_[0].address, 12),
            (std::vector<uint32_t>{l, l, l, h, h, h, l, l, l, h, h, h}));
  collision::kAllocSectionBoxes(m.mesh, 5);  // boxes exist: only the count changes
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(ReadU16(m.mesh + 4), 5);
  collision::kAllocSectionBoxes(m.mesh, 0);
  EXPECT_EQ(ReadU16(m.mesh + 4), 0);
}

TEST_F(CollisionBoundsTest, GetPartSectionByKind) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 5);
  PlantTrianglePart(m, 0, {}, {}, -1);
  PlantSpherePart(m, 1, {}, 3);
  PlantBoxPart(m, 2, {}, 4);
  PlantU16(m.kinds + 6, 5);  // another kind
  PlantU32(m.parts + 12, Take(16));
  const int32_t expected[] = {0xFFFF, 3, 4, -1, -1, -1};
  for (int16_t p = 0; p < 6; ++p)
    EXPECT_EQ(collision::kGetPartSection(m.mesh, p), expected[p]) << p;
}

TEST_F(CollisionBoundsTest, SectionBoxesCoverTheVerticesTheirPartsUse) {
  const PlantedMesh m = PlantMesh(
      {{1, 2, 3}, {-1, 5, 0}, {4, -2, 7}, {10, 10, 10}, {0, 0, 0}, {1, 1, 1}, {100, 100, 100}}, 5,
      3);
  PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}}, 0);
  PlantSpherePart(m, 1, {{3, 50.0f}}, 1);  // the centre only, not the radius
  PlantBoxPart(m, 2, {{4, 5}}, 1);
  PlantTrianglePart(m, 3, {{6, 6, 6}}, {{0, 0, 1}}, -1);  // no section
  PlantSpherePart(m, 4, {{6, 1.0f}}, 7);                  // not a section of the mesh
  collision::kComputeMeshBounds(m.mesh);
  EXPECT_EQ(Box(m.mesh, 0), (std::vector<float>{-1, -2, 0, 4, 5, 7}));
  EXPECT_EQ(Box(m.mesh, 1), (std::vector<float>{0, 0, 0, 10, 10, 10}));
  const uint32_t l = kEmptyLowWord, h = kEmptyHighWord;  // section 2: no part names it
  EXPECT_EQ(ReadWords(ReadU32(m.mesh + 24) + 48, 6), (std::vector<uint32_t>{l, l, l, h, h, h}));
  // The sphere starts at vertex 0 with the zero constant's radius.
  ASSERT_EQ(sphere_calls_.size(), 1u);
  EXPECT_EQ(sphere_calls_[0], std::make_tuple(m.mesh, m.mesh + 32, m.mesh + 28));
  EXPECT_EQ(sphere_start_, (std::vector<uint32_t>{Bits(1), Bits(2), Bits(3), 0}));

  const std::vector<float> before = Box(m.mesh, 0);
  collision::kComputeMeshBounds(m.mesh);  // a second run reseeds and gives the same
  EXPECT_EQ(Box(m.mesh, 0), before);
  EXPECT_EQ(Box(m.mesh, 1), (std::vector<float>{0, 0, 0, 10, 10, 10}));
}

TEST_F(CollisionBoundsTest, ANanCoordinateChangesNothingUnlessItSeeds) {
  const PlantedMesh m = PlantMesh({{1, 1, 1}, {kNan, 3, 0}, {2, 2, 2}}, 1, 1);
  PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}}, 0);
  collision::kComputeSectionBoxes(m.mesh);
  EXPECT_EQ(Box(m.mesh, 0), (std::vector<float>{1, 1, 0, 2, 3, 2}));
  // A box element seeds with its minimum corner's vertex, then widens by both corners: the NaN of
  // its maximum corner's x changes nothing.
  const PlantedMesh b = PlantMesh({{1, 1, 1}, {kNan, 3, 0}}, 1, 1);
  PlantBoxPart(b, 0, {{0, 1}}, 0);
  collision::kComputeSectionBoxes(b.mesh);
  EXPECT_EQ(Box(b.mesh, 0), (std::vector<float>{1, 1, 0, 1, 3, 1}));
}

TEST_F(CollisionBoundsTest, AMeshWithoutSectionsGetsOnlyItsSphere) {
  const PlantedMesh m = PlantMesh({{1, 2, 3}}, 1);
  PlantSpherePart(m, 0, {{0, 1.0f}}, 0);
  collision::kComputeMeshBounds(m.mesh);
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU32(m.mesh + 24), 0u);
  EXPECT_EQ(sphere_calls_.size(), 1u);
}

TEST_F(CollisionBoundsTest, ComputeSectionBoxAllocatesMissingBoxesAndIgnoresOtherSections) {
  const PlantedMesh m = PlantMesh({{1, 2, 3}, {4, 5, 6}}, 1, 1);
  PlantBoxPart(m, 0, {{0, 1}}, 0);
  collision::kComputeSectionBox(m.mesh, 0);  // no boxes yet: nothing written
  EXPECT_EQ(ReadU32(m.mesh + 24), 0u);
  collision::kComputeSectionBoxes(m.mesh);
  EXPECT_EQ(Box(m.mesh, 0), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  collision::kComputeSectionBox(m.mesh, 1);  // past the sections
  collision::kComputeSectionBox(m.mesh, -1);
  EXPECT_EQ(allocations_.size(), 1u);
}

TEST_F(CollisionBoundsTest, VerticesNamedPastTheMeshAreLoggedAndPassedOver) {
  tavo::test::LogCapture log;
  const PlantedMesh m = PlantMesh({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 4, 1);
  PlantTrianglePart(m, 0, {{0, 1, 2}, {0, 1, 40000}, {0, 99, 2}},
                    {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  PlantSpherePart(m, 1, {{7, 1.0f}});
  PlantBoxPart(m, 2, {{0, 3}});
  PlantU16(m.kinds + 6, 1);  // a triangle part without a record
  collision::kPrepareCollisionMesh(m.mesh);
  EXPECT_EQ(Box(m.mesh, 0), (std::vector<float>{1, 1, 1, 3, 3, 3}));
  EXPECT_TRUE(log.Contains("2 triangles with a corner past its 3 vertices"));
  EXPECT_TRUE(log.Contains("1 spheres centred past its 3 vertices"));
  EXPECT_TRUE(log.Contains("1 boxes with a corner past its 3 vertices"));
  EXPECT_TRUE(log.Contains("1 used part slots without a record"));
  // The triangles' sides are numbered all the same.
  const uint32_t part = ReadU32(m.parts);
  EXPECT_EQ(ReadU16(part + 32), 7);
}

TEST_F(CollisionBoundsTest, PrepareSizesTheBoxesThenBoundsThenEdges) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 2);
  const uint32_t part = PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}}, 1);
  collision::kPrepareCollisionMesh(m.mesh);
  ASSERT_EQ(allocations_.size(), 4u);
  EXPECT_EQ(allocations_[0].size, 48u);  // section boxes
  EXPECT_EQ(allocations_[1].size, 6u);   // triangle edges
  EXPECT_EQ(allocations_[2].size, 36u);  // edge normals
  EXPECT_EQ(allocations_[3].size, 12u);  // edge cosines
  EXPECT_EQ(Box(m.mesh, 1), (std::vector<float>{0, 0, 0, 1, 1, 0}));
  EXPECT_EQ(sphere_calls_.size(), 1u);
  EXPECT_EQ(ReadU32(part + 20), allocations_[1].address);
  EXPECT_EQ(ReadU32(part + 24), allocations_[2].address);
  EXPECT_EQ(ReadU32(part + 28), allocations_[3].address);
  EXPECT_EQ(ReadU16(part + 32), 3);
}

// ---- Edge tables

class CollisionEdgesTest : public CollisionMeshTest {
 protected:
  struct Edges {
    std::vector<uint16_t> sides;
    std::vector<uint32_t> normals;
    std::vector<uint32_t> cosines;
    uint16_t count;
  };
  Edges Build(const std::vector<std::vector<float>>& vertices,
              const std::vector<std::vector<uint16_t>>& triangles,
              const std::vector<std::vector<float>>& normals) {
    const PlantedMesh m = PlantMesh(vertices, 2);
    const uint32_t part = PlantTrianglePart(m, 0, triangles, normals);
    PlantSpherePart(m, 1, {{0, 1.0f}});  // other kinds are passed over
    collision::kBuildTriangleEdges(m.mesh);
    Edges e;
    e.count = ReadU16(part + 32);
    e.sides = ReadHalves(ReadU32(part + 20), 3 * static_cast<uint32_t>(triangles.size()));
    e.normals = ReadWords(ReadU32(part + 24), 3u * e.count);
    e.cosines = ReadWords(ReadU32(part + 28), e.count);
    return e;
  }
  static constexpr uint32_t kOneWord = 0x3F800000;
};

// Two faces meeting along the x axis from vertex 1 to vertex 2 at 90 degrees. The ridge's faces
// fall away from the edge with normals (0, -0.6, 0.8) and (0, 0.6, 0.8): the edge normal is
// (0, 0, 1.0), the opposite vertices lie 0.6 below the edge's plane (convex) and the cosine is the
// face normal's z, 0.8. The valley's faces rise (normals swapped) and store 1.0. The boundary
// edges keep their face's normal (already unit length) with their opposite vertex in the plane;
// the valley's last one computes N.d as -7.2e-9 (the rounding of 0.6 * 0.8), so it stores its
// face normal's dot product with itself, which rounds to 1.0 too.
TEST_F(CollisionEdgesTest, RidgeAndValley) {
  const uint32_t ny = 0xBF19999A, py = 0x3F19999A, z = 0x3F4CCCCD;  // -0.6, 0.6, 0.8
  struct Case {
    float side;
    std::vector<std::vector<float>> normals;
    std::vector<uint32_t> edge_normals;
    uint32_t ridge;
  };
  const Case cases[] = {
      {-0.6f,
       {{0, -0.6f, 0.8f}, {0, 0.6f, 0.8f}},
       {0, ny, z, 0, 0, kOneWord, 0, ny, z, 0, py, z, 0, py, z},
       z},
      {0.6f,
       {{0, 0.6f, 0.8f}, {0, -0.6f, 0.8f}},
       {0, py, z, 0, 0, kOneWord, 0, py, z, 0, ny, z, 0, ny, z},
       kOneWord},
  };
  for (const Case& c : cases) {
    const Edges e = Build({{0.5f, -0.8f, c.side}, {0, 0, 0}, {1, 0, 0}, {0.5f, 0.8f, c.side}},
                          {{0, 1, 2}, {2, 1, 3}}, c.normals);
    EXPECT_EQ(e.count, 5);
    EXPECT_EQ(e.sides, (std::vector<uint16_t>{0, 1, 2, 1, 3, 4}));
    EXPECT_EQ(e.normals, c.edge_normals) << c.side;
    EXPECT_EQ(e.cosines, (std::vector<uint32_t>{kOneWord, c.ridge, kOneWord, kOneWord, kOneWord}))
        << c.side;
  }
}

// A face normal supplied with the mesh need not be perpendicular to its sides, so each side's
// convexity depends on which vertices its d joins. Triangle A (0,1,0), B (0,0,0), C (1,0,0): every
// edge is a boundary edge whose normal is the face normal made unit. With the face normal
// (3, 0, 4), N = (0.6, 0, 0.8): side 0 measures C - B = (1,0,0), N.d = 0.6, flat; side 1 measures
// A - B = (0,1,0), N.d = 0, flat (A - C would give -0.6); side 2 measures B - C = (-1,0,0),
// N.d = -0.6, convex, and stores the face normal's dot product with N, 3 * 0.6 + 4 * 0.8 = 5.0
// (B - A would give 0). With (0, 3, 4), N = (0, 0.6, 0.8) and every side is flat: side 0's
// N.d = 0 (C - A would give -0.6), side 1's 0.6, side 2's 0.
TEST_F(CollisionEdgesTest, EachSideMeasuresTheOppositeVertexFromItsOwnEnd) {
  PlantFloat(kOneAddress, 1.0f);
  const uint32_t six = 0x3F19999A, eight = 0x3F4CCCCD;  // 0.6, 0.8
  struct Case {
    std::vector<float> face;
    std::vector<uint32_t> normal, cosines;
  };
  const Case cases[] = {
      {{3, 0, 4}, {six, 0, eight}, {kOneWord, kOneWord, 0x40A00000}},
      {{0, 3, 4}, {0, six, eight}, {kOneWord, kOneWord, kOneWord}},
  };
  for (const Case& c : cases) {
    const Edges e = Build({{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}}, {c.face});
    ASSERT_EQ(e.count, 3);
    for (uint32_t edge = 0; edge < 3; ++edge)
      EXPECT_EQ(
          std::vector<uint32_t>(e.normals.begin() + 3 * edge, e.normals.begin() + 3 * edge + 3),
          c.normal)
          << c.face[0] << " edge " << edge;
    EXPECT_EQ(e.cosines, c.cosines) << c.face[0];
  }
}

TEST_F(CollisionEdgesTest, NumberingInOrderOfFirstAppearance) {
  const std::vector<std::vector<float>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // No shared sides: 0, 1, 2 for the first triangle, 3, 4, 5 for the second.
  EXPECT_EQ(Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                  {{0, 1, 2}, {3, 4, 5}}, {{0, 0, 1}, {0, 0, 1}})
                .sides,
            (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
  // A degenerate triangle (0, 1, 0) records (0, 1), (1, 0) and (0, 0) as three edges; a later
  // side (1, 0) matches the first two and takes the later one.
  const Edges degenerate = Build(square, {{0, 1, 0}, {1, 0, 2}}, {{0, 0, 1}, {0, 0, 1}});
  EXPECT_EQ(degenerate.sides, (std::vector<uint16_t>{0, 1, 2, 1, 3, 4}));
  EXPECT_EQ(degenerate.count, 5);
  // A flat fan: every edge 1.0.
  const Edges fan = Build(square, {{0, 1, 2}, {0, 2, 3}}, {{0, 0, 1}, {0, 0, 1}});
  EXPECT_EQ(fan.sides, (std::vector<uint16_t>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(fan.cosines, (std::vector<uint32_t>(5, kOneWord)));
}

TEST_F(CollisionEdgesTest, CancellingNormalsGiveTheUpAxis) {
  PlantFloat(kOneAddress, 1.0f);
  const Edges e = Build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}},
                        {{0, 0, 1}, {0, 0, -1}});
  ASSERT_EQ(e.count, 5);
  EXPECT_EQ(std::vector<uint32_t>(e.normals.begin(), e.normals.begin() + 3),
            (std::vector<uint32_t>{0, 0, kOneWord}));
}

TEST_F(CollisionEdgesTest, APartWithoutTrianglesGetsEmptyTables) {
  const Edges e = Build({{0, 0, 0}}, {}, {});
  EXPECT_EQ(e.count, 0);
  ASSERT_EQ(allocations_.size(), 3u);
  for (const auto& a : allocations_)
    EXPECT_EQ(a.size, 0u);
}

}  // namespace
