// Point proximity and containment: the closest point of a line (zero direction, no clamp), the
// squared distance to a segment (before, beyond, on it, zero vector), the point in a sphere, a
// box and a cone (apex, base disc, beyond the base, a zero axis), and the box around a sphere.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

using CollisionPointTest = CollisionPrimitiveTest;

TEST_F(CollisionPointTest, ClosestPointOnLine) {
  struct Case {
    const char* what;
    Vec p, a, d;
    float t;
    Vec q;
    float distance;
  };
  const Case cases[] = {
      {"on the segment", {1, 2, 0}, {0, 0, 0}, {2, 0, 0}, 0.5f, {1, 0, 0}, 2},
      {"behind the origin, not clamped", {0, 5, 1}, {1, 1, 1}, {1, 0, 0}, -1, {0, 1, 1}, 4},
      {"beyond the end", {5, 3, 0}, {0, 0, 0}, {2, 0, 0}, 2.5f, {5, 0, 0}, 3},
      {"zero direction", {3, 4, 0}, {0, 0, 0}, {0, -0.0f, 0}, 0, {0, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.p);
    PlantVec(kP1, c.a);
    PlantVec(kP2, c.d);
    EXPECT_EQ(kClosestPointOnLine(kP0, kP1, kP2, kOutT, kOutPoint), c.distance);
    EXPECT_EQ(ReadFloat(kOutT), c.t);
    EXPECT_EQ(ReadVec(kOutPoint), c.q);
  }
}

TEST_F(CollisionPointTest, ZeroDirectionCopiesTheOriginsWords) {
  PlantU32(kP1, 0x80000000);  // origin x = -0.0
  PlantFloat(kP1 + 4, 0);
  PlantFloat(kP1 + 8, 0);
  PlantVec(kP0, {3, 4, 0});
  PlantVec(kP2, {0, 0, 0});
  EXPECT_EQ(kClosestPointOnLine(kP0, kP1, kP2, kOutT, kOutPoint), 5.0f);
  EXPECT_EQ(ReadU32(kOutPoint), 0x80000000u);
  EXPECT_EQ(ReadU32(kOutT), 0u);
}

TEST_F(CollisionPointTest, SegmentDistanceSquared) {
  struct Case {
    const char* what;
    Vec p, a, e;
    float expected;
  };
  const Case cases[] = {
      {"before the start", {-1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 5},
      {"beyond the end", {6, 2, 0}, {0, 0, 0}, {4, 0, 0}, 8},
      {"over the segment", {1, 3, 0}, {0, 0, 0}, {4, 0, 0}, 9},
      {"level with the end", {4, 1, 0}, {0, 0, 0}, {4, 0, 0}, 1},
      {"zero vector", {1, 2, 2}, {0, 0, 0}, {0, 0, 0}, 9},
      {"offset start", {2, 2, 2}, {1, 1, 1}, {0, 0, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.p);
    PlantVec(kP1, c.a);
    PlantVec(kP2, c.e);
    EXPECT_EQ(kSegmentPointDistanceSquared(kP0, kP1, kP2), c.expected);
  }
}

TEST_F(CollisionPointTest, PointInSphereAndBoxIncludeTheSurface) {
  PlantVec(kP1, {0, 0, 0});
  struct SphereCase {
    Vec p;
    uint32_t expected;
  };
  for (const SphereCase& c :
       {SphereCase{{2, 0, 0}, 1}, SphereCase{{0, 0, -2}, 1}, SphereCase{{1.5f, 1.5f, 0}, 0},
        SphereCase{{1, 1, 1}, 1}, SphereCase{{0, 2.0000002f, 0}, 0}}) {
    PlantVec(kP0, c.p);
    EXPECT_EQ(kPointInSphere(kP0, kP1, 2.0f), c.expected) << c.p[0] << "," << c.p[1];
  }
  PlantVec(kP2, {0, 0, 0});
  PlantVec(kP3, {1, 1, 1});
  struct BoxCase {
    Vec p;
    bool expected;
  };
  for (const BoxCase& c :
       {BoxCase{{1, 1, 1}, true}, BoxCase{{0, 0.5f, 0}, true},
        BoxCase{{1.0000001f, 0.5f, 0.5f}, false}, BoxCase{{0.5f, -0.0000001f, 0.5f}, false},
        BoxCase{{0.5f, 0.5f, 1.5f}, false}, BoxCase{{NAN, 0.5f, 0.5f}, true}}) {
    PlantVec(kP0, c.p);
    EXPECT_EQ(kPointInBox(kP0, kP2, kP3), c.expected) << c.p[0] << "," << c.p[1] << "," << c.p[2];
  }
  // Minimum above maximum on x: no point inside.
  PlantVec(kP4, {1, 0, 0});
  PlantVec(kP5, {0, 1, 1});
  for (const float x : {0.0f, 0.5f, 1.0f}) {
    PlantVec(kP0, {x, 0.5f, 0.5f});
    EXPECT_FALSE(kPointInBox(kP0, kP4, kP5)) << x;
  }
}

TEST_F(CollisionPointTest, PointInCone) {
  struct Case {
    const char* what;
    Vec p;
    uint32_t expected;
  };
  const Case cases[] = {
      {"apex", {0, 0, 0}, 1},
      {"rim of the base", {2, 0, 4}, 1},
      {"outside the rim", {2.1f, 0, 4}, 0},
      {"beyond the base on the axis", {0, 0, 4.5f}, 0},
      {"behind the apex on the axis", {0, 0, -0.1f}, 0},
      {"halfway, inside", {0.9f, 0, 2}, 1},
      {"halfway, on the surface", {0, -1, 2}, 1},
      {"halfway, outside", {1.1f, 0, 2}, 0},
  };
  PlantVec(kP1, {0, 0, 0});
  PlantVec(kP2, {0, 0, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.p);
    EXPECT_EQ(kPointInCone(kP0, kP1, kP2, 2.0f), c.expected);
  }
  // Apex and base centre the same: only the apex point itself.
  PlantVec(kP1, {1, 1, 1});
  PlantVec(kP2, {1, 1, 1});
  PlantVec(kP0, {1, 1, 1});
  EXPECT_EQ(kPointInCone(kP0, kP1, kP2, 2.0f), 1u);
  PlantVec(kP0, {1, 1, 1.5f});
  EXPECT_EQ(kPointInCone(kP0, kP1, kP2, 2.0f), 0u);
  // The caller's memory is not written.
  EXPECT_TRUE(VecUntouched(kOutPoint));
  EXPECT_TRUE(Untouched(kOutT));
}

TEST_F(CollisionPointTest, BoxAroundSphere) {
  PlantVec(kP0, {1, 2, 3});
  kBoxAroundSphere(kP1, kP2, kP0, 0.5f);
  EXPECT_EQ(ReadVec(kP1), (Vec{0.5f, 1.5f, 2.5f}));
  EXPECT_EQ(ReadVec(kP2), (Vec{1.5f, 2.5f, 3.5f}));
  // A negative radius is not checked: the minimum lies above the maximum.
  kBoxAroundSphere(kP1, kP2, kP0, -1.0f);
  EXPECT_EQ(ReadVec(kP1), (Vec{2, 3, 4}));
  EXPECT_EQ(ReadVec(kP2), (Vec{0, 1, 2}));
}

}  // namespace
}  // namespace tavo::render::collision::test
