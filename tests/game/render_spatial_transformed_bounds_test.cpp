// A mesh's box under a transform: the placed vertices (first vertex starting
// the box or not), the distance box, the sprites' cubes (radius from the
// descriptor's first pair and the largest scale, placed with the point
// transform or by rotation and scale), other kinds and vertices outside passing
// over, a null mesh; the union of two boxes' corners.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "game/render_spatial_fixture.h"
#include "support/log_capture.h"

namespace tavo::render::spatial::test {
namespace {

constexpr uint32_t kHalfConstant = 0x820056A8;
constexpr uint32_t kTransform = kScratch + 0x400;  // only passed on to the doubles
constexpr uint32_t kUpper = kScratch, kLower = kScratch + 0x20;

using V = std::vector<float>;

class TransformedBoundsTest : public SpatialTest {
 protected:
  void SetUp() override {
    SpatialTest::SetUp();
    PlantFloat(kHalfConstant, 0.5f);
    // The point transform adds (10, 20, 30); the direction transform doubles;
    // largest scale 2.
    RegisterDouble(engine::transform::kTransformPoint,
                   [this](Vec3Ptr out, engine::transform::TransformPtr t, Vec3Ptr p) {
                     EXPECT_EQ(t.address(), kTransform);
                     ++points_;
                     const V v = ReadFloats(p.address(), 3);
                     Plant(out.address(), {v[0] + 10, v[1] + 20, v[2] + 30});
                   });
    RegisterDouble(engine::transform::kTransformDirection,
                   [this](Vec3Ptr out, engine::transform::TransformPtr, Vec3Ptr p) {
                     ++directions_;
                     const V v = ReadFloats(p.address(), 3);
                     Plant(out.address(), {2 * v[0], 2 * v[1], 2 * v[2]});
                   });
    RegisterDouble(engine::transform::kGetTransformMaxScale,
                   [this](engine::transform::TransformPtr) {
                     ++scales_;
                     return 2.0f;
                   });
  }
  void Plant(uint32_t at, const V& v) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantFloat(at + 4 * k, v[k]);
  }
  void Corners(const V& upper, const V& lower) {
    Plant(kUpper, upper);
    Plant(kLower, lower);
  }
  V Upper() const { return ReadFloats(kUpper, 3); }
  V Lower() const { return ReadFloats(kLower, 3); }
  void Run(uint32_t mesh, uint32_t radius_mode, uint32_t initialise) {
    ComputeMeshBoxUnderTransform(Mesh(mesh), engine::transform::TransformPtr(kTransform),
                                 Vec3Ptr(kUpper), Vec3Ptr(kLower), radius_mode, initialise);
  }
  // A sprite list in slot with one sprite at vertex whose descriptor's first
  // pair is (ax, ay) (the second pair and the sprite's scale are not read).
  void PlantSprite(uint32_t mesh, uint32_t slot, float ax, float ay, uint16_t vertex) {
    const uint32_t descriptor = Take(20), a = Take(8), b = Take(8);
    PlantFloat(a, ax);
    PlantFloat(a + 4, ay);
    PlantFloat(b, 100);
    PlantFloat(b + 4, 100);
    PlantU32(descriptor + 12, a);
    PlantU32(descriptor + 16, b);
    const uint32_t header = PlantPart(mesh, slot, 3, 16);
    const uint32_t sprite = Take(44);
    PlantU32(sprite, descriptor);
    PlantFloat(sprite + 4, 50);
    PlantFloat(sprite + 8, 50);
    PlantU16(sprite + 40, vertex);
    PlantU32(header, sprite);
    PlantU16(header + 4, 1);
  }
  int points_ = 0, directions_ = 0, scales_ = 0;
};

TEST_F(TransformedBoundsTest, PlacedVertices) {
  struct Case {
    const char* what;
    std::vector<V> vertices;
    uint32_t initialise;
    V upper, lower;  // before
    V expected_upper, expected_lower;
  };
  const std::vector<Case> cases = {
      {"one vertex starts the box",
       {{-10, -20, -30}},
       1,
       {9, 9, 9},
       {8, 8, 8},
       {0, 0, 0},
       {0, 0, 0}},
      {"grown",
       {{1, 2, 3}, {-1, 5, 0}, {0, 0, 9}},
       1,
       {0, 0, 0},
       {0, 0, 0},
       {11, 25, 39},
       {9, 20, 30}},
      {"inside a larger box",
       {{0, 0, 0}, {1, 1, 1}},
       0,
       {50, 50, 50},
       {-5, -5, -5},
       {50, 50, 50},
       {-5, -5, -5}},
      {"extending a box", {{0, 0, 0}}, 0, {10, 0, 40}, {11, 19, 29}, {10, 20, 40}, {10, 19, 29}},
  };
  for (const Case& c : cases) {
    const uint32_t mesh = PlantMesh(static_cast<int16_t>(c.vertices.size()), 0);
    for (uint32_t i = 0; i < c.vertices.size(); ++i)
      PlantVertex(mesh, i, c.vertices[i][0], c.vertices[i][1], c.vertices[i][2]);
    Corners(c.upper, c.lower);
    Run(mesh, 0, c.initialise);
    EXPECT_EQ(Upper(), c.expected_upper) << c.what;
    EXPECT_EQ(Lower(), c.expected_lower) << c.what;
  }
}

TEST_F(TransformedBoundsTest, DistanceBoxIgnoresTheTransform) {
  const uint32_t mesh = PlantMesh(2, 0);
  PlantVertex(mesh, 0, 3, 4, 0);  // length 5
  PlantVertex(mesh, 1, 0, 0, 2);  // inside
  Corners({1, 1, 1}, {1, 1, 1});
  Run(mesh, 1, 1);
  EXPECT_EQ(Upper(), (V{5, 5, 5}));
  EXPECT_EQ(Lower(), (V{-5, -5, -5}));
  EXPECT_EQ(points_ + directions_ + scales_, 0);
  // Without the start: only where -L or L reaches past the corners.
  Corners({7, 1, 7}, {-1, -7, -7});
  Run(mesh, 2, 0);
  EXPECT_EQ(Upper(), (V{7, 5, 7}));
  EXPECT_EQ(Lower(), (V{-5, -7, -7}));
  // The length sums x*x, then y*y and z*z fused (1595.5421 unfused or summed from z).
  PlantVertex(mesh, 0, 882.611328125f, 340.9609375f, 1284.716796875f);
  Run(mesh, 1, 1);
  EXPECT_EQ(Upper(), (V{1595.5419921875f, 1595.5419921875f, 1595.5419921875f}));
}

TEST_F(TransformedBoundsTest, NoVerticesLeavesTheCornersEvenWhenStarting) {
  const uint32_t mesh = PlantMesh(0, 0);
  Corners({1, 2, 3}, {-1, -2, -3});
  Run(mesh, 0, 1);
  EXPECT_EQ(Upper(), (V{1, 2, 3}));
  EXPECT_EQ(Lower(), (V{-1, -2, -3}));
}

// Vertices move a corner only where they are strictly beyond it, sprites wherever they are not
// within it: corners holding NaN stay NaN over the vertex and take the sprite's cube.
TEST_F(TransformedBoundsTest, SpritesReplaceCornersThatCompareUnordered) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const uint32_t mesh = PlantMesh(1, 1);
  PlantVertex(mesh, 0, 0, 3, 4);
  Corners({nan, nan, nan}, {nan, nan, nan});
  Run(mesh, 0, 0);
  EXPECT_TRUE(std::isnan(Upper()[0]) && std::isnan(Lower()[2]));
  PlantSprite(mesh, 0, 3, 4, 0);
  Run(mesh, 0, 0);
  EXPECT_EQ(Upper(), (V{15, 28, 39}));
  EXPECT_EQ(Lower(), (V{5, 18, 29}));
}

// The pair's length is the square root of y*y fused onto x*x rounded: for (0.939, 2.888) it is
// 0x1.84b676p+1 (x*x fused onto y*y gives one unit in the last place less); with h = 1/2 and
// scale 2 that is the radius, around a vertex placed at the origin.
TEST_F(TransformedBoundsTest, SpriteRadiusSumsTheSquaresFromX) {
  const uint32_t mesh = PlantMesh(1, 1);
  PlantVertex(mesh, 0, -10, -20, -30);
  PlantSprite(mesh, 0, 0.939f, 2.888f, 0);
  Run(mesh, 0, 1);
  const float r = 0x1.84b676p+1f;
  EXPECT_EQ(Upper(), (V{r, r, r}));
  EXPECT_EQ(Lower(), (V{-r, -r, -r}));
}

TEST_F(TransformedBoundsTest, SpritesAddCubesOfTheirScaledRadius) {
  // r = h * |(3, 4)| * 2 = 5 around the sprite's placed vertex.
  const uint32_t mesh = PlantMesh(1, 1);
  PlantVertex(mesh, 0, 0, 3, 4);
  PlantSprite(mesh, 0, 3, 4, 0);
  Corners({0, 0, 0}, {0, 0, 0});
  Run(mesh, 0, 1);  // vertex and sprite at (10, 23, 34)
  EXPECT_EQ(Upper(), (V{15, 28, 39}));
  EXPECT_EQ(Lower(), (V{5, 18, 29}));
  EXPECT_EQ(scales_, 1);
  EXPECT_EQ(points_, 2);
  EXPECT_EQ(directions_, 0);
  // The distance box: corners +-5, the sprite at (0, 6, 8) by rotation and
  // scale; a value equal to a corner is taken as well.
  Run(mesh, 1, 1);
  EXPECT_EQ(Upper(), (V{5, 11, 13}));
  EXPECT_EQ(Lower(), (V{-5, -5, -5}));
  EXPECT_EQ(scales_, 2);
  EXPECT_EQ(directions_, 1);
}

TEST_F(TransformedBoundsTest, OnlySpriteListsAndVerticesInsideTheMeshCount) {
  const uint32_t mesh = PlantMesh(1, 4);
  PlantVertex(mesh, 0, 0, 0, 0);
  const uint32_t spheres = PlantPart(mesh, 0, 7, 8);  // a vertex sphere of radius 100
  const uint32_t element = Take(12);
  PlantFloat(element, 100);
  PlantU32(spheres, element);
  PlantU16(spheres + 4, 1);
  PlantPart(mesh, 1, 1, 80);
  PlantSprite(mesh, 2, 30, 40, 1);  // at a vertex outside the mesh
  Corners({0, 0, 0}, {0, 0, 0});
  Run(mesh, 0, 1);
  EXPECT_EQ(Upper(), (V{10, 20, 30}));
  EXPECT_EQ(Lower(), (V{10, 20, 30}));
  EXPECT_EQ(points_, 1);
}

TEST_F(TransformedBoundsTest, NullMeshRaisesTheAssertion) {
  tavo::test::LogCapture log;
  Corners({1, 2, 3}, {0, 0, 0});
  Run(0, 0, 1);
  EXPECT_TRUE(log.Contains("tw/td trap hit (type 22)"));
  EXPECT_EQ(Upper(), (V{1, 2, 3}));
  EXPECT_EQ(points_, 0);
}

TEST_F(TransformedBoundsTest, MergeBoxCorners) {
  const uint32_t a = kScratch + 0x40, b = a + 12, c = a + 24, d = a + 36;
  Plant(a, {1, 0, 0});
  Plant(b, {0, 2, 0});
  Plant(c, {0, 0, 3});
  Plant(d, {-1, -1, -1});
  MergeBoxCorners(Vec3Ptr(kUpper), Vec3Ptr(kLower), Vec3Ptr(a), Vec3Ptr(b), Vec3Ptr(c), Vec3Ptr(d));
  EXPECT_EQ(Upper(), (V{1, 2, 3}));
  EXPECT_EQ(Lower(), (V{-1, -1, -1}));
  // The union of a box with another into its own corners.
  Plant(a, {1, 1, 1});
  Plant(b, {0, 0, 0});
  Plant(c, {3, 0.5f, 2});
  Plant(d, {2, -1, 1});
  MergeBoxCorners(Vec3Ptr(a), Vec3Ptr(b), Vec3Ptr(a), Vec3Ptr(b), Vec3Ptr(c), Vec3Ptr(d));
  EXPECT_EQ(ReadFloats(a, 3), (V{3, 1, 2}));
  EXPECT_EQ(ReadFloats(b, 3), (V{0, -1, 0}));
}

}  // namespace
}  // namespace tavo::render::spatial::test
