// The facing direction, the turn toward a point and the launch velocity, run from assembled nodes
// through the image's function table.
//   Target node +36 the global transform, +40 its stamp (the scene's stamp at 0x82CA6588).
//   Game object +8 the motion cell, its word the motion record: +16 the gravity. The lift word
//   at 0x829A3E20.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "script_queries_objects_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kFacing = 0x8225D830;
constexpr uint32_t kTurn = 0x8225CE28;
constexpr uint32_t kLaunch = 0x8225F090;
constexpr uint32_t kCell = 0x8297A000;
constexpr uint32_t kMotion = 0x8297A100;
constexpr uint32_t kStamp = 0x82CA6588;
constexpr uint32_t kLiftWord = 0x829A3E20;

class TargetFacingTest : public ObjectQueryTest {
 protected:
  void SetUp() override {
    ObjectQueryTest::SetUp();
    PlantTransform(kGlobalTransform, 5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
    PlantU32(kStamp, 77);
    PlantFloat(0x8200F3F4, -1.0f);  // test values of the launch constants
    PlantFloat(0x82009390, 4.0f);
    PlantFloat(0x8200F510, 0.5f);
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t) { Add("derive"); });
    RegisterDouble<void(uint32_t)>(0x822F7668, [this](uint32_t) { Add("subtree"); });
    RegisterDouble<uint32_t(uint32_t)>(0x82125120, [this](uint32_t) { return flags_; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AD6A8, [this](uint32_t motion, uint32_t t) {
      Add("sync " + std::to_string(motion == kMotion && t == kGlobalTransform));
    });
  }
  ArgNode Point(float x, float y, float z) {
    const uint32_t at = kConstants + 16 * points_++;
    return VectorArg(PlantVector(at, x, y, z));
  }
  float Row(uint32_t r, uint32_t c) const { return ReadFloat(kGlobalTransform + 4 + 16 * r + 4 * c); }

  uint32_t flags_ = 0;
  uint32_t points_ = 0;
};

// a * b + c (and a * b - c) fused, rounded once to single.
float Fmadd(float a, float b, float c) {
  return static_cast<float>(std::fma(double{a}, double{b}, double{c}));
}
float Fmsub(float a, float b, float c) {
  return static_cast<float>(std::fma(double{a}, double{b}, -double{c}));
}
uint32_t Bits(float x) {
  return std::bit_cast<uint32_t>(x);
}

TEST_F(TargetFacingTest, TheFacingOfAnIdentityTransform) {
  PlantTransform(kGlobalTransform, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  EXPECT_EQ(CallFunction(300, kFacing, {}), AfterArgs(0));
  ExpectWords(0x80000000u, std::bit_cast<uint32_t>(-1.0f), 0x80000000u, "-Y");
}

TEST_F(TargetFacingTest, TurnsTowardAPointToTheSide) {
  EXPECT_EQ(CallFunction(300, kTurn, {Point(1, -1, 0), FloatArg(10.0f)}), AfterArgs(2));
  const float r = 1.0f / std::sqrt(2.0f);
  const float dot = -1.0f * (-1.0f * r);
  const float a = std::acos(dot);
  EXPECT_EQ(ValueFloat(0), a * 2.0f);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(Row(0, 0), dot);
  EXPECT_EQ(Row(0, 1), std::sin(a));
  EXPECT_EQ(Row(1, 0), -std::sin(a));
  EXPECT_EQ(Row(1, 1), dot);
  EXPECT_EQ(Row(2, 2), 1.0f);
  EXPECT_EQ(ReadU32(kOwner + 40), 77u);
  // The other side turns the other way; the turn never exceeds the maximum (0.25 x 0.5).
  PlantTransform(kGlobalTransform, 5, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0});
  CallFunction(300, kTurn, {Point(-1, -1, 0), FloatArg(0.25f)});
  EXPECT_EQ(ValueFloat(0), -0.125f * 2.0f);
  EXPECT_EQ(Row(0, 0), std::cos(-0.125f));
  EXPECT_EQ(Row(0, 1), std::sin(-0.125f));
}

TEST_F(TargetFacingTest, AMaximumOfZeroStillRewritesTheTransforms) {
  flags_ = 0x2;
  EXPECT_EQ(CallFunction(300, kTurn, {Point(1, -1, 0), FloatArg(0.0f)}), AfterArgs(2));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_EQ(Row(0, 0), 1.0f);
  EXPECT_EQ(Row(1, 1), 1.0f);
  EXPECT_EQ(ReadU32(kOwner + 40), 77u);
  EXPECT_EQ(log_, (CallLog{"derive", "subtree"}));
}

TEST_F(TargetFacingTest, APointWithNoHorizontalOffsetLeavesTheTransform) {
  PlantTransform(kGlobalTransform, 5, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {1, 2, 3});
  EXPECT_EQ(CallFunction(300, kTurn, {Point(1, 2, 9), FloatArg(10.0f)}), AfterArgs(2));
  EXPECT_EQ(ValueFloat(0), 0.0f);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(Row(0, 0), 0.0f);
  EXPECT_EQ(Row(0, 1), 1.0f);
  EXPECT_EQ(Row(1, 0), -1.0f);
  EXPECT_EQ(ReadU32(kOwner + 40), 0u);
  EXPECT_TRUE(log_.empty());
}

// An offset whose length depends on the fused sum y*y + (x*x): unfused, or summed the other way
// round, the length, the angle and the rows come out a bit apart.
TEST_F(TargetFacingTest, TheTurnTakesTheLengthAsOneFusedSumOfSquares) {
  const float dx = -0x1.3b584p+1f;
  const float dy = 0x1.32100cp+4f;
  CallFunction(300, kTurn, {Point(dx, dy, 0), FloatArg(10.0f)});
  const float length = std::sqrt(Fmadd(dy, dy, dx * dx));
  const float r = 1.0f / length;
  const float nx = dx * r;
  const float ny = dy * r;
  const float nz = 0.0f * r;
  const float dot = std::min(std::max(Fmadd(nz, 0.0f, Fmadd(ny, -1.0f, nx * 0.0f)), -1.0f), 1.0f);
  float a = std::acos(dot);
  if (Fmsub(ny, 0.0f, nx * -1.0f) < 0.0f) a = -a;
  EXPECT_EQ(Bits(ValueFloat(0)), Bits(a * 2.0f));
  EXPECT_EQ(Bits(Row(0, 0)), Bits(dot));
  EXPECT_EQ(Bits(Row(0, 1)), Bits(std::sin(a)));
  EXPECT_EQ(Bits(Row(1, 0)), Bits(-std::sin(a)));
}

// A point at infinity (kind 2: the offset is taken as it is) has no direction either: nothing
// that is no number reaches the transform.
TEST_F(TargetFacingTest, APointAtInfinityLeavesTheTransform) {
  PlantTransform(kGlobalTransform, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3});
  const float inf = std::numeric_limits<float>::infinity();
  for (const float x : {inf, -inf}) {
    EXPECT_EQ(CallFunction(300, kTurn, {Point(x, 0, 0), FloatArg(10.0f)}), AfterArgs(2));
    EXPECT_EQ(ValueFloat(0), 0.0f);
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(Row(r, c), r == c ? 1.0f : 0.0f) << r << c;
    EXPECT_EQ(ReadU32(kOwner + 40), 0u);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(TargetFacingTest, TheSubtreeAndMotionUpdateRule) {
  const struct {
    uint32_t flags;
    bool cell;
    CallLog log;
  } cases[] = {
      {0x0, false, {"derive"}},
      {0x2, false, {"derive", "subtree"}},
      {0x2, true, {"derive", "sync 1"}},
      {0x8002, true, {"derive", "subtree", "sync 1"}},
  };
  for (const auto& c : cases) {
    log_.clear();
    flags_ = c.flags;
    PlantU32(kObject + 8, c.cell ? kCell : 0);
    PlantU32(kCell, kMotion);
    CallFunction(300, kTurn, {Point(1, -1, 0), FloatArg(10.0f)});
    EXPECT_EQ(log_, c.log) << c.flags;
  }
  // A node that is no game object always updates its subtree.
  log_.clear();
  PlantU32(kOwner, 1);
  CallFunction(300, kTurn, {Point(1, -1, 0), FloatArg(10.0f)});
  EXPECT_EQ(log_, (CallLog{"derive", "subtree"}));
}

TEST_F(TargetFacingTest, LaunchVelocities) {
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  PlantFloat(kMotion + 16, 10.0f);
  EXPECT_EQ(CallFunction(300, kLaunch, {Point(0, 0, 0), Point(10, 20, 0), IntArg(5)}),
            AfterArgs(3));
  ExpectVector(10, 20, 10, "over an apex of 5");
  PlantU32(kLiftWord, 1);
  CallFunction(300, kLaunch, {Point(0, 0, 0), Point(10, 20, 0), FloatArg(5.0f)});
  ExpectVector(10, 20, std::sqrt(200.0f), "lifted");
  PlantU32(kLiftWord, 0);
  const struct {
    const char* what;
    float gravity, end_z, height;
  } zero_cases[] = {
      {"height 0", 10.0f, 0.0f, 0.0f},
      {"negative height", 10.0f, 0.0f, -1.0f},
      {"NaN height", 10.0f, 0.0f, std::nanf("")},
      {"negative discriminant", 10.0f, 10.0f, 5.0f},
      {"gravity -0.0", -0.0f, 0.0f, 5.0f},
  };
  for (const auto& c : zero_cases) {
    PlantFloat(kMotion + 16, c.gravity);
    PlantValue(kValue, 0x1234, 77, 0x1234, 0x1234);
    CallFunction(300, kLaunch, {Point(0, 0, 0), Point(10, 20, c.end_z), FloatArg(c.height)});
    ExpectVector(0, 0, 0, c.what);
  }
  PlantU32(kCell, 0);
  CallFunction(300, kLaunch, {Point(0, 0, 0), Point(10, 20, 0), FloatArg(5.0f)});
  ExpectVector(0, 0, 0, "no motion record");
}

// Constants that are no powers of two, so that every rounding shows: the discriminant and the
// lifted apex are fused, every other product and sum rounded on its own, in the stated order.
TEST_F(TargetFacingTest, LaunchVelocitiesRoundAsStated) {
  const float k_f3f4 = -0.3f, k_9390 = 3.7f, k_two = 2.0f, k_f510 = 0.45f;
  PlantFloat(0x8200F3F4, k_f3f4);
  PlantFloat(0x82009390, k_9390);
  PlantFloat(0x8200F510, k_f510);
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  const struct {
    float p1z, p2x, p2y, p2z, h, g;
  } cases[] = {
      {0x1.cebe9p+4f, 0x1.0e24c8p+4f, 0x1.ccf8f4p+4f, 0x1.675912p+1f, 0x1.6ef344p+2f, 0x1.de14c2p+4f},
      {0x1.d3ba92p+4f, 0x1.42c92p+3f, 0x1.68c522p+3f, 0x1.ad752ep+3f, 0x1.4aaa7ap+1f, 0x1.3621e2p+4f},
      {0x1.1b237p+4f, 0x1.37dc4ep+4f, 0x1.2308b8p+4f, 0x1.7557b4p+3f, 0x1.56a8a4p+3f, 0x1.bd8abp+3f},
  };
  for (const auto& c : cases) {
    float apex = c.p2z + c.h;
    if (c.p1z > apex) apex = c.p1z + c.h;
    const float rise = apex - c.p1z;
    const float dz = c.p1z - c.p2z;
    const float gk = c.g * k_f3f4;
    const float vz = std::sqrt((k_two * rise) * c.g);
    const float disc = Fmsub(vz, vz, (dz * gk) * k_9390);
    const float t = (-vz - std::sqrt(disc)) / (gk * k_two);
    const float k = 1.0f / t;
    const float vx = (c.p2x - 0.0f) * k;
    const float vy = (c.p2y - 0.0f) * k;
    const float lifted = std::sqrt(((Fmadd(vz, k_f510, apex) - c.p1z) * k_two) * c.g);
    PlantFloat(kMotion + 16, c.g);
    for (const uint32_t lift : {0u, 1u}) {
      PlantU32(kLiftWord, lift);
      CallFunction(300, kLaunch,
                   {Point(0, 0, c.p1z), Point(c.p2x, c.p2y, c.p2z), FloatArg(c.h)});
      ExpectWords(Bits(vx), Bits(vy), Bits(lift != 0 ? lifted : vz), lift != 0 ? "lifted" : "");
    }
  }
}

// Start and end at one height far up, the height lost in the rounding: the flight time is 0 and
// the speeds would be no numbers; and a negative gravity (no root): the zero vector instead.
TEST_F(TargetFacingTest, ALaunchThatIsNoNumberLaunchesNothing) {
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  const struct {
    const char* what;
    float z, gravity;
  } cases[] = {{"no flight time", 1e10f, 10.0f}, {"negative gravity", 0.0f, -10.0f}};
  for (const auto& c : cases) {
    PlantFloat(kMotion + 16, c.gravity);
    for (const uint32_t lift : {0u, 1u}) {
      PlantU32(kLiftWord, lift);
      PlantValue(kValue, 0x1234, 77, 0x1234, 0x1234);
      CallFunction(300, kLaunch, {Point(0, 0, c.z), Point(10, 0, c.z), FloatArg(1.0f)});
      ExpectVector(0, 0, 0, c.what);
    }
  }
}

}  // namespace
}  // namespace tavo::test::script
