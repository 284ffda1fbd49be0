// Box tests: box against box, the point outcode, the segment against a box (start inside, end
// inside, one axis, the face walk, misses beside an edge, no cell, the sign assertions), the face
// test's axis codes, sphere against sphere and against a box, and the box corners.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

// The unit box [0, 1]^3 with its minimum at kP2 and its maximum at kP3.
class CollisionBoxTest : public CollisionPrimitiveTest {
 protected:
  void SetUp() override {
    CollisionPrimitiveTest::SetUp();
    PlantVec(kP2, {0, 0, 0});
    PlantVec(kP3, {1, 1, 1});
  }
};

TEST_F(CollisionBoxTest, BoxesOverlapWhenTheyShareAPoint) {
  struct Case {
    const char* what;
    Vec min, max;
    uint32_t expected;
  };
  const Case cases[] = {
      {"the same box", {0, 0, 0}, {1, 1, 1}, 1},
      {"a shared corner", {1, 1, 1}, {2, 2, 2}, 1},
      {"a shared face", {0, 0, 1}, {1, 1, 3}, 1},
      {"a gap on x", {1.5f, 0, 0}, {2, 1, 1}, 0},
      {"a gap on z", {0, 0, -2}, {1, 1, -0.5f}, 0},
      {"inside", {0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.5f}, 1},
      {"inverted on y", {0, 0.75f, 0}, {1, 0.25f, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.min);
    PlantVec(kP1, c.max);
    EXPECT_EQ(kBoxesOverlap(kP0, kP1, kP2, kP3), c.expected);
    EXPECT_EQ(kBoxesOverlap(kP2, kP3, kP0, kP1), c.expected);
  }
}

TEST_F(CollisionBoxTest, OutcodeBits) {
  struct Case {
    Vec p;
    uint32_t code;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f}, 0}, {{1, 0.5f, 0}, 0},       {{-1, 0.5f, 2}, 1 | 32},
      {{2, -1, 0.5f}, 2 | 4},  {{0.5f, 2, -1}, 8 | 16}, {{NAN, 0.5f, 2}, 32},
      {{2, 2, 2}, 2 | 8 | 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << "," << c.p[2]);
    PlantVec(kP0, c.p);
    EXPECT_EQ(kPointBoxOutcode(kP0, kP2, kP3), c.code);
  }
  // An axis with its minimum above its maximum: below the minimum gives the low bit only.
  PlantVec(kP1, {1, 0, 0});
  PlantVec(kP4, {0, 1, 1});
  PlantVec(kP0, {-1, 0.5f, 0.5f});
  EXPECT_EQ(kPointBoxOutcode(kP0, kP1, kP4), 1u);
  PlantVec(kP0, {0.5f, 0.5f, 0.5f});  // below the minimum and above the maximum
  EXPECT_EQ(kPointBoxOutcode(kP0, kP1, kP4), 1u);
  PlantVec(kP0, {1.5f, 0.5f, 0.5f});  // not below the minimum, so above the maximum
  EXPECT_EQ(kPointBoxOutcode(kP0, kP1, kP4), 2u);
}

TEST_F(CollisionBoxTest, SegmentAgainstBox) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t hit;
    bool cell_written;
    float t;
  };
  const Case cases[] = {
      {"starts inside", {0.5f, 0.5f, 0.5f}, {5, 0, 0}, 1, true, 0.0f},
      {"starts on the surface", {1, 0.5f, 0.5f}, {5, 0, 0}, 1, true, 0.0f},
      {"ends inside", {-1, 0.5f, 0.5f}, {1.25f, 0, 0}, 1, true, 1.0f},
      {"through both x faces", {-1, 0.5f, 0.5f}, {3, 0, 0}, 1, true, 1.0f / 3.0f},
      {"through both z faces", {0.5f, 0.5f, 2}, {0, 0, -4}, 1, true, 0.25f},
      {"through both y faces", {0.5f, -1, 0.5f}, {0, 4, 0}, 1, true, 0.25f},
      {"both ends below z", {0.5f, 0.5f, -1}, {1, 0, -1}, 0, false, 0},
      {"zero delta outside", {2, 0.5f, 0.5f}, {0, 0, 0}, 0, false, 0},
      // Two axes: the start's faces in bit order. Through the x face at t = 0.5:
      {"enters through x", {-1, -0.5f, 0.5f}, {2, 2, 0}, 1, true, 0.5f},
      // The x face at t = 0.25 does not decide (y still below); the y face at t = 0.5 does.
      {"enters through y", {-0.5f, -1, 0.5f}, {2, 2, 0}, 1, true, 0.5f},
      // Beside the edge x = 0, y = 1: past max.y at the x face; the cell keeps that face's t.
      {"beside an edge", {-1, 0.5f, 0.5f}, {1.5f, 1.5f, 0}, 0, true, 1.0f / 1.5f},
      {"grazing an edge", {-1, 0, 0.5f}, {2, 2, 0}, 1, true, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    PlantU32(kOutT, kUntouched);
    tavo::test::LogCapture log;
    EXPECT_EQ(kIntersectSegmentBox(kP0, kP1, kP2, kP3, kOutT), c.hit);
    if (c.cell_written) {
      EXPECT_EQ(ReadFloat(kOutT), c.t);
    } else {
      EXPECT_TRUE(Untouched(kOutT));
    }
    EXPECT_EQ(CountAssertions(log), 0u);
    // Without a cell the result is the same.
    EXPECT_EQ(kIntersectSegmentBox(kP0, kP1, kP2, kP3, 0), c.hit);
  }
}

TEST_F(CollisionBoxTest, SignAssertionFiresAndTheWalkGoesOn) {
  // A NaN x delta: the x face's delta check fails (one trap; its distance has the right sign), t
  // is NaN, and the face test then sees NaN crossings that fail no comparison: a hit. Both the
  // minimum face (delta must be above 0) and the maximum face (below 0) check it.
  struct Case {
    const char* what;
    Vec s;
  };
  const Case cases[] = {
      {"minimum x face", {-1, -1, 0.5f}},
      {"maximum x face", {2, -1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP1, {NAN, 3, 0});
    tavo::test::LogCapture log;
    EXPECT_EQ(kIntersectSegmentBox(kP0, kP1, kP2, kP3, kOutT), 1u);
    EXPECT_TRUE(std::isnan(ReadFloat(kOutT)));
    EXPECT_EQ(CountAssertions(log), 1u);
  }
}

TEST_F(CollisionBoxTest, FaceTestAxes) {
  struct Case {
    Vec s, d;
    float t;
    int8_t axis;
    uint32_t expected;
  };
  const Case cases[] = {
      {{-1, 0.5f, 0.5f}, {2, 0, 0}, 0.5f, 'X', 1},   // on the x = 0 face
      {{-1, 2, 0.5f}, {2, 0, 0}, 0.5f, 'X', 2},      // y above, not moving: not yet reached
      {{-1, 0.5f, 0.5f}, {2, 4, 0}, 0.5f, 'X', 0},   // y past max moving up: missed
      {{-1, 0.5f, 0.5f}, {2, -4, 0}, 0.5f, 'X', 0},  // y past min moving down: missed
      {{0.5f, -1, 2}, {0, 2, 0}, 0.5f, 'Y', 2},      // z above, checked second for 'Y'
      {{2, 0.5f, -1}, {0, 0, 2}, 0.5f, 'Z', 2},      // x above for 'Z'
      {{0.5f, 0.5f, -1}, {0, 0, 2}, 0.5f, 'Z', 1},
      // x = -(0x1.004004p0) + 0x1.001p0 * 0x1.003p0 in one rounding is -2^-24, below the minimum:
      // not reached yet. With the product rounded first (to 0x1.004004p0) it would be 0, on the
      // face.
      {{-0x1.004004p0f, 0.5f, 0}, {0x1.001p0f, 0, 0}, 0x1.003p0f, 'Z', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.axis << " " << c.s[0] << "," << c.s[1] << "," << c.s[2]);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kTestSegmentBoxFace(kP0, kP1, kP2, kP3, c.t, c.axis), c.expected);
  }
}

TEST_F(CollisionBoxTest, FaceTestWithAnUnknownAxisAssertsAndTestsXAndY) {
  PlantVec(kP0, {2, 0.5f, -1});  // x above: 2 for the x-y test, 1 for a y-z test
  PlantVec(kP1, {0, 0, 2});
  tavo::test::LogCapture log;
  EXPECT_EQ(kTestSegmentBoxFace(kP0, kP1, kP2, kP3, 0.5f, 'W'), 2u);
  EXPECT_EQ(CountAssertions(log), 1u);
}

TEST_F(CollisionBoxTest, SpheresMeetWhenTheyTouch) {
  struct Case {
    Vec c2;
    float r1, r2;
    uint32_t expected;
  };
  const Case cases[] = {
      {{3, 0, 0}, 1, 2, 1},                               // exactly r1 + r2 apart
      {{3, 0, 0}, 1, 1.5f, 0}, {{0, 2, 0}, 0, 2, 1},      // radius 0 on the other's surface
      {{0, 0, 2.5f}, 1, 1, 0}, {{1, 1, 1}, 1, 0.75f, 1},  // 3 <= 3.0625
      {{1, 1, 1}, 1, 0.7f, 0},                            // 3 > 2.89
      {{3, 0, 0}, NAN, 1, 1},                             // a NaN gives 1
  };
  PlantVec(kP0, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r1 << " " << c.r2);
    PlantVec(kP1, c.c2);
    EXPECT_EQ(kSpheresOverlap(kP0, c.r1, kP1, c.r2), c.expected);
  }
}

TEST_F(CollisionBoxTest, SphereAgainstBoxIsStrict) {
  struct Case {
    const char* what;
    Vec c;
    float r;
    uint32_t expected;
  };
  const Case cases[] = {
      {"centre inside", {0.5f, 0.5f, 0.5f}, 0.1f, 1},
      {"centre inside, radius 0", {0.5f, 0.5f, 0.5f}, 0, 0},
      {"touching a face", {2, 0.5f, 0.5f}, 1, 0},
      {"into a face", {2, 0.5f, 0.5f}, 1.5f, 1},
      {"beside an edge, in", {2, 2, 0.5f}, 1.5f, 1},   // 2 < 2.25
      {"beside an edge, out", {2, 2, 0.5f}, 1.4f, 0},  // 2 > 1.96
      {"beside a corner, in", {2, 2, 2}, 1.75f, 1},    // 3 < 3.0625
      {"beside a corner, out", {2, 2, 2}, 1.7f, 0},
      {"below the minimum", {-0.5f, 0.5f, 0.5f}, 0.6f, 1},
      {"NaN radius", {0.5f, 0.5f, 0.5f}, NAN, 0},
      {"NaN coordinate adds nothing", {NAN, 0.5f, 2}, 1.1f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.c);
    EXPECT_EQ(kSphereOverlapsBox(kP0, c.r, kP2, kP3), c.expected);
  }
  // Minimum above maximum on x: a centre not below the minimum is measured to the maximum.
  PlantVec(kP1, {1, 0, 0});
  PlantVec(kP4, {0, 1, 1});
  PlantVec(kP0, {1.5f, 0.5f, 0.5f});
  EXPECT_EQ(kSphereOverlapsBox(kP0, 1.5f, kP1, kP4), 0u);  // 2.25 is not below 2.25
  EXPECT_EQ(kSphereOverlapsBox(kP0, 1.6f, kP1, kP4), 1u);
  PlantVec(kP0, {0.5f, 0.5f, 0.5f});  // below the minimum: to x = 1
  EXPECT_EQ(kSphereOverlapsBox(kP0, 0.5f, kP1, kP4), 0u);
  EXPECT_EQ(kSphereOverlapsBox(kP0, 0.6f, kP1, kP4), 1u);
}

TEST_F(CollisionBoxTest, CornersInBitOrderAsRawWords) {
  PlantVec(kP0, {1, 2, 3});
  PlantVec(kP1, {4, 5, 6});
  kGetBoxCorners(kCorners, kP0, kP1);
  const Vec expected[8] = {{1, 2, 3}, {1, 2, 6}, {1, 5, 3}, {1, 5, 6},
                           {4, 2, 3}, {4, 2, 6}, {4, 5, 3}, {4, 5, 6}};
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(ReadVec(kCorners + 12 * k), expected[k]) << "corner " << k;
  // A signalling NaN and a negative zero pass unchanged.
  PlantU32(kP0, 0x7F800001);
  PlantU32(kP1 + 8, 0x80000000);
  kGetBoxCorners(kCorners, kP0, kP1);
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU32(kCorners + 12 * k), 0x7F800001u) << "corner " << k;
  for (uint32_t k = 1; k < 8; k += 2)
    EXPECT_EQ(ReadU32(kCorners + 12 * k + 8), 0x80000000u) << "corner " << k;
}

}  // namespace
}  // namespace tavo::render::collision::test
