// The quadratic solver (linear and double-root cases, the image's discriminant factor, the fused
// discriminant, roots in the order of a's sign), the segment's box against the sphere's cube, and
// the segment's first entering contact with a sphere.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_collision_primitive_fixture.h"

namespace tavo::render::collision::test {
namespace {

using CollisionQuadraticTest = CollisionPrimitiveTest;

TEST_F(CollisionQuadraticTest, RootsAsTheFormulaGivesThem) {
  struct Case {
    float a, b, c;
    int16_t count;
    float first, second;  // read only where written
  };
  const Case cases[] = {
      {1, -3, 2, 2, 2.0f, 1.0f},   // a > 0: the larger root first
      {-1, 0, 4, 2, -2.0f, 2.0f},  // a < 0: the order reversed
      {1, 2, 1, 1, -1.0f, 0},      // discriminant exactly 0: -b / (2a)
      {1, 0, 1, 0, 0, 0},          // negative discriminant
      {0, 2, 3, 1, -1.5f, 0},      // linear: -(c / b)
      {-0.0f, 4, 2, 1, -0.5f, 0},  // a = -0.0 is linear too
      {0, 0, 5, 0, 0, 0},          // a = b = 0: no root whatever c is
      {0, -0.0f, 0, 0, 0, 0},      // even for c = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    PlantU32(kOutT, kUntouched);
    PlantU32(kOutT2, kUntouched);
    EXPECT_EQ(kSolveQuadratic(c.a, c.b, c.c, kOutT, kOutT2), c.count);
    if (c.count >= 1) {
      EXPECT_EQ(ReadFloat(kOutT), c.first);
    } else {
      EXPECT_TRUE(Untouched(kOutT));
    }
    if (c.count == 2) {
      EXPECT_EQ(ReadFloat(kOutT2), c.second);
    } else {
      EXPECT_TRUE(Untouched(kOutT2));
    }
  }
}

TEST_F(CollisionQuadraticTest, DiscriminantFactorIsTheImagesWord) {
  PlantFloat(0x82009390, 4.5f);  // b*b - 4.5ac = 9 - 9 = 0 for (1, -3, 2)
  EXPECT_EQ(kSolveQuadratic(1, -3, 2, kOutT, kOutT2), 1);
  EXPECT_EQ(ReadFloat(kOutT), 1.5f);
  EXPECT_TRUE(Untouched(kOutT2));
}

TEST_F(CollisionQuadraticTest, DiscriminantIsFusedOnce) {
  // b = 1 + 2^-12: b*b = 1 + 2^-11 + 2^-24 exactly, which rounds to 1 + 2^-11 = 4ac. Fused, the
  // discriminant is 2^-24 > 0 (two roots); rounded first it would be 0 (one root).
  const float b = 1.0f + std::ldexp(1.0f, -12);
  const float c = 0.25f + std::ldexp(1.0f, -13);
  EXPECT_EQ(kSolveQuadratic(1, b, c, kOutT, kOutT2), 2);
  EXPECT_EQ(ReadFloat(kOutT), -0.5f);                           // (-b + 2^-12) / 2
  EXPECT_EQ(ReadFloat(kOutT2), -0.5f - std::ldexp(1.0f, -12));  // (-b - 2^-12) / 2
}

TEST_F(CollisionQuadraticTest, HostFormAgreesWithTheCells) {
  const QuadraticRoots roots = SolveQuadraticRoots(1, -3, 2);
  EXPECT_EQ(roots.count, 2);
  EXPECT_EQ(roots.first, 2.0f);
  EXPECT_EQ(roots.second, 1.0f);
}

using CollisionSegmentSphereTest = CollisionPrimitiveTest;

TEST_F(CollisionSegmentSphereTest, BoundsAreInclusivePerAxis) {
  struct Case {
    Vec s, d;
    uint32_t expected;
  };
  const Case cases[] = {
      {{-3, 0, 0}, {2, 0, 0}, 1},     // end touches the cube's face
      {{-3, 0, 0}, {1.5f, 0, 0}, 0},  // end short of it
      {{3, 0, 0}, {-2, 0, 0}, 1},     // from the other side, touching
      {{3, 0, 0}, {-1, 0, 0}, 0},
      {{2, 0, 0}, {1, 0, 0}, 0},  // start beyond, moving away
      {{0, 1, 0}, {0, 0, 0}, 1},  // zero delta on the face
      {{0, 1.5f, 0}, {0, 0, 0}, 0},
      {{-3, 0, 0}, {NAN, 0, 0}, 0},   // a NaN delta tests as not moving up
      {{0, 0, -2}, {0, 0, 0.5f}, 0},  // z decides
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s[0] << "," << c.s[1] << "," << c.s[2]);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    EXPECT_EQ(kSegmentSphereBoundsOverlap(kP0, kP1, kP2, 1.0f), c.expected);
  }
}

TEST_F(CollisionSegmentSphereTest, FirstEnteringContact) {
  struct Case {
    const char* what;
    Vec s, d;
    uint32_t hit;
    float t;
    Vec point, normal;
  };
  const Case cases[] = {
      {"through the centre", {-4, 0, 0}, {8, 0, 0}, 1, 0.375f, {-1, 0, 0}, {-1, 0, 0}},
      {"tangent", {-4, 1, 0}, {8, 0, 0}, 1, 0.5f, {0, 1, 0}, {0, 1, 0}},
      {"ends on the surface", {-5, 0, 0}, {4, 0, 0}, 1, 1.0f, {-1, 0, 0}, {-1, 0, 0}},
      {"starts on it, inwards", {-1, 0, 0}, {2, 0, 0}, 1, 0.0f, {-1, 0, 0}, {-1, 0, 0}},
      {"starts on it, outwards", {-1, 0, 0}, {-2, 0, 0}, 0, 0, {}, {}},
      {"starts inside", {0, 0, 0}, {4, 0, 0}, 0, 0, {}, {}},
      {"stops short", {-5, 0, 0}, {3, 0, 0}, 0, 0, {}, {}},
      {"box misses the cube", {-4, 2.5f, 0}, {8, 0, 0}, 0, 0, {}, {}},
      {"zero delta on the surface", {-1, 0, 0}, {0, 0, 0}, 0, 0, {}, {}},
  };
  PlantVec(kP2, {0, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantVec(kP0, c.s);
    PlantVec(kP1, c.d);
    ResetOutputs();
    ASSERT_EQ(kTraceSegmentSphere(kP0, kP1, kP2, 1.0f, kOutT, kOutPoint, kOutNormal), c.hit);
    if (c.hit) {
      EXPECT_EQ(ReadFloat(kOutT), c.t);
      EXPECT_EQ(ReadVec(kOutPoint), c.point);
      EXPECT_EQ(ReadVec(kOutNormal), c.normal);
    } else {
      EXPECT_TRUE(Untouched(kOutT));
      EXPECT_TRUE(VecUntouched(kOutPoint));
      EXPECT_TRUE(VecUntouched(kOutNormal));
    }
  }
}

TEST_F(CollisionSegmentSphereTest, NormalIsScaledByTheReciprocalRadius) {
  PlantVec(kP0, {10, 0, 0});
  PlantVec(kP1, {-8, 0, 0});
  PlantVec(kP2, {0, 0, 0});
  // Radius 4: a = 64, b = -160, c = 84; roots 1.75 and 0.75, entry at x = 4.
  ASSERT_EQ(kTraceSegmentSphere(kP0, kP1, kP2, 4.0f, kOutT, kOutPoint, kOutNormal), 1u);
  EXPECT_EQ(ReadFloat(kOutT), 0.75f);
  EXPECT_EQ(ReadVec(kOutPoint), (Vec{4, 0, 0}));
  EXPECT_EQ(ReadVec(kOutNormal), (Vec{1, 0, 0}));
}

}  // namespace
}  // namespace tavo::render::collision::test
