// The collision tree build looks for a node's items and vertices among its parent's only: the
// tree it builds must be, node by node, the tree of the build's steps asked of the whole mesh at
// every node (the item collection and split point entries, which test every item and vertex).
// Meshes: a height field with spheres and boxes, a soup of triangles of every size, and meshes
// whose split points leave their boxes (vertices on one face, a NaN vertex), where a child's box
// does not nest in its parent's.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render/collision/tree/candidates.h"
#include "render_collision_mesh_fixture.h"

namespace {

namespace collision = tavo::render::collision;

constexpr uint32_t kScratchPointer = 0x82C89B4C;
constexpr uint32_t kDepthCounter = 0x82C89B6C;
constexpr uint32_t kReferenceScratch = 0x82380000;  // the reference build's scratch list
constexpr uint32_t kCounter = 0x82381000;
constexpr uint32_t kSplit = 0x82381010;
constexpr uint32_t kOctants = 0x82381100;  // one 24-byte box per level

using Points = std::vector<std::vector<float>>;
using Triangles = std::vector<std::vector<uint16_t>>;

class CollisionTreeListsTest : public CollisionMeshTest {
 protected:
  struct Build {
    int16_t max_items, min_items, max_depth;
  };

  // The node as words: its box, then for a leaf 0 and its list's bytes (1 when it has none), for
  // an inner node 2 and each child in octant order.
  void Flatten(uint32_t node, std::vector<uint32_t>& out) {
    ASSERT_NE(node, 0u);
    for (uint32_t k = 0; k < 6; ++k)
      out.push_back(ReadU32(node + 4 * k));
    const uint32_t children = ReadU32(node + 24);
    const uint32_t items = ReadU32(node + 28);
    if (children != 0) {
      out.push_back(2);
      for (uint32_t k = 0; k < 8; ++k)
        Flatten(ReadU32(children + 4 * k), out);
      return;
    }
    if (items == 0) {
      out.push_back(1);
      return;
    }
    out.push_back(0);
    uint32_t at = items + 2;
    for (uint32_t n = 0; n < 2u * ReadU16(items); ++n)
      at += (ReadU8(at) & 0x80) != 0 ? 2 : 1;
    for (uint32_t b = items; b < at; ++b)
      out.push_back(ReadU8(b));
  }

  // The build's steps with the whole-mesh entries, flattened as above.
  void Reference(uint32_t mesh, uint32_t min, uint32_t max, int depth, const Build& build,
                 std::vector<uint32_t>& out) {
    for (uint32_t k = 0; k < 6; ++k)
      out.push_back(ReadU32((k < 3 ? min : max) + 4 * (k % 3)));
    const uint16_t n = collision::kCollectItemsInBox(mesh, 0, min, max, kCounter);
    if (static_cast<int16_t>(n) > build.max_items && depth < build.max_depth) {
      out.push_back(2);
      collision::kComputeSplitPoint(mesh, min, max, kSplit + 12 * static_cast<uint32_t>(depth));
      const uint32_t box = kOctants + 24 * static_cast<uint32_t>(depth);
      for (int16_t k = 0; k < 8; ++k) {
        collision::kOctantBox(box, box + 12, min, max, kSplit + 12 * static_cast<uint32_t>(depth),
                              k);
        Reference(mesh, box, box + 12, depth + 1, build, out);
      }
      return;
    }
    if (n == 0) {
      out.push_back(1);
      return;
    }
    out.push_back(0);
    const uint32_t length = 2u * n + ReadU16(kCounter) + 1;
    for (uint32_t b = 0; b < length; ++b)
      out.push_back(ReadU8(kReferenceScratch + b));
  }

  // Builds the mesh's tree and expects it to be the reference tree.
  void ExpectTreeOfWholeMeshSteps(const PlantedMesh& m, const Build& build) {
    ASSERT_EQ(
        collision::kBuildCollisionTree(m.mesh, build.max_items, build.min_items, build.max_depth),
        0u);
    const uint32_t tree = ReadU32(m.mesh + 20);
    ASSERT_NE(tree, 0u);
    std::vector<uint32_t> built;
    Flatten(ReadU32(tree), built);

    PlantU32(kScratchPointer, kReferenceScratch);
    PlantU16(kDepthCounter, 0);
    std::vector<uint32_t> reference;
    Reference(m.mesh, tree + 12, tree + 24, 1, build, reference);
    ASSERT_EQ(built.size(), reference.size());
    EXPECT_EQ(built, reference);
    EXPECT_EQ(built[6], 2u) << "the mesh is meant to divide";
  }
};

TEST_F(CollisionTreeListsTest, HeightFieldWithSpheresAndBoxes) {
  constexpr int kSide = 21;
  Points v;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      v.push_back({static_cast<float>(x) * 0.7f, static_cast<float>(y) * 0.9f,
                   static_cast<float>(2.0 * std::sin(0.4 * x) * std::cos(0.3 * y))});
  const auto first_extra = static_cast<uint16_t>(v.size());
  for (const std::vector<float>& p : {std::vector<float>{3, 4, 1},
                                      {3.5f, 4.5f, 2},
                                      {9, 2, -1},
                                      {10, 3, 0.5f},
                                      {6, 12, 0},
                                      {7.25f, 13, 3}})
    v.push_back(p);
  Triangles low, high;
  for (int y = 0; y < kSide - 1; ++y)
    for (int x = 0; x < kSide - 1; ++x) {
      const auto a = static_cast<uint16_t>(y * kSide + x);
      const auto b = static_cast<uint16_t>(a + 1);
      const auto c = static_cast<uint16_t>(a + kSide + 1);
      const auto d = static_cast<uint16_t>(a + kSide);
      Triangles& part = y < (kSide - 1) / 2 ? low : high;
      part.push_back({a, b, c});
      part.push_back({a, c, d});
    }
  const PlantedMesh m = PlantMesh(v, 5);
  PlantTrianglePart(m, 0, low, FaceNormals(v, low));
  PlantSpherePart(m, 1, {{first_extra, 1.5f}, {static_cast<uint16_t>(first_extra + 4), 0.75f}});
  PlantTrianglePart(m, 3, high, FaceNormals(v, high));
  PlantBoxPart(m, 4,
               {{first_extra, static_cast<uint16_t>(first_extra + 1)},
                {static_cast<uint16_t>(first_extra + 2), static_cast<uint16_t>(first_extra + 3)},
                {static_cast<uint16_t>(first_extra + 4), static_cast<uint16_t>(first_extra + 5)}});
  ExpectTreeOfWholeMeshSteps(m, {8, 1, 8});
}

TEST_F(CollisionTreeListsTest, TrianglesOfEverySize) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-20.0f, 20.0f);
  std::uniform_real_distribution<float> near(-0.5f, 0.5f);
  Points v;
  Triangles triangles;
  for (int i = 0; i < 300; ++i) {
    const auto first = static_cast<uint16_t>(v.size());
    const std::vector<float> a{across(random), across(random), across(random)};
    v.push_back(a);
    if (i % 10 == 0) {  // a large one across much of the mesh
      v.push_back({across(random), across(random), across(random)});
      v.push_back({across(random), across(random), across(random)});
    } else {
      v.push_back({a[0] + near(random), a[1] + near(random), a[2]});
      v.push_back({a[0], a[1] + near(random), a[2] + near(random)});
    }
    triangles.push_back(
        {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
  }
  const PlantedMesh m = PlantMesh(v, 1);
  PlantTrianglePart(m, 0, triangles, FaceNormals(v, triangles));
  ExpectTreeOfWholeMeshSteps(m, {4, 1, 10});
}

// Split points that leave their box: a node whose vertices all lie on its upper face at a value
// whose mean rounds above it, and a NaN vertex that makes every split point NaN.
TEST_F(CollisionTreeListsTest, ChildBoxesThatDoNotNest) {
  struct Case {
    const char* name;
    float odd;          // the coordinate of the vertex that makes the case
    int16_t max_depth;  // a NaN box meets every item: shallow, within the build's size bound
  };
  for (const Case c :
       {Case{"face", 0.1f, 6}, Case{"nan", std::numeric_limits<float>::quiet_NaN(), 3}}) {
    SCOPED_TRACE(c.name);
    Points v;
    Triangles triangles;
    for (int i = 0; i < 40; ++i) {
      const float x = 0.1f * static_cast<float>(i % 7);
      const float y = 0.1f * static_cast<float>(i / 7);
      const auto first = static_cast<uint16_t>(v.size());
      // Every third triangle has its corners on the plane z = 0.1, the top of the mesh.
      const float z = i % 3 == 0 ? 0.1f : 0.1f * static_cast<float>(i % 3) - 0.2f;
      v.push_back({x, y, z});
      v.push_back({x + 0.1f, y, 0.1f});
      v.push_back({x, y + 0.1f, 0.1f});
      triangles.push_back(
          {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    }
    v.push_back({0.3f, 0.3f, c.odd});  // a vertex no triangle uses
    const PlantedMesh m = PlantMesh(v, 1);
    PlantTrianglePart(m, 0, triangles, FaceNormals(v, triangles));
    ExpectTreeOfWholeMeshSteps(m, {3, 1, c.max_depth});
  }
}

// Three vertices on a node's upper x face, which its parent's split put at 0.87: their mean
// rounds to the next float above, so the node's lower children reach one step past its box into
// its neighbour's, where a triangle has a corner exactly at that step. Looked for among the
// node's own candidates (where the triangle lies beyond the box) it would be missed.
TEST_F(CollisionTreeListsTest, AChildReachingPastItsParentFindsItsNeighboursItems) {
  constexpr float kFace = 0.87f;
  constexpr float kPastFace = 0x1.bd70a6p-1f;  // the float after 0.87: three 0.87s' mean
  constexpr float kBalance = 0x1.3d70ap+1f;    // makes the mesh's x mean 0.87 exactly
  const Points v{
      {kFace, 0, 0},   {kFace, 1, 1}, {kFace, 0.5f, 0.5f}, {kPastFace, 0.2f, 0.2f},
      {3, 0.3f, 0.2f}, {-1, 10, 9},   {-1, 9, 10},         {kBalance, 10, 10},
  };
  const Triangles beyond{{3, 4, 7}};
  const PlantedMesh m = PlantMesh(v, 2);
  PlantBoxPart(m, 0, {{0, 1}});
  PlantTrianglePart(m, 1, beyond, FaceNormals(v, beyond));
  ExpectTreeOfWholeMeshSteps(m, {0, 1, 3});
  // The premise: the root divides at x = 0.87 and its octant 0 at the float after it.
  const uint32_t octant = ReadU32(ReadU32(ReadU32(ReadU32(m.mesh + 20)) + 24));
  ASSERT_EQ(ReadFloat(octant + 12), kFace);
  const uint32_t lower = ReadU32(ReadU32(octant + 24));
  ASSERT_EQ(ReadFloat(lower + 12), kPastFace);
  // Its lower child lists the box and the triangle.
  ASSERT_NE(ReadU32(lower + 28), 0u);
  EXPECT_EQ(ReadU16(ReadU32(lower + 28)), 2);
}

// A lattice whose split points fall on its planes: floor and ceiling triangles flat on the mesh's
// faces, walls in the planes the nodes divide at, a triangle whose corners are one vertex, one on a
// line, corners at -0.0 on the minimum faces; then the same with a corner at infinity (whose node
// boxes reach it).
TEST_F(CollisionTreeListsTest, LatticeTrianglesOnTheNodesFaces) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const bool infinite : {false, true}) {
    SCOPED_TRACE(infinite ? "a corner at infinity" : "finite");
    Points v;
    const auto at = [&](float x, float y, float z) {
      v.push_back({x, y, z});
      return static_cast<uint16_t>(v.size() - 1);
    };
    Triangles triangles;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        // The floor at z = -0.0 where x is 0 (the minimum face), 0 elsewhere.
        const float floor = x == 0 ? -0.0f : 0.0f;
        triangles.push_back({at(fx, fy, floor), at(fx + 1, fy, 0), at(fx, fy + 1, floor)});
        if ((x + y) % 2 == 0)  // the ceiling
          triangles.push_back({at(fx, fy, 6), at(fx + 1, fy + 1, 6), at(fx, fy + 1, 6)});
      }
    for (int k = 0; k < 6; ++k) {  // walls at x = 3 and y = 3
      const auto f = static_cast<float>(k);
      triangles.push_back({at(3, f, 0), at(3, f + 1, 0), at(3, f, 6)});
      triangles.push_back({at(f, 3, 6), at(f + 1, 3, 6), at(f, 3, 0)});
    }
    const uint16_t centre = at(3, 3, 3);
    triangles.push_back({centre, centre, centre});                  // one point
    triangles.push_back({at(3, 3, 0), centre, at(3, 3, 6)});        // one line
    triangles.push_back({at(-0.0f, -0.0f, 2), at(0, 1, 2), at(-0.0f, 0, 4)});
    if (infinite) triangles.push_back({at(1, 1, 1), at(2, 1, 1), at(kInf, 2, 1)});
    const PlantedMesh m = PlantMesh(v, 1);
    PlantTrianglePart(m, 0, triangles, FaceNormals(v, triangles));
    ExpectTreeOfWholeMeshSteps(m, {3, 1, infinite ? int16_t{3} : int16_t{4}});
  }
}

// A child's scratch list written from its parent's findings whose words cover the two-byte number
// counter: the list is written as item by item, count 0 and counter 1 first, then each item's
// numbers, each two-byte number counting one more in the counter word as it then stands.
TEST_F(CollisionTreeListsTest, AScratchListOverTheCounterIsWrittenItemByItem) {
  constexpr uint32_t kList = kReferenceScratch;
  PlantU32(kScratchPointer, kList);
  collision::TreeItems items;
  const auto item = [](int16_t element) {
    return collision::TreeItem{1, 0, element, {0, 0, 0}, 0, 0.0f};
  };
  items.items = {item(5), item(6), item(200)};
  const std::vector<int32_t> meets{0, 1, 2};
  // The counter at list + 4: the second item's numbers land on it, the third's two-byte element
  // then counts one more from what they left there (6).
  EXPECT_EQ(collision::WriteScratchItems(items, meets, kList + 4), 3);
  const uint8_t expected[] = {0x00, 0x03, 0x00, 0x05, 0x00, 0x07, 0x00, 0x80, 0xC8};
  for (uint32_t b = 0; b < sizeof expected; ++b)
    EXPECT_EQ(ReadU8(kList + b), expected[b]) << "byte " << b;
  // Apart from the list, the same items count their one two-byte number from 1.
  EXPECT_EQ(collision::WriteScratchItems(items, meets, kCounter), 3);
  EXPECT_EQ(ReadU16(kCounter), 2);
  const uint8_t apart[] = {0x00, 0x03, 0x00, 0x05, 0x00, 0x06, 0x00, 0x80, 0xC8};
  for (uint32_t b = 0; b < sizeof apart; ++b)
    EXPECT_EQ(ReadU8(kList + b), apart[b]) << "byte " << b;
}

// The two predicates the narrowing rests on, on host values.
TEST(CollisionTreeListsPredicates, AChildBoxNestsOnlyWithinItsParentOnEveryAxis) {
  using collision::geometry::Point;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const Point parent_min{{0, 0, 0}};
  const Point parent_max{{4, 4, 4}};
  struct Case {
    const char* name;
    Point min, max;
    bool nests;
  };
  const Case cases[] = {
      {"inside", {{1, 1, 1}}, {{2, 2, 2}}, true},
      {"the parent itself", {{0, 0, 0}}, {{4, 4, 4}}, true},
      {"zero thickness on a face", {{4, 0, 0}}, {{4, 4, 4}}, true},
      {"below the minimum on z", {{1, 1, -0.5f}}, {{2, 2, 2}}, false},
      {"past the maximum on y", {{1, 1, 1}}, {{2, 4.5f, 2}}, false},
      {"turned inside out on x", {{3, 1, 1}}, {{2, 2, 2}}, false},
      {"a NaN corner", {{kNan, 1, 1}}, {{2, 2, 2}}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(collision::BoxNests(parent_min, parent_max, c.min, c.max), c.nests) << c.name;
}

TEST(CollisionTreeListsPredicates, OnlyTrianglesWithEveryCornerBeyondOneFaceAreLeftOut) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  collision::TreeItems items;
  items.triangle_rejection = true;
  items.vertices = {
      {{-1, 1, 1}},   {{-2, 2, 2}}, {{-0.5f, 3, 3}},  // 0-2: all below x
      {{5, 1, 1}},    {{6, 2, 2}},  {{7, 3, 3}},      // 3-5: all above x
      {{1, -1, 1}},   {{2, 1, -1}},                   // 6-7: below y, below z
      {{kNan, 1, 1}}, {{0, 1, 1}},                    // 8: NaN x; 9: on the minimum face
  };
  const auto triangle = [](uint16_t a, uint16_t b, uint16_t c) {
    return collision::TreeItem{1, 0, 0, {a, b, c}, 0, 0.0f};  // kind 1
  };
  items.items = {
      triangle(0, 1, 2),              // 0: out (below x)
      triangle(3, 4, 5),              // 1: out (above x)
      triangle(0, 1, 3),              // 2: across the box on x: in
      triangle(0, 6, 7),              // 3: each corner below a different face: in
      triangle(0, 1, 8),              // 4: a NaN corner sets no bit: in
      triangle(0, 1, 9),              // 5: a corner on the face: in
      {7, 1, 0, {0, 0, 0}, 0, 0.5f},  // 6: a sphere (kind 7) always goes to its test
  };
  const collision::geometry::Point min{{0, 0, 0}};
  const collision::geometry::Point max{{4, 4, 4}};
  std::vector<int32_t> kept;
  collision::NarrowTreeItems(items, nullptr, min, max, kept);
  EXPECT_EQ(kept, (std::vector<int32_t>{2, 3, 4, 5, 6}));
  // Narrowed from a list, only its items are looked at, in its order.
  const std::vector<int32_t> from{1, 2, 6};
  collision::NarrowTreeItems(items, &from, min, max, kept);
  EXPECT_EQ(kept, (std::vector<int32_t>{2, 6}));
  // Another function at the triangle-box entry: every item goes to it.
  items.triangle_rejection = false;
  collision::NarrowTreeItems(items, nullptr, min, max, kept);
  EXPECT_EQ(kept, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

// The one-pass narrowing for several boxes keeps, for each box, what the single-box narrowing
// keeps: boxes ordered, turned inside out, flat, with a NaN or infinite bound; triangles with
// corners on faces, NaN corners, infinite corners and zeros of either sign.
TEST(CollisionTreeListsPredicates, NarrowingForSeveralBoxesKeepsWhatEachBoxKeeps) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  collision::TreeItems items;
  items.triangle_rejection = true;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-3.0f, 7.0f);
  const float specials[] = {0.0f, -0.0f, 2.0f, 4.0f, kNan, kInf, -kInf};
  for (int v = 0; v < 300; ++v) {
    collision::geometry::Point p{{across(random), across(random), across(random)}};
    if (v % 5 == 0) p.c[v % 3] = specials[(v / 5) % 7];
    items.vertices.push_back(p);
  }
  for (uint16_t t = 0; t < 400; ++t) {
    const auto corner = [&] { return static_cast<uint16_t>(random() % items.vertices.size()); };
    items.items.push_back({1, 0, static_cast<int16_t>(t), {corner(), corner(), corner()}, 0, 0});
  }
  items.items.push_back({7, 1, 0, {0, 0, 0}, 0, 0.5f});  // a sphere: always kept
  using collision::geometry::Point;
  const std::pair<Point, Point> boxes[] = {
      {{{0, 0, 0}}, {{2, 2, 2}}},        {{{2, 2, 2}}, {{4, 4, 4}}},
      {{{0, 2, 0}}, {{2, 4, 2}}},        {{{3, 1, 1}}, {{2, 2, 2}}},     // inside out on x
      {{{1, 1, 1}}, {{1, 4, 4}}},        {{{kNan, 0, 0}}, {{2, 2, 2}}},  // flat; a NaN bound
      {{{-kInf, 0, 0}}, {{0, kInf, 4}}}, {{{-0.0f, -0.0f, 0}}, {{0, 0, 4}}},
  };
  std::vector<int32_t> from;
  for (int32_t i = 0; i < static_cast<int32_t>(items.items.size()); i += 2)
    from.push_back(i);
  for (const std::vector<int32_t>* listed : {static_cast<const std::vector<int32_t>*>(nullptr),
                                             static_cast<const std::vector<int32_t>*>(&from)}) {
    std::vector<int32_t> together[8];
    collision::NarrowedBox narrowed[8];
    for (size_t k = 0; k < 8; ++k)
      narrowed[k] = {boxes[k].first, boxes[k].second, &together[k]};
    collision::NarrowTreeItems(items, listed, narrowed, 8);
    for (size_t k = 0; k < 8; ++k) {
      // The single-box narrowing, written out: a triangle is left out when the three corners'
      // region codes share a bit.
      std::vector<int32_t> expected;
      const auto consider = [&](int32_t i) {
        const collision::TreeItem& item = items.items[static_cast<size_t>(i)];
        if (item.kind == 1) {
          uint32_t common = 0x3F;
          for (const uint16_t v : item.v) {
            uint32_t code = 0;
            for (int a = 0; a < 3; ++a) {
              const float x = items.vertices[v].c[a];
              if (x < boxes[k].first.c[a]) {
                code |= 1u << (2 * a);
              } else if (x > boxes[k].second.c[a]) {
                code |= 2u << (2 * a);
              }
            }
            common &= code;
          }
          if (common != 0) return;
        }
        expected.push_back(i);
      };
      if (listed == nullptr) {
        for (int32_t i = 0; i < static_cast<int32_t>(items.items.size()); ++i)
          consider(i);
      } else {
        for (const int32_t i : from)
          consider(i);
      }
      EXPECT_EQ(together[k], expected) << "box " << k << (listed ? " from a list" : "");
      std::vector<int32_t> alone;
      collision::NarrowTreeItems(items, listed, boxes[k].first, boxes[k].second, alone);
      EXPECT_EQ(alone, expected) << "box " << k << (listed ? " from a list" : "");
    }
  }
}

}  // namespace
