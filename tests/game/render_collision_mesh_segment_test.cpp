// Yes-or-no segment tests against whole meshes: a collision mesh of one triangle (z = 0, facing
// +z), one sphere and one box walked part by part and through a hand-planted tree, its material
// exclusions, and the same geometry in a dynamic mesh.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "resource/shared/shared_api.h"

namespace tavo::render::collision {
namespace {

constexpr uint32_t kStart = 0x82A00000;
constexpr uint32_t kDelta = 0x82A00010;
constexpr uint32_t kStampAddress = 0x82C89B54;
constexpr uint32_t kStampsAddress = 0x82C89B50;
constexpr uint32_t kLargestAddress = 0x82C89B58;

class MeshSegmentTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    Commit(0x82C89000, 0x1000);
    // Vertices: the triangle 0-1-2, the sphere's centre 3, the box's corners 4 and 5.
    m_ = PlantMesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 0, 0}, {8, -1, -1}, {10, 1, 1}}, 4);
    triangles_ = PlantTrianglePart(m_, 0, {{0, 1, 2}}, {{0, 0, 1}});
    spheres_ = PlantSpherePart(m_, 1, {{3, 1.0f}});
    boxes_ = PlantBoxPart(m_, 2, {{4, 5}});
    PlantU16(m_.kinds + 6, 5);  // a part of another kind, never tested
    PlantU32(m_.parts + 12, Take(16));
    // One surface element per part, each naming its own material (flags at +2).
    for (uint32_t k = 0; k < 3; ++k) {
      surfaces_[k] = Take(8);
      materials_[k] = Take(4);
      PlantU32(surfaces_[k] + 4, materials_[k]);
    }
    PlantU32(triangles_ + 0, surfaces_[0]);
    PlantU32(ReadU32(spheres_) + 4, surfaces_[1]);
    PlantU32(ReadU32(boxes_) + 4, surfaces_[2]);
    RegisterDouble(resource::shared::kGetMaterialOf, [this](resource::shared::MaterialRefPtr ref) {
      material_reads_.push_back(ref.address());
      return ReadU32(ref.address() + 4);
    });
  }
  uint32_t Hits(const std::vector<float>& start, const std::vector<float>& delta, uint32_t mesh) {
    PlantVertices(kStart, {start});
    PlantVertices(kDelta, {delta});
    return kSegmentHitsCollisionMesh(kStart, kDelta, mesh);
  }
  // A tree of one root with eight children, each with the mesh's box; leaves 0 and 1 list the
  // given items (part, element as one byte each), the others list nothing. Items: the triangle
  // 0, the sphere 1, the box 2.
  void PlantTree(const std::vector<std::vector<uint8_t>>& leaf_items) {
    tree_ = Take(36);
    const uint32_t root = Take(32);
    const uint32_t children = Take(32);
    const uint32_t first = Take(8);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU16(first + 2 * k, static_cast<uint16_t>(k));
    PlantU32(tree_ + 0, root);
    PlantU16(tree_ + 4, 3);
    PlantU32(tree_ + 8, first);
    PlantNode(root, children, 0);
    for (uint32_t k = 0; k < 8; ++k) {
      const uint32_t node = Take(32);
      uint32_t items = 0;
      if (k < leaf_items.size()) {
        items = Take(64);
        PlantU16(items, static_cast<uint16_t>(leaf_items[k].size() / 2));
        for (size_t b = 0; b < leaf_items[k].size(); ++b)
          PlantU8(items + 2 + static_cast<uint32_t>(b), leaf_items[k][b]);
      }
      PlantNode(node, 0, items);
      PlantU32(children + 4 * k, node);
    }
    PlantU32(m_.mesh + 20, tree_);
    stamps_ = Take(16);
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(stamps_ + 4 * k, 0);
    PlantU32(kStampsAddress, stamps_);
    PlantU32(kLargestAddress, 4);  // the array holds the stamps of the largest tree
    PlantU32(kStampAddress, 5);
  }
  void PlantNode(uint32_t node, uint32_t children, uint32_t items) {
    PlantVertices(node, {{-20, -20, -20}, {20, 20, 20}});
    PlantU32(node + 24, children);
    PlantU32(node + 28, items);
  }
  std::vector<uint32_t> Stamps() { return ReadWords(stamps_, 4); }

  PlantedMesh m_{};
  uint32_t triangles_ = 0, spheres_ = 0, boxes_ = 0, tree_ = 0, stamps_ = 0;
  uint32_t surfaces_[3] = {};
  uint32_t materials_[3] = {};
  std::vector<uint32_t> material_reads_;
};

struct SegmentCase {
  const char* name;
  std::vector<float> start, delta;
  uint32_t result;
};
const SegmentCase kSegmentCases[] = {
    {"down through the triangle's front", {0.5f, 0.5f, 1}, {0, 0, -2}, 1},
    {"up through its back", {0.5f, 0.5f, -1}, {0, 0, 2}, 0},
    {"ending on the plane", {0.5f, 0.5f, 1}, {0, 0, -1}, 1},
    {"stopping short of the plane", {0.5f, 0.5f, 1}, {0, 0, -0.5f}, 0},
    {"through the sphere", {5, 0, 3}, {0, 0, -6}, 1},
    {"grazing the sphere (no hit)", {6, 0, 3}, {0, 0, -6}, 0},
    {"beside the sphere", {6.5f, 0, 3}, {0, 0, -6}, 0},
    {"wholly inside the box", {9, 0, 0}, {0.5f, 0, 0}, 1},
    {"over everything", {-5, 5, 5}, {20, 0, 0}, 0},
};

TEST_F(MeshSegmentTest, WithoutATreeEveryPartIsWalked) {
  for (const SegmentCase& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hits(c.start, c.delta, m_.mesh), c.result);
  }
}

// Words of a mesh from level data naming memory that holds nothing: a part's record, a triangle
// part's corners or face normals, or an element array outside the game's memory leave that part
// out (its segments miss), with or without a tree; the other parts still answer.
TEST_F(MeshSegmentTest, PartsWhoseRecordsOrArraysLieOutsideMemoryAreLeftOut) {
  constexpr uint32_t kNowhere = 0x00100000;  // low memory the guest never commits
  const std::vector<float> triangle_start{0.5f, 0.5f, 1}, triangle_delta{0, 0, -2};
  const std::vector<float> sphere_start{5, 0, 3}, sphere_delta{0, 0, -6};
  struct Case {
    const char* name;
    uint32_t word;  // the word changed
    bool triangle, sphere;
  };
  for (const bool tree : {false, true}) {
    if (tree) PlantTree({{0, 0, 1, 0}, {2, 0}});
    const Case cases[] = {
        {"the triangle part's record", m_.parts + 0, false, true},
        {"the corners", triangles_ + 4, false, true},
        {"the face normals", triangles_ + 8, false, true},
        {"the sphere part's record", m_.parts + 4, true, false},
        {"the spheres", spheres_ + 0, true, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (tree ? " through the tree" : ""));
      const uint32_t kept = ReadU32(c.word);
      PlantU32(c.word, kNowhere);
      EXPECT_EQ(Hits(triangle_start, triangle_delta, m_.mesh), c.triangle ? 1u : 0u);
      EXPECT_EQ(Hits(sphere_start, sphere_delta, m_.mesh), c.sphere ? 1u : 0u);
      PlantU32(c.word, kept);
    }
  }
}

TEST_F(MeshSegmentTest, ThroughTheTreeTheListedItemsGiveTheSameAnswers) {
  PlantTree({{0, 0, 1, 0}, {2, 0}});
  for (const SegmentCase& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hits(c.start, c.delta, m_.mesh), c.result);
  }
}

TEST_F(MeshSegmentTest, MaterialsWithFlag4000Or8000AreLeftOut) {
  struct Case {
    const char* name;
    uint16_t flags;
    uint32_t result;
  };
  const Case cases[] = {
      {"no flags", 0x0000, 1}, {"0x4000", 0x4000, 0}, {"0x8000", 0x8000, 0},
      {"0x2000", 0x2000, 1},   {"0xC000", 0xC000, 0},
  };
  for (const bool tree : {false, true}) {
    if (tree) PlantTree({{0, 0, 1, 0, 2, 0}});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (uint32_t k = 0; k < 3; ++k)
        PlantU16(materials_[k] + 2, c.flags);
      EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), c.result);  // the triangle
      EXPECT_EQ(Hits({5, 0, 3}, {0, 0, -6}, m_.mesh), c.result);        // the sphere
      EXPECT_EQ(Hits({9, 0, 0}, {0.5f, 0, 0}, m_.mesh), c.result);      // the box
    }
  }
}

TEST_F(MeshSegmentTest, NoMaterialAndNoSurfaceAreTested) {
  PlantU16(materials_[0] + 2, 0xC000);
  PlantU32(surfaces_[0] + 4, 0xFFFFFFFF);  // no material
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 1u);
  PlantU32(surfaces_[0] + 4, 0);  // a material of 0 counts as none
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 1u);
  PlantU32(triangles_ + 0, 0);  // a surface of 0: no material is looked up
  material_reads_.clear();
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 1u);
  EXPECT_TRUE(material_reads_.empty());
}

TEST_F(MeshSegmentTest, TheTreeStampsEachItemHandledAndTestsItOnce) {
  // The triangle listed by both leaves, the sphere by the first.
  PlantTree({{0, 0, 1, 0}, {0, 0}});
  EXPECT_EQ(Hits({-5, 5, 5}, {20, 0, 0}, m_.mesh), 0u);
  EXPECT_EQ(ReadU32(kStampAddress), 6u);
  EXPECT_EQ(Stamps(), (std::vector<uint32_t>{6, 6, 0, 0}));
  EXPECT_EQ(material_reads_, (std::vector<uint32_t>{surfaces_[0], surfaces_[1]}));
  // A hit returns at once and leaves its item's slot as it was.
  material_reads_.clear();
  EXPECT_EQ(Hits({5, 0, 3}, {0, 0, -6}, m_.mesh), 1u);
  EXPECT_EQ(ReadU32(kStampAddress), 7u);
  EXPECT_EQ(Stamps(), (std::vector<uint32_t>{7, 6, 0, 0}));
  // An excluded element is stamped too.
  PlantU16(materials_[0] + 2, 0x8000);
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 0u);
  EXPECT_EQ(Stamps(), (std::vector<uint32_t>{8, 8, 0, 0}));
}

TEST_F(MeshSegmentTest, TreeItemsOutsideTheMeshArePassedOver) {
  // Part 9 (past the four parts), element 2 of the sphere part (it has one), the kind-5 part
  // (item 3, handled without a test and stamped), then the triangle.
  PlantTree({{9, 0, 1, 2, 3, 0, 0, 0}});
  PlantU16(tree_ + 4, 4);
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 1u);
  EXPECT_EQ(Stamps(), (std::vector<uint32_t>{0, 0, 0, 6}));
  // Item numbers past the tree's item count are passed over.
  PlantU16(tree_ + 4, 0);
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 0u);
}

TEST_F(MeshSegmentTest, CornersAndCentresPastTheVerticesAreMisses) {
  PlantU16(m_.mesh + 0, 3);  // only the triangle's vertices remain
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 1u);
  EXPECT_EQ(Hits({5, 0, 3}, {0, 0, -6}, m_.mesh), 0u);
  EXPECT_EQ(Hits({9, 0, 0}, {0.5f, 0, 0}, m_.mesh), 0u);
  PlantU16(m_.mesh + 0, 2);
  EXPECT_EQ(Hits({0.5f, 0.5f, 1}, {0, 0, -2}, m_.mesh), 0u);
}

class DynamicMeshSegmentTest : public MeshSegmentTest {
 protected:
  // The same geometry in a dynamic mesh: +0 positions, +16 kinds, +20 parts, +36 vertex count,
  // +38 part count; its triangle part (80 bytes): +4 count, +12 triangles, +20 face normals.
  void SetUp() override {
    MeshSegmentTest::SetUp();
    dynamic_ = Take(92);
    const uint32_t part = Take(80);
    PlantU32(part + 0, 0xDEAD0000);  // not read
    PlantU16(part + 4, 1);
    PlantU32(part + 12, ReadU32(triangles_ + 4));
    PlantU32(part + 20, ReadU32(triangles_ + 8));
    const uint32_t parts = Take(16);
    PlantU32(parts + 0, part);
    PlantU32(parts + 4, spheres_);
    PlantU32(parts + 8, boxes_);
    PlantU32(parts + 12, Take(16));
    PlantU32(dynamic_ + 0, m_.vertices);
    PlantU32(dynamic_ + 16, m_.kinds);
    PlantU32(dynamic_ + 20, parts);
    PlantU16(dynamic_ + 36, 6);
    PlantU16(dynamic_ + 38, 4);
  }
  uint32_t DynamicHits(const std::vector<float>& start, const std::vector<float>& delta) {
    PlantVertices(kStart, {start});
    PlantVertices(kDelta, {delta});
    return kSegmentHitsDynamicMesh(kStart, kDelta, dynamic_);
  }
  uint32_t dynamic_ = 0;
};

TEST_F(DynamicMeshSegmentTest, WalksEveryPartWithNoExclusion) {
  for (uint32_t k = 0; k < 3; ++k)
    PlantU16(materials_[k] + 2, 0xC000);
  for (const SegmentCase& c : kSegmentCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DynamicHits(c.start, c.delta), c.result);
  }
  EXPECT_TRUE(material_reads_.empty());
}

TEST_F(DynamicMeshSegmentTest, NoPartsReadsNoPartArray) {
  PlantU16(dynamic_ + 38, 0);
  PlantU32(dynamic_ + 16, 0);
  PlantU32(dynamic_ + 20, 0);
  EXPECT_EQ(DynamicHits({0.5f, 0.5f, 1}, {0, 0, -2}), 0u);
  PlantU16(dynamic_ + 38, 0x8000);  // negative
  EXPECT_EQ(DynamicHits({0.5f, 0.5f, 1}, {0, 0, -2}), 0u);
}

}  // namespace
}  // namespace tavo::render::collision
