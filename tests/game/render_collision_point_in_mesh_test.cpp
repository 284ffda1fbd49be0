// Point containment in a collision mesh and a dynamic mesh: sphere, box, cone and triangle parts,
// the probe's crossing count per part, skipped kinds and indices past the mesh.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_dynamic_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

using Points = std::vector<std::vector<float>>;

// Vertices: 0 the sphere's centre, 1 and 2 the box's corners, 3 to 5 a triangle in z = 10.5 facing
// down (corners clockwise seen from above), 6 to 8 the same triangle at z = 10.8, 9 and 10 a cone's
// apex and base centre.
const Points kVertices = {{0, 0, 0},      {5, 5, 5},      {6, 6, 6},     {9, 9, 10.5f},
                          {9, 12, 10.5f}, {12, 9, 10.5f}, {9, 9, 10.8f}, {9, 12, 10.8f},
                          {12, 9, 10.8f}, {20, 0, 0},     {20, 0, 2}};
const std::vector<float> kDown = {0, 0, -1};

class PointInMeshTest : public DynamicMeshPlanting {
 protected:
  static constexpr uint32_t kPoint = 0x82380000;

  uint32_t InCollision(const std::vector<float>& p, uint32_t mesh) {
    PlantVertices(kPoint, {p});
    return collision::kPointInCollisionMesh(kPoint, mesh);
  }
  uint32_t InDynamic(const std::vector<float>& p, uint32_t mesh) {
    PlantVertices(kPoint, {p});
    return collision::kPointInDynamicMesh(kPoint, mesh);
  }

  // An element part (+0 elements, +4 u16 count) of 12-byte elements planted by the caller.
  uint32_t PlantElements(uint32_t elements, uint16_t count) {
    const uint32_t part = Take(12);
    PlantU32(part, elements);
    PlantU16(part + 4, count);
    return part;
  }
  // One cone element: +0 apex vertex, +2 base vertex, +4 base radius.
  uint32_t PlantCone(uint16_t apex, uint16_t base, float radius) {
    const uint32_t element = Take(12);
    PlantU16(element, apex);
    PlantU16(element + 2, base);
    PlantFloat(element + 4, radius);
    return PlantElements(element, 1);
  }
};

TEST_F(PointInMeshTest, SphereAndBoxPartsHoldPointsOnTheirSurfaces) {
  const auto m = PlantMesh(kVertices, 2);
  PlantSpherePart(m, 0, {{0, 1.0f}});
  PlantBoxPart(m, 1, {{1, 2}});
  struct Case {
    std::vector<float> point;
    uint32_t inside;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1},           {{1, 0, 0}, 1},           {{0, 0, -1}, 1}, {{1.0001f, 0, 0}, 0},
      {{0.8f, 0.8f, 0}, 0},     {{5, 5.5f, 6}, 1},        {{6, 6, 6}, 1},  {{5.5f, 5.5f, 5.5f}, 1},
      {{4.99f, 5.5f, 5.5f}, 0}, {{5.5f, 6.01f, 5.5f}, 0}, {{3, 3, 3}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InCollision(c.point, m.mesh), c.inside)
        << c.point[0] << " " << c.point[1] << " " << c.point[2];
}

TEST_F(PointInMeshTest, TrianglePartHoldsAPointWhoseProbeEntersAnOddNumberOfFaces) {
  const auto single = PlantMesh(kVertices, 1);
  PlantTrianglePart(single, 0, {{3, 4, 5}}, {kDown});
  const auto stacked = PlantMesh(kVertices, 1);
  PlantTrianglePart(stacked, 0, {{3, 4, 5}, {6, 7, 8}}, {kDown, kDown});
  struct Case {
    std::vector<float> point;
    uint32_t single, stacked;
  };
  const Case cases[] = {
      {{10, 10, 9.7f}, 1, 1},   // enters the lower face only (the upper is 1.1 above)
      {{10, 10, 10.6f}, 0, 1},  // above the lower face, below the upper
      {{10, 10, 9.9f}, 1, 0},   // enters both faces within the probe's length
      {{10, 10, 9}, 0, 0},      // the probe ends below both faces
      {{10, 10, 11}, 0, 0},     // behind both
      {{13, 13, 10}, 0, 0},     // outside the outline
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InCollision(c.point, single.mesh), c.single) << c.point[2];
    EXPECT_EQ(InCollision(c.point, stacked.mesh), c.stacked) << c.point[2];
  }
}

TEST_F(PointInMeshTest, EvenCrossingsGoOnToTheNextPart) {
  const auto m = PlantMesh(kVertices, 2);
  PlantTrianglePart(m, 0, {{3, 4, 5}, {6, 7, 8}}, {kDown, kDown});
  PlantSpherePart(m, 1, {{0, 20.0f}});  // holds (10, 10, 9.9): 14.1 from the centre
  EXPECT_EQ(InCollision({10, 10, 9.9f}, m.mesh), 1u);
  PlantFloat(ReadU32(ReadU32(m.parts + 4)),
             1.0f);  // the sphere no longer reaches it
  EXPECT_EQ(InCollision({10, 10, 9.9f}, m.mesh), 0u);
}

TEST_F(PointInMeshTest, EmptyMeshesSkippedKindsAndIndicesPastTheMeshHoldNothing) {
  const auto empty = PlantMesh(kVertices, 0);
  EXPECT_EQ(InCollision({0, 0, 0}, empty.mesh), 0u);

  // A cone part (kind 9) and other kinds are not tested in a collision mesh.
  const auto skipped = PlantMesh(kVertices, 3);
  PlantU16(skipped.kinds, 9);
  PlantU32(skipped.parts, PlantCone(9, 10, 1.0f));
  PlantU16(skipped.kinds + 2, 2);
  PlantU32(skipped.parts + 4, PlantElements(Take(12), 0));
  EXPECT_EQ(InCollision({20, 0, 1.5f}, skipped.mesh), 0u);

  // A sphere whose centre, and a box whose corner, lies past the vertices; a triangle with a corner
  // past them; zero element counts; a used slot without a record.
  const auto hostile = PlantMesh(kVertices, 5);
  PlantSpherePart(hostile, 0, {{11, 100.0f}, {0xFFFF, 100.0f}});
  PlantBoxPart(hostile, 1, {{1, 11}, {0x8000, 2}});
  PlantTrianglePart(hostile, 2, {{3, 4, 40}}, {kDown});
  PlantSpherePart(hostile, 3, {});
  PlantU16(hostile.kinds + 8, 7);
  EXPECT_EQ(InCollision({10, 10, 10}, hostile.mesh), 0u);
  EXPECT_EQ(InCollision({5.5f, 5.5f, 5.5f}, hostile.mesh), 0u);

  // A part count of 32768 or more runs no loop.
  const auto negative = PlantMesh(kVertices, 1);
  PlantSpherePart(negative, 0, {{0, 1.0f}});
  PlantU16(negative.mesh + 2, 0x8000);
  EXPECT_EQ(InCollision({0, 0, 0}, negative.mesh), 0u);
}

TEST_F(PointInMeshTest, DynamicMeshReadsItsLayoutAndTestsCones) {
  const uint32_t mesh = PlantDynamicMesh(kVertices, 4);
  PlantDynamicTriangles(mesh, 0, {{3, 4, 5}}, {kDown});
  const uint32_t sphere = Take(12);
  PlantFloat(sphere, 1.0f);
  PlantU16(sphere + 8, 0);
  PlantDynamicSlot(mesh, 1, 7, PlantElements(sphere, 1));
  const uint32_t box = Take(8);
  PlantU16(box, 1);
  PlantU16(box + 2, 2);
  PlantDynamicSlot(mesh, 2, 8, PlantElements(box, 1));
  PlantDynamicSlot(mesh, 3, 9, PlantCone(9, 10, 1.0f));
  struct Case {
    std::vector<float> point;
    uint32_t inside;
  };
  const Case cases[] = {
      {{10, 10, 10}, 1},      {{10, 10, 9}, 0},      {{1, 0, 0}, 1},      {{0, 1.01f, 0}, 0},
      {{6, 5, 5}, 1},         {{6.1f, 5, 5}, 0},     {{20, 0, 1.5f}, 1},  {{20, 0.75f, 1.5f}, 1},
      {{20, 0.76f, 1.5f}, 0}, {{20, 0.9f, 1.0f}, 0}, {{20, 0, -0.1f}, 0}, {{20, 0, 2.1f}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InDynamic(c.point, mesh), c.inside)
        << c.point[0] << " " << c.point[1] << " " << c.point[2];

  // Kinds 2 to 6 and those past 9 are passed over; a cone past the vertices holds nothing.
  for (const uint16_t kind : {2, 5, 6, 10, 0xFFFF}) {
    PlantU16(ReadU32(mesh + 16) + 6, kind);
    EXPECT_EQ(InDynamic({20, 0, 1.5f}, mesh), 0u) << kind;
  }
  PlantDynamicSlot(mesh, 3, 9, PlantCone(9, 11, 1.0f));
  EXPECT_EQ(InDynamic({20, 0, 1.5f}, mesh), 0u);
}

}  // namespace
