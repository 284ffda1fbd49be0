// Step damping and grid snapping: the displacement blended per start-frame axis with the
// velocity's displacement, the factors shaped by the ease-out curve, the result snapped to the
// grid of the update rate (truncation toward zero, saturating conversions).
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "motion/camera/steps/steps_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// A time step of 0.5 is a power of two, so a velocity of 4 becomes exactly 2 per step and the
// results below can be compared for equality.
constexpr float kDt = 0.5f;  // update rate 2

using DampingTest = MotionStepsTest;

TEST_F(DampingTest, GridStepFollowsTheUpdateRate) {
  const float r = 1.0f / kDt;
  const float expected = camera::kGridFactorE * (camera::kGridFactorD * (r - 60.0f) +
                                                 camera::kGridFactorC * (camera::kGridRateA - r));
  EXPECT_EQ(camera::GridStepForTimeStep(kDt), expected);
  EXPECT_GT(camera::GridStepForTimeStep(kDt), 0.0f);
}

TEST_F(DampingTest, SnapTruncatesTowardZero) {
  // Rounding toward zero takes -0.7 to 0, where rounding down would give -1. In the same way 1.9
  // becomes 1, and -2 is already on the grid.
  PlantVector(kVector, -0.7f, 1.9f, -2.0f);
  camera::SnapVectorToGrid(kVector, 1.0f);
  EXPECT_EQ(ReadVector(kVector), (V3{0.0f, 1.0f, -2.0f}));
  // The quotient passes through a 32-bit integer: not-a-number becomes the most negative value and
  // 1e12 stops at the largest. As a float, 2147483647 is rounded to 2147483648.
  PlantVector(kVector, std::numeric_limits<float>::quiet_NaN(), 1.0e12f, -1.0e12f);
  camera::SnapVectorToGrid(kVector, 1.0f);
  EXPECT_EQ(ReadVector(kVector), (V3{-2147483648.0f, 2147483647.0f, -2147483648.0f}));
}

TEST_F(DampingTest, ZeroFactorsKeepTheStepSnapped) {
  PlantStep({1, 2, 3}, {1.0f, 2.5f, -0.75f});
  // With factors of zero this velocity, worth 25 per axis in one step, must add nothing. The step
  // is still snapped, so the exact result needs 1, 2.5 and -0.75 to lie on the grid.
  PlantVector(kRecord + 60, 50.0f, 50.0f, 50.0f);
  camera::kDampStepDisplacement(kRecord, kDt, 0.0f, 0.0f, 0.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{1.0f, 2.5f, -0.75f}));
}

TEST_F(DampingTest, AStepShorterThanTheGridLeavesTheObjectAtItsStart) {
  // Half a grid step truncates to zero grid steps whatever its sign, so the current translation
  // falls back to the previous one.
  const float tiny = camera::GridStepForTimeStep(kDt) * 0.5f;
  PlantStep({1, 2, 3}, {tiny, -tiny, tiny});
  camera::kDampStepDisplacement(kRecord, kDt, 0.0f, 0.0f, 0.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Translation(kCurrent), (V3{1, 2, 3}));
}

TEST_F(DampingTest, UnitFactorsGiveTheVelocityLessTheSelfPropelledDisplacement) {
  PlantStep({0, 0, 0}, {9.0f, 9.0f, 9.0f});
  PlantVector(kRecord + 60, 4.0f, 0.0f, 2.0f);
  // The vector at +428 is already a displacement and is not multiplied by the time step: x is 4 *
  // 0.5 - 0.5 = 1.5. With state bit 0x10 set below, nothing is subtracted and x is 2.
  PlantVector(kRecord + 428, 0.5f, 0.0f, 0.0f);
  camera::kDampStepDisplacement(kRecord, kDt, 1.0f, 1.0f, 1.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{1.5f, 0.0f, 1.0f}));
  SetState(kFull | 0x10);  // keep the self-propelled displacement
  // The first call has moved the current transform, so the step is planted again before the
  // second.
  PlantStep({0, 0, 0}, {9.0f, 9.0f, 9.0f});
  camera::kDampStepDisplacement(kRecord, kDt, 1.0f, 1.0f, 1.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{2.0f, 0.0f, 1.0f}));
}

TEST_F(DampingTest, BlendIsPerStartFrameAxis) {
  PlantStep({0, 0, 0}, {1.0f, 0.0f, 0.0f});     // start-frame (0, -1, 0)
  PlantVector(kRecord + 60, 0.0f, 4.0f, 0.0f);  // times dt: start-frame (2, 0, 0)
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  // Bit 0x800 marks the inverse as stale. Turning the world vectors into the start frame needs it,
  // so the call makes the inverse and clears the bit.
  SetState(kFull | 0x800);
  camera::kDampStepDisplacement(kRecord, kDt, 1.0f, 0.0f, 0.0f, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {1.0f, 2.0f, 0.0f}, 1e-5f);  // start-frame (2, -1, 0)
  EXPECT_EQ(State() & 0x800, 0u);
}

TEST_F(DampingTest, FirstBlendShapesHalfTo0_9375) {
  SetBehaviour(0x400);
  // The step starts at zero, so the displacement that results is the shaped factor times the
  // velocity's share of 1. Without the curve it would be 0.5.
  PlantStep({0, 0, 0}, {0, 0, 0});
  PlantVector(kRecord + 60, 2.0f, 2.0f, 0.0f);  // (1, 1, 0) this frame
  PlantVector(kRecord + 332, 0.5f, 0.5f, 0.5f);
  camera::kApplyStepDamping(kRecord, kDt, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0.9375f, 0.9375f, 0.0f}));
}

TEST_F(DampingTest, SecondBlendNeedsItsOptionAndUsesTheShapedSupportFactor) {
  SetBehaviour(0x20);
  PlantStep({0, 0, 0}, {0, 0, 0});
  PlantVector(kRecord + 60, 2.0f, 0.0f, 0.0f);
  PlantVector(kRecord + 352, 0.5f, 2.0f, 1.0f);
  PlantFloat(kRecord + 364, 0.5f);  // shaped: 0.9375
  camera::kApplyRateSteps(kRecord, kDt, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0, 0, 0}));  // stateFlags 0x20000 missing: no blend
  SetState(kFull | 0x20000);
  // The refused call left the step at zero, so this one starts from the same state. Here x is the
  // shaped 0.5 times the shaped support factor, 0.87890625, cut down to the grid.
  camera::kApplyRateSteps(kRecord, kDt, kStartFrame, kStartInverse);
  const float factor = 0.9375f * 0.9375f;
  const float grid = camera::GridStepForTimeStep(kDt);
  EXPECT_EQ(ReadFloat(kCurrent + 52), std::trunc(factor / grid) * grid);
}

TEST_F(DampingTest, ABasicRecordIsNotDamped) {
  SetState(kBasic);
  SetBehaviour(0x400);
  PlantStep({0, 0, 0}, {0.25f, 0, 0});
  PlantVector(kRecord + 60, 100.0f, 0.0f, 0.0f);
  // These factors start at +332, just past the 332 bytes of a basic record. If they were used, x
  // would become 50 instead of staying 0.25.
  PlantVector(kRecord + 332, 1.0f, 1.0f, 1.0f);
  camera::kApplyRateSteps(kRecord, kDt, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0.25f, 0, 0}));
}

}  // namespace
}  // namespace tavo::test
