// Collision meshes whose parts count elements but name no array (a corner, face normal, element or
// vertex array word of 0) and whose surfaces name materials outside guest memory: such a part is
// empty and such a material absent, so the queries pass over them and the well-formed parts give
// the same hits as before.
#include <cstdint>
#include <set>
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
constexpr uint32_t kPartOut = 0x82A00054;
constexpr uint32_t kElementOut = 0x82A00058;
constexpr uint32_t kNormalOut = 0x82A00060;
constexpr uint32_t kList = 0x82A00100;  // CollisionHit entries, 24 bytes
constexpr uint32_t kMask = 0x82B3CC10;

class CollisionAbsentArraysTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
    PlantU32(kMask, 0);
  }
  void Segment(std::vector<float> s, std::vector<float> e) {
    PlantVertices(kStart, {s});
    PlantVertices(kEnd, {e});
    PlantVertices(kDelta, {{e[0] - s[0], e[1] - s[1], e[2] - s[2]}});
  }
  // Triangle (0,0,0) (4,0,0) (0,4,0) facing +z in part 0; a sphere of radius 1 about (1,1,3) in
  // part 1; a box (0,0,-3)..(2,2,-2) in part 2. The segment down through (1, 1) meets all three.
  PlantedMesh Scene() {
    PlantedMesh m =
        PlantMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 3}, {0, 0, -3}, {2, 2, -2}}, 3);
    triangles_ = PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}});
    spheres_ = PlantSpherePart(m, 1, {{3, 1.0f}});
    boxes_ = PlantBoxPart(m, 2, {{4, 5}});
    Segment({1, 1, 5}, {1, 1, -5});
    return m;
  }
  // The parts of the hits the collect query lists.
  std::set<uint16_t> HitParts(uint32_t mesh) {
    kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh, 8, kCount, kList);
    std::set<uint16_t> parts;
    for (uint32_t i = 0; i < ReadU16(kCount) && i < 8; ++i)
      parts.insert(ReadU16(kList + 24 * i + 16));
    return parts;
  }
  uint32_t triangles_ = 0, spheres_ = 0, boxes_ = 0;
};

TEST_F(CollisionAbsentArraysTest, APartOrMeshWithoutItsArrayIsEmpty) {
  const struct {
    const char* name;
    int record;  // 0 the mesh, 1 the triangle part, 2 the sphere part, 3 the box part
    uint32_t offset;
    std::set<uint16_t> parts;
    bool normal;  // the triangle part still has its face normal
  } cases[] = {
      {"well formed", 0, 44, {0, 1, 2}, true},
      {"no triangle corners", 1, 4, {1, 2}, false},
      {"no face normals", 1, 8, {1, 2}, false},
      {"no sphere elements", 2, 0, {0, 2}, true},
      {"no box elements", 3, 0, {0, 1}, true},
      {"no vertices", 0, 8, {}, true},
      {"no part kinds", 0, 12, {}, false},
      {"no part records", 0, 16, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlantedMesh m = Scene();
    const uint32_t records[] = {m.mesh, triangles_, spheres_, boxes_};
    if (c.offset < 44) PlantU32(records[c.record] + c.offset, 0);
    EXPECT_EQ(HitParts(m.mesh), c.parts);
    EXPECT_EQ(ReadU16(kCount), c.parts.size());
    EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, m.mesh), c.parts.empty() ? 0u : 1u);
    EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                  kElementOut),
              c.parts.empty() ? 0u : 1u);
    // The face normal of the triangle: (0, 0, 1), or (0, 0, 0) for a part without triangles.
    PlantVertices(kNormalOut, {{7, 7, 7}});
    kGetFaceNormal(m.mesh, 0, 0, kNormalOut);
    EXPECT_EQ(ReadFloat(kNormalOut + 8), c.normal ? 1.0f : 0.0f);
    EXPECT_EQ(ReadFloat(kNormalOut), 0.0f);
  }
}

// A triangle part in the tree walk: the tree built over a part that has lost its face normals
// holds no item of it, and the walk finds the other parts only.
TEST_F(CollisionAbsentArraysTest, TheTreeLeavesOutAPartWithoutFaceNormals) {
  RegisterDouble(kBoundingSphereFromPoints, [](uint32_t, uint32_t, uint32_t) {});
  const PlantedMesh m = Scene();
  PlantU32(triangles_ + 8, 0);
  kBuildCollisionTree(m.mesh, 0, 0, 100);
  const uint32_t tree = ReadU32(m.mesh + 20);
  ASSERT_NE(tree, 0u);
  EXPECT_EQ(ReadU16(tree + 4), 2);  // the sphere and the box
  EXPECT_EQ(HitParts(m.mesh), (std::set<uint16_t>{1, 2}));
}

// A material word that names no record (unmapped, or running off the end of the address space) is
// no material: the mask filter leaves the part out, and the yes-or-no tests see no excluded flag.
TEST_F(CollisionAbsentArraysTest, AMaterialOutsideGuestMemoryIsNoMaterial) {
  for (const uint32_t material : {0x10u, 0xFFFFFFF0u}) {
    SCOPED_TRACE(material);
    const PlantedMesh m = Scene();
    const uint32_t surface = Take(8);
    PlantU32(surface, 0);
    PlantU32(surface + 4, material);
    PlantU32(triangles_, surface);
    PlantU32(kMask, 0x10004);
    EXPECT_EQ(HitParts(m.mesh), (std::set<uint16_t>{1, 2}));
    PlantU32(kMask, 0);
    Segment({3, 0.5f, 5}, {3, 0.5f, -5});  // the triangle only
    EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, m.mesh), 1u);
    EXPECT_EQ(kTestSegmentTriangleHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                   kElementOut),
              1u);
  }
}

}  // namespace
