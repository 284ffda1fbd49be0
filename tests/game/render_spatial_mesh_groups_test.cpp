// Mesh groups and group boxes: the box array's allocation and empty preset, the
// rebuild over every group, a group's box and a part's group id, the box of a
// group from the vertices of each part kind (several parts, no group, kind 4,
// empty parts, indices past the vertices), the grow step's one-sided and NaN
// cases, the zeroed normal array and the bounding volume helpers.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"

namespace tavo::render::spatial::test {
namespace {

constexpr uint32_t kCell = kScratch;
constexpr float kEmptyMin = 1e30f, kEmptyMax = -1e30f;

class MeshGroupsTest : public SpatialTest {
 protected:
  std::vector<float> Box(uint32_t mesh, uint32_t group) const {
    return ReadFloats(ReadU32(mesh + kGroupBoxes) + 24 * group, 6);
  }
  // A part with an element array of count elements of size bytes, its count at
  // count_offset and its group id at group_offset; the array is returned.
  uint32_t PlantElements(uint32_t mesh, uint32_t slot, uint16_t kind, uint32_t header_size,
                         uint32_t array_offset, uint32_t count_offset, uint32_t group_offset,
                         uint16_t count, uint32_t element_size, uint16_t group) {
    const uint32_t header = PlantPart(mesh, slot, kind, header_size);
    const uint32_t array = Take(element_size * count);
    PlantU32(header + array_offset, array);
    PlantU16(header + count_offset, count);
    PlantU16(header + group_offset, group);
    return array;
  }
};

const std::vector<float> kEmptyBox = {kEmptyMin, kEmptyMin, kEmptyMin,
                                      kEmptyMax, kEmptyMax, kEmptyMax};

TEST_F(MeshGroupsTest, GroupCountAllocatesOnceAndPresetsEveryBox) {
  const uint32_t mesh = PlantMesh(1, 1);
  SetMeshGroupCount(Mesh(mesh), 0);
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU32(mesh + kGroupBoxes), 0u);
  SetMeshGroupCount(Mesh(mesh), 3);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{72, 0, ReadU32(mesh + kGroupBoxes)}}));
  for (uint32_t g = 0; g < 3; ++g)
    EXPECT_EQ(Box(mesh, g), kEmptyBox);
  SetMeshGroupCount(Mesh(mesh), 5);
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(ReadU16(mesh + kGroupCount), 5);
  EXPECT_EQ(GetMeshGroupCount(Mesh(mesh)), 5);
}

TEST_F(MeshGroupsTest, BuildAllocatesTheMissingArrayAndComputesEachGroup) {
  const uint32_t mesh = PlantMesh(3, 2);
  PlantVertex(mesh, 0, 1, 2, 3);
  PlantVertex(mesh, 1, -1, 5, 0);
  PlantVertex(mesh, 2, 4, 4, 4);
  const uint32_t points = PlantElements(mesh, 0, 5, 16, 4, 12, 14, 2, 2, 1);
  PlantU16(points, 0);
  PlantU16(points + 2, 1);
  const uint32_t spheres = PlantElements(mesh, 1, 7, 8, 0, 4, 6, 1, 12, 0);
  PlantU16(spheres + 8, 2);
  PlantU16(mesh + kGroupCount, 2);
  BuildMeshGroupBoxes(Mesh(mesh));
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(Box(mesh, 0), (std::vector<float>{4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(Box(mesh, 1), (std::vector<float>{-1, 2, 0, 1, 5, 3}));
  // A group count of 0 builds nothing.
  const uint32_t none = PlantMesh(1, 1);
  allocations_.clear();
  BuildMeshGroupBoxes(Mesh(none));
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(MeshGroupsTest, GroupBoxOnlyBelowTheGroupCount) {
  const uint32_t mesh = PlantMesh(1, 1);
  const uint32_t boxes = Take(48);
  PlantU32(mesh + kGroupBoxes, boxes);
  PlantU16(mesh + kGroupCount, 2);
  EXPECT_EQ(GetMeshGroupBox(Mesh(mesh), 0).address(), boxes);
  EXPECT_EQ(GetMeshGroupBox(Mesh(mesh), 1).address(), boxes + 24);
  EXPECT_EQ(GetMeshGroupBox(Mesh(mesh), 2).address(), 0u);
  EXPECT_EQ(GetMeshGroupBox(Mesh(mesh), -1).address(), 0u);
  PlantU32(mesh + kGroupBoxes, 0);
  EXPECT_EQ(GetMeshGroupBox(Mesh(mesh), 0).address(), 0u);
}

TEST_F(MeshGroupsTest, PartGroupIdByKindAndThePartTable) {
  const uint32_t mesh = PlantMesh(1, 4);
  const uint32_t triangles = PlantPart(mesh, 0, 1, 80);
  PlantU16(triangles + 42, 0xFFFF);
  const uint32_t lines = PlantPart(mesh, 1, 6, 20);
  PlantU16(lines + 18, 2);
  PlantPart(mesh, 3, 13, 12);
  EXPECT_EQ(GetPartGroupId(Mesh(mesh), 0),
            0xFFFFu);  // the stored -1, zero-extended
  EXPECT_EQ(GetPartGroupId(Mesh(mesh), 1), 2u);
  EXPECT_EQ(GetPartGroupId(Mesh(mesh), 2), 0xFFFFFFFFu);  // an empty slot
  EXPECT_EQ(GetPartGroupId(Mesh(mesh), 3), 0xFFFFFFFFu);  // kind 13
  SetPartGroupId(Mesh(mesh), 1, 5);
  EXPECT_EQ(ReadU16(lines + 18), 5);
  const uint32_t dual = ReadU32(ReadU32(mesh + kParts) + 12);
  SetPartGroupId(Mesh(mesh), 3, 5);
  EXPECT_EQ(ReadBytes(dual, 12), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(GetPartKind(Mesh(mesh), 1), 6);
  EXPECT_EQ(GetPartKind(Mesh(mesh), 3), 13);
  PlantU16(mesh + kSlotCount, 0x8001);
  EXPECT_EQ(GetPartSlotCount(Mesh(mesh)), 0x8001);  // zero-extended
}

TEST_F(MeshGroupsTest, ATexTriangleGroupTakesItsTrianglesVertices) {
  const uint32_t mesh = PlantMesh(3, 1);
  PlantVertex(mesh, 0, 0, 0, 0);
  PlantVertex(mesh, 1, 2, 0, 0);
  PlantVertex(mesh, 2, 0, 3, 0);
  const uint32_t tris = PlantElements(mesh, 0, 2, 16, 4, 0, 12, 1, 12, 0);
  PlantU16(tris, 0);
  PlantU16(tris + 2, 1);
  PlantU16(tris + 4, 2);
  SetMeshGroupCount(Mesh(mesh), 1);
  ComputeGroupBox(Mesh(mesh), 0);
  EXPECT_EQ(Box(mesh, 0), (std::vector<float>{0, 0, 0, 2, 3, 0}));
}

// Each kind contributes the vertices it names; two parts of the group both
// count; a part of no group, a kind-4 part, an empty part and an index past the
// vertex count add nothing.
TEST_F(MeshGroupsTest, GroupBoxFromEveryKindsVertices) {
  const uint32_t mesh = PlantMesh(12, 8);
  for (uint32_t v = 0; v < 12; ++v)
    PlantVertex(mesh, v, static_cast<float>(v), static_cast<float>(-static_cast<int>(v)),
                static_cast<float>(v % 3));
  // Slot 0: kind 1, one triangle (3, 4, 5), group 0.
  const uint32_t triangles = PlantElements(mesh, 0, 1, 80, 12, 4, 42, 1, 6, 0);
  for (uint32_t k = 0; k < 3; ++k)
    PlantU16(triangles + 2 * k, static_cast<uint16_t>(3 + k));
  // Slot 1: kind 3, a sprite at vertex 6, group 1.
  const uint32_t sprites = PlantElements(mesh, 1, 3, 16, 0, 4, 6, 1, 44, 1);
  PlantU16(sprites + 40, 6);
  // Slot 2: kind 6, a line (7, 2) and a line (40, 8): 40 lies past the
  // vertices, group 0.
  const uint32_t lines = PlantElements(mesh, 2, 6, 20, 4, 16, 18, 2, 4, 0);
  PlantU16(lines, 7);
  PlantU16(lines + 2, 2);
  PlantU16(lines + 4, 40);
  PlantU16(lines + 6, 8);
  // Slot 3: kind 8, a segment (9, 1) in no group.
  const uint32_t segments = PlantElements(mesh, 3, 8, 8, 0, 4, 6, 1, 8, 0xFFFF);
  PlantU16(segments, 9);
  PlantU16(segments + 2, 1);
  // Slot 4: kind 4 of group 0 (no mesh vertices); slot 5: kind 9 of group 0
  // with no elements.
  PlantElements(mesh, 4, 4, 28, 12, 4, 20, 3, 12, 0);
  PlantElements(mesh, 5, 9, 12, 0, 4, 6, 0, 12, 0);
  // Slot 6: kind 9, a pair (10, 11), group 1. Slot 7: kind 5, point 0, group 2
  // (no box for 2).
  const uint32_t pairs = PlantElements(mesh, 6, 9, 12, 0, 4, 6, 1, 12, 1);
  PlantU16(pairs, 10);
  PlantU16(pairs + 2, 11);
  const uint32_t points = PlantElements(mesh, 7, 5, 16, 4, 12, 14, 1, 2, 2);
  PlantU16(points, 0);
  SetMeshGroupCount(Mesh(mesh), 2);
  ComputeGroupBox(Mesh(mesh), 0);
  ComputeGroupBox(Mesh(mesh), 1);
  ComputeGroupBox(Mesh(mesh), 2);  // not below the group count: nothing
  // Group 0: vertices 3, 4, 5, 7, 2, 8 -> x 2..8, y -8..-2, z 0..2.
  EXPECT_EQ(Box(mesh, 0), (std::vector<float>{2, -8, 0, 8, -2, 2}));
  // Group 1: vertices 6, 10, 11 -> x 6..11, y -11..-6, z 0..2.
  EXPECT_EQ(Box(mesh, 1), (std::vector<float>{6, -11, 0, 11, -6, 2}));
}

TEST_F(MeshGroupsTest, AGroupWithoutElementsKeepsItsBox) {
  const uint32_t mesh = PlantMesh(2, 3);
  PlantElements(mesh, 0, 4, 28, 12, 4, 20, 2, 12, 0);  // kind 4 only
  PlantElements(mesh, 1, 7, 8, 0, 4, 6, 0, 12, 0);     // an empty sphere list
  // A kind-1 part whose only triangle lies past the vertices.
  const uint32_t triangles = PlantElements(mesh, 2, 1, 80, 12, 4, 42, 1, 6, 0);
  PlantU16(triangles, 2);
  PlantU16(triangles + 2, 0x8000);
  PlantU16(triangles + 4, 9);
  SetMeshGroupCount(Mesh(mesh), 1);
  ComputeGroupBox(Mesh(mesh), 0);
  EXPECT_EQ(Box(mesh, 0), kEmptyBox);
}

TEST_F(MeshGroupsTest, GrowBoxMovesOneSidePerAxis) {
  struct Case {
    std::vector<float> min, max, point, min_after, max_after;
  };
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      {{0, 0, 0}, {1, 1, 1}, {-1, 2, 0.5f}, {-1, 0, 0}, {1, 2, 1}},
      {{0, 0, 0}, {1, 1, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 1}},  // touching: nothing
      // A point below min on an axis whose max is below it too moves min only.
      {{5, 5, 5}, {-5, -5, -5}, {0, 0, 0}, {0, 0, 0}, {-5, -5, -5}},
      {{0, 0, 0}, {1, 1, 1}, {nan, 3, -2}, {0, 0, -2}, {1, 3, 1}},
  };
  const uint32_t min = kScratch + 0x100, max = kScratch + 0x110, point = kScratch + 0x120;
  for (const Case& c : cases) {
    for (uint32_t a = 0; a < 3; ++a) {
      PlantFloat(min + 4 * a, c.min[a]);
      PlantFloat(max + 4 * a, c.max[a]);
      PlantFloat(point + 4 * a, c.point[a]);
    }
    GrowBoxToPoint(Vec3Ptr(min), Vec3Ptr(max), Vec3Ptr(point));
    EXPECT_EQ(ReadFloats(min, 3), c.min_after);
    EXPECT_EQ(ReadFloats(max, 3), c.max_after);
  }
}

TEST_F(MeshGroupsTest, EnsureNormalsOnlyForAMeshWithVerticesAndNone) {
  const uint32_t mesh = PlantMesh(3, 1);
  const uint32_t normals = ReadU32(mesh + kNormals);
  PlantFloat(normals, 7.0f);
  EnsureMeshNormals(Mesh(mesh));
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadFloat(normals), 7.0f);
  PlantU32(mesh + kNormals, 0);
  PlantFloat(kZeroConstant,
             -0.0f);  // the image's zero constant is what is written
  EnsureMeshNormals(Mesh(mesh));
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0].size, 36u);
  EXPECT_EQ(ReadU32(mesh + kNormals), allocations_[0].block);
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(ReadU32(allocations_[0].block + 4 * i), 0x80000000u);
  const uint32_t empty = PlantMesh(0, 1);
  PlantU32(empty + kNormals, 0);
  EnsureMeshNormals(Mesh(empty));
  EXPECT_EQ(allocations_.size(), 1u);
}

TEST_F(MeshGroupsTest, BoundingVolumeHelpers) {
  PlantFloat(kZeroConstant, -0.0f);
  AllocBoundingBox(kCell);
  EXPECT_EQ(allocations_.at(0), (Allocation{24, 0, ReadU32(kCell)}));
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU32(ReadU32(kCell) + 4 * i), 0x80000000u);
  AllocBoundingSphere(kCell + 4);
  EXPECT_EQ(allocations_.at(1), (Allocation{16, 0, ReadU32(kCell + 4)}));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(ReadU32(kCell + 4) + 4 * i), 0x80000000u);
  const uint32_t sphere = ReadU32(kCell + 4), centre = kScratch + 0x100;
  PlantFloat(centre, 1);
  PlantFloat(centre + 4, 2);
  PlantFloat(centre + 8, 3);
  SetBoundingSphereIfAny(SpherePtr(sphere), Vec3Ptr(centre), 4.5f);
  EXPECT_EQ(ReadFloats(sphere, 4), (std::vector<float>{1, 2, 3, 4.5f}));
  SetBoundingSphereIfAny(SpherePtr(), Vec3Ptr(centre),
                         9.0f);  // nothing, no fault
}

}  // namespace
}  // namespace tavo::render::spatial::test
