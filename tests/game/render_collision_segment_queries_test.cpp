// The segment hit queries: the sorted, capacity-bound hit list, the part walk and the tree walk
// (each item once, the stamps), the material filter, the nearest hit and the triangle tests, on
// the collision mesh and on the run-time mesh.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "resource/shared/shared_api.h"

namespace {

using namespace tavo::render::collision;

constexpr uint32_t kStart = 0x82A00000;
constexpr uint32_t kEnd = 0x82A00010;
constexpr uint32_t kDelta = 0x82A00020;
constexpr uint32_t kPoint = 0x82A00030;
constexpr uint32_t kReference = 0x82A00040;
constexpr uint32_t kCount = 0x82A00050;
constexpr uint32_t kPartOut = 0x82A00054;
constexpr uint32_t kElementOut = 0x82A00058;
constexpr uint32_t kList = 0x82A00100;  // CollisionHit entries, 24 bytes
constexpr uint32_t kStamps = 0x82A01000;
constexpr uint32_t kQueryStamp = 0x82C89B54;
constexpr uint32_t kStampArray = 0x82C89B50;
constexpr uint32_t kLargest = 0x82C89B58;
constexpr uint32_t kMask = 0x82B3CC10;
constexpr uint32_t kMaterial = 0x82A02000;

float Fused(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}

struct HitEntry {
  float x, y, z, distance;
  uint16_t part, element;
  bool operator==(const HitEntry&) const = default;
};

class SegmentQueriesTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
    // Every hit entry starts as a pattern, so that the bytes the queries leave can be seen.
    for (uint32_t i = 0; i < 8 * 24; i += 4)
      PlantU32(kList + i, 0xA5A50000u + i);
  }
  std::vector<HitEntry> Hits() {
    std::vector<HitEntry> hits;
    for (uint32_t i = 0; i < ReadU16(kCount); ++i) {
      const uint32_t e = kList + 24 * i;
      hits.push_back({ReadFloat(e), ReadFloat(e + 4), ReadFloat(e + 8), ReadFloat(e + 12),
                      ReadU16(e + 16), ReadU16(e + 18)});
    }
    return hits;
  }
  void Insert(int32_t capacity, std::vector<float> point, uint32_t part, uint32_t skip = 0) {
    PlantVertices(kPoint, {point});
    kInsertCollisionHit(capacity, kCount, kList, kReference, skip, kPoint, part, 0);
  }
  void Segment(std::vector<float> s, std::vector<float> e) {
    PlantVertices(kStart, {s});
    PlantVertices(kEnd, {e});
    PlantVertices(kDelta, {{e[0] - s[0], e[1] - s[1], e[2] - s[2]}});
  }
  // Triangle (0,0,0) (4,0,0) (0,4,0) facing +z in part 0; a sphere of radius 1 about (1,1,3) in
  // part 1; a box (0,0,-3)..(2,2,-2) in part 2.
  PlantedMesh Scene() {
    PlantedMesh m =
        PlantMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 3}, {0, 0, -3}, {2, 2, -2}}, 3);
    triangles_ = PlantTrianglePart(m, 0, {{0, 1, 2}}, {{0, 0, 1}});
    PlantSpherePart(m, 1, {{3, 1.0f}});
    PlantBoxPart(m, 2, {{4, 5}});
    return m;
  }
  // A distance as the list computes it: y squared, then z and x added fused, then the root.
  static float Distance(float x, float y, float z, std::vector<float> r) {
    const float dx = x - r[0], dy = y - r[1], dz = z - r[2];
    return std::sqrt(Fused(dx, dx, Fused(dz, dz, dy * dy)));
  }
  uint32_t triangles_ = 0;
};

TEST_F(SegmentQueriesTest, TheListStaysSortedAndWithinItsCapacity) {
  PlantVertices(kReference, {{0, 0, 0}});
  PlantU16(kCount, 0);
  Insert(3, {3, 0, 0}, 1);
  Insert(3, {0, 4, 0}, 2);
  Insert(3, {0, 0, 1}, 3);
  EXPECT_EQ(Hits(),
            (std::vector<HitEntry>{{0, 0, 1, 1, 3, 0}, {3, 0, 0, 3, 1, 0}, {0, 4, 0, 4, 2, 0}}));
  // Nearer than the last: the last falls out; bytes +20..+23 move with their entries.
  const uint32_t moved = ReadU32(kList + 24 + 20);
  Insert(3, {2, 0, 0}, 4);
  EXPECT_EQ(Hits(),
            (std::vector<HitEntry>{{0, 0, 1, 1, 3, 0}, {2, 0, 0, 2, 4, 0}, {3, 0, 0, 3, 1, 0}}));
  EXPECT_EQ(ReadU32(kList + 48 + 20), moved);
  // As far as the last of a full list: dropped. As far as an inner one: after it.
  Insert(3, {0, 3, 0}, 5);
  EXPECT_EQ(Hits()[2].part, 1);
  Insert(0x10004, {0, 2, 0}, 6);  // the capacity's low 16 bits: 4
  EXPECT_EQ(Hits(),
            (std::vector<HitEntry>{
                {0, 0, 1, 1, 3, 0}, {2, 0, 0, 2, 4, 0}, {0, 2, 0, 2, 6, 0}, {3, 0, 0, 3, 1, 0}}));
  // Skip, capacity 0 and a negative capacity file nothing.
  Insert(4, {0, 0, 0.5f}, 7, 0x100);  // only the low byte of skip counts
  EXPECT_EQ(Hits()[0].part, 7);
  PlantU16(kCount, 0);
  Insert(4, {1, 0, 0}, 8, 1);
  Insert(0, {1, 0, 0}, 8);
  Insert(0xFFFF, {1, 0, 0}, 8);
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_EQ(ReadU16(kList + 16), 7);
}

TEST_F(SegmentQueriesTest, TheDistanceIsRoundedAsTheListComputesIt) {
  PlantVertices(kReference, {{0.3f, -0.7f, 1.1f}});
  PlantU16(kCount, 0);
  Insert(2, {0.1f, 0.2f, 0.3f}, 1);
  EXPECT_EQ(Bits(Hits()[0].distance), Bits(Distance(0.1f, 0.2f, 0.3f, {0.3f, -0.7f, 1.1f})));
}

TEST_F(SegmentQueriesTest, ThePartWalkFilesEveryHitByDistance) {
  const PlantedMesh m = Scene();
  Segment({1, 1, 5}, {1, 1, -5});
  const std::vector<float> s{1, 1, 5};
  const struct {
    int32_t capacity;
    std::vector<uint16_t> parts;
  } cases[] = {{3, {1, 0, 2}}, {1, {1}}, {2, {1, 0}}, {8, {1, 0, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    PlantU16(kCount, 99);
    EXPECT_EQ(
        kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, c.capacity, kCount, kList),
        1u);
    const auto hits = Hits();
    ASSERT_EQ(hits.size(), c.parts.size());
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_EQ(hits[i].part, c.parts[i]);
      EXPECT_EQ(hits[i].element, 0);
      EXPECT_EQ(Bits(hits[i].distance), Bits(Distance(hits[i].x, hits[i].y, hits[i].z, s)));
    }
    EXPECT_EQ(hits[0].z, 4.0f);  // the sphere's top
  }
  ASSERT_EQ(Hits().size(), 3u);
  EXPECT_EQ(Hits()[1].z, 0.0f);   // the triangle
  EXPECT_EQ(Hits()[2].z, -2.0f);  // the box's top face
  // Capacity 0 records nothing and answers 0; a miss answers 0.
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 0, kCount, kList), 0u);
  EXPECT_EQ(ReadU16(kCount), 0);
  Segment({9, 9, 5}, {9, 9, -5});
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 0u);
}

TEST_F(SegmentQueriesTest, ElementsNamingVerticesOutsideTheMeshAreNeverHits) {
  const PlantedMesh m = Scene();
  PlantU16(m.mesh, 3);  // only the triangle's vertices are inside
  Segment({1, 1, 5}, {1, 1, -5});
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 1u);
  ASSERT_EQ(Hits().size(), 1u);
  EXPECT_EQ(Hits()[0].part, 0);
  PlantU16(m.mesh + 2, 0x8001);  // a negative part count: no part
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 0u);
}

// A mesh from level data whose words name memory that holds nothing: a part record, a triangle
// part's corners or face normals, or an element array outside the game's memory makes its part
// a free one, which the walk passes over; the other parts still answer.
TEST_F(SegmentQueriesTest, PartsWhoseRecordsOrArraysLieOutsideMemoryArePassedOver) {
  constexpr uint32_t kNowhere = 0x00100000;  // low memory the guest never commits
  Segment({1, 1, 5}, {1, 1, -5});
  struct Case {
    const char* name;
    int slot;        // the part slot whose word is changed (0 the triangles, 1 the sphere)
    uint32_t field;  // the offset in the part's record, or kRecordWord for the slot's word
    std::vector<uint16_t> parts;
  };
  constexpr uint32_t kRecordWord = 0xFFFFFFFF;
  const Case cases[] = {
      {"the triangle part's record", 0, kRecordWord, {1, 2}},
      {"the triangle corners", 0, 4, {1, 2}},
      {"the face normals", 0, 8, {1, 2}},
      {"the sphere part's record", 1, kRecordWord, {0, 2}},
      {"the spheres", 1, 0, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlantedMesh m = Scene();
    const uint32_t slot = m.parts + 4 * static_cast<uint32_t>(c.slot);
    if (c.field == kRecordWord) {
      PlantU32(slot, kNowhere);
    } else {
      PlantU32(ReadU32(slot) + c.field, kNowhere);
    }
    EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 8, kCount, kList),
              1u);
    std::vector<uint16_t> parts;
    for (const HitEntry& hit : Hits()) parts.push_back(hit.part);
    EXPECT_EQ(parts, c.parts);
  }
}

TEST_F(SegmentQueriesTest, TheTreeWalkTestsEachItemOnceThroughItsLeaves) {
  const PlantedMesh m = Scene();
  // Items: triangle 0 (part 0), sphere 1 (part 1), box 2 (part 2). Two leaves split at z = 1,
  // both listing the triangle; the upper one lists the sphere and an item of no part, the lower
  // one the box.
  const uint32_t first = Take(6);
  PlantU16(first, 0);
  PlantU16(first + 2, 1);
  PlantU16(first + 4, 2);
  const uint32_t upper_items = Take(16);
  PlantBytes(upper_items, std::vector<uint8_t>{0, 3, 0, 0, 1, 0, 9, 0});
  const uint32_t lower_items = Take(16);
  PlantBytes(lower_items, std::vector<uint8_t>{0, 2, 0x80, 0, 0, 2, 0});
  const auto node = [this](std::vector<float> lo, std::vector<float> hi, uint32_t children,
                           uint32_t items) {
    const uint32_t n = Take(32);
    PlantVertices(n, {lo, hi});
    PlantU32(n + 24, children);
    PlantU32(n + 28, items);
    return n;
  };
  const uint32_t up = node({0, 0, 1}, {4, 4, 4}, 0, upper_items);
  const uint32_t down = node({0, 0, -3}, {4, 4, 1}, 0, lower_items);
  const uint32_t children = Take(32);
  for (int k = 0; k < 8; ++k)
    PlantU32(children + 4 * k, k % 2 == 0 ? down : up);
  const uint32_t tree = Take(36);
  PlantU32(tree, node({0, 0, -3}, {4, 4, 4}, children, 0));
  PlantU16(tree + 4, 3);
  PlantU32(tree + 8, first);
  PlantU32(m.mesh + 20, tree);
  PlantU32(kStampArray, kStamps);
  PlantU32(kLargest, 3);
  PlantU32(kQueryStamp, 41);
  PlantU32(kStamps, 42);  // a stamp of the coming walk: the triangle counts as handled

  Segment({1, 1, 5}, {1, 1, -5});
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 1u);
  std::vector<uint16_t> parts;
  for (const auto& h : Hits())
    parts.push_back(h.part);
  EXPECT_EQ(parts, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(ReadU32(kQueryStamp), 42u);

  // The next walk tests the triangle once although every leaf entry lists it.
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 8, kCount, kList), 1u);
  parts.clear();
  for (const auto& h : Hits())
    parts.push_back(h.part);
  EXPECT_EQ(parts, (std::vector<uint16_t>{1, 0, 2}));
  EXPECT_EQ(ReadU32(kQueryStamp), 43u);
  EXPECT_EQ(ReadU32(kStamps), 43u);
  EXPECT_EQ(ReadU32(kStamps + 4), 43u);
  EXPECT_EQ(ReadU32(kStamps + 8), 43u);

  // The nearest hit through the tree.
  PlantVertices(kPoint, {{7, 7, 7}});
  EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                kElementOut),
            1u);
  EXPECT_EQ(ReadU16(kPartOut), 1);
  EXPECT_EQ(ReadFloat(kPoint + 8), 4.0f);
  EXPECT_EQ(ReadU32(kQueryStamp), 44u);
}

TEST_F(SegmentQueriesTest, NearestHitAndTheTriangleTests) {
  const PlantedMesh m = Scene();
  RegisterDouble(tavo::resource::shared::kGetMaterialOf,
                 [](tavo::resource::shared::MaterialRefPtr) { return kMaterial; });
  uint16_t flags = 0;
  RegisterDouble(tavo::resource::shared::kGetMaterialFlags,
                 [&flags](tavo::resource::shared::MaterialPtr) { return flags; });
  // Through all three: the sphere is nearest.
  Segment({1, 1, 5}, {1, 1, -5});
  PlantU16(kPartOut, 7);
  PlantU16(kElementOut, 7);
  EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                kElementOut),
            1u);
  EXPECT_EQ(ReadU16(kPartOut), 1);
  EXPECT_EQ(ReadU16(kElementOut), 0);
  EXPECT_EQ(kTestSegmentTriangleHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                 kElementOut),
            0u);
  // Beside the sphere and the box: only the triangle.
  Segment({3, 0.5f, 5}, {3, 0.5f, -5});
  const struct {
    uint32_t surface;
    uint16_t flags;
    uint32_t expected;
  } cases[] = {
      {0, 0x8000, 1}, {0x82A03000, 0x4000, 1}, {0x82A03000, 0x8000, 0}, {0x82A03000, 0x2000, 0}};
  for (const auto& c : cases) {
    PlantU32(triangles_, c.surface);
    flags = c.flags;
    EXPECT_EQ(kTestSegmentTriangleHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                   kElementOut),
              c.expected);
  }
  // A miss leaves the point and element, and the test leaves the part index 0.
  Segment({9, 9, 5}, {9, 9, -5});
  PlantU32(kPoint, 0x11223344);
  PlantU16(kPartOut, 7);
  PlantU16(kElementOut, 7);
  EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                kElementOut),
            0u);
  EXPECT_EQ(ReadU16(kPartOut), 7);
  EXPECT_EQ(kTestSegmentTriangleHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                 kElementOut),
            0u);
  EXPECT_EQ(ReadU32(kPoint), 0x11223344u);
  EXPECT_EQ(ReadU16(kPartOut), 0);
  EXPECT_EQ(ReadU16(kElementOut), 7);
}

TEST_F(SegmentQueriesTest, TheRunTimeMeshIsWalkedPartByPart) {
  // DynamicMesh: +0 positions, +16 kinds, +20 parts, +36 s16 vertexCount, +38 s16 part slots;
  // kind 1 part: +4 u16 triangle count, +12 corners, +20 face normals; kind 7 as the collision
  // mesh's sphere part.
  const uint32_t mesh = Take(92);
  const uint32_t positions = Take(48);
  PlantVertices(positions, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 3}});
  const uint32_t kinds = Take(4), parts = Take(8);
  const uint32_t tri = Take(80), corners = Take(6), normal = Take(12);
  PlantU16(corners, 0);
  PlantU16(corners + 2, 1);
  PlantU16(corners + 4, 2);
  PlantVertices(normal, {{0, 0, 1}});
  PlantU16(tri + 4, 1);
  PlantU32(tri + 12, corners);
  PlantU32(tri + 20, normal);
  const uint32_t sphere = Take(8), element = Take(12);
  PlantFloat(element, 1.0f);
  PlantU16(element + 8, 3);
  PlantU32(sphere, element);
  PlantU16(sphere + 4, 1);
  PlantU16(kinds, 7);
  PlantU16(kinds + 2, 1);
  PlantU32(parts, sphere);
  PlantU32(parts + 4, tri);
  PlantU32(mesh, positions);
  PlantU32(mesh + 16, kinds);
  PlantU32(mesh + 20, parts);
  PlantU16(mesh + 36, 4);
  PlantU16(mesh + 38, 2);
  Segment({1, 1, 5}, {1, 1, -5});
  EXPECT_EQ(kCollectSegmentHitsDynamicMesh(kStart, kEnd, kDelta, mesh, 1, kCount, kList), 1u);
  ASSERT_EQ(Hits().size(), 1u);
  EXPECT_EQ(Hits()[0].part, 0);
  EXPECT_EQ(
      kFindNearestSegmentHitDynamicMesh(kStart, kEnd, kDelta, mesh, kPoint, kPartOut, kElementOut),
      1u);
  EXPECT_EQ(ReadU16(kPartOut), 0);
  EXPECT_EQ(
      kTestSegmentTriangleHitDynamicMesh(kStart, kEnd, kDelta, mesh, kPoint, kPartOut, kElementOut),
      0u);
  Segment({3, 0.5f, 5}, {3, 0.5f, -5});
  EXPECT_EQ(
      kTestSegmentTriangleHitDynamicMesh(kStart, kEnd, kDelta, mesh, kPoint, kPartOut, kElementOut),
      1u);
  EXPECT_EQ(ReadU16(kPartOut), 1);
}

// A tree of one leaf (the root) over the scene, with the given item list and item numbering.
class TreeFromDataTest : public SegmentQueriesTest {
 protected:
  uint32_t Leaf(const PlantedMesh& m, const std::vector<uint8_t>& items,
                const std::vector<uint16_t>& first, uint16_t item_count) {
    const uint32_t list = Take(static_cast<uint32_t>(items.size()) + 16);
    PlantBytes(list, items);
    const uint32_t first_at = Take(2 * static_cast<uint32_t>(first.size()));
    for (size_t i = 0; i < first.size(); ++i)
      PlantU16(first_at + 2 * static_cast<uint32_t>(i), first[i]);
    const uint32_t root = Take(32);
    PlantVertices(root, {{-10, -10, -10}, {10, 10, 10}});
    PlantU32(root + 28, list);
    const uint32_t tree = Take(36);
    PlantU32(tree, root);
    PlantU16(tree + 4, item_count);
    PlantU32(tree + 8, first_at);
    PlantU32(m.mesh + 20, tree);
    PlantU32(kStampArray, kStamps);
    PlantU32(kLargest, item_count);
    return tree;
  }
};

TEST_F(TreeFromDataTest, TheMaterialMaskFiltersTrianglePartsOnlyWithOrWithoutATree) {
  const PlantedMesh m = Scene();
  Segment({1, 1, 5}, {1, 1, -5});
  uint16_t flags = 0;
  RegisterDouble(tavo::resource::shared::kGetMaterialOf,
                 [](tavo::resource::shared::MaterialRefPtr ref) {
                   return ref.address() == 0x82A03000 ? kMaterial : 0xFFFFFFFFu;
                 });
  RegisterDouble(tavo::resource::shared::kGetMaterialFlags,
                 [&flags](tavo::resource::shared::MaterialPtr) { return flags; });
  const struct {
    const char* name;
    uint32_t mask, surface;
    uint16_t flags;
    bool triangle;
  } cases[] = {
      {"no mask", 0, 0, 0, true},
      {"no surface", 0x10004, 0, 4, false},
      {"no material", 0x10004, 0x82A03100, 4, false},
      {"flags share the mask's bit", 0x10004, 0x82A03000, 6, true},
      {"flags outside the mask", 0x10004, 0x82A03000, 8, false},
      {"only the mask's high half", 0x10000, 0x82A03000, 0xFFFF, false},
  };
  // The part walk decides once per part, the tree walk (one leaf listing the three items) for each
  // item: the same hits.
  const uint32_t tree = Leaf(m, {0, 3, 0, 0, 1, 0, 2, 0}, {0, 1, 2}, 3);
  for (const uint32_t with_tree : {0u, tree}) {
    PlantU32(m.mesh + 20, with_tree);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(with_tree != 0 ? "tree" : "no tree");
      PlantU32(kMask, c.mask);
      PlantU32(triangles_, c.surface);
      flags = c.flags;
      kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList);
      std::vector<uint16_t> parts;
      for (const auto& h : Hits())
        parts.push_back(h.part);
      EXPECT_EQ(parts,
                c.triangle ? (std::vector<uint16_t>{1, 0, 2}) : (std::vector<uint16_t>{1, 2}));
    }
  }
  // No other query filters: a segment meeting only the triangle, whose part the mask leaves out.
  Segment({3, 0.5f, 5}, {3, 0.5f, -5});
  PlantU32(kMask, 0x4);
  PlantU32(triangles_, 0x82A03000);
  flags = 8;
  for (const uint32_t with_tree : {0u, tree}) {
    SCOPED_TRACE(with_tree != 0 ? "tree" : "no tree");
    PlantU32(m.mesh + 20, with_tree);
    EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 0u);
    PlantU16(kPartOut, 0xEEEE);
    EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                  kElementOut),
              1u);
    EXPECT_EQ(ReadU16(kPartOut), 0);
    EXPECT_EQ(ReadFloat(kPoint), 3.0f);
  }
}

TEST_F(TreeFromDataTest, ItemsOutsideTheMeshOrTheTreeArePassedOver) {
  const PlantedMesh m = Scene();
  // A count far past the tree's 3 items; part 5 (no such part), sphere 9 (no such element, and
  // its number 1 + 9 past the items), then the triangle.
  Leaf(m, {0xFF, 0xFF, 5, 0, 1, 9, 0, 0, 1, 0, 2, 0}, {0, 1, 2}, 3);
  PlantU32(kStamps + 12, 0x5EED5EED);  // the word past the stamps
  PlantU32(kQueryStamp, 6);
  Segment({1, 1, 5}, {1, 1, -5});
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 1u);
  ASSERT_EQ(Hits().size(), 1u);  // the list is cut at the tree's item count: 3 items read
  EXPECT_EQ(Hits()[0].part, 0);
  EXPECT_EQ(ReadU32(kStamps), 7u);
  EXPECT_EQ(ReadU32(kStamps + 4), 0u);
  EXPECT_EQ(ReadU32(kStamps + 12), 0x5EED5EEDu);
  // Without stamps the items are still tested, once each.
  PlantU32(kStampArray, 0);
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList), 1u);
  ASSERT_EQ(Hits().size(), 1u);
  EXPECT_EQ(Hits()[0].part, 0);
}

// A leaf whose count passes the tree's 3 items is read for 3 by every walk: the collect query
// and the yes-or-no test agree. The list: part 5 (no such part), sphere 9 (no such element), then
// the triangle, the sphere and the box, which only a walk past the cut would reach.
TEST_F(TreeFromDataTest, ALeafCountPastTheItemsIsCutAlikeByEveryWalk) {
  const PlantedMesh m = Scene();
  struct Case {
    const char* name;
    uint8_t count_high, count_low;
    std::vector<float> from, to;
    uint32_t hit;
  };
  const Case cases[] = {
      {"five, through all three", 0, 5, {1, 1, 5}, {1, 1, -5}, 1},
      {"five, the sphere only", 0, 5, {1, 1, 5}, {1, 1, 2.5f}, 0},
      {"65535, through all three", 0xFF, 0xFF, {1, 1, 5}, {1, 1, -5}, 1},
      {"65535, the sphere only", 0xFF, 0xFF, {1, 1, 5}, {1, 1, 2.5f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Leaf(m, {c.count_high, c.count_low, 5, 0, 1, 9, 0, 0, 1, 0, 2, 0}, {0, 1, 2}, 3);
    Segment(c.from, c.to);
    EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 3, kCount, kList),
              c.hit);
    EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, m.mesh), c.hit);
  }
}

TEST_F(TreeFromDataTest, ALeafOfThreeHundredItemsHasAllTested) {
  // 300 copies of the triangle in one part; element numbers from 128 on take two bytes.
  PlantedMesh m = PlantMesh({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, 1);
  PlantTrianglePart(m, 0, std::vector<std::vector<uint16_t>>(300, {0, 1, 2}),
                    std::vector<std::vector<float>>(300, {0, 0, 1}));
  std::vector<uint8_t> items{0x01, 0x2C};  // 300
  for (int j = 0; j < 300; ++j) {
    items.push_back(0);
    if (j < 128) {
      items.push_back(static_cast<uint8_t>(j));
    } else {
      items.push_back(static_cast<uint8_t>(0x80 | (j >> 8)));
      items.push_back(static_cast<uint8_t>(j & 0xFF));
    }
  }
  Leaf(m, items, {0}, 300);
  Segment({1, 1, 5}, {1, 1, -5});
  EXPECT_EQ(kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, m.mesh, 2, kCount, kList), 1u);
  const uint32_t stamp = ReadU32(kQueryStamp);
  for (uint32_t j = 0; j < 300; ++j)
    ASSERT_EQ(ReadU32(kStamps + 4 * j), stamp) << j;
  // Of equal distances the first filed stays first.
  EXPECT_EQ(Hits().size(), 2u);
  EXPECT_EQ(Hits()[0].element, 0);
  EXPECT_EQ(Hits()[1].element, 1);
  EXPECT_EQ(kFindNearestSegmentHitCollisionMesh(kStart, kEnd, kDelta, m.mesh, kPoint, kPartOut,
                                                kElementOut),
            1u);
  EXPECT_EQ(ReadU16(kElementOut), 0);
}

}  // namespace
