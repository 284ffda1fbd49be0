// The collision tree build: its parameters, the item numbering, the header and item table moved
// into the kept channel, the mesh box, node subdivision and leaf lists, and the bound on the
// tree's size. The triangle-box test is a double that takes a triangle whose first corner lies in
// the box, so the nodes' items are known by hand.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t kMaxNodeItems = 0x82C89B72;
constexpr uint32_t kMinItems = 0x82C89B70;
constexpr uint32_t kMaxDepth = 0x82C89B6E;
constexpr uint32_t kDepth = 0x82C89B6C;
constexpr uint32_t kScratch = 0x82C89B4C;
constexpr uint32_t kLargest = 0x82C89B58;

class CollisionTreeTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    // A triangle meets a box when its first corner lies in it (boundaries included), and is
    // numbered from triangle_offset_ on; the rest stay out.
    RegisterDouble(collision::kIntersectTriangleBox,
                   [this](uint32_t a, uint32_t, uint32_t, uint32_t normal, uint32_t min,
                          uint32_t max, uint32_t) -> uint32_t {
                     if ((normal - normals_) / 12 < triangle_offset_) return 0;
                     for (uint32_t k = 0; k < 3; ++k) {
                       const float p = ReadFloat(a + 4 * k);
                       if (p < ReadFloat(min + 4 * k) || p > ReadFloat(max + 4 * k)) return 0;
                     }
                     return 1;
                   });
  }

  // Vertices 0 (0,0,0), 1 (4,4,4), 2 (1,1,1), 3 (3,3,3); triangles whose first corners are
  // vertices 0, 2 and 3.
  PlantedMesh ThreeTriangles() {
    const PlantedMesh m = PlantMesh({{0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {3, 3, 3}}, 1);
    // triangle_offset_ triangles out of every box come first.
    std::vector<std::vector<uint16_t>> triangles(triangle_offset_, {1, 1, 1});
    for (const std::vector<uint16_t>& t : {std::vector<uint16_t>{0, 1, 2}, {2, 1, 0}, {3, 0, 1}})
      triangles.push_back(t);
    const uint32_t part = PlantTrianglePart(
        m, 0, triangles, std::vector<std::vector<float>>(triangles.size(), {0, 0, 1}));
    normals_ = ReadU32(part + 8);
    return m;
  }
  std::vector<float> NodeBox(uint32_t node) {
    std::vector<float> box;
    for (uint32_t k = 0; k < 6; ++k)
      box.push_back(ReadFloat(node + 4 * k));
    return box;
  }
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
      bytes.push_back(ReadU8(address + i));
    return bytes;
  }
  size_t KeptAllocations() const {
    size_t n = 0;
    for (const auto& a : allocations_)
      n += a.channel == 0 ? 1 : 0;
    return n;
  }

  uint32_t triangle_offset_ = 0;
  uint32_t normals_ = 0;
};

TEST_F(CollisionTreeTest, TheBuildStoresItsParametersAndLeavesAMeshWithATreeAlone) {
  const PlantedMesh m = ThreeTriangles();
  PlantU32(m.mesh + 20, 0x82201000);
  PlantU16(kDepth, 5);
  EXPECT_EQ(collision::kBuildCollisionTree(m.mesh, 8, -2, 6), 0u);
  EXPECT_EQ(ReadU16(kMaxNodeItems), 8);
  EXPECT_EQ(ReadU16(kMinItems), 0xFFFE);
  EXPECT_EQ(ReadU16(kMaxDepth), 6);
  EXPECT_EQ(ReadU16(kDepth), 0);
  EXPECT_EQ(ReadU32(m.mesh + 20), 0x82201000u);
  EXPECT_TRUE(allocations_.empty());

  const PlantedMesh no_parts = PlantMesh({{0, 0, 0}}, 0);
  EXPECT_EQ(collision::kBuildCollisionTree(no_parts.mesh, 8, 0, 6), 0u);
  EXPECT_EQ(ReadU32(no_parts.mesh + 20), 0u);
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(CollisionTreeTest, ItemsAreNumberedPartByPart) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 4);
  PlantTrianglePart(m, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
  PlantSpherePart(m, 2, {{0, 1.0f}, {0, 1.0f}});
  PlantBoxPart(m, 3, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  const uint32_t tree = Take(36);
  PlantU16(kMinItems, 9);
  PlantU32(kLargest, 4);
  collision::kPrepareTreeItems(m.mesh, tree);
  EXPECT_EQ(ReadU16(tree + 4), 9);
  // Built in the second channel, moved to the first.
  ASSERT_EQ(allocations_.size(), 2u);
  EXPECT_EQ(allocations_[0].size, 8u);
  EXPECT_EQ(allocations_[0].channel, 1u);
  EXPECT_EQ(allocations_[1].size, 8u);
  EXPECT_EQ(allocations_[1].channel, 0u);
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_EQ(frees_[0], std::make_pair(allocations_[0].address, 1u));
  const uint32_t first = ReadU32(tree + 8);
  EXPECT_EQ(first, allocations_[1].address);
  EXPECT_EQ(ReadU16(first + 0), 0);
  EXPECT_EQ(ReadU16(first + 2), 0xCDCD);  // a free slot takes no number
  EXPECT_EQ(ReadU16(first + 4), 3);
  EXPECT_EQ(ReadU16(first + 6), 5);
  EXPECT_EQ(ReadU32(kLargest), 9u);

  // Fewer items than the threshold: the table is freed; the largest count stays.
  const uint32_t small = Take(36);
  PlantU16(kMinItems, 10);
  collision::kPrepareTreeItems(m.mesh, small);
  EXPECT_EQ(ReadU32(small + 8), 0u);
  EXPECT_EQ(frees_.back().second, 1u);
  PlantU16(kMinItems, 0);
  const PlantedMesh fewer = PlantMesh({{0, 0, 0}}, 1);
  PlantSpherePart(fewer, 0, {{0, 1.0f}});
  collision::kPrepareTreeItems(fewer.mesh, Take(36));
  EXPECT_EQ(ReadU32(kLargest), 9u);
}

TEST_F(CollisionTreeTest, AMeshBelowTheThresholdKeepsNothing) {
  const PlantedMesh m = ThreeTriangles();
  collision::kBuildCollisionTree(m.mesh, 1, 4, 3);
  EXPECT_EQ(ReadU32(m.mesh + 20), 0u);
  EXPECT_EQ(KeptAllocations(), 0u);
  EXPECT_EQ(frees_.size(), 2u);  // the item table and the header
  for (const auto& f : frees_)
    EXPECT_EQ(f.second, 1u);
}

// The allocator refuses one request (counted from 1): the item table in the second channel, or
// its copy in the first. The mesh is then treated as one below the threshold: no tree, and
// nothing written through the refused block (guest address 0 is not mapped).
TEST_F(CollisionTreeTest, ARefusedItemTableLeavesTheMeshWithoutATree) {
  for (const int refused : {2, 3}) {
    SCOPED_TRACE(refused);
    int requests = 0;
    RegisterDouble(tavo::engine::memory::kEngineAlloc,
                   [this, &requests, refused](uint32_t size, uint32_t channel) -> uint32_t {
                     if (++requests == refused) return 0;
                     const uint32_t block = Take(size);
                     for (uint32_t i = 0; i < size; ++i)
                       PlantU8(block + i, channel != 0 ? 0xCD : 0x00);
                     return block;
                   });
    PlantU32(kLargest, 0);
    const PlantedMesh m = ThreeTriangles();
    EXPECT_EQ(collision::kBuildCollisionTree(m.mesh, 1, 1, 3), 0u);
    EXPECT_EQ(ReadU32(m.mesh + 20), 0u);
    EXPECT_EQ(ReadU32(kLargest), 0u);
    EXPECT_EQ(requests, refused);  // nothing further was asked for
  }
}

TEST_F(CollisionTreeTest, BoxHelpers) {
  const uint32_t box = Take(24), out = Take(24), points = Take(36);
  PlantVertices(points, {{1, 5, 3}, {-2, 7, 0}, {4, -1, 2}});
  collision::kBoxFromPoints(box, box + 12, 3, points);
  EXPECT_EQ(NodeBox(box), (std::vector<float>{-2, -1, 0, 4, 7, 3}));
  collision::kBoxFromPoints(box, box + 12, 0, points);  // point 0 alone
  EXPECT_EQ(NodeBox(box), (std::vector<float>{1, 5, 3, 1, 5, 3}));

  // The sphere at the origin of radius 1 against (0, kNan, 0) to (0.5, 2, kNan): an unordered
  // comparison keeps the input.
  const uint32_t center = Take(12);
  PlantVertices(center, {{0, 0, 0}});
  PlantVertices(box, {{0, kNan, 0}, {0.5f, 2, kNan}});
  collision::kExtendBoxBySphere(out, out + 12, center, 1.0f, box, box + 12);
  EXPECT_EQ(ReadWords(out, 6),
            (std::vector<uint32_t>{Bits(-1), Bits(kNan), Bits(-1), Bits(1), Bits(2), Bits(kNan)}));
  collision::kExtendBoxBySphere(box, box + 12, center, 1.0f, box, box + 12);  // in place
  EXPECT_EQ(ReadFloat(box), -1.0f);

  PlantFloat(kHalfAddress, 0.25f);  // the factor is read from the image
  PlantVertices(box, {{1, 2, 3}, {3, 6, 9}});
  collision::kBoxCenter(box, box + 12, out);
  EXPECT_EQ(ReadWords(out, 3), (std::vector<uint32_t>{Bits(1), Bits(2), Bits(3)}));

  const PlantedMesh m = PlantMesh({{0, 0, 0}, {1, 1, 1}}, 2);
  PlantSpherePart(m, 0, {{1, 2.0f}});
  PlantSpherePart(m, 1, {{9, 100.0f}});  // a centre past the vertices widens nothing
  collision::kComputeMeshBox(box, box + 12, m.mesh);
  EXPECT_EQ(NodeBox(box), (std::vector<float>{-1, -1, -1, 3, 3, 3}));
}

TEST_F(CollisionTreeTest, OctantsTakeTheUpperHalfByBit) {
  const uint32_t box = Take(24), split = Take(12), out = Take(24);
  PlantVertices(box, {{0, 10, 20}, {4, 14, 24}});
  PlantVertices(split, {{1, 11, 21}});
  const std::vector<float> expected[8] = {{0, 10, 20, 1, 11, 21}, {0, 10, 21, 1, 11, 24},
                                          {0, 11, 20, 1, 14, 21}, {0, 11, 21, 1, 14, 24},
                                          {1, 10, 20, 4, 11, 21}, {1, 10, 21, 4, 11, 24},
                                          {1, 11, 20, 4, 14, 21}, {1, 11, 21, 4, 14, 24}};
  for (int16_t k = 0; k < 8; ++k) {
    collision::kOctantBox(out, out + 12, box, box + 12, split, k);
    EXPECT_EQ(NodeBox(out), expected[k]) << k;
  }
  PlantVertices(out, {{9, 9, 9}, {9, 9, 9}});
  collision::kOctantBox(out, out + 12, box, box + 12, split, 8);
  EXPECT_EQ(NodeBox(out), (std::vector<float>(6, 9.0f)));
}

TEST_F(CollisionTreeTest, SplitPointIsTheMeanOfTheVerticesInsideOrTheCentre) {
  const PlantedMesh m = PlantMesh({{1, 1, 1}, {3, 2, 1}, {9, 9, 9}}, 1);
  const uint32_t box = Take(24), out = Take(12);
  struct Case {
    std::vector<float> box, expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 4, 4, 4}, {2, 1.5f, 1}},        // two inside: their mean
      {{0, 0, 0, 2, 2, 4}, {1, 1, 2}},           // one inside: the box centre, not the vertex
      {{10, 10, 10, 12, 14, 16}, {11, 12, 13}},  // none
      {{1, 1, 1, 3, 3, 1}, {2, 1.5f, 1}},        // on the boundary: inside, a flat mean
  };
  for (const Case& c : cases) {
    PlantVertices(box, {{c.box[0], c.box[1], c.box[2]}, {c.box[3], c.box[4], c.box[5]}});
    collision::kComputeSplitPoint(m.mesh, box, box + 12, out);
    std::vector<float> got;
    for (uint32_t k = 0; k < 3; ++k)
      got.push_back(ReadFloat(out + 4 * k));
    EXPECT_EQ(got, c.expected);
  }
}

// Root (0,0,0)-(4,4,4) holds three items: divided at the mean of the four vertices (2,2,2).
// Octant 0 holds the triangles starting at vertices 0 and 2, octant 7 the one at vertex 3; at the
// largest depth 2 they are leaves whatever their count; the other six are empty leaves.
TEST_F(CollisionTreeTest, NodesDivideAtTheVertexMeanAndLeavesCopyTheirLists) {
  const PlantedMesh m = ThreeTriangles();
  EXPECT_EQ(collision::kBuildCollisionTree(m.mesh, 1, 1, 2), 0u);
  const uint32_t tree = ReadU32(m.mesh + 20);
  ASSERT_NE(tree, 0u);
  EXPECT_EQ(ReadU16(tree + 4), 3);
  EXPECT_EQ(NodeBox(tree + 12), (std::vector<float>{0, 0, 0, 4, 4, 4}));
  const uint32_t root = ReadU32(tree);
  EXPECT_EQ(NodeBox(root), (std::vector<float>{0, 0, 0, 4, 4, 4}));
  EXPECT_EQ(ReadU32(root + 28), 0u);
  const uint32_t children = ReadU32(root + 24);
  ASSERT_NE(children, 0u);
  const uint32_t first = ReadU32(children), last = ReadU32(children + 28);
  EXPECT_EQ(NodeBox(first), (std::vector<float>{0, 0, 0, 2, 2, 2}));
  EXPECT_EQ(NodeBox(last), (std::vector<float>{2, 2, 2, 4, 4, 4}));
  EXPECT_EQ(ReadU32(first + 24), 0u);
  EXPECT_EQ(Bytes(ReadU32(first + 28), 6), (std::vector<uint8_t>{0, 2, 0, 0, 0, 1}));
  EXPECT_EQ(Bytes(ReadU32(last + 28), 4), (std::vector<uint8_t>{0, 1, 0, 2}));
  for (uint32_t k = 1; k < 7; ++k) {
    const uint32_t child = ReadU32(children + 4 * k);
    EXPECT_EQ(ReadU32(child + 24), 0u) << k;
    EXPECT_EQ(ReadU32(child + 28), 0u) << k;
  }
  EXPECT_EQ(ReadU16(kDepth), 0);
  // The kept blocks: item table, header, root, children array, the eight children in order with
  // the two lists of their exact lengths; the scratch list (4 x 3 + 2 bytes) freed.
  std::vector<uint32_t> kept;
  for (const auto& a : allocations_)
    if (a.channel == 0) kept.push_back(a.size);
  EXPECT_EQ(kept, (std::vector<uint32_t>{2, 36, 32, 32, 32, 6, 32, 32, 32, 32, 32, 32, 32, 4}));
  EXPECT_EQ(ReadU32(kScratch), 0u);
  EXPECT_EQ(allocations_.back().size, 4u);
  bool scratch_freed = false;
  for (const auto& a : allocations_)
    if (a.channel == 1 && a.size == 14)
      for (const auto& f : frees_)
        scratch_freed = scratch_freed || f.first == a.address;
  EXPECT_TRUE(scratch_freed);
}

TEST_F(CollisionTreeTest, ANodeOfTheAllowedCountOrAtDepthOneIsALeaf) {
  const PlantedMesh m = ThreeTriangles();
  collision::kBuildCollisionTree(m.mesh, 3, 1, 8);
  const uint32_t root = ReadU32(ReadU32(m.mesh + 20));
  EXPECT_EQ(ReadU32(root + 24), 0u);
  EXPECT_EQ(Bytes(ReadU32(root + 28), 8), (std::vector<uint8_t>{0, 3, 0, 0, 0, 1, 0, 2}));

  const PlantedMesh shallow = ThreeTriangles();
  collision::kBuildCollisionTree(shallow.mesh, 0, 1, 1);
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(shallow.mesh + 20)) + 24), 0u);
}

TEST_F(CollisionTreeTest, TwoByteNumbersLengthenTheLeafList) {
  triangle_offset_ = 130;
  const PlantedMesh m = ThreeTriangles();
  collision::kBuildCollisionTree(m.mesh, 3, 1, 1);
  const uint32_t root = ReadU32(ReadU32(m.mesh + 20));
  EXPECT_EQ(allocations_.back().size, 2u + 6u + 3u);  // 2 + 2n + one per two-byte number
  EXPECT_EQ(Bytes(ReadU32(root + 28), 11),
            (std::vector<uint8_t>{0, 3, 0, 0x80, 0x82, 0, 0x80, 0x83, 0, 0x80, 0x84}));
}

// With no item limit and the largest depth the data allows, an item that every box holds would
// divide without end: the build stops dividing within its bound and still finishes.
TEST_F(CollisionTreeTest, TheBuildIsBoundedWhateverItsParameters) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}, {0, 0, 0}}, 1);
  PlantTrianglePart(m, 0, {{0, 1, 1}}, {{0, 0, 1}});
  collision::kBuildCollisionTree(m.mesh, 0, 0, 32767);
  ASSERT_NE(ReadU32(m.mesh + 20), 0u);
  EXPECT_EQ(ReadU16(kDepth), 0);
  size_t nodes = 0;
  for (const auto& a : allocations_)
    nodes += a.size == 32 ? 1 : 0;
  EXPECT_LT(nodes, 10000u);
  EXPECT_GT(nodes, 100u);  // it did divide
}

}  // namespace
