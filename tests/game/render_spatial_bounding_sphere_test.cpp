// Bounding spheres of dynamic meshes: the point and sphere growth steps
// (inside, touching, outside, coincident, NaN, output over the input centre),
// the sprite extent, the sphere grown over a mesh in its order (vertices, then
// sprites and vertex spheres by slot; other kinds and vertices outside the mesh
// pass over), the pair-sum sphere and the checked accessors.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "render/collision/collision_api.h"
#include "support/log_capture.h"

namespace tavo::render::spatial::test {
namespace {

constexpr uint32_t kOneConstant = 0x82005388;
constexpr uint32_t kHalfConstant = 0x820056A8;
constexpr uint32_t kC = kScratch, kP = kScratch + 0x20, kOut = kScratch + 0x40,
                   kRadiusOut = kScratch + 0x60, kA = kScratch + 0x80, kB = kScratch + 0xA0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using V = std::vector<float>;

class BoundingSphereTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    PlantFloat(kOneConstant, 1.0f);
    PlantFloat(kHalfConstant, 0.5f);
  }
  void PlantVec(uint32_t at, const V& v) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(at + 4 * k, v[k]);
  }
  V Sphere(uint32_t centre, uint32_t radius) const {
    V out = ReadFloats(centre, 3);
    out.push_back(ReadFloat(radius));
    return out;
  }
  int TrapLines() const {
    int count = 0;
    for (const std::string& line : log_.Lines())
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    return count;
  }
  // A sprite descriptor whose pairs are a and b; its address.
  uint32_t PlantDescriptor(float ax, float ay, float bx, float by) {
    const uint32_t descriptor = Take(20), a = Take(8), b = Take(8);
    PlantFloat(a, ax);
    PlantFloat(a + 4, ay);
    PlantFloat(b, bx);
    PlantFloat(b + 4, by);
    PlantU32(descriptor + 12, a);
    PlantU32(descriptor + 16, b);
    return descriptor;
  }
  // A sprite list in slot of one sprite at vertex with the descriptor and
  // scale.
  void PlantSprite(uint32_t mesh, uint32_t slot, uint32_t descriptor, float sx, float sy,
                   uint16_t vertex) {
    const uint32_t header = PlantPart(mesh, slot, 3, 16);
    const uint32_t sprite = Take(44);
    PlantU32(sprite, descriptor);
    PlantFloat(sprite + 4, sx);
    PlantFloat(sprite + 8, sy);
    PlantU16(sprite + 40, vertex);
    PlantU32(header, sprite);
    PlantU16(header + 4, 1);
  }
  // A vertex-sphere list in slot with the (radius, vertex) elements.
  void PlantSpheres(uint32_t mesh, uint32_t slot,
                    const std::vector<std::pair<float, uint16_t>>& e) {
    const uint32_t header = PlantPart(mesh, slot, 7, 8);
    const uint32_t elements = Take(12 * static_cast<uint32_t>(e.size()));
    for (uint32_t i = 0; i < e.size(); ++i) {
      PlantFloat(elements + 12 * i, e[i].first);
      PlantU16(elements + 12 * i + 8, e[i].second);
    }
    PlantU32(header, elements);
    PlantU16(header + 4, static_cast<uint16_t>(e.size()));
  }
  tavo::test::LogCapture log_;
};

TEST_F(BoundingSphereTest, GrowSphereToPointEntry) {
  struct Case {
    const char* what;
    V c;
    float r;
    V p;
    V expected;  // centre, radius
  };
  const std::vector<Case> cases = {
      {"inside", {0, 0, 0}, 1, {0.5f, 0, 0}, {0, 0, 0, 1}},
      {"on the sphere", {0, 0, 0}, 1, {1, 0, 0}, {0, 0, 0, 1}},
      // d = 5, t = (1 - 1/5) / 2 = 0.4: from -1 to 5.
      {"outside", {0, 0, 0}, 1, {5, 0, 0}, {2, 0, 0, 3}},
      // d = 3, t = (1 - 1/3) / 2 rounds to 0.33333331, and 3t to 1 - 2^-24.
      {"outside, rounded", {0, 0, 0}, 1, {3, 0, 0}, {0.99999994f, 0, 0, 2}},
      {"from a point", {0, 0, 0}, 0, {3, 4, 0}, {1.5f, 2, 0, 2.5f}},
      {"offset", {1, 1, 1}, 2, {1, 1, 7}, {1, 1, 3, 4}},
      {"NaN point", {1, 2, 3}, 1, {kNaN, 0, 0}, {1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    PlantVec(kC, c.c);
    PlantVec(kP, c.p);
    PlantVec(kOut, {9, 9, 9});
    collision::kGrowSphereToPoint(kOut, kRadiusOut, kC, c.r, kP);
    EXPECT_EQ(Sphere(kOut, kRadiusOut), c.expected) << c.what;
    EXPECT_EQ(ReadFloats(kC, 3), c.c) << c.what;
    // The same with the output over the input centre.
    collision::kGrowSphereToPoint(kC, kRadiusOut, kC, c.r, kP);
    EXPECT_EQ(Sphere(kC, kRadiusOut), c.expected) << c.what << " in place";
  }
  // A NaN radius keeps the sphere, its centre word for word.
  PlantU32(kC, 0x7FC01234);
  PlantFloat(kC + 4, -0.0f);
  collision::kGrowSphereToPoint(kOut, kRadiusOut, kC, kNaN, kP);
  EXPECT_EQ(ReadU32(kOut), 0x7FC01234u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x80000000u);
  EXPECT_TRUE(std::isnan(ReadFloat(kRadiusOut)));
}

TEST_F(BoundingSphereTest, GrowSphereToSphereByMergeSpheres) {
  struct Case {
    const char* what;
    V c;
    float r;
    V p;
    float q;
    V expected;
  };
  const std::vector<Case> cases = {
      {"identical", {1, 2, 3}, 2, {1, 2, 3}, 2, {1, 2, 3, 2}},
      {"coincident, larger second", {1, 2, 3}, 1, {1, 2, 3}, 3, {1, 2, 3, 3}},
      {"coincident, larger first", {1, 2, 3}, 3, {1, 2, 3}, 1, {1, 2, 3, 3}},
      {"second inside", {0, 0, 0}, 10, {1, 0, 0}, 1, {0, 0, 0, 10}},
      {"first inside", {1, 0, 0}, 1, {0, 0, 0}, 10, {0, 0, 0, 10}},
      {"first touching the second inside", {1, 0, 0}, 1, {0, 0, 0}, 2, {0, 0, 0, 2}},
      // d = 4, t = 1/2: from -1 to 5.
      {"apart, equal", {0, 0, 0}, 1, {4, 0, 0}, 1, {2, 0, 0, 3}},
      // t = (1 - 1/4) / 2 = 0.375: from -2 to 5.
      {"apart, unequal", {0, 0, 0}, 2, {4, 0, 0}, 1, {1.5f, 0, 0, 3.5f}},
      // R = d + Q is not greater: t = 0, the first sphere again.
      {"second touching inside", {0, 0, 0}, 2, {1, 0, 0}, 1, {0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    PlantVec(kC, c.c);
    PlantVec(kP, c.p);
    collision::kMergeSpheres(kOut, kRadiusOut, kC, c.r, kP, c.q);
    EXPECT_EQ(Sphere(kOut, kRadiusOut), c.expected) << c.what;
    collision::kMergeSpheres(kC, kRadiusOut, kC, c.r, kP, c.q);
    EXPECT_EQ(Sphere(kC, kRadiusOut), c.expected) << c.what << " in place";
  }
  // Unordered comparisons take the second sphere.
  PlantVec(kC, {0, 0, 0});
  PlantVec(kP, {5, 0, 0});
  collision::kMergeSpheres(kOut, kRadiusOut, kC, 1, kP, kNaN);
  EXPECT_EQ(ReadFloats(kOut, 3), (V{5, 0, 0}));
  EXPECT_TRUE(std::isnan(ReadFloat(kRadiusOut)));
  collision::kMergeSpheres(kOut, kRadiusOut, kC, kNaN, kP, 2);
  EXPECT_EQ(Sphere(kOut, kRadiusOut), (V{5, 0, 0, 2}));
}

TEST_F(BoundingSphereTest, SpriteExtentIsTheDiagonalOfTheScaledPairSums) {
  struct Case {
    V pairs;  // ax, ay, bx, by
    float sx, sy, expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 2, 2}, 1, 1, 5},                         // sums (3, 4)
      {{1, 2, 2, 2}, 2, 2, 10},                        // scaled twice
      {{0.5f, 4, 0.5f, -4}, 3, 7, 3},                  // the y sum 0
      {{1, 1, 2, 1}, 1, 2, 5},                         // sums (3, 2), each scaled by its own factor
      {{0.939f, 2.888f, 0, 0}, 1, 1, 0x1.84b676p+1f},  // y*y fused onto x*x rounded
      {{0, 0, 0, 0}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const uint32_t mesh = PlantMesh(1, 1);
    PlantSprite(mesh, 0, PlantDescriptor(c.pairs[0], c.pairs[1], c.pairs[2], c.pairs[3]), c.sx,
                c.sy, 0);
    const uint32_t sprite = ReadU32(ReadU32(ReadU32(mesh + kParts)));
    ComputeSpriteExtent(vdk::GuestPtr<SpriteElement>(sprite), FloatPtr(kRadiusOut));
    EXPECT_EQ(ReadFloat(kRadiusOut), c.expected) << c.sx << " " << c.sy;
  }
}

TEST_F(BoundingSphereTest, EnclosingSphereGrowsOverVerticesThenPartsBySlot) {
  const uint32_t mesh = PlantMesh(2, 5);
  PlantVertex(mesh, 0, 0, 0, 0);
  PlantVertex(mesh, 1, 4, 0, 0);
  PlantPart(mesh, 0, 1, 80);  // a triangle list: nothing beyond the vertices
  // After the vertices: centre (2, 0, 0), radius 2. The sprite's sphere (4, 0,
  // 0) of extent 5 holds it and is taken whole.
  PlantSprite(mesh, 1, PlantDescriptor(1, 2, 2, 2), 1, 1, 1);
  PlantSprite(mesh, 2, PlantDescriptor(50, 50, 50, 50), 1, 1, 9);  // outside: passes over
  // Then the sphere at vertex 0 of radius 2: d = 4, t = (1 - 3/4) / 2; from -2
  // to 9. The element at vertex 7 lies outside the mesh and passes over.
  PlantSpheres(mesh, 3, {{2, 0}, {100, 7}});
  PlantPart(mesh, 4, 4, 28);  // local geometry: not taken into account
  PlantVec(mesh + kCentre, {0, 0, 0});
  PlantFloat(mesh + kRadius, 0);
  kComputeEnclosingSphere(Mesh(mesh), Vec3Ptr(mesh + kCentre), FloatPtr(mesh + kRadius));
  EXPECT_EQ(Sphere(mesh + kCentre, mesh + kRadius), (V{3.5f, 0, 0, 5.5f}));
  EXPECT_EQ(TrapLines(), 0);
}

TEST_F(BoundingSphereTest, EnclosingSphereOfVerticesAlone) {
  const uint32_t mesh = PlantMesh(3, 0);
  PlantVertex(mesh, 0, 0, 0, 0);
  PlantVertex(mesh, 1, 0, 0, 2);  // d = 2: centre (0, 0, 1), radius 1
  PlantVertex(mesh, 2, 0, 0, 1);  // inside
  PlantVec(kC, {0, 0, 0});
  PlantFloat(kRadiusOut, 0);
  ComputeEnclosingSphere(Mesh(mesh), Vec3Ptr(kC), FloatPtr(kRadiusOut));
  EXPECT_EQ(Sphere(kC, kRadiusOut), (V{0, 0, 1, 1}));
}

TEST_F(BoundingSphereTest, EmptyOrNegativeCountsLeaveTheSeed) {
  for (const int16_t count : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    const uint32_t mesh = PlantMesh(1, 1);
    PlantVertex(mesh, 0, 50, 0, 0);
    PlantSpheres(mesh, 0, {{30, 0}});
    PlantU16(mesh + kVertexCount, static_cast<uint16_t>(count));
    PlantU16(mesh + kSlotCount, static_cast<uint16_t>(count));
    PlantVec(kC, {1, 2, 3});
    PlantFloat(kRadiusOut, 0.25f);
    ComputeEnclosingSphere(Mesh(mesh), Vec3Ptr(kC), FloatPtr(kRadiusOut));
    EXPECT_EQ(Sphere(kC, kRadiusOut), (V{1, 2, 3, 0.25f})) << count;
  }
}

TEST_F(BoundingSphereTest, NullMeshRaisesTheAssertionAndComputesNothing) {
  PlantVec(kC, {1, 2, 3});
  PlantFloat(kRadiusOut, 4);
  kComputeEnclosingSphere(Mesh(0), Vec3Ptr(kC), FloatPtr(kRadiusOut));
  EXPECT_EQ(TrapLines(), 1);
  EXPECT_EQ(Sphere(kC, kRadiusOut), (V{1, 2, 3, 4}));
}

TEST_F(BoundingSphereTest, SphereFromPairSum) {
  struct Case {
    V a, b, expected;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {1, 0, 0}, {1, 0, 0, 2}},  // radius 2, centre 2h on x
      {{1, 2, 0}, {2, 2, 0}, {1.5f, 2, 0, 5}},
      {{1, -1, 2}, {-1, 1, -2}, {0, 0, 0, 0}},
      // x*x, then y*y and z*z added fused: 1595.5421 unfused or summed from z.
      {{882.611328125f, 340.9609375f, 1284.716796875f},
       {0, 0, 0},
       {441.3056640625f, 170.48046875f, 642.3583984375f, 1595.5419921875f}},
  };
  for (const Case& c : cases) {
    PlantVec(kA, c.a);
    PlantVec(kB, c.b);
    SphereFromPairSum(Vec3Ptr(kOut), FloatPtr(kRadiusOut), Vec3Ptr(kA), Vec3Ptr(kB));
    EXPECT_EQ(Sphere(kOut, kRadiusOut), c.expected);
  }
  // The output over an input: the sum is taken first.
  PlantVec(kA, {1, 2, 0});
  PlantVec(kB, {2, 2, 0});
  SphereFromPairSum(Vec3Ptr(kA), FloatPtr(kRadiusOut), Vec3Ptr(kA), Vec3Ptr(kB));
  EXPECT_EQ(Sphere(kA, kRadiusOut), (V{1.5f, 2, 0, 5}));
}

TEST_F(BoundingSphereTest, CheckedAccessorsCopyOrRaiseTheAssertion) {
  const uint32_t box = Take(24), sphere = Take(16);
  PlantU32(kA, 0x7F800001);  // a signalling NaN moves as its word
  PlantFloat(kA + 4, -0.0f);
  PlantFloat(kA + 8, 3);
  SetBoxMaxChecked(BoxPtr(box), Vec3Ptr(kA));
  SetBoxMinChecked(box, Vec3Ptr(kA));
  for (const uint32_t at : {box, box + 12}) {
    EXPECT_EQ(ReadU32(at), 0x7F800001u);
    EXPECT_EQ(ReadU32(at + 4), 0x80000000u);
    EXPECT_EQ(ReadFloat(at + 8), 3);
  }
  PlantFloat(sphere + 12, 6.5f);
  EXPECT_EQ(GetSphereRadiusChecked(SpherePtr(sphere)), 6.5f);
  CheckVolumeRecord(sphere);
  EXPECT_EQ(TrapLines(), 0);

  SetBoxMaxChecked(BoxPtr(0), Vec3Ptr(kA));
  SetBoxMinChecked(0, Vec3Ptr(kA));
  CheckVolumeRecord(0);
  EXPECT_EQ(GetSphereRadiusChecked(SpherePtr(0)), 0.0f);
  EXPECT_EQ(TrapLines(), 4);
}

}  // namespace
}  // namespace tavo::render::spatial::test
