// Point in triangle (edges and vertices by the sign of the dropped axis's normal component, the
// dropped axis by the image's threshold, winding against the normal), the segment's box against
// the triangle's box, and the segment crossing the front face, with and without the on-plane
// contact.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

class CollisionTriangleTest : public CollisionPrimitiveTest {
 protected:
  // The triangle A, B, C at kP1, kP2, kP3 and its normal at kP4.
  void PlantTriangle(const Vec& a, const Vec& b, const Vec& c, const Vec& n) {
    PlantVec(kP1, a);
    PlantVec(kP2, b);
    PlantVec(kP3, c);
    PlantVec(kP4, n);
  }
  uint32_t Inside(const Vec& p) {
    PlantVec(kP0, p);
    return kPointInTriangle(kP0, kP1, kP2, kP3, kP4);
  }
  // The crossing point written or not, and t (bit for bit) written on a hit only.
  void ExpectTraceOutputs(uint32_t hit, bool point_written, const Vec& point, float t) {
    if (point_written) {
      EXPECT_EQ(ReadVec(kOutPoint), point);
    } else {
      EXPECT_TRUE(VecUntouched(kOutPoint));
    }
    if (hit) {
      EXPECT_EQ(Bits(ReadFloat(kOutT)), Bits(t));
    } else {
      EXPECT_TRUE(Untouched(kOutT));
    }
  }
  // The triangle (0,0,1), (4,0,1), (0,4,1) facing +z: plane z - 1 = 0, w = -1.
  void PlantRaisedTriangle() { PlantTriangle({0, 0, 1}, {4, 0, 1}, {0, 4, 1}, {0, 0, 1}); }
};

TEST_F(CollisionTriangleTest, PointInTriangleInTheXyPlane) {
  struct Case {
    Vec p;
    uint32_t inside;
  };
  PlantTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1});
  for (const Case& c :
       {Case{{1, 1, 0}, 1}, Case{{2, 0, 0}, 1}, Case{{0, 0, 0}, 1}, Case{{2, 2, 0}, 1},
        Case{{3, 3, 0}, 0}, Case{{-1, 1, 0}, 0}, Case{{1, -0.25f, 0}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1]);
    EXPECT_EQ(Inside(c.p), c.inside);
  }
}

TEST_F(CollisionTriangleTest, EdgePointsAreOutsideWhenTheNormalPointsDown) {
  // Reversed winding with the normal negated: inner points inside, edges and vertices outside.
  PlantTriangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, -1});
  EXPECT_EQ(Inside({1, 1, 0}), 1u);
  EXPECT_EQ(Inside({2, 0, 0}), 0u);
  EXPECT_EQ(Inside({0, 0, 0}), 0u);
  // Winding opposite to the normal: nothing inside.
  PlantTriangle({0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 1});
  EXPECT_EQ(Inside({1, 1, 0}), 0u);
}

TEST_F(CollisionTriangleTest, DroppedAxisFollowsTheThreshold) {
  // |N.z| below the threshold and |N.x| at least it: tested in y-z.
  PlantTriangle({0, 0, 0}, {0, 4, 0}, {0, 0, 4}, {1, 0, 0});
  EXPECT_EQ(Inside({0, 1, 1}), 1u);
  EXPECT_EQ(Inside({0, 3, 3}), 0u);
  // Both below: tested in z-x (a y-z or x-y test would see a line and call every point inside).
  PlantTriangle({0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0.25f, 1, 0.25f});
  EXPECT_EQ(Inside({1, 0, 1}), 1u);
  EXPECT_EQ(Inside({3, 0, 3}), 0u);
  // |N.z| exactly at the threshold keeps z dropped (an x-drop would find the point inside).
  PlantTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 0, kAxisThreshold});
  EXPECT_EQ(Inside({3, 3, 0}), 0u);
  EXPECT_EQ(Inside({1, 1, 0}), 1u);
}

TEST_F(CollisionTriangleTest, CollinearTriangleAnswersByTheCrossProductSigns) {
  // Every cross product of a point on the line is 0 (inside, the normal's z being >= 0); off the
  // line one of them turns negative.
  PlantTriangle({0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 0, 1});
  EXPECT_EQ(Inside({1, 0, 0}), 1u);
  EXPECT_EQ(Inside({1, 1, 0}), 0u);
  EXPECT_EQ(Inside({1, -1, 0}), 0u);
}

TEST_F(CollisionTriangleTest, SegmentBoxAgainstTriangleBox) {
  struct Case {
    Vec s, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {{1, 1, 1}, {0, 0, -1}, 1},     // end grazes the triangle's plane z = 0
      {{1, 1, 2}, {0, 0, -1.5f}, 0},  // end above it
      {{6, 1, 0}, {-2, 0, 0}, 1},     // moving -x, end on the largest x
      {{6, 1, 0}, {-1.5f, 0, 0}, 0},  // end beyond the largest x
      {{-1, 1, 0}, {1, 0, 0}, 1},     // end on the smallest x
      {{-1, 1, 0}, {0.5f, 0, 0}, 0}, {{1, 5, 0}, {0, 0, 0}, 0},  // zero delta beside the box
  };
  PlantTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s[0] << "," << c.s[1] << "," << c.s[2]);
    PlantVec(kP0, c.s);
    PlantVec(kP5, c.d);
    EXPECT_EQ(kSegmentTriangleBoundsOverlap(kP0, kP5, kP1, kP2, kP3), c.expected);
  }
}

TEST_F(CollisionTriangleTest, TraceCrossesTheFrontFaceOnly) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t hit;
    bool point_written;
    Vec point;
    float t;
  };
  const Case cases[] = {
      {"crossing", {1, 1, 3}, {0, 0, -4}, 1, true, {1, 1, 1}, 0.5f},
      {"parallel on the plane", {1, 1, 1}, {1, 0, 0}, 0, false, {}, 0},
      {"from behind", {1, 1, 0}, {0, 0, 4}, 0, false, {}, 0},
      {"starts on the plane", {1, 1, 1}, {0, 0, -2}, 0, false, {}, 0},
      {"ends on the plane", {1, 1, 3}, {0, 0, -2}, 0, false, {}, 0},
      {"crosses outside", {3, 3, 3}, {0, 0, -4}, 0, true, {3, 3, 1}, 0},
      {"zero delta in front", {1, 1, 1.5f}, {0, 0, 0}, 0, false, {}, 0},
      {"zero delta on the plane", {1, 1, 1}, {0, 0, 0}, 0, false, {}, 0},
  };
  PlantRaisedTriangle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP5, c.d);
    ResetOutputs();
    EXPECT_EQ(kTraceSegmentTriangle(kP0, kP5, kP1, kP2, kP3, kP4, -1.0f, kOutT, kOutPoint), c.hit);
    ExpectTraceOutputs(c.hit, c.point_written, c.point, c.t);
  }
}

TEST_F(CollisionTriangleTest, OnPlaneContactAndCrossing) {
  struct Case {
    const char* what;
    Vec s, d;
    float slope;
    uint32_t hit;
    bool point_written;
    Vec point;
    float t;
  };
  const Case cases[] = {
      // On the plane, moving in faster than the approach limit: touching, even outside the
      // triangle, with t = 0 and the start copied.
      {"touch outside", {3, 3, 1}, {0, 0, -1}, -1.0f, 1, true, {3, 3, 1}, 0.0f},
      {"touch within tolerance", {1, 1, 1.005f}, {0, 0, -1}, -1.0f, 1, true, {1, 1, 1.005f}, 0.0f},
      // Slope not below the limit: the start on the plane goes on to the crossing at t = 0.
      {"slow, inside", {1, 1, 1}, {0, 0, -1}, -0.25f, 1, true, {1, 1, 1}, 0.0f},
      {"slow, outside", {3, 3, 1}, {0, 0, -1}, -0.25f, 0, true, {3, 3, 1}, 0},
      {"behind by more than the tolerance", {1, 1, 0.5f}, {0, 0, -1}, -1.0f, 0, false, {}, 0},
      {"crossing", {1, 1, 3}, {0, 0, -4}, -4.0f, 1, true, {1, 1, 1}, 0.5f},
      {"end short of the plane", {1, 1, 3}, {0, 0, -1.5f}, -1.5f, 0, false, {}, 0},
  };
  PlantRaisedTriangle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP5, c.d);
    ResetOutputs();
    EXPECT_EQ(kTraceSegmentTriangleOnPlane(kP0, kP5, kP1, kP2, kP3, kP4, -1.0f, c.slope, kOutT,
                                           kOutPoint),
              c.hit);
    ExpectTraceOutputs(c.hit, c.point_written, c.point, c.t);
  }
}

TEST_F(CollisionTriangleTest, OnPlaneToleranceIsStrict) {
  // A start exactly the tolerance in front of the plane is not touching: it goes on to the
  // crossing. Just below the tolerance it touches.
  PlantFloat(0x82005DA0, 0.25f);
  PlantRaisedTriangle();
  PlantVec(kP5, {0, 0, -1});
  PlantVec(kP0, {1, 1, 1.25f});
  ResetOutputs();
  EXPECT_EQ(
      kTraceSegmentTriangleOnPlane(kP0, kP5, kP1, kP2, kP3, kP4, -1.0f, -1.0f, kOutT, kOutPoint),
      1u);
  ExpectTraceOutputs(1, true, {1, 1, 1}, 0.25f);
  const float below = std::nextafter(1.25f, 0.0f);
  PlantVec(kP0, {1, 1, below});
  ResetOutputs();
  EXPECT_EQ(
      kTraceSegmentTriangleOnPlane(kP0, kP5, kP1, kP2, kP3, kP4, -1.0f, -1.0f, kOutT, kOutPoint),
      1u);
  ExpectTraceOutputs(1, true, {1, 1, below}, 0.0f);
}

TEST_F(CollisionTriangleTest, ContactCopiesTheStartsWords) {
  PlantRaisedTriangle();
  PlantU32(kP0, 0x80000000);  // x = -0.0, kept as it is
  PlantFloat(kP0 + 4, 1);
  PlantFloat(kP0 + 8, 1);
  PlantVec(kP5, {0, 0, -1});
  ASSERT_EQ(
      kTraceSegmentTriangleOnPlane(kP0, kP5, kP1, kP2, kP3, kP4, -1.0f, -1.0f, kOutT, kOutPoint),
      1u);
  EXPECT_EQ(ReadU32(kOutPoint), 0x80000000u);
  EXPECT_EQ(ReadU32(kOutT), 0u);
}

}  // namespace
}  // namespace tavo::render::collision::test
