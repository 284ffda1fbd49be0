// Rays against spheres (the per-axis rejection, the entry and exit hits with the inside byte, both
// roots behind, the yes-or-no test with its argument order), against cones (the near crossing, the
// mirrored half, beyond the base plane, the far crossing, an origin inside), against either face
// of a triangle, and the closest points of a segment and a line.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

using CollisionRayTest = CollisionPrimitiveTest;

TEST_F(CollisionRayTest, RayMayHitSphere) {
  struct Case {
    Vec o, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {{-5, 0, 0}, {1, 0, 0}, 1},     {{5, 0, 0}, {1, 0, 0}, 0},    {{1, 0, 0}, {1, 0, 0}, 1},
      {{-1.5f, 0, 0}, {-1, 0, 0}, 0}, {{0, 2, 0}, {1, 0, 0}, 1},  // a still axis tests the low side
      {{0, -2, 0}, {1, 0, 0}, 0},     {{0, 0, -2}, {0, 0, NAN}, 0},
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o[0] << "," << c.o[1] << "," << c.o[2]);
    PlantVec(kP0, c.o);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kRayMayHitSphere(kP0, kP1, kP2, 1.0f), c.expected);
  }
}

TEST_F(CollisionRayTest, IntersectRaySphere) {
  struct Case {
    const char* what;
    Vec o, d;
    uint32_t hit;
    uint8_t inside;
    float t;
    Vec point, normal;
  };
  const Case cases[] = {
      {"from outside", {-4, 0, 0}, {8, 0, 0}, 1, 0, 0.375f, {-1, 0, 0}, {-1, 0, 0}},
      {"far ahead", {-4, 0, 0}, {1, 0, 0}, 1, 0, 3.0f, {-1, 0, 0}, {-1, 0, 0}},
      {"from inside", {0, 0, 0}, {2, 0, 0}, 1, 1, 0.5f, {1, 0, 0}, {1, 0, 0}},
      {"tangent", {-4, 1, 0}, {8, 0, 0}, 1, 1, 0.5f, {0, 1, 0}, {0, 1, 0}},
      {"leaving from the surface", {1, 0, 0}, {1, 0, 0}, 1, 1, 0.0f, {1, 0, 0}, {1, 0, 0}},
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.o);
    PlantVec(kP1, c.d);
    ResetOutputs();
    ASSERT_EQ(kIntersectRaySphere(kP0, kP1, kP2, 1.0f, kOutByte, kOutT, kOutPoint, kOutNormal),
              c.hit);
    EXPECT_EQ(ReadU8(kOutByte), c.inside);
    EXPECT_EQ(ReadFloat(kOutT), c.t);
    EXPECT_EQ(ReadVec(kOutPoint), c.point);
    EXPECT_EQ(ReadVec(kOutNormal), c.normal);
  }
}

TEST_F(CollisionRayTest, IntersectRaySphereMisses) {
  PlantVec(kP2, {0, 0, 0});
  // Behind the origin: the per-axis test rejects, nothing written.
  PlantVec(kP0, {4, 0, 0});
  PlantVec(kP1, {1, 0, 0});
  ResetOutputs();
  EXPECT_EQ(kIntersectRaySphere(kP0, kP1, kP2, 1.0f, kOutByte, kOutT, kOutPoint, kOutNormal), 0u);
  EXPECT_TRUE(Untouched(kOutT));
  EXPECT_TRUE(ByteUntouched());
  // Past the pre-test with both roots behind: the far root is left in the t cell.
  PlantVec(kP0, {1, 0.5f, 0});
  ResetOutputs();
  EXPECT_EQ(kIntersectRaySphere(kP0, kP1, kP2, 1.0f, kOutByte, kOutT, kOutPoint, kOutNormal), 0u);
  EXPECT_EQ(ReadFloat(kOutT), (-2.0f + std::sqrt(3.0f)) * 0.5f);
  EXPECT_TRUE(ByteUntouched());
  EXPECT_TRUE(VecUntouched(kOutPoint));
  EXPECT_TRUE(VecUntouched(kOutNormal));
  // A zero direction has no root.
  PlantVec(kP0, {0.5f, 0, 0});
  PlantVec(kP1, {0, 0, 0});
  ResetOutputs();
  EXPECT_EQ(kIntersectRaySphere(kP0, kP1, kP2, 1.0f, kOutByte, kOutT, kOutPoint, kOutNormal), 0u);
  EXPECT_TRUE(Untouched(kOutT));
}

TEST_F(CollisionRayTest, RayHitsSphereTakesTheCentreFirst) {
  struct Case {
    const char* what;
    Vec o, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {"origin on the surface", {1, 0, 0}, {1, 0, 0}, 1},
      {"line at exactly the radius", {-4, 1, 0}, {1, 0, 0}, 1},
      {"centre abreast", {0, 2, 0}, {1, 0, 0}, 0},
      {"centre behind", {4, 0, 0}, {1, 0, 0}, 0},
      {"passing wide", {-4, 1.5f, 0}, {1, 0, 0}, 0},
      {"zero direction outside", {4, 0, 0}, {0, 0, 0}, 0},
      {"zero direction inside", {0.5f, 0, 0}, {0, 0, 0}, 1},
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.o);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kRayHitsSphere(kP2, kP1, kP0, 1.0f), c.expected);
  }
  // Centre (5, 0, 0) ahead of the origin (0, 0, 0) is hit; with the two swapped it lies behind.
  PlantVec(kP2, {5, 0, 0});
  PlantVec(kP0, {0, 0, 0});
  PlantVec(kP1, {1, 0, 0});
  EXPECT_EQ(kRayHitsSphere(kP2, kP1, kP0, 1.0f), 1u);
  EXPECT_EQ(kRayHitsSphere(kP0, kP1, kP2, 1.0f), 0u);
}

TEST_F(CollisionRayTest, IntersectRayCone) {
  // Apex at the origin, axis point (0, 0, 10), radius 8: the cone 16 z^2 = 9 (x^2 + y^2) for
  // 0 <= z <= 10 (axis parameter z / 10).
  struct Case {
    const char* what;
    Vec o, d;
    uint32_t hit;
    uint8_t inside;
    float t;  // the t cell after the call
    Vec point;
  };
  const Case cases[] = {
      {"near crossing", {-10, 0, 3}, {1, 0, 0}, 1, 0, 6.0f, {-4, 0, 3}},
      {"mirrored half only", {-10, 0, -3}, {1, 0, 0}, 0, 0, 14.0f, {}},
      {"beyond the base plane", {-10, 0, 12}, {1, 0, 0}, 0, 0, 26.0f, {}},
      {"far crossing after the mirrored half", {0, 0, -9}, {1, 0, 1.5f}, 1, 0, 12.0f, {12, 0, 9}},
      {"origin inside", {0, 0, 6}, {1, 0, 0}, 1, 1, 8.0f, {8, 0, 6}},
  };
  PlantVec(kP2, {0, 0, 0});
  PlantVec(kP3, {0, 0, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.o);
    PlantVec(kP1, c.d);
    ResetOutputs();
    ASSERT_EQ(kIntersectRayCone(kP0, kP1, kP2, kP3, 8.0f, kOutByte, kOutT, kOutPoint), c.hit);
    EXPECT_EQ(ReadFloat(kOutT), c.t);
    if (c.hit) {
      EXPECT_EQ(ReadU8(kOutByte), c.inside);
      EXPECT_EQ(ReadVec(kOutPoint), c.point);
    } else {
      EXPECT_TRUE(ByteUntouched());
      EXPECT_TRUE(VecUntouched(kOutPoint));
    }
  }
  // A zero direction: no root, nothing written.
  PlantVec(kP0, {-10, 0, 3});
  PlantVec(kP1, {0, 0, 0});
  ResetOutputs();
  EXPECT_EQ(kIntersectRayCone(kP0, kP1, kP2, kP3, 8.0f, kOutByte, kOutT, kOutPoint), 0u);
  EXPECT_TRUE(Untouched(kOutT));
}

TEST_F(CollisionRayTest, IntersectRayTriangle) {
  struct Case {
    const char* what;
    Vec o, d;
    uint32_t hit;
    bool written;  // facing byte and t
    uint8_t facing;
    float t;
    bool point_written;
    Vec point;
  };
  const Case cases[] = {
      {"front face", {1, 1, 3}, {0, 0, -1}, 1, true, 0, 2.0f, true, {1, 1, 1}},
      {"back face", {1, 1, -1}, {0, 0, 1}, 1, true, 1, 2.0f, true, {1, 1, 1}},
      {"far ahead", {1, 1, 101}, {0, 0, -1}, 1, true, 0, 100.0f, true, {1, 1, 1}},
      {"parallel", {1, 1, 3}, {1, 0, 0}, 0, false, 0, 0, false, {}},
      {"plane behind", {1, 1, 3}, {0, 0, 1}, 0, true, 1, -2.0f, false, {}},
      {"outside the triangle", {3, 3, 3}, {0, 0, -1}, 0, true, 0, 2.0f, true, {3, 3, 1}},
      {"origin on the plane", {1, 1, 1}, {0, 0, -1}, 1, true, 0, 0.0f, true, {1, 1, 1}},
      {"doubled direction", {1, 1, 3}, {0, 0, -2}, 1, true, 0, 1.0f, true, {1, 1, 1}},
  };
  PlantVec(kP2, {0, 0, 1});
  PlantVec(kP3, {4, 0, 1});
  PlantVec(kP4, {0, 4, 1});
  for (const float scale : {1.0f, 2.0f}) {  // N and d scaled together change nothing
    PlantVec(kP5, {0, 0, scale});
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " scale " << scale);
      PlantVec(kP0, c.o);
      PlantVec(kP1, c.d);
      ResetOutputs();
      EXPECT_EQ(
          kIntersectRayTriangle(kP0, kP1, kP2, kP3, kP4, kP5, -scale, kOutByte, kOutT, kOutPoint),
          c.hit);
      if (c.written) {
        EXPECT_EQ(ReadU8(kOutByte), c.facing);
        EXPECT_EQ(ReadFloat(kOutT), c.t);
      } else {
        EXPECT_TRUE(ByteUntouched());
        EXPECT_TRUE(Untouched(kOutT));
      }
      if (c.point_written) {
        EXPECT_EQ(ReadVec(kOutPoint), c.point);
      } else {
        EXPECT_TRUE(VecUntouched(kOutPoint));
      }
    }
  }
}

TEST_F(CollisionRayTest, IntersectRayConeAcceptsTheRimOfTheBasePlane) {
  // Apex at the origin, axis point (0, 0, 5), radius 3: the cone 9 z^2 = 16 (x^2 + y^2), whose rim
  // on the base plane z = 5 has the radius 3.75. A ray in that plane meets the rim at axis
  // parameter exactly 1, which is still on the cone.
  PlantVec(kP0, {-10, 0, 5});
  PlantVec(kP1, {1, 0, 0});
  PlantVec(kP2, {0, 0, 0});
  PlantVec(kP3, {0, 0, 5});
  ResetOutputs();
  ASSERT_EQ(kIntersectRayCone(kP0, kP1, kP2, kP3, 3.0f, kOutByte, kOutT, kOutPoint), 1u);
  EXPECT_EQ(ReadFloat(kOutT), 6.25f);
  EXPECT_EQ(ReadU8(kOutByte), 0u);
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{-3.75f, 0, 5}));
}

TEST_F(CollisionRayTest, IntersectRayTriangleNaNSlopeCountsAsFromBehind) {
  // A NaN direction component makes N.D a NaN: not 0.0, so the facing byte is written, as 1; t is
  // NaN and the crossing point fails the triangle test.
  PlantVec(kP0, {1, 1, 3});
  PlantVec(kP1, {NAN, 0, -1});
  PlantVec(kP2, {0, 0, 1});
  PlantVec(kP3, {4, 0, 1});
  PlantVec(kP4, {0, 4, 1});
  PlantVec(kP5, {0, 0, 1});
  ResetOutputs();
  EXPECT_EQ(kIntersectRayTriangle(kP0, kP1, kP2, kP3, kP4, kP5, -1.0f, kOutByte, kOutT, kOutPoint),
            0u);
  EXPECT_EQ(ReadU8(kOutByte), 1u);
  EXPECT_TRUE(std::isnan(ReadFloat(kOutT)));
}

TEST_F(CollisionRayTest, ClosestPointsOfASegmentAndALine) {
  struct Case {
    const char* what;
    Vec p0, d1, q0, d2;
    float u;
    Vec segment_point, line_point;
    float distance;
  };
  const Case cases[] = {
      {"crossing", {-1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 1, 0}, 1, {0, 0, 0}, {0, 0, 0}, 0},
      {"parallel", {0, 1, 0}, {3, 0, 0}, {0, 0, 0}, {1, 0, 0}, 0, {0, 1, 0}, {0, 0, 0}, 1},
      {"parallel, longer direction",
       {2, 1, 0},
       {3, 0, 0},
       {0, 0, 0},
       {2, 0, 0},
       1,
       {2, 1, 0},
       {2, 0, 0},
       1},
      {"zero segment", {2, 5, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 2, {2, 5, 0}, {2, 0, 0}, 5},
      {"line beyond the end",
       {-3, 0, 0},
       {1, 0, 0},
       {0, -1, 0},
       {0, 1, 0},
       1,
       {-2, 0, 0},
       {0, 0, 0},
       2},
      {"line before the start",
       {2, 0, 1},
       {1, 0, 0},
       {0, -1, 0},
       {0, 1, 0},
       1,
       {2, 0, 1},
       {0, 0, 0},
       std::sqrt(5.0f)},
      {"skew", {-1, 0, 2}, {2, 0, 0}, {0, -1, 0}, {0, 1, 0}, 1, {0, 0, 2}, {0, 0, 0}, 2},
      // The part along the line equals d1 in x and y but not in z: not parallel.
      {"equal along x and y only",
       {0, 0, -0.5f},
       {1, 0, 1},
       {0, 0, 0},
       {1, 0, 0},
       0.5f,
       {0.5f, 0, 0},
       {0.5f, 0, 0},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.p0);
    PlantVec(kP1, c.d1);
    PlantVec(kP2, c.q0);
    PlantVec(kP3, c.d2);
    ResetOutputs();
    EXPECT_EQ(kClosestPointsSegmentLine(kP0, kP1, kP2, kP3, kOutT, kOutPoint, kOutNormal),
              c.distance);
    EXPECT_EQ(ReadFloat(kOutT), c.u);
    EXPECT_EQ(ReadVec(kOutPoint), c.segment_point);
    EXPECT_EQ(ReadVec(kOutNormal), c.line_point);
  }
}

TEST_F(CollisionRayTest, ParallelSegmentPointIsTheStartsWords) {
  PlantU32(kP0, 0x80000000);  // start x = -0.0
  PlantFloat(kP0 + 4, 1);
  PlantFloat(kP0 + 8, 0);
  PlantVec(kP1, {3, 0, 0});
  PlantVec(kP2, {0, 0, 0});
  PlantVec(kP3, {1, 0, 0});
  EXPECT_EQ(kClosestPointsSegmentLine(kP0, kP1, kP2, kP3, kOutT, kOutPoint, kOutNormal), 1.0f);
  EXPECT_EQ(ReadU32(kOutPoint), 0x80000000u);
}

}  // namespace
}  // namespace tavo::render::collision::test
