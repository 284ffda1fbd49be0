// The contact test of two placed collision meshes: sphere against sphere in the world, sphere
// against box in the box's space, box against box by their edges, the transforms' scale, the
// visiting order of the first touching pair, and elements naming vertices past their mesh.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::render::collision {
namespace {

constexpr uint32_t kEdgeTable = 0x8283D680;
constexpr uint32_t kTransformA = 0x82A00000;
constexpr uint32_t kTransformB = 0x82A00100;
constexpr uint32_t kSurfaceA = 0x82A00200;
constexpr uint32_t kSurfaceB = 0x82A00204;
constexpr uint32_t kUntouched = 0x5EEDF00D;

class MeshContactTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    Commit(0x8283D000, 0x1000);
    // The twelve edges of a box in the corner numbering (x for bit value 4, y for 2, z for 1).
    const uint16_t edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (uint32_t k = 0; k < 12; ++k) {
      PlantU16(kEdgeTable + 4 * k, edges[k][0]);
      PlantU16(kEdgeTable + 4 * k + 2, edges[k][1]);
    }
    PlantTranslation(kTransformA, 0, 0, 0);
    PlantTranslation(kTransformB, 0, 0, 0);
    PlantU32(kSurfaceA, kUntouched);
    PlantU32(kSurfaceB, kUntouched);
  }
  // Kind 2 (rows 0 to 2 the identity, row 3 the translation), or kind 3 with a uniform scale s.
  void PlantTransform(uint32_t t, uint32_t kind, float s, float x, float y, float z) {
    PlantU32(t, kind);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        PlantFloat(t + 4 + 16 * r + 4 * c, r == c ? (r == 3 ? 1.0f : s) : 0.0f);
    PlantFloat(t + 4 + 48, x);
    PlantFloat(t + 4 + 52, y);
    PlantFloat(t + 4 + 56, z);
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(t + 68 + 4 * k, k == 3 ? 1.0f : s);
  }
  void PlantTranslation(uint32_t t, float x, float y, float z) {
    PlantTransform(t, 2, 1.0f, x, y, z);
  }
  // A mesh of spheres (centre, radius) and boxes (minimum, maximum): a sphere part in slot 0 and
  // a box part in slot 1 when there are any; element k's surface word is base + k.
  uint32_t PlantVolumes(const std::vector<std::pair<std::vector<float>, float>>& spheres,
                        const std::vector<std::pair<std::vector<float>, std::vector<float>>>& boxes,
                        uint32_t base) {
    std::vector<std::vector<float>> points;
    std::vector<std::pair<uint16_t, float>> sphere_elements;
    std::vector<std::pair<uint16_t, uint16_t>> box_elements;
    for (const auto& [centre, radius] : spheres) {
      sphere_elements.push_back({static_cast<uint16_t>(points.size()), radius});
      points.push_back(centre);
    }
    for (const auto& [min, max] : boxes) {
      box_elements.push_back(
          {static_cast<uint16_t>(points.size()), static_cast<uint16_t>(points.size() + 1)});
      points.push_back(min);
      points.push_back(max);
    }
    const PlantedMesh m = PlantMesh(points, 2);
    uint32_t surface = base;
    if (!spheres.empty()) {
      const uint32_t part = PlantSpherePart(m, 0, sphere_elements);
      for (size_t k = 0; k < spheres.size(); ++k)
        PlantU32(ReadU32(part) + 12 * static_cast<uint32_t>(k) + 4, surface++);
    }
    if (!boxes.empty()) {
      const uint32_t part = PlantBoxPart(m, 1, box_elements);
      for (size_t k = 0; k < boxes.size(); ++k)
        PlantU32(ReadU32(part) + 8 * static_cast<uint32_t>(k) + 4, surface++);
    }
    return m.mesh;
  }
  // The result and the two surface words (kUntouched when not written).
  struct Outcome {
    uint32_t result, a, b;
    bool operator==(const Outcome&) const = default;
  };
  Outcome Test(uint32_t a, uint32_t b) {
    PlantU32(kSurfaceA, kUntouched);
    PlantU32(kSurfaceB, kUntouched);
    const uint32_t r = kTestMeshContact(a, kTransformA, b, kTransformB, kSurfaceA, kSurfaceB);
    return {r, ReadU32(kSurfaceA), ReadU32(kSurfaceB)};
  }
  static constexpr uint32_t kA = 0xA000;
  static constexpr uint32_t kB = 0xB000;
};

TEST_F(MeshContactTest, SpheresMeetInTheWorld) {
  const uint32_t a = PlantVolumes({{{0, 0, 0}, 1.0f}}, {}, kA);
  const uint32_t b = PlantVolumes({{{0, 0, 0}, 1.0f}}, {}, kB);
  struct Case {
    const char* name;
    float x;
    Outcome expected;
  };
  const Case cases[] = {
      {"overlapping", 1.5f, {1, kA, kB}},
      {"centres exactly rA + rB apart", 2.0f, {1, kA, kB}},
      {"apart", 2.5f, {0, kUntouched, kUntouched}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantTranslation(kTransformB, c.x, 0, 0);
    EXPECT_EQ(Test(a, b), c.expected);
  }
}

TEST_F(MeshContactTest, ASphereAndABoxMeetInTheBoxsSpace) {
  const uint32_t box = PlantVolumes({}, {{{-1, -1, -1}, {1, 1, 1}}}, kB);
  struct Case {
    const char* name;
    float radius, x;
    Outcome expected;
  };
  const Case cases[] = {
      {"surface on the face: no contact", 1.0f, 4.0f, {0, kUntouched, kUntouched}},
      {"reaching into the box", 1.5f, 4.0f, {1, kA, kB}},
      {"wholly inside", 0.25f, 2.0f, {1, kA, kB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t sphere = PlantVolumes({{{0, 0, 0}, c.radius}}, {}, kA);
    PlantTranslation(kTransformA, c.x, 0, 0);
    PlantTranslation(kTransformB, 2, 0, 0);  // the box spans x 1 to 3 in the world
    // Either way round: a sphere of A against a box of B, and a box of A against a sphere of B.
    EXPECT_EQ(Test(sphere, box), c.expected);
    PlantTranslation(kTransformA, 2, 0, 0);
    PlantTranslation(kTransformB, c.x, 0, 0);
    const Outcome swapped{c.expected.result, c.expected.a == kA ? kB : kUntouched,
                          c.expected.b == kB ? kA : kUntouched};
    EXPECT_EQ(Test(box, sphere), swapped);
  }
}

TEST_F(MeshContactTest, BoxesMeetThroughTheirEdges) {
  struct Case {
    const char* name;
    std::vector<float> b_min, b_max;
    uint32_t result;
  };
  const Case cases[] = {
      // A plus sign: no corner of either box lies in the other.
      {"crossing like a plus sign", {-0.5f, -3, -0.25f}, {0.5f, 3, 0.25f}, 1},
      {"B inside A", {-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 1},
      {"A inside B", {-9, -9, -9}, {9, 9, 9}, 1},
      {"sharing a face", {3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}, 1},
      {"apart", {3.5f, -0.5f, -0.5f}, {4, 0.5f, 0.5f}, 0},
  };
  const uint32_t a = PlantVolumes({}, {{{-3, -0.5f, -0.5f}, {3, 0.5f, 0.5f}}}, kA);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t b = PlantVolumes({}, {{c.b_min, c.b_max}}, kB);
    EXPECT_EQ(Test(a, b).result, c.result);
  }
}

TEST_F(MeshContactTest, RadiiFollowTheTransformsScale) {
  // A scales by 2: its unit sphere has radius 2 in the world.
  const uint32_t a = PlantVolumes({{{0, 0, 0}, 1.0f}}, {}, kA);
  const uint32_t b = PlantVolumes({{{0, 0, 0}, 1.0f}}, {}, kB);
  PlantTransform(kTransformA, 3, 2.0f, 0, 0, 0);
  PlantTranslation(kTransformB, 3, 0, 0);
  EXPECT_EQ(Test(a, b).result, 1u);
  PlantTranslation(kTransformB, 3.25f, 0, 0);
  EXPECT_EQ(Test(a, b).result, 0u);
  // B scales by 2: its box spans -2 to 2 in the world, and A's unit sphere has radius 1/2 in B's
  // space.
  const uint32_t box = PlantVolumes({}, {{{-1, -1, -1}, {1, 1, 1}}}, kB);
  PlantTransform(kTransformB, 3, 2.0f, 0, 0, 0);
  PlantTranslation(kTransformA, 2.75f, 0, 0);  // 0.375 from the face in B's space
  EXPECT_EQ(Test(a, box).result, 1u);
  PlantTranslation(kTransformA, 3.25f, 0, 0);  // 0.625 from it
  EXPECT_EQ(Test(a, box).result, 0u);
}

TEST_F(MeshContactTest, TheFirstTouchingPairInVisitingOrderIsReported) {
  // A's first sphere is far away, its second touches both of B's spheres, and A's box touches
  // too: (A's second sphere, B's first sphere) is reported.
  const uint32_t a =
      PlantVolumes({{{50, 0, 0}, 1.0f}, {{0, 0, 0}, 1.0f}}, {{{-1, -1, -1}, {1, 1, 1}}}, kA);
  const uint32_t b = PlantVolumes({{{1, 0, 0}, 1.0f}, {{0, 1, 0}, 1.0f}}, {}, kB);
  EXPECT_EQ(Test(a, b), (Outcome{1, kA + 1, kB}));
  // A mesh against itself reports its first element paired with itself.
  EXPECT_EQ(Test(b, b), (Outcome{1, kB, kB}));
}

TEST_F(MeshContactTest, TrianglePartsAndElementsPastTheVerticesNeverTouch) {
  const PlantedMesh t = PlantMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  PlantTrianglePart(t, 0, {{0, 1, 2}}, {{0, 0, 1}});
  EXPECT_EQ(Test(t.mesh, t.mesh), (Outcome{0, kUntouched, kUntouched}));
  // Spheres and boxes whose vertices lie past the mesh's vertex count.
  const uint32_t a = PlantVolumes({{{0, 0, 0}, 1.0f}}, {{{-1, -1, -1}, {1, 1, 1}}}, kA);
  const uint32_t b = PlantVolumes({{{0, 0, 0}, 1.0f}}, {{{-1, -1, -1}, {1, 1, 1}}}, kB);
  PlantU16(a + 0, 1);  // A keeps its sphere's centre only
  PlantU16(b + 0, 0);  // B keeps no vertex
  EXPECT_EQ(Test(a, b), (Outcome{0, kUntouched, kUntouched}));
  PlantU16(b + 0, 3);  // B whole again: A's sphere meets B's sphere
  EXPECT_EQ(Test(a, b), (Outcome{1, kA, kB}));
}

}  // namespace
}  // namespace tavo::render::collision
