// Filters and scales the mesh queries apply on their less travelled paths: the collect query's
// material mask decided item by item when the mesh has a tree (and no other query filtering), and
// the contact test carrying a sphere of the second mesh into the first mesh's space with the
// first mesh's reciprocal scale.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "resource/shared/shared_api.h"

namespace tavo::render::collision {
namespace {

constexpr uint32_t kStart = 0x82A00000;
constexpr uint32_t kEnd = 0x82A00010;
constexpr uint32_t kDelta = 0x82A00020;
constexpr uint32_t kPoint = 0x82A00030;
constexpr uint32_t kCount = 0x82A00050;
constexpr uint32_t kPartOut = 0x82A00054;
constexpr uint32_t kElementOut = 0x82A00058;
constexpr uint32_t kList = 0x82A00100;  // CollisionHit entries, 24 bytes: +16 part
constexpr uint32_t kStamps = 0x82A01000;
constexpr uint32_t kMaterial = 0x82A02000;
constexpr uint32_t kSurface = 0x82A03000;
constexpr uint32_t kQueryStamp = 0x82C89B54;
constexpr uint32_t kStampArray = 0x82C89B50;
constexpr uint32_t kLargest = 0x82C89B58;
constexpr uint32_t kMask = 0x82B3CC10;

class TreeMaterialMaskTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    RegisterDouble(resource::shared::kGetMaterialOf, [](resource::shared::MaterialRefPtr ref) {
      return ref.address() == kSurface ? kMaterial : 0xFFFFFFFFu;
    });
    RegisterDouble(resource::shared::kGetMaterialFlags,
                   [this](resource::shared::MaterialPtr) { return flags_; });
    // Triangle (0,0,0) (4,0,0) (0,4,0) facing +z in part 0, a sphere of radius 1 about (1,1,3) in
    // part 1, a box (0,0,-3)..(2,2,-2) in part 2; one leaf, the root, lists all three.
    mesh_ = PlantMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 3}, {0, 0, -3}, {2, 2, -2}}, 3);
    triangles_ = PlantTrianglePart(mesh_, 0, {{0, 1, 2}}, {{0, 0, 1}});
    PlantSpherePart(mesh_, 1, {{3, 1.0f}});
    PlantBoxPart(mesh_, 2, {{4, 5}});
    const uint32_t first = Take(6);
    PlantU16(first, 0);
    PlantU16(first + 2, 1);
    PlantU16(first + 4, 2);
    const uint32_t items = Take(16);
    PlantBytes(items, std::vector<uint8_t>{0, 3, 0, 0, 1, 0, 2, 0});
    const uint32_t root = Take(32);
    PlantVertices(root, {{-1, -1, -6}, {5, 5, 6}});
    PlantU32(root + 24, 0);
    PlantU32(root + 28, items);
    const uint32_t tree = Take(36);
    PlantU32(tree, root);
    PlantU16(tree + 4, 3);
    PlantU32(tree + 8, first);
    PlantU32(mesh_.mesh + 20, tree);
    PlantU32(kStampArray, kStamps);
    PlantU32(kLargest, 3);
    PlantU32(kQueryStamp, 7);
  }
  void Segment(std::vector<float> s, std::vector<float> e) {
    PlantVertices(kStart, {s});
    PlantVertices(kEnd, {e});
    PlantVertices(kDelta, {{e[0] - s[0], e[1] - s[1], e[2] - s[2]}});
  }
  std::vector<uint16_t> CollectedParts() {
    std::vector<uint16_t> parts;
    for (uint32_t i = 0; i < ReadU16(kCount); ++i)
      parts.push_back(ReadU16(kList + 24 * i + 16));
    return parts;
  }
  PlantedMesh mesh_{};
  uint32_t triangles_ = 0;
  uint16_t flags_ = 0;
};

TEST_F(TreeMaterialMaskTest, TheCollectQueryFiltersTriangleItemsThroughTheTree) {
  Segment({1, 1, 5}, {1, 1, -5});
  const struct {
    const char* name;
    uint32_t mask, surface;
    uint16_t flags;
    bool triangle;
  } cases[] = {
      {"no mask", 0, 0, 0, true},
      {"no surface", 0x10004, 0, 4, false},
      {"no material", 0x10004, 0x82A03100, 4, false},
      {"flags share the mask's bit", 0x10004, kSurface, 6, true},
      {"flags outside the mask", 0x10004, kSurface, 8, false},
      {"only the mask's high half", 0x10000, kSurface, 0xFFFF, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kMask, c.mask);
    PlantU32(triangles_, c.surface);
    flags_ = c.flags;
    EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh_.mesh, 3, kCount, kList),
              1u);
    // Sphere (z = 4), triangle (z = 0), box (z = -2): the sphere and the box are never filtered.
    EXPECT_EQ(CollectedParts(),
              c.triangle ? (std::vector<uint16_t>{1, 0, 2}) : (std::vector<uint16_t>{1, 2}));
  }
}

TEST_F(TreeMaterialMaskTest, TheNearestHitThroughTheTreeIsNotFiltered) {
  // A segment that meets the triangle only, with a mask that leaves the triangle part out.
  Segment({3, 0.5f, 5}, {3, 0.5f, -5});
  PlantU32(kMask, 0x4);
  PlantU32(triangles_, kSurface);
  flags_ = 8;
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh_.mesh, 3, kCount, kList),
            0u);
  EXPECT_EQ(ReadU16(kCount), 0);
  PlantU16(kPartOut, 0xEEEE);
  EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, mesh_.mesh, kPoint, kPartOut,
                                                kElementOut),
            1u);
  EXPECT_EQ(ReadU16(kPartOut), 0);
  EXPECT_EQ(ReadFloat(kPoint), 3.0f);
  EXPECT_EQ(ReadFloat(kPoint + 8), 0.0f);
}

constexpr uint32_t kEdgeTable = 0x8283D680;
constexpr uint32_t kTransformA = 0x82A04000;
constexpr uint32_t kTransformB = 0x82A04100;
constexpr uint32_t kSurfaceA = 0x82A04200;
constexpr uint32_t kSurfaceB = 0x82A04204;
constexpr uint32_t kUntouched = 0x5EEDF00D;

class ContactScaleTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    Commit(0x8283D000, 0x1000);
    const uint16_t edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (uint32_t k = 0; k < 12; ++k) {
      PlantU16(kEdgeTable + 4 * k, edges[k][0]);
      PlantU16(kEdgeTable + 4 * k + 2, edges[k][1]);
    }
  }
  // Transform record: +0 kind, +4 4x4 matrix (row 3 the translation), +68 four scale floats.
  void PlantTransform(uint32_t t, uint32_t kind, float s, float x) {
    PlantU32(t, kind);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        PlantFloat(t + 4 + 16 * r + 4 * c, r == c ? (r == 3 ? 1.0f : s) : 0.0f);
    PlantFloat(t + 4 + 48, x);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(t + 68 + 4 * k, k == 3 ? 1.0f : s);
  }
};

TEST_F(ContactScaleTest, ASphereOfTheSecondMeshMeetsABoxOfTheFirstInTheFirstsSpace) {
  // A: a box -1..1 scaled by 2 (it spans -2..2 in the world). B: a unit sphere, unscaled, moved
  // along x. In A's space the sphere's centre is x / 2 and its radius 1 * 1 / 2 = 0.5.
  const PlantedMesh a = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 1);
  PlantU32(ReadU32(PlantBoxPart(a, 0, {{0, 1}})) + 4, 0xA000);
  const PlantedMesh b = PlantMesh({{0, 0, 0}}, 1);
  PlantU32(ReadU32(PlantSpherePart(b, 0, {{0, 1.0f}})) + 4, 0xB000);
  PlantTransform(kTransformA, 3, 2.0f, 0);
  const struct {
    float x;
    uint32_t result, a, b;
  } cases[] = {
      {2.75f, 1, 0xA000, 0xB000},          // 0.375 from the face in A's space
      {3.25f, 0, kUntouched, kUntouched},  // 0.625 from it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    PlantTransform(kTransformB, 2, 1.0f, c.x);
    PlantU32(kSurfaceA, kUntouched);
    PlantU32(kSurfaceB, kUntouched);
    EXPECT_EQ(kTestMeshContact(a.mesh, kTransformA, b.mesh, kTransformB, kSurfaceA, kSurfaceB),
              c.result);
    EXPECT_EQ(ReadU32(kSurfaceA), c.a);
    EXPECT_EQ(ReadU32(kSurfaceB), c.b);
  }
}

}  // namespace
}  // namespace tavo::render::collision
