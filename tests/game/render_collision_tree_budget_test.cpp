// The collision tree build's bound on ordinary and hostile meshes: a level-sized height field
// gets the tree of the build's rule (every leaf holds at most the allowed items or lies at the
// largest depth), while a mesh whose items every box holds stops dividing within the bound's
// leaf references.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render/collision/tree/tree_internal.h"
#include "render_collision_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

class CollisionTreeBudgetTest : public CollisionMeshTest {
 protected:
  struct Leaves {
    int64_t references = 0;        // items listed by all leaves together
    int32_t most_above_depth = 0;  // the most items of a leaf above the largest depth
    int32_t count = 0;
    int32_t deepest = 0;
  };

  void Walk(uint32_t node, int32_t depth, int32_t max_depth, Leaves& out) {
    ASSERT_NE(node, 0u);
    const uint32_t children = ReadU32(node + 24);
    if (children != 0) {
      for (uint32_t k = 0; k < 8; ++k)
        Walk(ReadU32(children + 4 * k), depth + 1, max_depth, out);
      return;
    }
    const uint32_t items = ReadU32(node + 28);
    const int32_t n = items == 0 ? 0 : ReadU16(items);
    out.references += n;
    out.count += 1;
    if (depth > out.deepest) out.deepest = depth;
    if (depth < max_depth && n > out.most_above_depth) out.most_above_depth = n;
  }

  Leaves TreeLeaves(uint32_t mesh, int32_t max_depth) {
    Leaves leaves;
    const uint32_t tree = ReadU32(mesh + 20);
    EXPECT_NE(tree, 0u);
    if (tree != 0) Walk(ReadU32(tree), 1, max_depth, leaves);
    return leaves;
  }
};

// cells x cells unit cells, two triangles each, over a rolling height.
TEST_F(CollisionTreeBudgetTest, ALevelSizedHeightFieldGetsTheWholeTree) {
  constexpr int kCells = 100;
  constexpr int kSide = kCells + 1;
  std::vector<std::vector<float>> v;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      v.push_back({static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(3.0 * std::sin(0.21 * x) * std::cos(0.17 * y) +
                                      0.5 * std::sin(0.9 * x + 0.7 * y))});
  std::vector<std::vector<uint16_t>> triangles;
  for (int y = 0; y < kCells; ++y)
    for (int x = 0; x < kCells; ++x) {
      const auto a = static_cast<uint16_t>(y * kSide + x);
      triangles.push_back({a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + kSide + 1)});
      triangles.push_back(
          {a, static_cast<uint16_t>(a + kSide + 1), static_cast<uint16_t>(a + kSide)});
    }
  const PlantedMesh m = PlantMesh(v, 1);
  PlantTrianglePart(m, 0, triangles, FaceNormals(v, triangles));
  ASSERT_EQ(collision::kBuildCollisionTree(m.mesh, 16, 8, 8), 0u);
  const Leaves leaves = TreeLeaves(m.mesh, 8);
  EXPECT_LE(leaves.most_above_depth, 16);
  EXPECT_LE(leaves.references, 64 * 20000);
  EXPECT_GT(leaves.count, 20000 / 16);
}

// Every box holds every element (they all sit at one point), so no division ever thins a list: the
// root's division is let through (its children each keep all 100), its children's would be the
// second such division in a row, and they stay leaves.
TEST_F(CollisionTreeBudgetTest, ItemsThatEveryBoxHoldsStopAfterOneDivisionThatThinsNothing) {
  constexpr int kItems = 100;
  const PlantedMesh m = PlantMesh({{1, 2, 3}}, 1);
  PlantBoxPart(m, 0, std::vector<std::pair<uint16_t, uint16_t>>(kItems, {0, 0}));
  ASSERT_EQ(collision::kBuildCollisionTree(m.mesh, 0, 1, 32767), 0u);
  const Leaves leaves = TreeLeaves(m.mesh, 32767);
  EXPECT_EQ(leaves.most_above_depth, kItems);  // leaves refused division hold every item
  EXPECT_EQ(leaves.count, 8);
  EXPECT_EQ(leaves.deepest, 2);
  EXPECT_EQ(leaves.references, 8 * kItems);
}

// Three vertices carrying thousands of triangles (as hostile data may hold them). The same
// triangle 18,677 times: every child of the root keeps all of them, so the root stays a leaf after
// its children's tests. Every choice of corners in turn (the triangle, its edges and its corners,
// each many times): dividing along the edges thins the lists a little at every level, and the
// build's item-box tests stay within the root's and the bound proportional to items and depth.
TEST_F(CollisionTreeBudgetTest, ThreeVerticesCarryingThousandsOfTrianglesStayWithinTheTestBound) {
  const std::vector<std::vector<float>> v = {{0, 0, 0}, {10, 1, 0}, {2, 9, 5}};
  struct Case {
    const char* name;
    int items;
    bool every_choice;
  };
  const Case cases[] = {{"the same triangle", 18677, false},
                        {"every choice of corners", 1500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint16_t>> triangles;
    for (int t = 0; t < c.items; ++t) {
      const int choice = c.every_choice ? t % 27 : 5;  // corners 0, 1, 2 (in base 3)
      triangles.push_back({static_cast<uint16_t>(choice / 9), static_cast<uint16_t>(choice / 3 % 3),
                           static_cast<uint16_t>(choice % 3)});
    }
    const PlantedMesh m = PlantMesh(v, 1);
    PlantTrianglePart(m, 0, triangles, FaceNormals(v, triangles));
    ASSERT_EQ(collision::kBuildCollisionTree(m.mesh, 7, 3, 24), 0u);
    EXPECT_EQ(ReadU16(0x82C89B6C), 0);  // the depth counter
    const int64_t tests = collision::TreeItemTestsMade();
    const Leaves leaves = TreeLeaves(m.mesh, 24);
    if (c.every_choice) {
      EXPECT_LE(tests, c.items + collision::MostTreeDivisionTests(c.items, 24));
      EXPECT_GT(leaves.count, 8);  // it divides
    } else {
      EXPECT_EQ(tests, 9 * int64_t{c.items});  // the root's and its eight children's
      EXPECT_EQ(leaves.count, 1);
      EXPECT_EQ(leaves.most_above_depth, c.items);
    }
  }
}

}  // namespace
