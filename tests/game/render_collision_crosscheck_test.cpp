// The segment queries of a 500-triangle collision mesh, built through the construction entries,
// with and without its tree, against a brute-force answer the test computes from the triangle
// test entry on every triangle: the same hits in the same order, distances bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "render_collision_primitive_fixture.h"

namespace collision = tavo::render::collision;

namespace {

// A heightfield of kCellsX x kCellsY cells, two triangles each: 500 triangles.
constexpr int kCellsX = 25;
constexpr int kCellsY = 10;
constexpr int kVerticesX = kCellsX + 1;
constexpr int kVertexCount = kVerticesX * (kCellsY + 1);
constexpr int kTriangleCount = 2 * kCellsX * kCellsY;
constexpr int kCapacity = 64;

struct V {
  float x, y, z;
};

// A fixed-seed generator with the same sequence on every library.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  // Uniform in [lo, hi).
  float Next(float lo, float hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    const float unit = static_cast<float>(state_ >> 40) / 16777216.0f;
    return lo + (hi - lo) * unit;
  }

 private:
  uint64_t state_;
};

using tavo::render::collision::test::Fused;

struct ExpectedHit {
  uint32_t px, py, pz, distance;
  uint16_t part, element;
  bool operator==(const ExpectedHit&) const = default;
};

class CollisionCrossCheckTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    // The constants the element tests read.
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
    PlantFloat(0x8200F4E4, 0.5f);
    PlantFloat(0x82005DA0, 0.01f);
    PlantFloat(0x8200FFB0, -0.5f);
    start_ = Take(16);
    end_ = Take(16);
    delta_ = Take(16);
    count_ = Take(16);
    list_ = Take(24 * kCapacity);
    t_cell_ = Take(16);
    point_cell_ = Take(16);
    out_point_ = Take(16);
    out_part_ = Take(16);
    out_element_ = Take(16);
    BuildMesh();
  }

  // The mesh as the game makes it: a new mesh, one triangle part, vertices copied in, corners set
  // one by one, the face normals written into the part's array, then prepared.
  void BuildMesh() {
    Lcg rng(0x5EED0024);
    const uint32_t source = Take(12 * kVertexCount);
    for (int iy = 0; iy <= kCellsY; ++iy)
      for (int ix = 0; ix < kVerticesX; ++ix) {
        const V v{static_cast<float>(ix) * 2.0f, static_cast<float>(iy) * 2.0f,
                  rng.Next(-1.5f, 1.5f)};
        vertices_.push_back(v);
        const uint32_t at = source + 12 * static_cast<uint32_t>(vertices_.size() - 1);
        PlantFloat(at, v.x);
        PlantFloat(at + 4, v.y);
        PlantFloat(at + 8, v.z);
      }
    mesh_ = collision::kNewCollisionMesh(kVertexCount, 1);
    ASSERT_NE(mesh_, 0u);
    const uint32_t index_cell = Take(16);
    collision::kAddTrianglePart(mesh_, index_cell, kTriangleCount);
    ASSERT_EQ(ReadU16(index_cell), 0);
    collision::kSetCollisionVertices(mesh_, source, kVertexCount, 0);
    int16_t t = 0;
    for (int iy = 0; iy < kCellsY; ++iy)
      for (int ix = 0; ix < kCellsX; ++ix) {
        const uint16_t a = static_cast<uint16_t>(iy * kVerticesX + ix);
        const uint16_t b = static_cast<uint16_t>(a + 1);
        const uint16_t c = static_cast<uint16_t>(a + kVerticesX);
        const uint16_t d = static_cast<uint16_t>(c + 1);
        for (const auto& tri : {std::vector<uint16_t>{a, b, d}, std::vector<uint16_t>{a, d, c}}) {
          collision::kSetTriangle(mesh_, 0, t++, tri[0], tri[1], tri[2]);
          triangles_.push_back(tri);
        }
      }
    const uint32_t part = ReadU32(ReadU32(mesh_ + 16));
    const uint32_t normals = ReadU32(part + 8);
    for (size_t i = 0; i < triangles_.size(); ++i) {
      const V& p = vertices_[triangles_[i][0]];
      const V& q = vertices_[triangles_[i][1]];
      const V& r = vertices_[triangles_[i][2]];
      const V u{q.x - p.x, q.y - p.y, q.z - p.z};
      const V w{r.x - p.x, r.y - p.y, r.z - p.z};
      V n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
      const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      n = {n.x / len, n.y / len, n.z / len};
      normals_.push_back(n);
      PlantFloat(normals + 12 * static_cast<uint32_t>(i), n.x);
      PlantFloat(normals + 12 * static_cast<uint32_t>(i) + 4, n.y);
      PlantFloat(normals + 12 * static_cast<uint32_t>(i) + 8, n.z);
    }
    collision::kPrepareCollisionMesh(mesh_);
  }
  void BuildTree() {
    collision::kBuildCollisionTree(mesh_, 16, 16, 4);
    ASSERT_NE(ReadU32(mesh_ + 20), 0u);
    ASSERT_NE(ReadU32(ReadU32(ReadU32(mesh_ + 20)) + 24), 0u);  // the root is divided
    collision::kAllocItemQueryStamps();
  }

  void PlantSegment(const V& s, const V& e) {
    const float sv[3] = {s.x, s.y, s.z};
    const float ev[3] = {e.x, e.y, e.z};
    for (uint32_t k = 0; k < 3; ++k) {
      PlantFloat(start_ + 4 * k, sv[k]);
      PlantFloat(end_ + 4 * k, ev[k]);
      PlantFloat(delta_ + 4 * k, ev[k] - sv[k]);
    }
  }

  // Addresses of corner k of triangle j and of its face normal in the mesh's arrays.
  uint32_t Corner(size_t j, int k) const {
    return ReadU32(mesh_ + 8) + 12u * triangles_[j][static_cast<size_t>(k)];
  }
  uint32_t Normal(size_t j) const {
    return ReadU32(ReadU32(ReadU32(mesh_ + 16)) + 8) + 12 * static_cast<uint32_t>(j);
  }
  // The triangle's plane offset -(N . A): the x product, then y and z added fused.
  float PlaneOffset(size_t j) const {
    const uint32_t a = Corner(j, 0), n = Normal(j);
    return -Fused(ReadFloat(n + 8), ReadFloat(a + 8),
                  Fused(ReadFloat(n + 4), ReadFloat(a + 4), ReadFloat(n) * ReadFloat(a)));
  }
  // The triangle's segment test entry.
  uint32_t TraceTriangle(size_t j, uint32_t start, uint32_t delta) {
    return collision::kTraceSegmentTriangle(start, delta, Corner(j, 0), Corner(j, 1), Corner(j, 2),
                                            Normal(j), PlaneOffset(j), t_cell_, point_cell_);
  }

  // Every triangle through the triangle test entry, in part and triangle order, filed by distance
  // from the start (equal distances in the order found).
  std::vector<ExpectedHit> BruteForce(float* nearest_t, int* nearest_index) {
    std::vector<ExpectedHit> hits;
    *nearest_t = 2.0f;
    *nearest_index = -1;
    const float s[3] = {ReadFloat(start_), ReadFloat(start_ + 4), ReadFloat(start_ + 8)};
    for (size_t j = 0; j < triangles_.size(); ++j) {
      if (TraceTriangle(j, start_, delta_) == 0) continue;
      const float t = ReadFloat(t_cell_);
      if (t < *nearest_t) {
        *nearest_t = t;
        *nearest_index = static_cast<int>(hits.size());
      }
      const float px = ReadFloat(point_cell_), py = ReadFloat(point_cell_ + 4),
                  pz = ReadFloat(point_cell_ + 8);
      const float dy = py - s[1], dz = pz - s[2], dx = px - s[0];
      const float d = std::sqrt(Fused(dx, dx, Fused(dz, dz, dy * dy)));
      hits.push_back({Bits(px), Bits(py), Bits(pz), Bits(d), 0, static_cast<uint16_t>(j)});
    }
    std::vector<ExpectedHit> sorted = hits;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ExpectedHit& l, const ExpectedHit& r) {
      float a, b;
      std::memcpy(&a, &l.distance, 4);
      std::memcpy(&b, &r.distance, 4);
      return a < b;
    });
    if (*nearest_index >= 0) sorted.push_back(hits[*nearest_index]);  // the nearest, last
    return sorted;
  }

  std::vector<ExpectedHit> Collected() {
    std::vector<ExpectedHit> hits;
    const uint16_t n = ReadU16(count_);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t e = list_ + 24 * i;
      hits.push_back({ReadU32(e), ReadU32(e + 4), ReadU32(e + 8), ReadU32(e + 12), ReadU16(e + 16),
                      ReadU16(e + 18)});
    }
    return hits;
  }

  // Every segment query against the brute force for one planted segment; returns the hit count.
  size_t CheckSegment(const char* label, int index) {
    float nearest_t;
    int nearest;
    std::vector<ExpectedHit> expected = BruteForce(&nearest_t, &nearest);
    ExpectedHit nearest_hit{};
    if (nearest >= 0) {
      nearest_hit = expected.back();
      expected.pop_back();
    }
    EXPECT_LT(expected.size(), static_cast<size_t>(kCapacity));
    PlantU16(count_, 0x7777);
    const uint32_t any = collision::kCollectSegmentHitsCollisionMesh(start_, end_, delta_, mesh_,
                                                                     kCapacity, count_, list_);
    EXPECT_EQ(any, expected.empty() ? 0u : 1u) << label << " segment " << index;
    EXPECT_EQ(Collected(), expected) << label << " segment " << index;

    PlantU16(out_part_, 0x7777);
    PlantU16(out_element_, 0x7777);
    const uint32_t found = collision::kFindNearestSegmentHitCollisionMesh(
        start_, end_, delta_, mesh_, out_point_, out_part_, out_element_);
    EXPECT_EQ(found, nearest >= 0 ? 1u : 0u) << label << " segment " << index;
    if (nearest >= 0 && found == 1) {
      EXPECT_EQ(ReadU16(out_part_), 0) << label << " segment " << index;
      EXPECT_EQ(ReadU16(out_element_), nearest_hit.element) << label << " segment " << index;
      EXPECT_EQ(ReadWords(out_point_, 3),
                (std::vector<uint32_t>{nearest_hit.px, nearest_hit.py, nearest_hit.pz}))
          << label << " segment " << index;
    }
    EXPECT_EQ(collision::kTestSegmentTriangleHitCollisionMesh(start_, end_, delta_, mesh_,
                                                              out_point_, out_part_, out_element_),
              found)
        << label << " segment " << index;
    EXPECT_EQ(collision::kSegmentHitsCollisionMesh(start_, delta_, mesh_),
              expected.empty() ? 0u : 1u)
        << label << " segment " << index;
    return expected.size();
  }

  // Segments crossing the surface steeply, shallow ones along it, and ones above it.
  std::vector<std::pair<V, V>> Segments(int count) {
    Lcg rng(0xC0FFEE);
    std::vector<std::pair<V, V>> segments;
    const float width = 2.0f * kCellsX, depth = 2.0f * kCellsY;
    for (int i = 0; i < count; ++i) {
      const int shape = i % 3;
      V s{rng.Next(-2, width + 2), rng.Next(-2, depth + 2), 0};
      V e{0, 0, 0};
      if (shape == 0) {
        s.z = rng.Next(2, 6);
        e = {s.x + rng.Next(-3, 3), s.y + rng.Next(-3, 3), rng.Next(-6, -2)};
      } else if (shape == 1) {
        s.z = rng.Next(-1, 1);
        e = {rng.Next(-2, width + 2), rng.Next(-2, depth + 2), rng.Next(-1, 1)};
      } else {
        s.z = rng.Next(1.6f, 4);
        e = {rng.Next(-2, width + 2), rng.Next(-2, depth + 2), rng.Next(1.6f, 4)};
      }
      segments.push_back({s, e});
    }
    return segments;
  }

  // The (part, element) items of the leaves in the list.
  std::set<std::pair<uint16_t, uint16_t>> LeafItems(uint32_t leaves, int count) {
    std::set<std::pair<uint16_t, uint16_t>> items;
    for (int i = 0; i < count; ++i) {
      uint32_t at = ReadU32(ReadU32(leaves + 4 * static_cast<uint32_t>(i)) + 28);
      const uint16_t n = ReadU16(at);
      at += 2;
      auto number = [&]() -> uint16_t {
        const uint8_t b0 = ReadU8(at++);
        if ((b0 & 0x80) == 0) return b0;
        return static_cast<uint16_t>((b0 & 0x7F) * 256 + ReadU8(at++));
      };
      for (uint16_t k = 0; k < n; ++k) {
        const uint16_t part = number();
        items.insert({part, number()});
      }
    }
    return items;
  }
  void PlantPoint(uint32_t at, const V& v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  // The triangles with an edge within the radius of the point, from the distance entry on each
  // edge, in triangle order.
  std::vector<std::pair<uint16_t, uint16_t>> NearBruteForce(uint32_t point, float radius) {
    std::vector<std::pair<uint16_t, uint16_t>> near;
    const uint32_t edge = Take(16);
    for (size_t j = 0; j < triangles_.size(); ++j)
      for (int k = 0; k < 3; ++k) {
        const V& a = vertices_[triangles_[j][k]];
        const V& b = vertices_[triangles_[j][(k + 1) % 3]];
        PlantPoint(edge, {b.x - a.x, b.y - a.y, b.z - a.z});
        if (collision::kSegmentPointDistanceSquared(point, Corner(j, k), edge) <= radius * radius) {
          near.push_back({0, static_cast<uint16_t>(j)});
          break;
        }
      }
    return near;
  }
  std::vector<std::pair<uint16_t, uint16_t>> NearList(uint32_t list, uint32_t count) {
    std::vector<std::pair<uint16_t, uint16_t>> refs;
    for (uint32_t i = 0; i < ReadU16(count); ++i)
      refs.push_back({ReadU16(list + 4 * i), ReadU16(list + 4 * i + 2)});
    return refs;
  }
  // Whether the probe (0, 0, 1) from the point enters an odd number of triangles, from the
  // triangle test entry on each.
  uint32_t ContainsBruteForce(uint32_t point) {
    const uint32_t probe = Take(16);
    PlantPoint(probe, {0, 0, 1});
    int crossings = 0;
    for (size_t j = 0; j < triangles_.size(); ++j)
      crossings += TraceTriangle(j, point, probe) != 0;
    return crossings % 2;
  }

  uint32_t mesh_ = 0;
  std::vector<V> vertices_;
  std::vector<V> normals_;
  std::vector<std::vector<uint16_t>> triangles_;
  uint32_t start_ = 0, end_ = 0, delta_ = 0, count_ = 0, list_ = 0;
  uint32_t t_cell_ = 0, point_cell_ = 0;
  uint32_t out_point_ = 0, out_part_ = 0, out_element_ = 0;
};

TEST_F(CollisionCrossCheckTest, MeshIsBuiltAsPlanned) {
  EXPECT_EQ(ReadU16(mesh_ + 0), kVertexCount);
  EXPECT_EQ(ReadU16(mesh_ + 2), 1);
  EXPECT_EQ(ReadU16(ReadU32(mesh_ + 12)), 1);  // a triangle part
  EXPECT_EQ(ReadU16(ReadU32(ReadU32(mesh_ + 16)) + 12), kTriangleCount);
}

// A finer tree (at most 8 items a node, 6 levels) over the same mesh: every leaf above the
// largest depth holds at most 8 items, none refused division by the build's size bound.
TEST_F(CollisionCrossCheckTest, AFineTreeDividesEveryNodeOfMoreItemsAboveItsDepth) {
  collision::kBuildCollisionTree(mesh_, 8, 16, 6);
  ASSERT_NE(ReadU32(mesh_ + 20), 0u);
  int32_t most = 0, leaves = 0;
  std::vector<std::pair<uint32_t, int32_t>> pending{{ReadU32(ReadU32(mesh_ + 20)), 1}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    ASSERT_NE(node, 0u);
    const uint32_t children = ReadU32(node + 24);
    if (children != 0) {
      for (uint32_t k = 0; k < 8; ++k)
        pending.push_back({ReadU32(children + 4 * k), depth + 1});
      continue;
    }
    ++leaves;
    const uint32_t items = ReadU32(node + 28);
    if (depth < 6 && items != 0 && ReadU16(items) > most) most = ReadU16(items);
  }
  EXPECT_LE(most, 8);
  EXPECT_GT(leaves, kTriangleCount / 8);
}

// A few hundred random segments, without the tree and then with it, each query against the
// brute force; the run must meet hits, several-hit segments and misses.
TEST_F(CollisionCrossCheckTest, SegmentQueriesMatchBruteForceWithAndWithoutTree) {
  const std::vector<std::pair<V, V>> segments = Segments(300);
  size_t hits = 0, misses = 0, multiple = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    PlantSegment(segments[i].first, segments[i].second);
    const size_t n = CheckSegment("no tree", static_cast<int>(i));
    hits += n;
    misses += n == 0;
    multiple += n > 1;
  }
  EXPECT_GT(hits, 150u);
  EXPECT_GT(misses, 50u);
  EXPECT_GT(multiple, 30u);

  BuildTree();
  for (size_t i = 0; i < segments.size(); ++i) {
    PlantSegment(segments[i].first, segments[i].second);
    CheckSegment("tree", static_cast<int>(i));
  }
}

// Spheres: the triangles near random points, in triangle order without the tree and the same
// triangles through it; nothing excluded, so the flag byte stays 0.
TEST_F(CollisionCrossCheckTest, TrianglesNearPointMatchBruteForceWithAndWithoutTree) {
  constexpr int16_t kNearCapacity = 200;
  const uint32_t point = Take(16), count = Take(16), flag = Take(16);
  const uint32_t list = Take(4 * kNearCapacity);
  Lcg rng(0x0B0B);
  std::vector<std::pair<V, float>> queries;
  for (int i = 0; i < 200; ++i)
    queries.push_back({{rng.Next(-2, 52), rng.Next(-2, 22), rng.Next(-3, 3)}, rng.Next(0.1f, 3)});
  for (const bool tree : {false, true}) {
    if (tree) BuildTree();
    size_t found = 0;
    for (size_t i = 0; i < queries.size(); ++i) {
      PlantPoint(point, queries[i].first);
      PlantU8(flag, 0x55);
      std::vector<std::pair<uint16_t, uint16_t>> expected =
          NearBruteForce(point, queries[i].second);
      ASSERT_LT(expected.size(), static_cast<size_t>(kNearCapacity));
      const uint32_t any = collision::kCollectCollisionTrianglesNearPoint(
          point, 0, mesh_, kNearCapacity, count, list, flag, queries[i].second);
      std::vector<std::pair<uint16_t, uint16_t>> got = NearList(list, count);
      if (tree) {
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
      }
      // The tree search reads at most 100 leaves: the queries stay below that.
      int leaves_met = -1;
      if (tree) {
        const uint32_t lo = Take(16), hi = Take(16), leaves = Take(400), n = Take(16);
        const V& c = queries[i].first;
        const float r = queries[i].second;
        PlantPoint(lo, {c.x - r, c.y - r, c.z - r});
        PlantPoint(hi, {c.x + r, c.y + r, c.z + r});
        collision::kCollectLeavesInBox(ReadU32(mesh_ + 20), lo, hi, leaves, n);
        leaves_met = static_cast<int16_t>(ReadU16(n));
        ASSERT_LT(leaves_met, 100) << "a full leaf list cuts the search: query " << i;
      }
      EXPECT_EQ(got, expected) << (tree ? "tree" : "no tree") << " query " << i;
      EXPECT_EQ(any, expected.empty() ? 0u : 1u) << i;
      EXPECT_EQ(ReadU8(flag), 0) << i;
      found += expected.size();
    }
    EXPECT_GT(found, 400u);
  }
}

// Points just below, on and above the surface: containment against the probe's brute force. The
// surface is turned to face down first (corners wound the other way, normals negated), so that
// the upward probe from a point below it enters triangles from their front.
TEST_F(CollisionCrossCheckTest, PointContainmentMatchesBruteForceWithAndWithoutTree) {
  for (size_t j = 0; j < triangles_.size(); ++j) {
    std::swap(triangles_[j][1], triangles_[j][2]);
    collision::kSetTriangle(mesh_, 0, static_cast<int16_t>(j), triangles_[j][0], triangles_[j][1],
                            triangles_[j][2]);
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t at = Normal(j) + 4 * k;
      PlantFloat(at, -ReadFloat(at));
    }
  }
  collision::kPrepareCollisionMesh(mesh_);
  const uint32_t point = Take(16);
  Lcg rng(0xFACE);
  std::vector<V> points;
  for (int i = 0; i < 200; ++i)
    points.push_back({rng.Next(-1, 51), rng.Next(-1, 21), rng.Next(-2.5f, 2.5f)});
  size_t inside = 0;
  for (const bool tree : {false, true}) {
    if (tree) BuildTree();
    for (size_t i = 0; i < points.size(); ++i) {
      PlantPoint(point, points[i]);
      const uint32_t expected = ContainsBruteForce(point);
      inside += expected;
      EXPECT_EQ(collision::kPointInCollisionMesh(point, mesh_), expected)
          << (tree ? "tree" : "no tree") << " point " << i;
    }
  }
  EXPECT_GT(inside, 40u);
}

// Rays and boxes through the tree: every triangle a random ray meets (the ray-triangle entry) lies
// in a leaf the ray walk collects, and every triangle meeting a random box (the triangle-box
// entry) in a leaf the box walk collects.
TEST_F(CollisionCrossCheckTest, TreeWalksKeepEveryTriangleARayOrBoxMeets) {
  BuildTree();
  const uint32_t tree = ReadU32(mesh_ + 20);
  const uint32_t origin = Take(16), far_point = Take(16), direction = Take(16);
  const uint32_t min = Take(16), max = Take(16), facing = Take(16), out = Take(16);
  const uint32_t leaves = Take(400), keys = Take(400), count = Take(16);
  Lcg rng(0xBEEF);
  size_t ray_hits = 0, box_hits = 0;
  for (int i = 0; i < 200; ++i) {
    const V o{rng.Next(-5, 55), rng.Next(-5, 25), rng.Next(2, 8)};
    const V d{rng.Next(-1, 1), rng.Next(-1, 1), rng.Next(-1, -0.05f)};
    PlantPoint(origin, o);
    PlantPoint(direction, d);
    PlantPoint(far_point, {o.x + 1000 * d.x, o.y + 1000 * d.y, o.z + 1000 * d.z});
    collision::kCollectLeavesAlongRay(tree, origin, far_point, direction, leaves, keys, count);
    const int n = static_cast<int16_t>(ReadU16(count));
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 100);
    const auto items = LeafItems(leaves, n);
    for (size_t j = 0; j < triangles_.size(); ++j) {
      if (collision::kIntersectRayTriangle(origin, direction, Corner(j, 0), Corner(j, 1),
                                           Corner(j, 2), Normal(j), PlaneOffset(j), facing, t_cell_,
                                           point_cell_) == 0)
        continue;
      ++ray_hits;
      EXPECT_TRUE(items.count({0, static_cast<uint16_t>(j)})) << "ray " << i << " triangle " << j;
    }

    const V c{rng.Next(-2, 52), rng.Next(-2, 22), rng.Next(-2, 2)};
    const V h{rng.Next(0.2f, 4), rng.Next(0.2f, 4), rng.Next(0.2f, 2)};
    PlantPoint(min, {c.x - h.x, c.y - h.y, c.z - h.z});
    PlantPoint(max, {c.x + h.x, c.y + h.y, c.z + h.z});
    collision::kCollectLeavesInBox(tree, min, max, leaves, count);
    const int m = static_cast<int16_t>(ReadU16(count));
    ASSERT_GE(m, 0);
    ASSERT_LT(m, 100);
    const auto in_box = LeafItems(leaves, m);
    for (size_t j = 0; j < triangles_.size(); ++j) {
      if (collision::kIntersectTriangleBox(Corner(j, 0), Corner(j, 1), Corner(j, 2), Normal(j), min,
                                           max, out) == 0)
        continue;
      ++box_hits;
      EXPECT_TRUE(in_box.count({0, static_cast<uint16_t>(j)})) << "box " << i << " triangle " << j;
    }
  }
  EXPECT_GT(ray_hits, 50u);
  EXPECT_GT(box_hits, 400u);
}

}  // namespace
