// The facing direction, the turn toward a point and the launch velocity, run from assembled nodes
// through the image's function table.
//   Target node +36 the global transform, +40 its stamp (the scene's stamp at 0x82CA6588).
//   Game object +8 the motion cell, its word the motion record: +16 the gravity. The lift word
//   at 0x829A3E20.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

}  // namespace
}  // namespace tavo::test::script
