// The mesh-pair test's roads: the sphere slots and the sweep bound, the octree road's element
// stamps (a wrapping counter) and its leaf capacity, and the part walk's box filter with more boxes
// than a fixed mask array holds.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/memory/memory_api.h"
#include "engine_helpers_mesh_pair_fixture.h"
#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::engine::helpers {
namespace {

using test::MeshPairTest;

constexpr uint32_t kQuery = 0x82C8A100;

class SphereSlotsTest : public MeshPairTest {
 protected:
  void Slot1(std::vector<float> c, float r) {
    for (int k = 0; k < 3; ++k) PlantFloat(kQuery + 20 + 4 * k, c[k]);
    PlantFloat(kQuery + 32, r);
  }
  void Back(std::vector<float> b) {
    for (int k = 0; k < 3; ++k) PlantFloat(kQuery + 52 + 4 * k, b[k]);
  }
  MeshPairQueryPtr query{kQuery};
};

TEST_F(SphereSlotsTest, TheSweepBoundEnclosesBothEndsAndTheCurrentSphereComesBackBitForBit) {
  Slot1({1, 1, 1}, 1.0f);
  Back({3, 4, 0});  // length 5
  kBeginSphereSweepBound(query);
  EXPECT_EQ(ReadU8(kQuery + 584), 1);
  EXPECT_EQ(Vec(kQuery + 20), (std::vector<float>{2.5f, 3.0f, 1.0f}));  // C + back / 2
  EXPECT_EQ(ReadFloat(kQuery + 32), 3.5f);                              // (2r + 5) / 2
  EXPECT_EQ(Vec(kQuery + 560), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(ReadFloat(kQuery + 580), 1.0f);
  kSelectCurrentSphere(query);
  EXPECT_EQ(ReadU8(kQuery + 584), 0);
  EXPECT_EQ(Vec(kQuery + 20), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(ReadFloat(kQuery + 32), 1.0f);
  kSelectSweepBoundSphere(query);
  kSelectSweepBoundSphere(query);  // a second call changes nothing
  EXPECT_EQ(ReadU8(kQuery + 584), 1);
  EXPECT_EQ(ReadFloat(kQuery + 32), 3.5f);
}

TEST_F(SphereSlotsTest, TheMotionLengthIsSummedXFirstThenFusedWithYAndZ) {
  // x*x rounded, fused with y and then z: 0x1.36b0aep+2 (summing the three rounded squares gives
  // 0x1.36b0acp+2); L = its root, radius = (2r + L) / 2.
  Slot1({0, 0, 0}, 0.25f);
  Back({-0x1.e1e782p+0f, -0x1.58569p-1f, -0x1.da7p-1f});
  kBeginSphereSweepBound(query);
  EXPECT_EQ(ReadFloat(kQuery + 32), 0x1.5a05c2p+0f);
}

TEST_F(SphereSlotsTest, ASphereThatDidNotMoveGetsNoBoundAndSlotTwoACopy) {
  Slot1({1, 2, 3}, 0.5f);
  PlantU32(kQuery + 20, 0x7FC00123);  // a NaN payload survives the copy
  Back({0, 0, -0.0f});
  kBeginSphereSweepBound(query);
  EXPECT_EQ(ReadU8(kQuery + 584), 0);
  EXPECT_EQ(ReadU32(kQuery + 560), 0x7FC00123u);
  EXPECT_EQ(ReadFloat(kQuery + 580), 0.5f);
  EXPECT_EQ(ReadU32(kQuery + 20), 0x7FC00123u);
}

// A hand-built octree over mesh B: nodes with boxes covering everything, leaves listing (part,
// element) pairs, the stamp table of the given slots.
class OctreeRoadTest : public MeshPairTest {
 protected:
  uint32_t Node(uint32_t children, uint32_t items) {
    const uint32_t node = Take(32);
    for (int k = 0; k < 3; ++k) {
      PlantFloat(node + 4 * k, -1000.0f);
      PlantFloat(node + 12 + 4 * k, 1000.0f);
    }
    PlantU32(node + 24, children);
    PlantU32(node + 28, items);
    return node;
  }
  // A leaf list of the triangles of part 0 (each index one byte below 128, else two).
  uint32_t List(const std::vector<uint16_t>& triangles) {
    const uint32_t list = Take(2 + 4 * static_cast<uint32_t>(triangles.size()));
    PlantU16(list, static_cast<uint16_t>(triangles.size()));
    uint32_t at = list + 2;
    for (uint16_t t : triangles) {
      PlantU8(at++, 0);
      if (t < 128) {
        PlantU8(at++, static_cast<uint8_t>(t));
      } else {
        PlantU8(at++, static_cast<uint8_t>(0x80 | (t >> 8)));
        PlantU8(at++, static_cast<uint8_t>(t & 0xFF));
      }
    }
    return list;
  }
  void Tree(uint32_t mesh, uint32_t root, uint16_t items) {
    const uint32_t tree = Take(36), first = Take(4), stamps = Take(4u * items);
    PlantU32(tree, root);
    PlantU16(tree + 4, items);
    PlantU32(tree + 8, first);
    PlantU16(first, 0);
    PlantU32(mesh + 20, tree);
    PlantU32(0x82C89B50, stamps);
    PlantU32(0x82C89B58, items);
  }
  // count copies of one floor triangle in z = 0 in part 0 (no edges numbered).
  uint32_t Floors(uint16_t count) {
    const PlantedMesh m = PlantMesh({{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}}, 1);
    const std::vector<std::vector<uint16_t>> triangles(count, std::vector<uint16_t>{0, 1, 2});
    const std::vector<std::vector<float>> normals(count, std::vector<float>{0, 0, 1});
    const uint32_t part = PlantTrianglePart(m, 0, triangles, normals, -1);
    const uint32_t edges = Take(6u * count);
    for (uint32_t k = 0; k < 3u * count; ++k) PlantU16(edges + 2 * k, 0xFFFF);
    PlantU32(part + 20, edges);
    return m.mesh;
  }
};

TEST_F(OctreeRoadTest, ATriangleListedInSeveralLeavesIsTestedOnce) {
  const uint32_t b = Floors(2);
  const uint32_t children = Take(32);
  const uint32_t shared = List({0, 1});
  for (int k = 0; k < 8; ++k) PlantU32(children + 4 * k, Node(0, k < 3 ? shared : 0));
  Tree(b, Node(children, 0), 2);
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_EQ(contacts_.size(), 2u);  // triangles 0 and 1 once each
}

TEST_F(OctreeRoadTest, AWrappingStampCounterMeetsNoOldStamp) {
  const uint32_t b = Floors(1);
  Tree(b, Node(0, List({0})), 1);
  PlantU32(0x82C89B54, 0xFFFFFFFFu);  // the next stamp wraps to 0, which the table holds
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_EQ(contacts_.size(), 1u);
  EXPECT_NE(ReadU32(0x82C89B54), 0u);
}

TEST_F(OctreeRoadTest, ATreeWithMoreItemsThanTheStampArrayWritesNothingPastIt) {
  // The stamp array is made for the largest tree of 4 items; a tree of 8 built after it raises
  // the largest count. Each of its 8 triangles is still tested once, and the block after the
  // array keeps its words.
  PlantU32(0x82C89B58, 4);
  render::collision::kAllocItemQueryStamps();
  const uint32_t stamps = ReadU32(0x82C89B50);
  ASSERT_NE(stamps, 0u);
  const uint32_t after = tavo::engine::memory::kEngineAlloc(16, 0);
  ASSERT_EQ(after, stamps + 16);
  for (uint32_t k = 0; k < 4; ++k) PlantU32(after + 4 * k, 0x5A5A5A5Au);
  const uint32_t b = Floors(8);
  const uint32_t tree = Take(36), first = Take(4);
  PlantU32(tree, Node(0, List({0, 1, 2, 3, 4, 5, 6, 7})));
  PlantU16(tree + 4, 8);
  PlantU32(tree + 8, first);
  PlantU16(first, 0);
  PlantU32(b + 20, tree);
  PlantU32(0x82C89B58, 8);
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_EQ(contacts_.size(), 8u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(ReadU32(after + 4 * k), 0x5A5A5A5Au) << k;
}

TEST_F(OctreeRoadTest, LeavesPastTheFirstHundredAreNotTested) {
  // 8 x 8 x 8 leaves over the whole space, leaf i listing triangle i of 512 equal floors: the
  // resting sphere meets the triangles of the first 100 leaves the walk reaches.
  constexpr uint16_t kLeaves = 512;
  const uint32_t b = Floors(kLeaves);
  uint16_t next = 0;
  const auto block = [&](auto&& make) {
    const uint32_t children = Take(32);
    for (int k = 0; k < 8; ++k) PlantU32(children + 4 * k, make());
    return children;
  };
  const uint32_t root = Node(block([&] {
    return Node(block([&] {
      return Node(block([&] { return Node(0, List({next++})); }), 0);
    }), 0);
  }), 0);
  Tree(b, root, kLeaves);
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_EQ(ReadU16(kQuery + 586), 100);
  EXPECT_EQ(contacts_.size(), 100u);
}

TEST_F(OctreeRoadTest, PairsOutsideTheMeshAreSkipped) {
  const uint32_t b = Floors(1);
  const uint32_t list = Take(12);
  PlantU16(list, 4);
  const uint8_t pairs[] = {5, 0,      // part 5 of 1
                           0, 9,      // triangle 9 of 1
                           0x80, 1, 0,  // part 1 (two bytes)
                           0, 0};     // the one real pair
  for (size_t k = 0; k < sizeof pairs; ++k) PlantU8(list + 2 + static_cast<uint32_t>(k), pairs[k]);
  Tree(b, Node(0, list), 4);
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_EQ(contacts_.size(), 1u);
}

TEST_F(OctreeRoadTest, APartNumberPastThePartCountIsNotReadWhateverFollowsTheArrays) {
  // Mesh B has one part; the words after its kind and part arrays look like a second triangle
  // part (kind 1, the same part record). A leaf naming part 1 tests nothing.
  const uint32_t b = Floors(1);
  const uint32_t kinds = ReadU32(b + 12), parts = ReadU32(b + 16);
  PlantU16(kinds + 2, 1);
  PlantU32(parts + 4, ReadU32(parts));
  const uint32_t list = Take(4);
  PlantU16(list, 1);
  PlantU8(list + 2, 1);  // part 1
  PlantU8(list + 3, 0);  // triangle 0
  Tree(b, Node(0, list), 1);
  Run(SphereMeshA(1.0f), b, {0, 0, 0.75f}, {0, 0, 0.5f});
  EXPECT_TRUE(contacts_.empty());
}

// Mesh B with more part boxes than 52: every part a box set with its own box, only box 55 near
// the sphere.
TEST_F(MeshPairTest, TheBoxFilterHoldsAMaskForEveryBox) {
  constexpr uint16_t kBoxes = 60;
  std::vector<std::vector<float>> points;
  for (uint16_t j = 0; j < kBoxes; ++j) {
    const float x = j == 55 ? 0.0f : 100.0f + 10.0f * j;
    points.push_back({x - 1, -1, -1});
    points.push_back({x + 1, 1, 1});
  }
  const PlantedMesh m = PlantMesh(points, kBoxes, kBoxes);
  const uint32_t boxes = Take(24u * kBoxes);
  for (uint16_t j = 0; j < kBoxes; ++j) {
    PlantBoxPart(m, j, {{static_cast<uint16_t>(2 * j), static_cast<uint16_t>(2 * j + 1)}},
                 static_cast<int16_t>(j));
    for (int k = 0; k < 3; ++k) {
      PlantFloat(boxes + 24 * j + 4 * k, points[2 * j][k]);
      PlantFloat(boxes + 24 * j + 12 + 4 * k, points[2 * j + 1][k]);
    }
  }
  PlantU32(m.mesh + 24, boxes);
  Run(SphereMeshA(0.5f), m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  ASSERT_EQ(contacts_.size(), 1u);
  EXPECT_EQ(contacts_[0].point, (std::vector<float>{0, 0, 1}));
  // A part box index outside the boxes is no box: the part is tested with every sphere.
  PlantU16(ReadU32(m.parts + 4 * 55) + 6, 999);
  Run(SphereMeshA(0.5f), m.mesh, {0, 0, 1.25f}, {0, 0, 1.25f});
  EXPECT_EQ(contacts_.size(), 1u);
  // No sphere reaches any box: nothing is tested.
  Run(SphereMeshA(0.5f), m.mesh, {0, 0, 50}, {0, 0, 50});
  EXPECT_TRUE(contacts_.empty());
}

}  // namespace
}  // namespace tavo::engine::helpers
