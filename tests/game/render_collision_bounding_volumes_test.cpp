// Bounding volume tests: the box and sphere constructors (the zero constant's
// own bits, a failed allocation), accessors and setters (words copied
// unchanged), growing a sphere to a point and merging two spheres (inside,
// touching, general, NaN), the sphere of a mesh's vertices and sphere elements,
// and the box of a mesh's vertices under a transform and under every rotation.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::render::collision {
namespace {

using Vec = std::vector<float>;

class BoundingVolumeTest : public CollisionMeshTest {
 protected:
  static constexpr uint32_t kCell = 0x82380000;
  static constexpr uint32_t kA = 0x82380040;  // centres and points, 0x40 apart
  static constexpr uint32_t kB = 0x82380080;
  static constexpr uint32_t kOutCenter = 0x823800C0;
  static constexpr uint32_t kOutRadius = 0x82380100;
  static constexpr uint32_t kMin = 0x82380140;
  static constexpr uint32_t kMax = 0x82380180;
  static constexpr uint32_t kTransform = 0x823801C0;
  static constexpr uint32_t kUntouched = 0x7FC0DEAD;

  void PlantVec(uint32_t at, const Vec& v) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(at + 4 * k, v[k]);
  }
  Vec ReadVec(uint32_t at) const { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
};

TEST_F(BoundingVolumeTest, ConstructorsAllocateZeroFilledRecordsAndSetThemFromTheZeroConstant) {
  // -0.0 planted as the zero constant shows each field is written from it.
  PlantU32(kZeroAddress, 0x80000000);
  kCreateBoundingBox(kCell);
  const uint32_t box = ReadU32(kCell);
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0], (Allocation{24, 0, box}));
  EXPECT_EQ(ReadWords(box, 6), std::vector<uint32_t>(6, 0x80000000));

  kCreateBoundingSphere(kCell);
  const uint32_t sphere = ReadU32(kCell);
  ASSERT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(allocations_[1], (Allocation{16, 0, sphere}));
  EXPECT_EQ(ReadWords(sphere, 4), std::vector<uint32_t>(4, 0x80000000));
}

TEST_F(BoundingVolumeTest, ConstructorsLeaveTheCellZeroWhenNoBlockComes) {
  RegisterDouble(engine::memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  PlantU32(kCell, 0x12345678);
  kCreateBoundingBox(kCell);
  EXPECT_EQ(ReadU32(kCell), 0u);
  PlantU32(kCell, 0x12345678);
  kCreateBoundingSphere(kCell);
  EXPECT_EQ(ReadU32(kCell), 0u);
}

TEST_F(BoundingVolumeTest, AccessorsAndSettersReadAndWriteTheFieldsOnly) {
  const uint32_t box = Take(24);
  EXPECT_EQ(kGetBoxMin(box), box);
  EXPECT_EQ(kGetBoxMax(box), box + 12);
  EXPECT_EQ(kGetSphereCenter(box), box);
  // A signalling NaN and a negative zero survive the copies.
  PlantU32(kA, 0x7F800001);
  PlantU32(kA + 4, 0x80000000);
  PlantFloat(kA + 8, 2.5f);
  PlantFloat(kB, 1.0f);
  PlantFloat(kB + 4, 2.0f);
  PlantFloat(kB + 8, 3.0f);
  kSetBoxMin(box, kA);
  kSetBoxMax(box, kB);
  EXPECT_EQ(ReadWords(box, 6), (std::vector<uint32_t>{0x7F800001, 0x80000000, Bits(2.5f),
                                                      Bits(1.0f), Bits(2.0f), Bits(3.0f)}));

  const uint32_t sphere = Take(32);
  PlantU32(sphere + 16, kUntouched);
  kSetBoundingSphere(sphere, kA, 4.5f);
  EXPECT_EQ(ReadWords(sphere, 5),
            (std::vector<uint32_t>{0x7F800001, 0x80000000, Bits(2.5f), Bits(4.5f), kUntouched}));
  EXPECT_EQ(kGetSphereRadius(sphere), 4.5f);
}

TEST_F(BoundingVolumeTest, GrowSphereToPoint) {
  struct Case {
    const char* what;
    Vec center;
    float radius;
    Vec point;
    Vec expected_center;
    float expected_radius;
  };
  const Case cases[] = {
      {"on the sphere (d = r)", {0, 0, 0}, 5, {3, 4, 0}, {0, 0, 0}, 5},
      {"inside", {1, 1, 1}, 2, {1.5f, 1, 1}, {1, 1, 1}, 2},
      {"radius 0: the midpoint", {0, 0, 0}, 0, {2, 0, 0}, {1, 0, 0}, 1},
      // d = 4, t = 1/4, k = 0.5 * 0.75 = 0.375: centre 4 * 0.375, radius (4 +
      // 1) / 2.
      {"outside on x", {0, 0, 0}, 1, {4, 0, 0}, {1.5f, 0, 0}, 2.5f},
      // d = 10, t = 0.25, k = 0.375: centre (1 + 6k, 2, 3 + 8k), radius (10
      // + 2.5) / 2.
      {"outside in space", {1, 2, 3}, 2.5f, {7, 2, 11}, {3.25f, 2, 6}, 6.25f},
      {"a NaN point", {1, 2, 3}, 1, {NAN, 0, 0}, {1, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kA, c.center);
    PlantVec(kB, c.point);
    kGrowSphereToPoint(kOutCenter, kOutRadius, kA, c.radius, kB);
    EXPECT_EQ(ReadVec(kOutCenter), c.expected_center);
    EXPECT_EQ(ReadFloat(kOutRadius), c.expected_radius);
    EXPECT_EQ(ReadVec(kA), c.center);  // the input is read only
    // In place: the output is the input sphere.
    PlantFloat(kOutRadius, c.radius);
    kGrowSphereToPoint(kA, kOutRadius, kA, c.radius, kB);
    EXPECT_EQ(ReadVec(kA), c.expected_center);
    EXPECT_EQ(ReadFloat(kOutRadius), c.expected_radius);
  }
  // A NaN radius copies the sphere.
  PlantVec(kA, {1, 2, 3});
  PlantVec(kB, {9, 9, 9});
  kGrowSphereToPoint(kOutCenter, kOutRadius, kA, NAN, kB);
  EXPECT_EQ(ReadVec(kOutCenter), (Vec{1, 2, 3}));
  EXPECT_TRUE(std::isnan(ReadFloat(kOutRadius)));
}

TEST_F(BoundingVolumeTest, MergeSpheres) {
  struct Case {
    const char* what;
    Vec center_a;
    float radius_a;
    Vec center_b;
    float radius_b;
    std::vector<uint32_t> expected_center;  // as words: which centre was taken shows
    float expected_radius;
  };
  const uint32_t z = 0, nz = 0x80000000;
  const Case cases[] = {
      {"the same sphere gives B", {0, 0, 0}, 1, {-0.0f, -0.0f, -0.0f}, 1, {nz, nz, nz}, 1},
      {"same centre, A larger", {0, 0, 0}, 2, {-0.0f, -0.0f, -0.0f}, 1, {z, z, z}, 2},
      {"same centre, B larger", {0, 0, 0}, 1, {-0.0f, -0.0f, -0.0f}, 2, {nz, nz, nz}, 2},
      {"B touches A from inside", {0, 0, 0}, 1, {1, 0, 0}, 2, {Bits(1), z, z}, 2},
      // d = 1, t = 1, k = 0: the general formula gives A again.
      {"A touches B from inside", {1, 0, 0}, 2, {0, 0, 0}, 1, {Bits(1), z, z}, 2},
      // d = 4: centre 2, radius (1 + 5) / 2.
      {"apart, equal radii", {0, 0, 0}, 1, {4, 0, 0}, 1, {Bits(2), z, z}, 3},
      // d = 8, t = -0.25, k = 0.625: centre 8k = 5, radius (4 + 10) / 2.
      {"apart, unequal radii", {0, 0, 0}, 2, {0, 0, 8}, 4, {z, z, Bits(5)}, 7},
      {"A holds B", {0, 0, 0}, 10, {1, 0, 0}, 1, {z, z, z}, 10},
      // d + rB rounds to rA (1024 + 2^-14 is a tie, to even): A does not strictly hold B, so the
      // general formula runs: t = (1024 - 2^-14) / 1024 = 1 - 2^-24, k = 2^-25, centre 1024 k.
      {"A equals d + rB only after rounding",
       {0, 0, 0},
       1024,
       {1024, 0, 0},
       0x1p-14f,
       {Bits(0x1p-15f), z, z},
       1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kA, c.center_a);
    PlantVec(kB, c.center_b);
    kMergeSpheres(kOutCenter, kOutRadius, kA, c.radius_a, kB, c.radius_b);
    EXPECT_EQ(ReadWords(kOutCenter, 3), c.expected_center);
    EXPECT_EQ(ReadFloat(kOutRadius), c.expected_radius);
  }
  // A NaN radius gives B.
  PlantVec(kA, {0, 0, 0});
  PlantVec(kB, {5, 0, 0});
  kMergeSpheres(kOutCenter, kOutRadius, kA, NAN, kB, 1);
  EXPECT_EQ(ReadVec(kOutCenter), (Vec{5, 0, 0}));
  EXPECT_EQ(ReadFloat(kOutRadius), 1.0f);
}

TEST_F(BoundingVolumeTest, SphereOfAMeshGrowsOverTheVerticesThenMergesTheSphereElements) {
  // Vertices (0,0,0), (4,0,0), (2,0,0): the sphere from vertex 0 with radius 0
  // becomes centre (2,0,0) radius 2. The sphere element at vertex 1 of radius 6
  // holds it: (4,0,0) radius 6. The element at vertex 0 of radius 4: d = 4, t =
  // 0.5, k = 0.25, centre 4 - 4k = 3, radius 7.
  const PlantedMesh m = PlantMesh({{0, 0, 0}, {4, 0, 0}, {2, 0, 0}}, 4);
  PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}});
  PlantSpherePart(m, 1, {{1, 6.0f}, {99, 50.0f}});  // vertex 99 lies past the mesh
  PlantSpherePart(m, 3, {{0, 4.0f}});
  PlantVec(m.mesh + 32, {0, 0, 0});
  PlantFloat(m.mesh + 28, 0);
  kBoundingSphereFromPoints(m.mesh, m.mesh + 32, m.mesh + 28);
  EXPECT_EQ(ReadVec(m.mesh + 32), (Vec{3, 0, 0}));
  EXPECT_EQ(ReadFloat(m.mesh + 28), 7.0f);

  // The vertices alone (the sphere parts' kinds cleared).
  PlantU16(m.kinds + 2, 0);
  PlantU16(m.kinds + 6, 0);
  PlantVec(m.mesh + 32, {0, 0, 0});
  PlantFloat(m.mesh + 28, 0);
  kBoundingSphereFromPoints(m.mesh, m.mesh + 32, m.mesh + 28);
  EXPECT_EQ(ReadVec(m.mesh + 32), (Vec{2, 0, 0}));
  EXPECT_EQ(ReadFloat(m.mesh + 28), 2.0f);
}

TEST_F(BoundingVolumeTest, SphereOfAMeshWithNoPointsIsTheCallersSphere) {
  for (const uint16_t vertex_count : {uint16_t{0}, uint16_t{0x8000}}) {
    SCOPED_TRACE(vertex_count);
    const PlantedMesh m = PlantMesh({{50, 0, 0}}, 1);
    PlantU16(m.mesh, vertex_count);
    PlantVec(kA, {1, 2, 3});
    PlantFloat(kOutRadius, 0.5f);
    kBoundingSphereFromPoints(m.mesh, kA, kOutRadius);
    EXPECT_EQ(ReadVec(kA), (Vec{1, 2, 3}));
    EXPECT_EQ(ReadFloat(kOutRadius), 0.5f);
  }
}

class MeshVertexBoxTest : public BoundingVolumeTest {
 protected:
  void SetUp() override {
    BoundingVolumeTest::SetUp();
    // The transform as a translation by (10, 20, 30), each call recorded.
    RegisterDouble(engine::transform::kTransformPoint,
                   [this](engine::transform::Vector3Ptr out, engine::transform::TransformPtr t,
                          engine::transform::Vector3Ptr point) {
                     transforms_.push_back(t.address());
                     const Vec p = ReadVec(point.address());
                     PlantVec(out.address(), {p[0] + 10, p[1] + 20, p[2] + 30});
                   });
  }
  std::vector<uint32_t> transforms_;
};

TEST_F(MeshVertexBoxTest, TransformedVerticesSetOrWidenTheBox) {
  const PlantedMesh m = PlantMesh({{1, 2, 3}, {-1, 5, 0}}, 0);
  // Reset: vertex 0 carried (11, 22, 33) starts the box, vertex 1 carried (9,
  // 25, 30) widens it.
  PlantVec(kMin, {-100, -100, -100});
  PlantVec(kMax, {100, 100, 100});
  kComputeMeshVertexBox(m.mesh, kTransform, kMax, kMin, 0, 1);
  EXPECT_EQ(ReadVec(kMin), (Vec{9, 22, 30}));
  EXPECT_EQ(ReadVec(kMax), (Vec{11, 25, 33}));
  EXPECT_EQ(transforms_, (std::vector<uint32_t>{kTransform, kTransform}));
  // No reset: only widened, a NaN corner coordinate never replaced.
  PlantVec(kMin, {10, 0, NAN});
  PlantVec(kMax, {10, 24, 40});
  kComputeMeshVertexBox(m.mesh, kTransform, kMax, kMin, 0, 0);
  const Vec min = ReadVec(kMin);
  EXPECT_EQ(min[0], 9.0f);
  EXPECT_EQ(min[1], 0.0f);
  EXPECT_TRUE(std::isnan(min[2]));
  EXPECT_EQ(ReadVec(kMax), (Vec{11, 25, 40}));
}

TEST_F(MeshVertexBoxTest, WithoutTheTransformTheBoxHoldsEveryRotation) {
  const PlantedMesh m = PlantMesh({{3, 0, 4}, {0, 1, 0}}, 0);
  // Reset: |(3, 0, 4)| = 5 sets [-5, 5] on every axis; |(0, 1, 0)| = 1 changes
  // nothing.
  PlantVec(kMin, {-100, -100, -100});
  PlantVec(kMax, {100, 100, 100});
  kComputeMeshVertexBox(m.mesh, kTransform, kMax, kMin, 1, 1);
  EXPECT_EQ(ReadVec(kMin), (Vec{-5, -5, -5}));
  EXPECT_EQ(ReadVec(kMax), (Vec{5, 5, 5}));
  // No reset: widened to at least [-5, 5].
  PlantVec(kMin, {-1, -10, -1});
  PlantVec(kMax, {1, 10, 1});
  kComputeMeshVertexBox(m.mesh, kTransform, kMax, kMin, 2, 0);
  EXPECT_EQ(ReadVec(kMin), (Vec{-5, -10, -5}));
  EXPECT_EQ(ReadVec(kMax), (Vec{5, 10, 5}));
  EXPECT_TRUE(transforms_.empty());
}

TEST_F(MeshVertexBoxTest, NoVerticesLeaveTheCornersUntouched) {
  const PlantedMesh m = PlantMesh({{3, 0, 4}}, 0);
  PlantU16(m.mesh, 0);
  for (const uint32_t mode : {0u, 1u}) {
    PlantU32(kMin, kUntouched);
    PlantU32(kMax, kUntouched);
    kComputeMeshVertexBox(m.mesh, kTransform, kMax, kMin, mode, 1);
    EXPECT_EQ(ReadU32(kMin), kUntouched);
    EXPECT_EQ(ReadU32(kMax), kUntouched);
  }
  EXPECT_TRUE(transforms_.empty());
}

}  // namespace
}  // namespace tavo::render::collision
