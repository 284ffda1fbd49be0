// Mesh finishing: used-vertex lists, the triangle normal (its fused differences), face and vertex
// normals (area weighting, unused vertices, degenerate triangles), and the finishing and shape
// routines with their order (normals and/or lists, group boxes, then the sphere from vertex 0).
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"

namespace tavo::render::spatial::test {
namespace {

constexpr uint32_t kEnclosingSphere = 0x8229DAA8;

class MeshFinishingTest : public SpatialTest {
 protected:
  // An indexed triangle list in slot with the triangles, group gid; its triangle array.
  uint32_t PlantTriangles(uint32_t mesh, uint32_t slot, const std::vector<uint16_t>& corners,
                          uint16_t group = 0xFFFF) {
    const uint32_t header = PlantPart(mesh, slot, 1, 80);
    const auto count = static_cast<uint32_t>(corners.size() / 3);
    const uint32_t triangles = Take(6 * count);
    for (uint32_t i = 0; i < corners.size(); ++i)
      PlantU16(triangles + 2 * i, corners[i]);
    PlantU32(header + 12, triangles);
    PlantU32(header + 20, Take(12 * count));
    PlantU16(header + 4, static_cast<uint16_t>(count));
    PlantU16(header + 42, group);
    return header;
  }
  std::vector<float> Normal(uint32_t mesh, uint32_t vertex) const {
    return ReadFloats(ReadU32(mesh + kNormals) + 12 * vertex, 3);
  }

  struct SphereCall {
    uint32_t mesh, centre, radius;
    std::vector<float> seed;  // centre and radius when called
    std::vector<float> box;   // group 0's box when called
  };
  void RecordSphereCalls() {
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kEnclosingSphere, [this](uint32_t mesh, uint32_t centre, uint32_t radius) {
          const uint32_t boxes = ReadU32(mesh + kGroupBoxes);
          sphere_calls_.push_back(
              {mesh,
               centre,
               radius,
               {ReadFloat(centre), ReadFloat(centre + 4), ReadFloat(centre + 8), ReadFloat(radius)},
               boxes ? ReadFloats(boxes, 6) : std::vector<float>{}});
        });
  }
  std::vector<SphereCall> sphere_calls_;
};

TEST_F(MeshFinishingTest, UsedVertexListsAreAscendingAndOncePerVertex) {
  const uint32_t mesh = PlantMesh(10, 3);
  const uint32_t first = PlantTriangles(mesh, 0, {0, 1, 2, 2, 1, 3});
  PlantPart(mesh, 1, 5, 16);  // other kinds get no list
  const uint32_t second = PlantTriangles(mesh, 2, {9, 4, 9, 40, 4, 0xFFFF});  // two past the end
  BuildPartVertexLists(Mesh(mesh));
  EXPECT_EQ(ReadU16(first + 32), 4);
  EXPECT_EQ(ReadU16s(ReadU32(first + 28), 4), (std::vector<uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(ReadU16(second + 32), 2);
  EXPECT_EQ(ReadU16s(ReadU32(second + 28), 2), (std::vector<uint16_t>{4, 9}));
  EXPECT_EQ(Sizes(), (std::vector<uint32_t>{8, 4}));
}

TEST_F(MeshFinishingTest, TriangleNormalIsTheCrossProductWithFusedDifferences) {
  struct Case {
    std::vector<float> a, b, c, expected;
  };
  const float e = 1.0f + std::ldexp(1.0f, -12);  // e*e lies half way between two floats
  const std::vector<Case> cases = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 0, 0}},  // collinear
      {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 4}},  // not normalised
      // e*e - round(e*e) in one fused step is 2^-24; two roundings would give 0.
      {{0, 0, 0}, {0, e, e}, {0, e, e}, {std::ldexp(1.0f, -24), 0, 0}},
  };
  const uint32_t a = kScratch, b = kScratch + 16, c = kScratch + 32, out = kScratch + 48;
  for (const Case& t : cases) {
    for (uint32_t i = 0; i < 3; ++i) {
      PlantFloat(a + 4 * i, t.a[i]);
      PlantFloat(b + 4 * i, t.b[i]);
      PlantFloat(c + 4 * i, t.c[i]);
    }
    kComputeTriangleNormal(Vec3Ptr(out), Vec3Ptr(a), Vec3Ptr(b), Vec3Ptr(c));
    EXPECT_EQ(ReadFloats(out, 3), t.expected);
  }
}

TEST_F(MeshFinishingTest, VertexNormalsWeighByAreaAndDefaultToUp) {
  const uint32_t mesh = PlantMesh(6, 2);
  PlantU32(mesh + kNormals, 0);  // made by the computation
  PlantVertex(mesh, 1, 1, 0, 0);
  PlantVertex(mesh, 2, 0, 1, 0);
  PlantVertex(mesh, 3, 0, 2, 0);
  PlantVertex(mesh, 4, 0, 0, 2);
  // Triangle (0, 1, 2): normal (0, 0, 1); triangle (0, 3, 4): (4, 0, 0), four times the area;
  // triangle (1, 1, 2) is degenerate.
  const uint32_t part = PlantTriangles(mesh, 0, {0, 1, 2, 0, 3, 4, 1, 1, 2});
  ComputeMeshNormals(Mesh(mesh));
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0].size, 72u);
  const float inv = 1.0f / std::sqrt(17.0f);
  EXPECT_EQ(Normal(mesh, 0), (std::vector<float>{4 * inv, 0, inv}));
  EXPECT_EQ(Normal(mesh, 1), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(Normal(mesh, 3), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(Normal(mesh, 5), (std::vector<float>{0, 0, 1}));  // no triangle uses it
  const uint32_t faces = ReadU32(part + 20);
  EXPECT_EQ(ReadFloats(faces, 9), (std::vector<float>{0, 0, 1, 1, 0, 0, 0, 0, 0}));
}

// The triangle (0, 0, 0), (1, 0, 0), (0, 1.46, 0.815) has the exact normal (0, -0.815, 1.46); its
// length sums x*x, then y*y and z*z fused, so that the unit face and vertex normals come out as
// below (summing from z gives each component one unit in the last place less in magnitude).
TEST_F(MeshFinishingTest, NormalLengthsSumTheSquaresFromX) {
  const uint32_t mesh = PlantMesh(3, 1);
  PlantVertex(mesh, 1, 1, 0, 0);
  PlantVertex(mesh, 2, 0, 1.46f, 0.815f);
  const uint32_t part = PlantTriangles(mesh, 0, {0, 1, 2});
  ComputeMeshNormals(Mesh(mesh));
  const std::vector<float> unit{0, -0x1.f31e04p-2f, 0x1.bf0fe6p-1f};
  EXPECT_EQ(ReadFloats(ReadU32(part + 20), 3), unit);
  for (uint32_t v = 0; v < 3; ++v)
    EXPECT_EQ(Normal(mesh, v), unit) << v;
}

TEST_F(MeshFinishingTest, TexTrianglesCountAndCornersPastTheVerticesAreSkipped) {
  const uint32_t mesh = PlantMesh(3, 1);
  PlantVertex(mesh, 1, 2, 0, 0);
  PlantVertex(mesh, 2, 0, 2, 0);
  const uint32_t header = PlantPart(mesh, 0, 2, 16);
  const uint32_t tris = Take(24), faces = Take(24);
  PlantU16(header, 2);
  PlantU32(header + 4, tris);
  PlantU32(header + 8, faces);
  PlantU16(tris + 0, 0);
  PlantU16(tris + 2, 1);
  PlantU16(tris + 4, 2);
  PlantU16(tris + 12, 0);
  PlantU16(tris + 14, 7);  // past the vertices
  PlantU16(tris + 16, 2);
  PlantFloat(faces + 12, 9.0f);
  ComputeMeshNormals(Mesh(mesh));
  EXPECT_EQ(ReadFloats(faces, 3), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(ReadFloat(faces + 12), 9.0f);
  EXPECT_EQ(Normal(mesh, 0), (std::vector<float>{0, 0, 1}));
}

TEST_F(MeshFinishingTest, RefreshNeedsAnExistingNormalArray) {
  const uint32_t mesh = PlantMesh(2, 1);
  PlantU32(mesh + kNormals, 0);
  RefreshMeshNormals(Mesh(mesh));
  EXPECT_EQ(ReadU32(mesh + kNormals), 0u);
  EXPECT_TRUE(allocations_.empty());
  const uint32_t with = PlantMesh(2, 1);
  RefreshMeshNormals(Mesh(with));
  EXPECT_EQ(Normal(with, 1), (std::vector<float>{0, 0, 1}));
}

// Each finishing routine: its normals or lists, the boxes, then the sphere from vertex 0.
TEST_F(MeshFinishingTest, FinishingRoutinesRunInOrder) {
  RecordSphereCalls();
  PlantFloat(kZeroConstant, -0.0f);
  struct Case {
    void (*finish)(MeshPtr);
    bool normals, lists;
  };
  for (const Case& c :
       {Case{FinishMeshWithNormals, true, false}, Case{FinishMeshRebuildNormals, true, false},
        Case{FinishMeshWithVertexLists, false, true}}) {
    sphere_calls_.clear();
    const uint32_t mesh = PlantMesh(3, 1);
    PlantU32(mesh + kNormals, 0);
    PlantVertex(mesh, 0, 5, 6, 7);
    PlantVertex(mesh, 1, 6, 6, 7);
    PlantVertex(mesh, 2, 5, 8, 7);
    const uint32_t part = PlantTriangles(mesh, 0, {0, 1, 2}, 0);
    PlantU16(mesh + kGroupCount, 1);
    PlantFloat(mesh + kRadius, 99.0f);
    c.finish(Mesh(mesh));
    EXPECT_EQ(ReadU32(mesh + kNormals) != 0, c.normals);
    if (c.normals) {
      EXPECT_EQ(Normal(mesh, 2), (std::vector<float>{0, 0, 1}));
    }
    EXPECT_EQ(ReadU32(part + 28) != 0, c.lists);
    ASSERT_EQ(sphere_calls_.size(), 1u);
    const SphereCall& call = sphere_calls_[0];
    EXPECT_EQ(call.mesh, mesh);
    EXPECT_EQ(call.centre, mesh + kCentre);
    EXPECT_EQ(call.radius, mesh + kRadius);
    EXPECT_EQ(call.seed, (std::vector<float>{5, 6, 7, -0.0f}));
    EXPECT_TRUE(std::signbit(call.seed[3]));                      // the image's zero constant
    EXPECT_EQ(call.box, (std::vector<float>{5, 6, 7, 6, 8, 7}));  // boxes came first
  }
}

TEST_F(MeshFinishingTest, AMeshWithoutVerticesGetsNoSphere) {
  RecordSphereCalls();
  const uint32_t mesh = PlantMesh(0, 1);
  FinishMeshWithVertexLists(Mesh(mesh));
  FinishMeshRebuildNormals(Mesh(mesh));
  EXPECT_TRUE(sphere_calls_.empty());
}

}  // namespace
}  // namespace tavo::render::spatial::test
