// Triangle against box tests: the face rectangle tests, the edge-plane code of
// a point (unit and weighted boxes), the crossing of a line with masked faces,
// and the triangle-box test by stage (a vertex inside or on the box, one face
// plane, one edge plane, an edge through a face, a triangle slicing through the
// box, a diagonal parallel to the plane, a triangle beyond a corner).
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

// The unit box [0, 1]^3 with its minimum at kP2 and its maximum at kP3.
class TriangleBoxTest : public CollisionPrimitiveTest {
 protected:
  void SetUp() override {
    CollisionPrimitiveTest::SetUp();
    PlantVec(kP2, {0, 0, 0});
    PlantVec(kP3, {1, 1, 1});
  }
};

TEST_F(TriangleBoxTest, FaceRectanglesIgnoreTheirThirdAxis) {
  struct Case {
    Vec p;
    uint32_t xy, yz, xz;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f}, 1, 1, 1},
      {{0, 0, 0}, 1, 1, 1},
      {{1, 1, 1}, 1, 1, 1},
      {{0.5f, 0.5f, 5}, 1, 0, 0},
      {{5, 0.5f, 0.5f}, 0, 1, 0},
      {{0.5f, -1, 0.5f}, 0, 0, 1},
      {{-0.0001f, 0.5f, 0.5f}, 0, 1, 0},
      {{NAN, NAN, NAN}, 1, 1, 1},
      {{0.5f, 1.5f, NAN}, 0, 0, 1},
      {{2, 2, 2}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << "," << c.p[2]);
    PlantVec(kP0, c.p);
    EXPECT_EQ(kPointInBoxXY(kP0, kP2, kP3), c.xy);
    EXPECT_EQ(kPointInBoxYZ(kP0, kP2, kP3), c.yz);
    EXPECT_EQ(kPointInBoxXZ(kP0, kP2, kP3), c.xz);
  }
  // A box flat on z contains exactly the points of its z on the x-z and y-z
  // rectangles.
  PlantVec(kP4, {1, 1, 0.5f});
  PlantVec(kP1, {0, 0, 0.5f});
  PlantVec(kP0, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(kPointInBoxXZ(kP0, kP1, kP4), 1u);
  PlantVec(kP0, {0.5f, 0.5f, 0.50001f});
  EXPECT_EQ(kPointInBoxXZ(kP0, kP1, kP4), 0u);
  EXPECT_EQ(kPointInBoxXY(kP0, kP1, kP4), 1u);
}

TEST_F(TriangleBoxTest, EdgePlaneCodes) {
  struct Case {
    const char* what;
    Vec min, max, p;
    uint32_t code;
  };
  // Unit box, weights (1, 1, 1): bit 0x001 x + y > 2, 0x002 x - y > 1, 0x004 y
  // - x > 1, 0x008 x + y < 0, and the same for (x, z) from 0x010 and (y, z)
  // from 0x100.
  const Case cases[] = {
      {"inside", {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 0},
      {"a corner lies on its planes", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 0},
      {"beyond a face only", {0, 0, 0}, {1, 1, 1}, {1.5f, 0.5f, 0.5f}, 0},
      {"beyond the upper x-y edge", {0, 0, 0}, {1, 1, 1}, {2, 2, 0.5f}, 0x331},
      {"beyond the lower x-y edge", {0, 0, 0}, {1, 1, 1}, {-1, -1, 0.5f}, 0xCC8},
      {"a NaN", {0, 0, 0}, {1, 1, 1}, {NAN, NAN, NAN}, 0},
      // Box [0, 2] x [0, 1] x [0, 1], weights (2, 1, 1): 0x001 2x + y > 5
      // (6.5), 0x010 2x + z > 5 (5.5), 0x020 2x - z > 4 (4.5); 0x002 2x - y
      // = 3.5 and 0x100 y + z = 2 do not exceed.
      {"a wide box", {0, 0, 0}, {2, 1, 1}, {2.5f, 1.5f, 0.5f}, 0x031},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.p);
    PlantVec(kP1, c.min);
    PlantVec(kP4, c.max);
    const Vec e{c.max[0] - c.min[0], c.max[1] - c.min[1], c.max[2] - c.min[2]};
    PlantVec(kP5, e);
    PlantVec(kOutNormal, {-e[0], -e[1], -e[2]});
    EXPECT_EQ(kPointBoxEdgeOutcode(kP0, kP1, kP4, kP5, kOutNormal), c.code);
  }
}

TEST_F(TriangleBoxTest, LineAgainstMaskedFaces) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t mask;
    uint32_t crosses;
    Vec out;  // the last point tried
  };
  const Case cases[] = {
      // t = (0 - -1) / 2 = 0.5.
      {"through the x minimum face", {-1, 0.5f, 0.5f}, {2, 0, 0}, 1, 1, {0, 0.5f, 0.5f}},
      {"through the x maximum face", {-1, 0.5f, 0.5f}, {2, 0, 0}, 2, 1, {1, 0.5f, 0.5f}},
      {"through the y minimum face", {0.5f, -1, 0.5f}, {0, 2, 0}, 4, 1, {0.5f, 0, 0.5f}},
      // t = (1 - 2) / -4 = 0.25.
      {"through the z maximum face", {0.5f, 0.5f, 2}, {0, 0, -4}, 32, 1, {0.5f, 0.5f, 1}},
      // x face at t = 0.25 gives y = 2, outside; the y maximum face at t = 0.5
      // gives x = 1, on
      // the rectangle's border.
      {"the second face, on its border", {-1, 3, 0.5f}, {4, -4, 0}, 1 | 8, 1, {1, 1, 0.5f}},
      // x face at t = 1: y = 2.5; y face at t = 4: x = 3. Neither; the point is
      // the last tried.
      {"both faces missed", {-1, 3, 0.5f}, {1, -0.5f, 0}, 1 | 8, 0, {3, 1, 0.5f}},
      // The y face at t = 2 lies beyond the segment's end: the line still
      // crosses it.
      {"the line past the end", {-1, 3, 0.5f}, {1, -1, 0}, 8, 1, {1, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetOutputs();
    PlantVec(kP0, c.s);
    PlantVec(kP4, c.d);
    EXPECT_EQ(kSegmentCrossesBoxFace(kP0, kP1, kP4, kP2, kP3, c.mask, kOutPoint), c.crosses);
    EXPECT_EQ(ReadVec(kOutPoint), c.out);
  }
  // No face bit (edge-plane bits only): nothing tried, nothing written.
  ResetOutputs();
  PlantVec(kP0, {-1, 0.5f, 0.5f});
  PlantVec(kP4, {2, 0, 0});
  EXPECT_EQ(kSegmentCrossesBoxFace(kP0, kP1, kP4, kP2, kP3, 0xFFFFFF00u | 64 | 128, kOutPoint), 0u);
  EXPECT_TRUE(VecUntouched(kOutPoint));
}

TEST_F(TriangleBoxTest, TriangleAgainstBoxByStage) {
  struct Case {
    const char* what;
    Vec a, b, c, n;
    uint32_t overlap;
    bool out_written;
    Vec out;
  };
  const Case cases[] = {
      {"a vertex inside", {0.5f, 0.5f, 0.5f}, {5, 5, 5}, {5, 0, 5}, {1, -1, 0}, 1, false, {}},
      {"a vertex on a face", {5, 0, 0}, {5, 1, 0}, {1, 0.5f, 0.5f}, {0, 0, 1}, 1, false, {}},
      {"beyond the x maximum plane", {2, 0, 0}, {3, 1, 0}, {2, 0, 1}, {0, 0, 1}, 0, false, {}},
      // Beyond the faces x = 1 and y = 1 in turn, but all beyond the plane x +
      // y = 2.
      {"beyond one edge plane",
       {1.5f, 0.8f, 0.5f},
       {0.8f, 1.5f, 0.5f},
       {1.2f, 1.2f, 0.5f},
       {0, 0, 1},
       0,
       false,
       {}},
      // On the plane x + y + z = 3.2, beyond the corner (1, 1, 1) only: every
      // diagonal crossing lies outside [0, 1], so no point is tried.
      {"beyond a corner plane only",
       {1.6f, 0.8f, 0.8f},
       {0.8f, 1.6f, 0.8f},
       {0.8f, 0.8f, 1.6f},
       {1, 1, 1},
       0,
       false,
       {}},
      // The edge from (-1, .5, .5) to (2, .5, .5) crosses the face x = 0 at t =
      // 1/3.
      {"an edge through a face",
       {-1, 0.5f, 0.5f},
       {2, 0.5f, 0.5f},
       {-1, 0.5f, 3},
       {0, -1, 0},
       1,
       true,
       {0, 0.5f, 0.5f}},
      // The plane x + y + z = 1.5, all edges outside the box: the first
      // diagonal at t = 0.5.
      {"slicing through",
       {-10, -10, 21.5f},
       {21.5f, -10, -10},
       {-10, 21.5f, -10},
       {1, 1, 1},
       1,
       true,
       {0.5f, 0.5f, 0.5f}},
      // The plane x = y holds the first diagonal (skipped); the second, from
      // (0, 1, 0) along (1, -1, 1), meets it at t = 0.5. The edges from (0, 0,
      // 30) pass the box at x = -7.5 ...
      {"a diagonal in the plane",
       {-10, -10, -10},
       {10, 10, -10},
       {0, 0, 30},
       {1, -1, 0},
       1,
       true,
       {0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.a);
    PlantVec(kP1, c.b);
    PlantVec(kP4, c.c);
    PlantVec(kP5, c.n);
    ResetOutputs();
    EXPECT_EQ(kIntersectTriangleBox(kP0, kP1, kP4, kP5, kP2, kP3, kOutPoint), c.overlap);
    if (c.out_written)
      EXPECT_EQ(ReadVec(kOutPoint), c.out);
    else
      EXPECT_TRUE(VecUntouched(kOutPoint));
    // Without an output point: the same answer, nothing outside the test's
    // frame written.
    ResetOutputs();
    EXPECT_EQ(kIntersectTriangleBox(kP0, kP1, kP4, kP5, kP2, kP3, 0), c.overlap);
    EXPECT_TRUE(VecUntouched(kOutPoint));
    EXPECT_EQ(ReadVec(kP0), c.a);
    EXPECT_EQ(ReadVec(kP2), (Vec{0, 0, 0}));
    EXPECT_EQ(ReadVec(kP3), (Vec{1, 1, 1}));
  }
}

TEST_F(TriangleBoxTest, AMissLeavesTheLastDiagonalCrossingInTheOutputPoint) {
  // The triangle of z = 0.5 on the side x + 2y <= -0.5: no common region bit, one edge (A, B)
  // tried against the faces x and y and missing, then every diagonal meets the plane at the box's
  // centre, which lies outside the triangle. The output point keeps the last candidate.
  PlantVec(kP0, {-3, 1.25f, 0.5f});
  PlantVec(kP1, {2, -1.25f, 0.5f});
  PlantVec(kP4, {-3, -5, 0.5f});
  PlantVec(kP5, {0, 0, -1});  // (B - A) x (C - A) points down
  ResetOutputs();
  EXPECT_EQ(kIntersectTriangleBox(kP0, kP1, kP4, kP5, kP2, kP3, kOutPoint), 0u);
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{0.5f, 0.5f, 0.5f}));
}

TEST_F(TriangleBoxTest, DiagonalCrossingsAtTheCornersCount) {
  // The plane x + y + z = 0 through the corner (0, 0, 0): the first diagonal
  // meets it at t = 0.
  PlantVec(kP0, {-10, -10, 20});
  PlantVec(kP1, {20, -10, -10});
  PlantVec(kP4, {-10, 20, -10});
  PlantVec(kP5, {1, 1, 1});
  ResetOutputs();
  EXPECT_EQ(kIntersectTriangleBox(kP0, kP1, kP4, kP5, kP2, kP3, kOutPoint), 1u);
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{0, 0, 0}));
  // x + y + z = 3 through (1, 1, 1): t = 1.
  PlantVec(kP0, {-9, -9, 21});
  PlantVec(kP1, {21, -9, -9});
  PlantVec(kP4, {-9, 21, -9});
  ResetOutputs();
  EXPECT_EQ(kIntersectTriangleBox(kP0, kP1, kP4, kP5, kP2, kP3, kOutPoint), 1u);
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{1, 1, 1}));
}

}  // namespace
}  // namespace tavo::render::collision::test
