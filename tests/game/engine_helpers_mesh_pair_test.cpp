// The swept mesh-pair test: a sphere set of a moving mesh A against triangle faces and edges,
// spheres and boxes of a still mesh B, each against hand-computed cases; the octree road against
// the part walk; hostile counts and indices. Contacts are caught by a double of the contact list's
// entry (0x82292608), which records its arguments.
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/transform/transform_api.h"
#include "render/collision/collision_api.h"
#include "engine_helpers_mesh_pair_fixture.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::engine::helpers {
namespace {

namespace collision = render::collision;
using test::Contact;
using test::MeshPairTest;

// ---- Triangle faces and edges

class TriangleCaseTest : public MeshPairTest {
 protected:
  // One triangle in z = 0, counter-clockwise about +z, its normal given; edges not listed (a
  // large edge count with edge numbers past it: the face test alone runs).
  uint32_t Floor(std::vector<float> normal = {0, 0, 1}) {
    const PlantedMesh m = PlantMesh({{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}}, 1);
    const uint32_t part = PlantTrianglePart(m, 0, {{0, 1, 2}}, {normal});
    PlantU32(part, 0xB7);
    const uint32_t edges = Take(6);
    for (int k = 0; k < 3; ++k) PlantU16(edges + 2 * k, 9);  // past the edge count of 0
    PlantU32(part + 20, edges);
    return m.mesh;
  }
};

TEST_F(TriangleCaseTest, FaceCasesAgainstTheirHandComputedContacts) {
  struct Case {
    const char* name;
    std::vector<float> previous, current;
    bool contact;
    float time;
    std::vector<float> push, point;
  };
  const std::vector<Case> cases = {
      // Falling from z 3 to 0.5: the lowest point (z 2 at the start) meets z 0 at 2 / 2.5.
      // The point is the ray's start moved by t along the motion, in one rounding.
      {"falling", {0, 0, 3}, {0, 0, 0.5f}, true, 2.0f / 2.5f, {0, 0, 0},
       {0, 0, vdk::ppc::Fmadd(2.0f / 2.5f, -2.5f, 2.0f)}},
      // Straddling before and after: pushed out by r - 0.5 at the foot of the centre.
      {"resting", {0, 0, 0.75f}, {0, 0, 0.5f}, true, -1.0f, {0, 0, 0.5f}, {0, 0, 0}},
      // Centre in the plane at both ends, not moving: pushed out by the whole radius.
      {"coincident", {0, 0, 0}, {0, 0, 0}, true, -1.0f, {0, 0, 1}, {0, 0, 0}},
      // Coming down just to touch: the probes only reach the plane, never cross it.
      {"grazing", {0, 0, 1.5f}, {0, 0, 1}, false, 0, {}, {}},
      // Sliding level above the plane.
      {"parallel", {0, 0, 2}, {1, 0, 2}, false, 0, {}, {}},
      // Straddled before, now above the plane by more than the radius: depth below 0.
      {"left upward", {0, 0, 0.5f}, {0, 0, 1.5f}, false, 0, {}, {}},
      // Straddling beside the triangle: the foot lies outside it.
      {"beside", {20, 0, 0.75f}, {20, 0, 0.5f}, false, 0, {}, {}},
  };
  const uint32_t a = SphereMeshA(1.0f);
  const uint32_t b = Floor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(a, b, c.previous, c.current);
    if (!c.contact) {
      EXPECT_TRUE(contacts_.empty());
      continue;
    }
    ASSERT_EQ(contacts_.size(), 1u);
    const Contact& k = contacts_[0];
    EXPECT_EQ(k.kind, 1u);
    EXPECT_EQ(k.time, c.time);
    EXPECT_EQ(k.push, c.push);
    EXPECT_EQ(k.point, c.point);
    EXPECT_EQ(k.normal, (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(k.center, c.current);
    EXPECT_EQ(k.motion, (std::vector<float>{c.current[0] - c.previous[0],
                                            c.current[1] - c.previous[1],
                                            c.current[2] - c.previous[2]}));
    EXPECT_EQ(k.surface_a, 0xA5u);
    EXPECT_EQ(k.surface_b, 0xB7u);
    EXPECT_EQ(k.code, 3u);
    EXPECT_EQ(k.word, 0x1234u);
    EXPECT_EQ(k.value, 0x56u);
    EXPECT_EQ(k.radius, 1.0f);
  }
}

class EdgeCaseTest : public MeshPairTest {
 protected:
  // A triangle whose side 0 runs from (0, 0, 0) to (2, 0, 0), its third vertex (1, 2, 0), with
  // only side 0 numbered (edge 0: record (0, 0, 1), limit 0.0). Its face contacts are left out.
  uint32_t Edge(std::vector<float> face_normal, std::vector<float> third = {1, 2, 0}) {
    const PlantedMesh m = PlantMesh({{0, 0, 0}, {2, 0, 0}, third}, 1);
    const uint32_t part = PlantTrianglePart(m, 0, {{0, 1, 2}}, {face_normal});
    const uint32_t edges = Take(6), records = Take(12), limits = Take(4);
    PlantU16(edges + 0, 0);
    PlantU16(edges + 2, 5);  // past the edge count
    PlantU16(edges + 4, 5);
    PlantVertices(records, {{0, 0, 1}});
    PlantFloat(limits, 0.0f);
    PlantU32(part + 20, edges);
    PlantU32(part + 24, records);
    PlantU32(part + 28, limits);
    PlantU16(part + 32, 1);
    return m.mesh;
  }
};

TEST_F(EdgeCaseTest, EdgeCasesAgainstTheirHandComputedContacts) {
  const float s = 1.0f / std::sqrt(0.5f);  // the reciprocal of |(0.5, 0, 0.5)|
  const float n = 0.5f * s;
  struct Case {
    const char* name;
    std::vector<float> face_normal, previous, current;
    bool contact;
    uint32_t kind;
    float time;
    std::vector<float> push, point, normal;
  };
  const std::vector<Case> cases = {
      // Resting above the middle: closest point (1, 0, 0), pushed up by 1 - 0.5.
      {"resting", {0, 0, 1}, {1, 0, 0.5f}, {1, 0, 0.5f}, true, 7, -1.0f, {0, 0, 0.5f},
       {1, 0, 0}, {0, 0, 1}},
      // Beyond the edge's end: the parameter clamps to 1, the point to (2, 0, 0).
      {"clamped", {0, 0, 1}, {2.5f, 0, 0.5f}, {2.5f, 0, 0.5f}, true, 7, -1.0f,
       {n * (1.0f - (0.5f * n + 0.5f * n)), 0, n * (1.0f - (0.5f * n + 0.5f * n))}, {2, 0, 0},
       {n, 0, n}},
      // A wall (face normal z 0): the face normal is the contact normal.
      {"wall", {1, 0, 0}, {1, 0, 0.5f}, {1, 0, 0.5f}, true, 7, -1.0f, {1, 0, 0}, {1, 0, 0},
       {1, 0, 0}},
      // Falling onto the edge: touches with the centre at z 1, at 2 / 2.5 of the motion.
      {"falling", {0, 0, 1}, {1, 0, 3}, {1, 0, 0.5f}, true, 7, 2.0f / 2.5f, {0, 0, 0},
       {1, 0, 0}, {0, 0, 1}},
      // Passing level beside the edge, never within the radius.
      {"parallel", {0, 0, 1}, {0, 3, 0}, {2, 3, 0}, false, 0, 0, {}, {}, {}},
      // Centre on the edge line: no direction off the edge, no contact.
      {"coincident", {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, false, 0, 0, {}, {}, {}},
  };
  const uint32_t a = SphereMeshA(1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(a, Edge(c.face_normal), c.previous, c.current);
    std::vector<Contact> edges;
    for (const Contact& k : contacts_)
      if (k.kind != 1) edges.push_back(k);
    if (!c.contact) {
      EXPECT_TRUE(edges.empty());
      continue;
    }
    ASSERT_EQ(edges.size(), 1u);
    const Contact& k = edges[0];
    EXPECT_EQ(k.kind, c.kind);
    EXPECT_FLOAT_EQ(k.time, c.time);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(k.push[i], c.push[i]) << i;
      EXPECT_FLOAT_EQ(k.point[i], c.point[i]) << i;
      EXPECT_FLOAT_EQ(k.normal[i], c.normal[i]) << i;
    }
  }
}

TEST_F(EdgeCaseTest, AnEdgeHigherThanTheThirdVertexIsKindEightAndAZeroEdgeNothing) {
  const uint32_t a = SphereMeshA(1.0f);
  Run(a, Edge({0, 0, -1}, {1, 2, -1}), {1, 0, 0.5f}, {1, 0, 0.5f});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].kind, 8u);
  EXPECT_EQ(contacts_[0].normal, (std::vector<float>{0, 0, -1}));  // a downward face's normal
  // The same triangle with side 0 of zero length (its second vertex on the first).
  const uint32_t b = Edge({0, 0, -1});
  PlantFloat(ReadU32(b + 8) + 12, 0.0f);
  PlantFloat(ReadU32(b + 8) + 20, -0.0f);
  Run(a, b, {0, 0, 0.5f}, {0, 0, 0.5f});
  EXPECT_TRUE(contacts_.empty());
}

// ---- Spheres and boxes

TEST_F(MeshPairTest, SphereCasesAgainstTheirHandComputedContacts) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 1);
  PlantSpherePart(m, 0, {{0, 1.0f}});
  const uint32_t a = SphereMeshA(1.0f);
  // Through B's sphere from x 5 to -5: centres 2 apart at x 2, 3 / 10 of the way; the point
  // halfway between the centres then.
  Run(a, m.mesh, {5, 0, 0}, {-5, 0, 0});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].kind, 3u);
  EXPECT_FLOAT_EQ(contacts_[0].time, 0.3f);
  EXPECT_EQ(contacts_[0].push, (std::vector<float>{0, 0, 0}));
  EXPECT_FLOAT_EQ(contacts_[0].point[0], 1.0f);
  EXPECT_FLOAT_EQ(contacts_[0].normal[0], 1.0f);
  // Resting 1.5 from B's centre: pushed to 2 plus the margin, the point on B's surface.
  Run(a, m.mesh, {1.5f, 0, 0}, {1.5f, 0, 0});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].time, -1.0f);
  EXPECT_EQ(contacts_[0].push, (std::vector<float>{(0.01f + 2.0f) - 1.5f, 0, 0}));
  EXPECT_EQ(contacts_[0].point, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(contacts_[0].normal, (std::vector<float>{1, 0, 0}));
  // Never within reach; and resting on B's very centre: nothing.
  Run(a, m.mesh, {5, 0, 5}, {5, 0, 4});
  EXPECT_TRUE(contacts_.empty());
  Run(a, m.mesh, {0, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(contacts_.empty());
}

TEST_F(MeshPairTest, BoxCasesAgainstTheirHandComputedContacts) {
  struct Case {
    const char* name;
    bool swapped;
    std::vector<float> at;
    bool contact;
    std::vector<float> push, point, normal;
  };
  const std::vector<Case> cases = {
      {"on the top face", false, {0, 0, 1.25f}, true, {0, 0, 0.25f}, {0, 0, 1}, {0, 0, 1}},
      {"inside near min x", false, {-0.75f, 0, 0}, true, {-0.75f, 0, 0}, {-0.75f, 0, 0},
       {-1, 0, 0}},
      {"inside at the centre: max x first", false, {0, 0, 0}, true, {1.5f, 0, 0}, {0, 0, 0},
       {1, 0, 0}},
      {"centre on a face", false, {1, 0, 0}, false, {}, {}, {}},
      {"apart", false, {3, 0, 0}, false, {}, {}, {}},
  };
  const uint32_t a = SphereMeshA(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlantedMesh m = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 1);
    if (c.swapped)
      PlantBoxPart(m, 0, {{1, 0}});
    else
      PlantBoxPart(m, 0, {{0, 1}});
    Run(a, m.mesh, c.at, c.at);
    if (!c.contact) {
      EXPECT_TRUE(contacts_.empty());
      continue;
    }
    ASSERT_EQ(contacts_.size(), 1u);
    EXPECT_EQ(contacts_[0].kind, 4u);
    EXPECT_EQ(contacts_[0].time, -1.0f);
    EXPECT_EQ(contacts_[0].push, c.push);
    EXPECT_EQ(contacts_[0].point, c.point);
    EXPECT_EQ(contacts_[0].normal, c.normal);
    EXPECT_EQ(contacts_[0].radius, 0.5f);
  }
}

// ---- The entry and the dispatch

TEST_F(MeshPairTest, ABoxIsFormedFromTheMidpointAndTheSecondCorner) {
  const uint32_t a = SphereMeshA(0.5f);
  const PlantedMesh m = PlantMesh({{-1, -2, -3}, {3, 2, 1}}, 1);
  PlantBoxPart(m, 0, {{1, 0}});  // the second corner first
  Run(a, m.mesh, {0, 0, 9}, {0, 0, 9});
  EXPECT_EQ(Vec(0x82C8A100 + 1764), (std::vector<float>{3, 2, 1}));  // m - (V2 - m)
  EXPECT_EQ(Vec(0x82C8A100 + 1776), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(Vec(0x82C8A100 + 1788 + 12 * 5), (std::vector<float>{-1, 2, -3}));  // corner 5
}

TEST_F(MeshPairTest, APartCountOf32768OrMoreIsReadUnsigned) {
  // Mesh B: 40000 part slots, all free but the last, a box the sphere rests on.
  const uint32_t a = SphereMeshA(0.5f);
  const PlantedMesh m = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 40000);
  PlantBoxPart(m, 39999, {{0, 1}});
  Run(a, m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].kind, 4u);
}

TEST_F(MeshPairTest, IndicesPastTheMeshArraysArePassedOver) {
  const uint32_t a = SphereMeshA(0.5f);
  const PlantedMesh m = PlantMesh({{-1, -1, -1}, {1, 1, 1}}, 1);
  PlantBoxPart(m, 0, {{0, 7}, {0, 1}});  // the first box names vertex 7 of 2
  Run(a, m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  EXPECT_EQ(contacts_.size(), 1u);
  // A sphere of A whose centre lies past A's vertices is never placed.
  PlantU16(ReadU32(ReadU32(ReadU32(a + 16))) + 8, 3);
  Run(a, m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  EXPECT_TRUE(contacts_.empty());
}

// Mesh B's parts come from level data: a part word naming memory that holds nothing, a part
// whose element or triangle arrays run into such memory, and part slots past the kind and record
// arrays (a part count past them) are passed over; the whole part beside them still gives its
// contact.
TEST_F(MeshPairTest, PartsThatDoNotLieInMemoryArePassedOver) {
  constexpr uint32_t kNothing = 0x00100000;  // never committed
  const uint32_t a = SphereMeshA(0.5f);
  const PlantedMesh m = PlantMesh({{-1, -1, -1}, {1, 1, 1}, {0, 0, 0}}, 5);
  PlantBoxPart(m, 0, {{0, 1}});
  PlantU16(m.kinds + 2, 1);  // a triangle part at no memory
  PlantU32(m.parts + 4, kNothing);
  const uint32_t spheres = PlantSpherePart(m, 2, {{2, 0.5f}});
  PlantU32(spheres, kNothing);  // its spheres at no memory
  const uint32_t triangles = PlantTrianglePart(m, 3, {{0, 1, 2}}, {{0, 0, 1}});
  PlantU32(triangles + 4, kNothing);  // its corners at no memory
  PlantU16(m.kinds + 8, 8);  // a box part at no memory
  PlantU32(m.parts + 16, kNothing);
  Run(a, m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].kind, 4u);
  // A part count past the arrays: the slots past them lie at no memory either.
  PlantU32(m.kinds, 0);
  PlantU32(m.parts, 0);
  PlantU32(m.mesh + 12, kNothing - 4);
  PlantU32(m.mesh + 16, kNothing - 8);
  PlantU16(m.mesh + 2, 0x7FFF);
  Run(a, m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  EXPECT_TRUE(contacts_.empty());
}

TEST_F(MeshPairTest, TheArgumentsAreStoredEvenWhenMeshBHasNoParts) {
  const uint32_t a = SphereMeshA(0.5f);
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 0);
  Run(a, m.mesh, {0, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(contacts_.empty());
  EXPECT_EQ(ReadU32(0x82C8A100 + 108), a);
  EXPECT_EQ(ReadU32(0x82C8A100 + 80), m.mesh);
  EXPECT_EQ(ReadU32(0x82C8A100 + 72), 0x1234u);
  EXPECT_EQ(ReadU16(0x82C8A100 + 76), 0x56u);
  EXPECT_EQ(ReadU32(0x82C8A100 + 88), 0x01FFFFFFu);
}

// A random level of triangles in a height field, a set of spheres sweeping over it: the octree
// road gives the same contacts as the walk over the parts (in a different order: the octree
// tests a triangle's edges only when its face gave none, so face contacts are compared, and the
// edge contacts of triangles without a face contact).
TEST_F(MeshPairTest, TheOctreeRoadFindsTheContactsOfThePartWalk) {
  std::mt19937 random(36);
  std::uniform_real_distribution<float> height(-0.5f, 0.5f);
  constexpr int kGrid = 12;
  std::vector<std::vector<float>> points;
  for (int y = 0; y <= kGrid; ++y)
    for (int x = 0; x <= kGrid; ++x)
      points.push_back({static_cast<float>(x), static_cast<float>(y), height(random)});
  std::vector<std::vector<uint16_t>> triangles;
  std::vector<std::vector<float>> normals;
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      const auto v = [&](int dx, int dy) {
        return static_cast<uint16_t>((y + dy) * (kGrid + 1) + x + dx);
      };
      for (const auto& t : {std::vector<uint16_t>{v(0, 0), v(1, 0), v(1, 1)},
                            std::vector<uint16_t>{v(0, 0), v(1, 1), v(0, 1)}}) {
        triangles.push_back(t);
        const auto& p0 = points[t[0]];
        const auto& p1 = points[t[1]];
        const auto& p2 = points[t[2]];
        const float ux = p1[0] - p0[0], uy = p1[1] - p0[1], uz = p1[2] - p0[2];
        const float vx = p2[0] - p0[0], vy = p2[1] - p0[1], vz = p2[2] - p0[2];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float l = std::sqrt(nx * nx + ny * ny + nz * nz);
        normals.push_back({nx / l, ny / l, nz / l});
      }
    }
  const PlantedMesh level = PlantMesh(points, 1);
  PlantTrianglePart(level, 0, triangles, normals, -1);
  collision::kBuildTriangleEdges(level.mesh);
  const PlantedMesh spheres = PlantMesh({{0, 0, 0}, {0.5f, 0.25f, 0}, {-0.3f, 0.4f, 0.2f}}, 1);
  PlantSpherePart(spheres, 0, {{0, 0.6f}, {1, 0.4f}, {2, 0.5f}});

  std::uniform_real_distribution<float> across(1.0f, kGrid - 1.0f);
  std::uniform_real_distribution<float> up(-0.2f, 1.2f);
  std::vector<std::tuple<std::vector<float>, std::vector<float>>> moves;
  for (int i = 0; i < 40; ++i)
    moves.push_back({{across(random), across(random), up(random)},
                     {across(random), across(random), up(random)}});
  const auto run_all = [&] {
    std::vector<std::vector<Contact>> all;
    for (const auto& [from, to] : moves) {
      std::vector<float> near = to;
      for (int k = 0; k < 2; ++k) near[k] = from[k] + (to[k] - from[k]) * 0.1f;
      Run(spheres.mesh, level.mesh, from, near);
      all.push_back(contacts_);
    }
    return all;
  };
  const auto walk = run_all();
  ASSERT_EQ(collision::kBuildCollisionTree(level.mesh, 8, 1, 5), 0u);
  ASSERT_NE(ReadU32(level.mesh + 20), 0u);
  collision::kAllocItemQueryStamps();
  const auto octree = run_all();
  size_t compared = 0;
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    const auto key = [](const Contact& c) {
      return std::make_tuple(c.kind, c.time, c.point, c.push, c.normal);
    };
    std::vector<decltype(key(walk[i][0]))> faces_walk, faces_octree;
    for (const Contact& c : walk[i])
      if (c.kind == 1) faces_walk.push_back(key(c));
    for (const Contact& c : octree[i])
      if (c.kind == 1) faces_octree.push_back(key(c));
    std::sort(faces_walk.begin(), faces_walk.end());
    std::sort(faces_octree.begin(), faces_octree.end());
    EXPECT_EQ(faces_walk, faces_octree);
    compared += faces_walk.size();
    // Every contact the octree road files, the part walk files too.
    std::vector<decltype(key(walk[i][0]))> all_walk;
    for (const Contact& c : walk[i]) all_walk.push_back(key(c));
    std::sort(all_walk.begin(), all_walk.end());
    for (const Contact& c : octree[i])
      EXPECT_TRUE(std::binary_search(all_walk.begin(), all_walk.end(), key(c)));
  }
  EXPECT_GT(compared, 10u);
}

}  // namespace
}  // namespace tavo::engine::helpers
