// Axis velocity set, add and clamp: chosen components of the displacement replaced by a
// velocity or given one more, every start-frame component limited to a speed; world and start
// axes, the start inverse made on first need.
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "motion/camera/steps/steps_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr uint32_t kSetX = 0x100000, kSetY = 0x200000, kSetZ = 0x400000;
constexpr uint32_t kAddX = 0x800000, kAddZ = 0x2000000;
constexpr uint32_t kSetWorld = 0x8000, kAddWorld = 0x10000;

using AxisVelocityTest = MotionStepsTest;

TEST_F(AxisVelocityTest, SetZInWorldAxesKeepsXAndY) {
  PlantStep({1, 2, 3}, {0.5f, -0.5f, 9.0f});
  PlantVector(kRecord + 48, 7.0f, 7.0f, -4.0f);
  SetBehaviour(kSetZ | kSetWorld);
  camera::kSetAxisVelocity(kRecord, 0.5f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0.5f, -0.5f, -2.0f}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
}

TEST_F(AxisVelocityTest, SetOnAZeroStepInStartAxesWritesAndTurnsBackOnly) {
  PlantStep({0, 0, 0}, {0, 0, 0});
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  PlantVector(kRecord + 48, 2.0f, 0.0f, 0.0f);
  SetBehaviour(kSetX);
  camera::kOverrideDisplacementComponentsB(kRecord, 1.0f, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {0.0f, 2.0f, 0.0f});
  EXPECT_EQ(State() & 0x800, 0x800u);  // the stale inverse stays stale
  EXPECT_EQ(ReadU32(kStartInverse), 1u);
}

TEST_F(AxisVelocityTest, SetInStartAxesMakesTheInverseOnce) {
  PlantStep({0, 0, 0}, {1.0f, 0.0f, 0.0f});  // world x is start-frame -y
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  PlantVector(kRecord + 48, 3.0f, 0.0f, 0.0f);
  SetBehaviour(kSetX);
  camera::kSetAxisVelocity(kRecord, 1.0f, kStartFrame, kStartInverse);
  // Local (0, -1, 0) with x set to 3: (3, -1, 0), back in world axes (1, 3, 0).
  ExpectNear(Displacement(), {1.0f, 3.0f, 0.0f});
  EXPECT_EQ(State() & 0x800, 0u);
  EXPECT_EQ(ReadU32(kStartInverse), 5u);
}

// In world axes a turned start frame plays no part and its stale inverse is not made.
TEST_F(AxisVelocityTest, WorldAxesIgnoreATurnedStartFrame) {
  struct Case {
    const char* name;
    uint32_t bits;
    uint32_t vector;
    V3 expected;
  };
  for (const Case& c : {Case{"set", kSetX | kSetWorld, 48u, {5.0f, 2.0f, 0.0f}},
                        Case{"add", kAddX | kAddWorld, 392u, {6.0f, 2.0f, 0.0f}}}) {
    SCOPED_TRACE(c.name);
    PlantStep({0, 0, 0}, {1.0f, 2.0f, 0.0f});
    PlantTurnAboutZ(kStartFrame, kHalfPi);
    SetState(kFull | 0x800);
    PlantVector(kRecord + c.vector, 5.0f, 0.0f, 0.0f);
    SetBehaviour(c.bits);
    if (c.vector == 48u) {
      camera::kSetAxisVelocity(kRecord, 1.0f, kStartFrame, kStartInverse);
    } else {
      camera::kAddAxisVelocity(kRecord, 1.0f, kStartFrame, kStartInverse);
    }
    ExpectNear(Displacement(), c.expected);
    EXPECT_EQ(State() & 0x800, 0x800u);
  }
}

TEST_F(AxisVelocityTest, AddGivesTheChosenComponentsMore) {
  PlantStep({1, 1, 1}, {1.0f, 2.0f, 3.0f});
  PlantVector(kRecord + 392, 4.0f, 100.0f, -2.0f);
  SetBehaviour(kAddX | kAddZ | kAddWorld);
  camera::kAddAxisVelocity(kRecord, 0.5f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{3.0f, 2.0f, 2.0f}));
}

TEST_F(AxisVelocityTest, AddInStartAxes) {
  PlantStep({0, 0, 0}, {0.0f, 1.0f, 0.0f});  // world y is start-frame x
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  PlantVector(kRecord + 392, 2.0f, 0.0f, 0.0f);
  SetBehaviour(kAddX);
  camera::kOverrideDisplacementComponentsC(kRecord, 1.0f, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {0.0f, 3.0f, 0.0f});
}

TEST_F(AxisVelocityTest, AddAndClampOfABasicRecordDoNothing) {
  SetState(kBasic);
  PlantStep({0, 0, 0}, {5.0f, 5.0f, 5.0f});
  PlantVector(kRecord + 392, 1.0f, 1.0f, 1.0f);
  SetBehaviour(kAddX | kAddWorld);
  camera::kAddAxisVelocity(kRecord, 1.0f, kStartFrame, kStartInverse);
  camera::kClampAxisSpeed(kRecord, 1.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{5.0f, 5.0f, 5.0f}));
}

struct ClampCase {
  V3 displacement;
  V3 limits;
  V3 expected;
};

TEST_F(AxisVelocityTest, ClampLimitsEveryComponentKeepingItsSign) {
  const ClampCase cases[] = {
      {{3.0f, -3.0f, 0.5f}, {2.0f, 2.0f, 2.0f}, {1.0f, -1.0f, 0.5f}},  // limit * dt = 1
      {{3.0f, 0.0f, -0.25f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // a zero limit
      {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},    // zero stays zero
  };
  for (const ClampCase& c : cases) {
    PlantStep({10, 10, 10}, c.displacement);
    PlantVector(kRecord + 368, c.limits);
    SetBehaviour(0);  // every axis, whatever the bits
    camera::kClampAxisSpeed(kRecord, 0.5f, kStartFrame, kStartInverse);
    ExpectNear(Displacement(), c.expected);
  }
}

TEST_F(AxisVelocityTest, ClampWorksInStartAxesAndMakesTheInverse) {
  PlantStep({0, 0, 0}, {0.0f, 5.0f, 0.0f});  // start-frame x
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  PlantVector(kRecord + 368, 1.0f, 100.0f, 100.0f);
  camera::kShapeDisplacementInStartFrame(kRecord, 1.0f, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {0.0f, 1.0f, 0.0f});
  EXPECT_EQ(State() & 0x800, 0u);
}

}  // namespace
}  // namespace tavo::test
