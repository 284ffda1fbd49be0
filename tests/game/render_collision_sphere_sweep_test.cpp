// A sphere moving along a path against the side of a segment: the bounding rejection, zero-length
// and parallel cases, contacts at the ends of the move and of the segment, starts inside the
// cylinder. Expected values are worked by hand from the quadratic |E + tG|^2 = R^2.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

class SphereSweepTest : public CollisionPrimitiveTest {
 protected:
  // Path start and move, segment start and vector at kP0 to kP3; t to kOutT, the centre to
  // kOutPoint, the segment's point to kOutNormal.
  uint32_t Sweep(const Vec& a, const Vec& b, const Vec& c, const Vec& d, float radius) {
    ResetOutputs();
    PlantVec(kP0, a);
    PlantVec(kP1, b);
    PlantVec(kP2, c);
    PlantVec(kP3, d);
    return kSweepSphereAgainstSegment(kP0, kP1, kP2, kP3, 0x12345678u, kOutT, kOutPoint, kOutNormal,
                                      radius);
  }
};

// The segment from the origin up the z axis, length 2; a sphere of radius 1.
constexpr Vec kC = {0, 0, 0};
constexpr Vec kD = {0, 0, 2};

TEST_F(SphereSweepTest, ContactsWithinTheMoveAndTheSegment) {
  struct Case {
    const char* what;
    Vec a, b;
    float t;
    Vec center, point;
  };
  const Case cases[] = {
      // E = (-3, 0, 0), G = (4, 0, 0): 16t^2 - 24t + 8 = 0, roots 1 and 0.5.
      {"across the middle", {3, 0, 1}, {-4, 0, 0}, 0.5f, {1, 0, 1}, {0, 0, 1}},
      // 16t^2 - 40t + 24 = 0, roots 1.5 and 1: contact at the end of the move.
      {"at the end of the move", {5, 0, 1}, {-4, 0, 0}, 1.0f, {1, 0, 1}, {0, 0, 1}},
      // 16t^2 - 8t = 0, roots 0.5 and 0: touching at the start.
      {"at the start of the move", {1, 0, 1}, {-4, 0, 0}, 0.0f, {1, 0, 1}, {0, 0, 1}},
      // s = (D.W) / (D.D) = 4 / 4 and 0 / 4: the segment's ends.
      {"at the segment's top", {3, 0, 2}, {-4, 0, 0}, 0.5f, {1, 0, 2}, {0, 0, 2}},
      {"at the segment's foot", {3, 0, 0}, {-4, 0, 0}, 0.5f, {1, 0, 0}, {0, 0, 0}},
      // Along y, climbing: E = (0, -3, 0) at s0 = 0.25, G = (0, 4, 0) with k = 0.5.
      {"climbing", {0, 3, 0.5f}, {0, -4, 1}, 0.5f, {0, 1, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sweep(c.a, c.b, kC, kD, 1.0f), 1u);
    EXPECT_EQ(ReadFloat(kOutT), c.t);
    EXPECT_EQ(ReadVec(kOutPoint), c.center);
    EXPECT_EQ(ReadVec(kOutNormal), c.point);
  }
}

TEST_F(SphereSweepTest, MissesGiveZero) {
  struct Case {
    const char* what;
    Vec a, b, c, d;
    bool t_written;
  };
  const Case cases[] = {
      // The path's x span [1.5, 5.5] lies beyond the segment's 0 + 1.
      {"boxes apart on x", {5.5f, 0, 1}, {-4, 0, 0}, kC, kD, false},
      {"boxes apart on z", {3, 0, 3.5f}, {-4, 0, 0}, kC, kD, false},
      {"boxes apart below", {-3, 0, -1.5f}, {4, 0, 0}, kC, kD, false},
      {"zero-length segment", {3, 0, 0}, {-4, 0, 0}, kC, {0, 0, 0}, false},
      {"move parallel to the segment", {0.5f, 0, 0}, {0, 0, 1}, kC, kD, false},
      {"no move", {0.5f, 0, 1}, {0, 0, 0}, kC, kD, false},
      // 16t^2 + 4t - 0.75 = 0, roots 0.125 and -0.375: the start lies inside the cylinder.
      {"start inside", {0.5f, 0, 1}, {4, 0, 0}, kC, kD, false},
      // Roots 1 and 0.5 with the centre beside the line above the segment's top (s = 1.5).
      {"beyond the top", {3, 0, 3}, {-4, 0, 0}, kC, kD, true},
      // Diagonal, passing 7 / sqrt(13) from the line: E = (-3, 1, 0), G = (2, -3, 0), 13t^2 - 18t +
      // 9 = 0 has no real roots.
      {"passing wide", {3, -1, 1}, {-2, 3, 0}, kC, kD, false},
      // Diagonal, ending 1.41 from the line: 8t^2 - 24t + 17 = 0, roots 1.85 and 1.15.
      {"too late", {3, 3, 1}, {-2, -2, 0}, kC, kD, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sweep(c.a, c.b, c.c, c.d, 1.0f), 0u);
    EXPECT_EQ(Untouched(kOutT), !c.t_written);
    EXPECT_TRUE(VecUntouched(kOutNormal));
  }
}

TEST_F(SphereSweepTest, TheCylinderTermKeepsTheRadiusSquaredUnrounded) {
  // x0 = R = 1 + 2^-12: E = (-x0, 0, 0) and E.E rounds to 1 + 2^-11, while R*R is 2^-24 more.
  // c = -(R*R - E.E) in one step is -2^-24: the start lies just inside the cylinder, and with G =
  // (1, 3, 0) the roots straddle 0 (b^2 = 4 x0^2 grows by 40 * 2^-24, several units in its last
  // place), so the sweep gives 0. Rounding R*R first would make c zero and accept t = 0.
  const float x0 = 1.0f + 0x1p-12f;
  EXPECT_EQ(Sweep({x0, 0, 1}, {-1, -3, 0}, kC, kD, x0), 0u);
  EXPECT_TRUE(Untouched(kOutT));
  // With R = 1 the start lies outside (c = 2^-11) and the sphere touches just after it.
  EXPECT_EQ(Sweep({x0, 0, 1}, {-1, -3, 0}, kC, kD, 1.0f), 1u);
  EXPECT_GT(ReadFloat(kOutT), 0.0f);
  EXPECT_LT(ReadFloat(kOutT), 0.001f);
}

}  // namespace
}  // namespace tavo::render::collision::test
