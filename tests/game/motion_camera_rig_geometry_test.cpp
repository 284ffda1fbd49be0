// The camera rig's direction routines, axis-angle turns and step limiters, each reached through
// the function table at its address, and under its other name with the same answer.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/rig/rig_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr float kPi = 3.14159265f;
constexpr float kTolerance = 0.001f;  // the near-zero tolerance planted at 0x82005DA0
constexpr float kParallel = 0.0001f;  // the parallel tolerance planted at 0x820092E8
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr uint32_t kA = 0x82400000;
constexpr uint32_t kB = 0x82400010;
constexpr uint32_t kN = 0x82400020;
constexpr uint32_t kOut = 0x82400040;
constexpr uint32_t kTurn = 0x82400060;  // an AngleAxis
constexpr uint32_t kMatrix = 0x82400080;
constexpr uint32_t kList = 0x82400100;
constexpr uint32_t kBase = 0x82400200;
constexpr uint32_t kWanted = 0x82400210;
constexpr uint32_t kNewPoint = 0x82400220;
constexpr uint32_t kApplied = 0x82400230;

struct V {
  float x, y, z;
};

class RigGeometryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DA0, kTolerance);
    PlantFloat(0x820092E8, kParallel);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005DC4, kPi);
    PlantFloat(0x82005DC8, kPi / 2);
  }
  void Plant(uint32_t at, V v) {
    PlantFloat(at, v.x);
    PlantFloat(at + 4, v.y);
    PlantFloat(at + 8, v.z);
  }
  V Read(uint32_t at) { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  void PlantTurn(float angle, V axis) {
    PlantFloat(kTurn, angle);
    Plant(kTurn + 4, axis);
  }
};

void ExpectNear(V got, V want, float within = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, within);
  EXPECT_NEAR(got.y, want.y, within);
  EXPECT_NEAR(got.z, want.z, within);
}
void ExpectEqual(V got, V want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

TEST_F(RigGeometryTest, NearZeroVectorNeedsEveryComponentStrictlyBelowTheTolerance) {
  struct Case {
    V v;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {{0.0f, -0.0f, 0.0f}, 1},   {{-0.0009f, 0.0009f, 0.0005f}, 1}, {{kTolerance, 0.0f, 0.0f}, 0},
      {{0.0f, 0.0f, -0.002f}, 0}, {{0.0f, kNaN, 0.0f}, 0},
  };
  for (const Case& c : cases) {
    Plant(kA, c.v);
    EXPECT_EQ(camera::kIsNearZeroVector(kA), c.expected) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

TEST_F(RigGeometryTest, L1TestsAreStrictAndSumTheAbsoluteComponents) {
  Plant(kA, {1.0f, 2.0f, -3.0f});
  EXPECT_EQ(camera::kIsL1NormBelow(kA, 6.0f), 0u);
  EXPECT_EQ(camera::kIsL1NormBelow(kA, 6.5f), 1u);
  Plant(kA, {kNaN, 0.0f, 0.0f});
  EXPECT_EQ(camera::kIsL1NormBelow(kA, 100.0f), 0u);
  Plant(kA, {1.0f, 1.0f, 1.0f});
  Plant(kB, {0.5f, 1.5f, 1.0f});
  EXPECT_EQ(camera::kArePointsWithinL1(kA, kB, 1.0f), 0u);
  EXPECT_EQ(camera::kArePointsWithinL1(kA, kB, 1.01f), 1u);
  EXPECT_EQ(camera::kIsWithinManhattan(kA, kB, 1.01f), 1u);
}

TEST_F(RigGeometryTest, ProjectionAlongTheNormalOrAlongADirection) {
  Plant(kA, {1.0f, 2.0f, 3.0f});
  Plant(kN, {0.0f, 0.0f, 1.0f});
  camera::kProjectOntoPlaneAlong(kOut, kA, kN, kN);  // the same address: orthogonal
  ExpectEqual(Read(kOut), {1.0f, 2.0f, 0.0f});
  Plant(kB, {1.0f, 0.0f, 1.0f});
  camera::kProjectOntoPlane(kOut, kA, kN, kB);  // along d: p + t*d with t = -3
  ExpectEqual(Read(kOut), {-2.0f, 2.0f, 0.0f});
  camera::kProjectOntoPlaneAlong(kB, kA, kN, kB);  // out over d
  ExpectEqual(Read(kB), {-2.0f, 2.0f, 0.0f});
  camera::kProjectOntoPlaneAlong(kA, kA, kN, kN);  // in place
  ExpectEqual(Read(kA), {1.0f, 2.0f, 0.0f});
}

TEST_F(RigGeometryTest, ProjectionAlongADirectionInThePlaneWritesNothing) {
  Plant(kA, {1.0f, 2.0f, 3.0f});
  Plant(kN, {0.0f, 0.0f, 1.0f});
  Plant(kB, {1.0f, 0.0f, 0.0f});
  Plant(kOut, {7.0f, 8.0f, 9.0f});
  camera::kProjectOntoPlaneAlong(kOut, kA, kN, kB);
  ExpectEqual(Read(kOut), {7.0f, 8.0f, 9.0f});
}

TEST_F(RigGeometryTest, RotationBetweenDirectionsCases) {
  struct Case {
    V a, b;
    float angle;
    V axis;
  };
  const float quarter = static_cast<float>(std::acos(0.0));
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, quarter, {0, 0, 1}},   {{0, 1, 0}, {1, 0, 0}, quarter, {0, 0, -1}},
      {{1, 0, 0}, {1, 0, 0}, 0.0f, {0, 0, 0}},       // equal
      {{1, 0, 0}, {-1, 0, 0}, kPi, {0, 0, 0}},       // opposite: the zero cross product kept
      {{1, 0, 0}, {1, 0.001f, 0}, 0.0f, {0, 0, 0}},  // dot 1.0 with a real cross product
      {{1, 0, 0}, {-1, 0.001f, 0}, kPi, {0, 0, 1}},  // dot at the lower limit
  };
  for (const Case& c : cases) {
    Plant(kA, c.a);
    Plant(kB, c.b);
    EXPECT_EQ(camera::kRotationBetweenDirections(kTurn, kA, kB), kTurn);
    EXPECT_NEAR(ReadFloat(kTurn), c.angle, 1e-6f);
    ExpectNear(Read(kTurn + 4), c.axis);
    PlantFloat(kTurn, 99.0f);
    camera::kAxisAngleBetween(kTurn, kA, kB);
    EXPECT_NEAR(ReadFloat(kTurn), c.angle, 1e-6f);
  }
}

TEST_F(RigGeometryTest, RodriguesRotationAboutTheAxis) {
  Plant(kA, {1.0f, 2.0f, 3.0f});
  PlantTurn(0.0f, {0, 0, 1});
  camera::kRotateVectorAboutAxis(kTurn, kA, kOut);
  ExpectEqual(Read(kOut), {1.0f, 2.0f, 3.0f});
  PlantTurn(kPi, {0, 0, 1});  // a half turn mirrors the part across the axis
  camera::kRotateByAngleAxis(kTurn, kA, kOut);
  ExpectNear(Read(kOut), {-1.0f, -2.0f, 3.0f});
  PlantTurn(kPi / 2, {0, 0, 1});
  camera::kRotateVectorAxisAngle(kTurn, kA, kOut);
  ExpectNear(Read(kOut), {-2.0f, 1.0f, 3.0f});
  const V separate = Read(kOut);
  camera::kRotateVectorAboutAxis(kTurn, kA, kA);  // in place: the same result
  ExpectEqual(Read(kA), separate);
  Plant(kA, {0.0f, 1.0f, 0.0f});
  PlantTurn(kPi / 2, {1, 0, 0});
  camera::kRotateVectorAboutAxis(kTurn, kA, kOut);
  ExpectNear(Read(kOut), {0.0f, 0.0f, 1.0f});
}

TEST_F(RigGeometryTest, HeadingDifferenceIsTheSignedAngleAboutTheNormal) {
  const float quarter = static_cast<float>(std::acos(0.0));
  struct Case {
    V a, b, n;
    float expected;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, quarter},  {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, -quarter},
      {{1, 0, 5}, {0, 2, -1}, {0, 0, 1}, quarter},  // out-of-plane parts ignored
      {{0, 0, 3}, {0, 1, 0}, {0, 0, 1}, 0.0f},      // a along the normal
      {{1, 0, 0}, {0, 0, -2}, {0, 0, 1}, 0.0f},     // b along the normal
  };
  for (const Case& c : cases) {
    Plant(kA, c.a);
    Plant(kB, c.b);
    Plant(kN, c.n);
    EXPECT_NEAR(camera::kHeadingDifference(kA, kB, kN), c.expected, 1e-6f);
    EXPECT_NEAR(camera::kSignedAngleAroundAxis(kA, kB, kN), c.expected, 1e-6f);
    EXPECT_NEAR(camera::kDirectionAngleFirst(kA, kB, kN), c.expected, 1e-6f);
  }
}

TEST_F(RigGeometryTest, ElevationDifferenceOverThePlane) {
  const float eighth = static_cast<float>(std::acos(std::sqrt(0.5)));
  struct Case {
    V a, b;
    float expected;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0}, {1, 0, 1}, eighth},    // b rises by 45 degrees
      {{1, 0, 0}, {1, 0, -1}, -eighth},  // b points away from the normal
      {{1, 0, 1}, {1, 0, 0}, -eighth},
      {{1, 0, 0}, {0, 0, 1}, 0.0f},      // b along the normal counts 0
      {{0, 0, 2}, {1, 0, -1}, -eighth},  // so does a
  };
  Plant(kN, {0, 0, 1});
  for (const Case& c : cases) {
    Plant(kA, c.a);
    Plant(kB, c.b);
    EXPECT_NEAR(camera::kElevationDifference(kA, kB, kN), c.expected, 1e-6f);
    EXPECT_NEAR(camera::kDirectionAngleSecond(kA, kB, kN), c.expected, 1e-6f);
  }
}

TEST_F(RigGeometryTest, ElevationInPlaneTestIsLooseForTheFirstDirectionAndExactForTheSecond) {
  Plant(kN, {0, 0, 1});
  Plant(kA, {1.0f, 0.0f, 0.0005f});
  Plant(kB, {1.0f, 0.0f, 0.0f});
  // a's tiny rise is below the tolerance: a counts as lying in the plane.
  EXPECT_EQ(camera::kElevationDifference(kA, kB, kN), 0.0f);
  Plant(kA, {1.0f, 0.0f, 0.0f});
  Plant(kB, {1.0f, 0.0f, 0.0005f});
  // b's is not exactly zero, so b's elevation is measured (about 0.0005).
  const float rise = camera::kElevationDifference(kA, kB, kN);
  EXPECT_GT(rise, 0.0f);
  EXPECT_NEAR(rise, 0.0005f, 1e-4f);
}

TEST_F(RigGeometryTest, MatrixToAxisAngleCases) {
  auto plant_rows = [&](std::vector<float> m) {
    for (int i = 0; i < 9; ++i)
      PlantFloat(kMatrix + 4 * i, m[i]);
  };
  plant_rows({1, 0, 0, 0, 1, 0, 0, 0, 1});
  camera::MatrixToAxisAngle(kTurn, kMatrix);
  EXPECT_EQ(ReadFloat(kTurn), 0.0f);
  ExpectEqual(Read(kTurn + 4), {0, 0, 0});
  // A quarter turn about z: row 0 (the image of X) is Y.
  plant_rows({0, 1, 0, -1, 0, 0, 0, 0, 1});
  camera::MatrixToAxisAngle(kTurn, kMatrix);
  EXPECT_NEAR(ReadFloat(kTurn), kPi / 2, 1e-6f);
  ExpectNear(Read(kTurn + 4), {0, 0, 1});
  // The derived turn reproduces the matrix's row 0 from X.
  Plant(kA, {1, 0, 0});
  camera::kRotateVectorAboutAxis(kTurn, kA, kOut);
  ExpectNear(Read(kOut), {0, 1, 0});
  // Half turns: about x, and about the diagonal of x and y.
  plant_rows({1, 0, 0, 0, -1, 0, 0, 0, -1});
  camera::MatrixToAxisAngle(kTurn, kMatrix);
  EXPECT_EQ(ReadFloat(kTurn), kPi);
  ExpectNear(Read(kTurn + 4), {1, 0, 0});
  plant_rows({0, 1, 0, 1, 0, 0, 0, 0, -1});
  camera::MatrixToAxisAngle(kTurn, kMatrix);
  EXPECT_EQ(ReadFloat(kTurn), kPi);
  const float h = std::sqrt(0.5f);
  ExpectNear(Read(kTurn + 4), {h, h, 0});
}

TEST_F(RigGeometryTest, ContainsVectorComparesExactlyWithinTheCount) {
  Plant(kList, {1, 2, 3});
  Plant(kList + 12, {4, 5, 6});
  Plant(kList + 24, {0.0f, 1.0f, 0.0f});
  Plant(kA, {-0.0f, 1.0f, 0.0f});
  EXPECT_EQ(camera::ContainsVector(kList, kA, 3), 1u);  // -0 equals +0
  EXPECT_EQ(camera::ContainsVector(kList, kA, 2), 0u);
  EXPECT_EQ(camera::ContainsVector(kList, kA, 0), 0u);
  Plant(kA, {4, 5, 6.0001f});
  EXPECT_EQ(camera::ContainsVector(kList, kA, 3), 0u);
}

// ---- The limiters

TEST_F(RigGeometryTest, AngleLimiterCases) {
  struct Case {
    const char* name;
    float step, ramp, slow_down, angle, previous;
    int8_t unlimited, no_ramp;
    float expected;
  };
  const std::vector<Case> cases = {
      {"unlimited", 1.0f, 4.0f, 2.0f, 5.0f, 0.1f, 1, 0, 5.0f},
      {"below the tolerance", 0.0f, 4.0f, 2.0f, 0.0005f, 0.0f, 0, 0, 0.0005f},
      {"ramped", 1.0f, 4.0f, 2.0f, 3.0f, 0.1f, 0, 0, 0.35f},
      {"no ramp: speed only", 1.0f, 4.0f, 2.0f, 3.0f, 0.1f, 0, 1, 1.0f},
      {"slow-down near the goal", 1.0f, 1000.0f, 4.0f, 2.0f, 10.0f, 0, 0, 0.5f},
      {"the whole angle within the step", 5.0f, 1.0f, 0.5f, 2.0f, 10.0f, 0, 0, 2.0f},
      {"zero step", 0.0f, 2.0f, 2.0f, 1.0f, 0.2f, 0, 0, 0.0f},
      {"zero step, no ramp", 0.0f, 2.0f, 2.0f, 1.0f, 0.2f, 0, 1, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(camera::kLimitAngleStep(c.step, c.ramp, c.slow_down, c.angle, c.previous,
                                            c.unlimited, c.no_ramp),
                    c.expected)
        << c.name;
    EXPECT_FLOAT_EQ(camera::kClampTurnAngle(c.step, c.ramp, c.slow_down, c.angle, c.previous,
                                            c.unlimited, c.no_ramp),
                    c.expected)
        << c.name;
  }
}

TEST_F(RigGeometryTest, AngleLimiterTakesItsFlagsFromR8AndR9AsBytes) {
  struct Case {
    uint64_t r8, r9;
    float expected;
  };
  const std::vector<Case> cases = {
      {0, 1, 1.0f},       // no ramp: the speed limit
      {1, 0, 3.0f},       // unlimited: the whole angle
      {0x100, 0, 0.35f},  // the low bytes are 0: ramped
  };
  for (const Case& c : cases) {
    ctx().f1.f64 = 1.0;  // step
    ctx().f2.f64 = 4.0;  // ramp time
    ctx().f3.f64 = 2.0;  // slow-down factor
    ctx().f4.f64 = 3.0;  // angle
    ctx().f5.f64 = static_cast<double>(0.1f);
    ctx().r8.u64 = c.r8;
    ctx().r9.u64 = c.r9;
    CallRaw(camera::kLimitAngleStep.kAddress);
    EXPECT_FLOAT_EQ(static_cast<float>(ctx().f1.f64), c.expected) << c.r8 << " " << c.r9;
  }
}

struct MoveCase {
  const char* name;
  float step, ramp, slow_down, previous;
  int8_t unlimited, no_ramp;
  V wanted;
  V applied;
};

TEST_F(RigGeometryTest, MoveLimiterCases) {
  const std::vector<MoveCase> cases = {
      {"unlimited", 1.0f, 4.0f, 2.0f, 0.0f, 1, 0, {10, 0, 0}, {10, 0, 0}},
      {"below the tolerance", 1.0f, 4.0f, 2.0f, 0.0f, 0, 0, {0.0005f, 0, 0}, {0.0005f, 0, 0}},
      {"speed limit only", 1.0f, 4.0f, 2.0f, 0.0f, 0, 1, {3, 4, 0}, {0.6f, 0.8f, 0}},
      {"ramp", 2.0f, 4.0f, 0.0f, 0.1f, 0, 0, {3, 4, 0}, {0.36f, 0.48f, 0}},
      {"slow-down", 4.0f, 0.0f, 2.0f, 0.0f, 0, 0, {3, 4, 0}, {1.5f, 2.0f, 0}},
      {"within every limit", 10.0f, 0.0f, 0.0f, 0.0f, 0, 0, {3, 4, 0}, {3, 4, 0}},
      // The remaining length over the factor is below the tolerance: that bound is not taken.
      {"slow-down below the tolerance", 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, {0.005f, 0, 0},
       {0.005f, 0, 0}},
  };
  for (const MoveCase& c : cases) {
    Plant(kBase, {1, 1, 1});
    Plant(kWanted, c.wanted);
    camera::kLimitMoveStep(c.step, c.ramp, c.slow_down, c.previous, c.unlimited, c.no_ramp, kBase,
                           kWanted, kNewPoint, kApplied);
    ExpectNear(Read(kApplied), c.applied);
    ExpectNear(Read(kNewPoint), {1 + c.applied.x, 1 + c.applied.y, 1 + c.applied.z});
    ExpectEqual(Read(kWanted), c.wanted);  // the wanted copy is kept
    Plant(kNewPoint, {0, 0, 0});
    camera::kComputeFollowPosition(c.step, c.ramp, c.slow_down, c.previous, c.unlimited, c.no_ramp,
                                   kBase, kWanted, kNewPoint, kApplied);
    ExpectNear(Read(kNewPoint), {1 + c.applied.x, 1 + c.applied.y, 1 + c.applied.z});
  }
}

TEST_F(RigGeometryTest, MoveLimiterWithAZeroStepStaysAtTheBaseAndZeroesTheDisplacements) {
  for (float zero : {0.0f, -0.0f}) {
    Plant(kBase, {1, -0.0f, 2});
    Plant(kWanted, {3, 4, 0});
    Plant(kApplied, {9, 9, 9});
    camera::kLimitMoveStep(zero, 4.0f, 2.0f, 0.5f, 0, 0, kBase, kWanted, kNewPoint, kApplied);
    EXPECT_EQ(ReadU32(kNewPoint + 4), 0x80000000u);  // the base point's words themselves
    ExpectEqual(Read(kNewPoint), {1, 0, 2});
    ExpectEqual(Read(kApplied), {0, 0, 0});
    ExpectEqual(Read(kWanted), {0, 0, 0});
  }
}

TEST_F(RigGeometryTest, MoveLimiterReadsItsLastTwoAddressesFromTheCallersStack) {
  Plant(kBase, {1, 1, 1});
  Plant(kWanted, {3, 4, 0});
  ctx().f1.f64 = 1.0;  // step
  ctx().f2.f64 = 4.0;
  ctx().f3.f64 = 2.0;
  ctx().f4.f64 = 0.0;
  ctx().r7.u64 = 0;
  ctx().r8.u64 = 1;  // no ramp
  ctx().r9.u64 = kBase;
  ctx().r10.u64 = kWanted;
  // A caller's frame below the thread's first one, its argument slots 9 and 10 filled.
  const uint32_t top = ctx().r1.u32;
  const uint32_t sp = top - 0x100;
  ctx().r1.u64 = sp;
  PlantU32(sp + 84, kNewPoint);
  PlantU32(sp + 92, kApplied);
  CallRaw(camera::kLimitMoveStep.kAddress);
  ctx().r1.u64 = top;
  ExpectNear(Read(kApplied), {0.6f, 0.8f, 0.0f});
  ExpectNear(Read(kNewPoint), {1.6f, 1.8f, 1.0f});
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

// The slow-down bound applies only when step times factor is strictly above the angle: with the
// product equal to the angle (1.5243152 * 13 rounds to 19.816097 exactly) the angle over the
// factor, one unit in the last place below the step, is not taken.
TEST_F(RigGeometryTest, AngleLimiterSlowDownNeedsTheProductStrictlyAbove) {
  const float step = 1.5243152379989624f;
  const float angle = 19.816097259521484f;
  ASSERT_EQ(step * 13.0f, angle);
  ASSERT_LT(angle / 13.0f, step);
  EXPECT_EQ(camera::kLimitAngleStep(step, 1000.0f, 13.0f, angle, 100.0f, 0, 0), step);
  // Just above: the angle over the factor wins.
  const float above = std::nextafter(step, 2.0f);
  EXPECT_EQ(camera::kLimitAngleStep(above, 1000.0f, 13.0f, angle, 100.0f, 0, 0), angle / 13.0f);
}

}  // namespace
}  // namespace tavo::test

namespace tavo::test {
namespace {

// A NaN component: a NaN cross product takes the general path, and the unordered dot product
// gives the opposite-direction angle, never the arc cosine of NaN.
TEST_F(RigGeometryTest, RotationBetweenDirectionsWithANaNComponentGivesTheHalfTurn) {
  Plant(kA, {kNaN, 0, 0});
  Plant(kB, {0, 1, 0});
  camera::kRotationBetweenDirections(kTurn, kA, kB);
  EXPECT_EQ(ReadFloat(kTurn), kPi);
}

}  // namespace
}  // namespace tavo::test
