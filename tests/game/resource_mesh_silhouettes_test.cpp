// Shadow silhouettes: faces of closed and open meshes marked lit against a light, the edge
// counters and the emitted triangles, each against a brute-force pass over the triangles.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "resource_mesh_topology_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

using Point = std::array<float, 3>;

// The unit cube, vertex x + 2y + 4z at (x, y, z); each face's normal (b - a) x (c - b) points out.
const std::vector<Point> kCubePoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const std::vector<Triangle> kCube = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                     {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                     {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
// An open strip: two quads side by side in the plane z = 0, facing +z.
const std::vector<Point> kStripPoints = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0},
                                         {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
const std::vector<Triangle> kStrip = {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}};

constexpr uint32_t kStride = 20;  // three floats and eight bytes of something else
constexpr uint16_t kApex = 999;

struct Silhouette {
  std::vector<bool> lit;
  std::map<std::pair<uint16_t, uint16_t>, int32_t> counters;  // by the edge's stored pair
  std::multiset<std::array<uint16_t, 3>> triangles;
};

// Brute force: every face's normal and side; every undirected pair's stored direction (its first
// face's) and the sum over lit faces of +1 along it, -1 against it.
Silhouette Expected(const std::vector<Point>& p, const std::vector<Triangle>& triangles,
                    const std::array<float, 3>& light) {
  Silhouette s;
  std::map<std::pair<uint16_t, uint16_t>, std::pair<uint16_t, uint16_t>> stored;
  for (const Triangle& t : triangles)
    for (int k = 0; k < 3; ++k) {
      const uint16_t x = t[k], y = t[(k + 1) % 3];
      const auto key = std::minmax(x, y);
      if (!stored.count(key)) {
        stored[key] = {x, y};
        s.counters[{x, y}] = 0;
      }
    }
  for (const Triangle& t : triangles) {
    const Point &a = p[t[0]], &b = p[t[1]], &c = p[t[2]];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const float n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const float d = n[0] * light[0] + n[1] * light[1] + n[2] * light[2];
    s.lit.push_back(d >= 0.0f);
    if (!s.lit.back()) continue;
    for (int k = 0; k < 3; ++k) {
      const uint16_t x = t[k], y = t[(k + 1) % 3];
      const auto edge = stored[std::minmax(x, y)];
      s.counters[edge] += edge == std::make_pair(x, y) ? 1 : -1;
    }
  }
  for (const auto& [edge, counter] : s.counters) {
    if (counter == 1) s.triangles.insert({edge.first, edge.second, kApex});
    if (counter == -1) s.triangles.insert({edge.second, edge.first, kApex});
  }
  return s;
}

class SilhouettesTest : public TopologyTest {
 protected:
  uint32_t Prepare(const std::vector<Point>& points, const std::vector<Triangle>& triangles) {
    for (size_t v = 0; v < points.size(); ++v)
      for (size_t k = 0; k < 3; ++k)
        PlantFloat(kPositions + static_cast<uint32_t>(kStride * v + 4 * k), points[v][k]);
    return Build(triangles);
  }
  Silhouette Mark(uint32_t topology, const std::array<float, 3>& light) {
    PlantFloat(kLight, light[0]);
    PlantFloat(kLight + 4, light[1]);
    PlantFloat(kLight + 8, light[2]);
    PlantFloat(kLight + 12, std::numeric_limits<float>::quiet_NaN());  // w is not read
    MarkLitFaces(topology, kStride, kPositions, kLight);
    Silhouette s;
    const uint32_t faces = ReadU32(topology), edges = ReadU32(topology + 4);
    for (uint32_t f = 0; f < ReadU32(topology + 8); ++f) s.lit.push_back((ReadU8(faces + 16 * f) & 0x80) != 0);
    for (uint32_t e = 0; e < ReadU32(topology + 12); ++e)
      s.counters[{ReadU16(edges + 8 * e), ReadU16(edges + 8 * e + 2)}] =
          static_cast<int32_t>(ReadU32(edges + 8 * e + 4));
    PlantU32(kCell, 0xFFFFFFFF);
    EmitSilhouetteTriangles(topology, kOut, vdk::GuestPtr<vdk::be_u32>(kCell), kApex);
    for (uint32_t t = 0; t < ReadU32(kCell); ++t)
      s.triangles.insert({ReadU16(kOut + 6 * t), ReadU16(kOut + 6 * t + 2), ReadU16(kOut + 6 * t + 4)});
    return s;
  }
};

struct LightCase {
  const char* name;
  bool closed;
  std::array<float, 3> light;
  size_t triangles;  // hand-counted
};

const LightCase kLightCases[] = {
    {"the cube from a corner: a hexagon", true, {1.0f, 0.5f, 0.25f}, 6},
    {"the cube along +x: faces edge-on count as lit", true, {1.0f, 0.0f, 0.0f}, 4},
    {"the cube from below", true, {0.0f, 0.0f, -1.0f}, 4},
    {"the strip from above: its border", false, {0.0f, 0.0f, 1.0f}, 6},
    {"the strip from behind: its border the other way round", false, {0.0f, 0.0f, -1.0f}, 0},
    {"the strip edge-on: every face lit", false, {1.0f, 0.0f, 0.0f}, 6},
};

TEST_F(SilhouettesTest, MarksAndSilhouettesMatchTheBruteForce) {
  for (const LightCase& c : kLightCases) {
    SCOPED_TRACE(c.name);
    const auto& points = c.closed ? kCubePoints : kStripPoints;
    const auto& triangles = c.closed ? kCube : kStrip;
    const uint32_t topology = Prepare(points, triangles);
    ASSERT_NE(topology, 0u);
    const Silhouette got = Mark(topology, c.light);
    const Silhouette want = Expected(points, triangles, c.light);
    EXPECT_EQ(got.lit, want.lit);
    EXPECT_EQ(got.counters, want.counters);
    EXPECT_EQ(got.triangles, want.triangles);
    EXPECT_EQ(got.triangles.size(), c.triangles);
    ReleaseTopologyBlock(topology);
  }
}

TEST_F(SilhouettesTest, AClosedMeshEmitsOnlyEdgesBetweenLitAndUnlitFaces) {
  const uint32_t topology = Prepare(kCubePoints, kCube);
  const Silhouette s = Mark(topology, {1.0f, 0.5f, 0.25f});
  // Lit: +x, +y, +z (faces 2, 3, 6, 7, 10, 11); every counter of two lit or two unlit faces is 0.
  EXPECT_EQ(s.lit, (std::vector<bool>{false, false, true, true, false, false, true, true, false,
                                      false, true, true}));
  for (const auto& [edge, counter] : s.counters) EXPECT_LE(std::abs(counter), 1);
  for (const auto& t : s.triangles) {
    // A silhouette edge of the cube joins a vertex of the lit corner's faces and one of the other.
    EXPECT_NE(t[0], 7);
    EXPECT_NE(t[1], 7);
    EXPECT_NE(t[0], 0);
    EXPECT_NE(t[1], 0);
  }
  ReleaseTopologyBlock(topology);
}

TEST_F(SilhouettesTest, MarkingTwiceGivesTheSameMarksAndCounters) {
  const uint32_t topology = Prepare(kCubePoints, kCube);
  const Silhouette first = Mark(topology, {1.0f, 0.5f, 0.25f});
  Mark(topology, {-1.0f, 0.25f, 0.5f});
  const Silhouette again = Mark(topology, {1.0f, 0.5f, 0.25f});
  EXPECT_EQ(again.lit, first.lit);
  EXPECT_EQ(again.counters, first.counters);
  EXPECT_EQ(again.triangles, first.triangles);
  ReleaseTopologyBlock(topology);
}

TEST_F(SilhouettesTest, ANanLightLightsNothing) {
  const uint32_t topology = Prepare(kCubePoints, kCube);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Silhouette s = Mark(topology, {nan, 0.0f, 0.0f});
  EXPECT_EQ(s.lit, std::vector<bool>(12, false));
  EXPECT_TRUE(s.triangles.empty());
  EXPECT_EQ(ReadU32(kCell), 0u);
  ReleaseTopologyBlock(topology);
}

// The normal is the cross product of the edge from corner 0 to 1 and the edge from 1 to 2, each
// product rounded to single before the subtraction.
TEST_F(SilhouettesTest, TheNormalCrossesTheEdgesFromCornerZeroAndFromCornerOne) {
  constexpr uint32_t kNormal = kOut, kP = kOut + 0x41;  // three points read unaligned
  struct Case {
    float p[9];
    uint32_t normal[3];  // bit patterns
  };
  const Case cases[] = {
      // (3, 4, 0) x (-3, -1, 4) = (16, -12, 9)
      {{1, 2, 3, 4, 6, 3, 1, 5, 7}, {0x41800000, 0xC1400000, 0x41100000}},
      // A = (2.7, -2.1, -3.1), B = (-1.3, 1.6, 3.3), products rounded: the edges from corner 0
      // (fused) would give 0xBFFC28F6, 0xC09C28F6, 0x3FCB851D.
      {{-2.0f, 1.4f, 1.4f, 0.7f, -0.7f, -1.7f, -0.6f, 0.9f, 1.6f},
       {0xBFFC28FC, 0xC09C28F8, 0x3FCB851E}},
  };
  for (const Case& c : cases) {
    for (uint32_t k = 0; k < 9; ++k) PlantFloat(kP + 4 * k, c.p[k]);
    TriangleNormal(kNormal, kP, kP + 12, kP + 24);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU32(kNormal + 4 * k), c.normal[k]) << k;
  }
}

}  // namespace
}  // namespace tavo::resource::mesh::test
