// The displacement steps of the moving-object update: the linear vertical step, the velocity
// override, the record's scale, the clamp to the velocity, the pending turn, the drift step and
// the frame offset; and the start frame's inverse made on first need (the effect layer's
// routine the steps use).
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_records.h"
#include "motion/camera/steps/steps_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

using DisplacementStepsTest = MotionStepsTest;

TEST_F(DisplacementStepsTest, LinearHeightStepUsesTheVelocityAndLeavesTheHomogeneousElement) {
  PlantVector(kRecord + 60, 5.0f, 6.0f, -2.0f);
  // The previous transform still has the identity kind here, yet its stored height of 10 is used:
  // the step reads the translation without looking at the kind.
  PlantTranslation(kPrevious, 1.0f, 2.0f, 10.0f);
  PlantFloat(kCurrent + 64, 3.0f);
  camera::kIntegrateHeightLinear(kRecord, 0.5f);
  // Kind 1 is the identity and kind 2 a translation only. The kind must be raised when a height is
  // written, or the transform would still be labelled as an identity.
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  EXPECT_EQ(ReadFloat(kCurrent + 60), 9.0f);  // 10 + (-2) * 0.5
  EXPECT_EQ(ReadFloat(kCurrent + 52), 0.0f);  // x and y untouched
  EXPECT_EQ(ReadFloat(kCurrent + 64), 3.0f);
}

TEST_F(DisplacementStepsTest, LinearHeightStepIsSkippedWithoutVerticalIntegration) {
  // State bit 0x8000 switches the vertical step off. Kind 1 and height 0 afterwards show that the
  // current transform was not written at all.
  SetState(kFull | 0x8000);
  PlantVector(kRecord + 60, 0.0f, 0.0f, -2.0f);
  camera::kIntegrateHeightLinear(kRecord, 0.5f);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(ReadFloat(kCurrent + 60), 0.0f);
}

TEST_F(DisplacementStepsTest, OverrideInWorldAxesReplacesOnlyTheChosenComponents) {
  PlantStep({1, 2, 3}, {0.5f, 0.25f, 4.0f});
  // The override is a velocity: z becomes 10 * 0.5 = 5 in place of 4. The 8 and 9 are ignored
  // because only the z bit is set.
  PlantVector(kRecord + 36, 8.0f, 9.0f, 10.0f);
  SetBehaviour(0x4000 | 0x80000);  // world axes, z replaced
  camera::kOverrideDisplacementComponents(kRecord, 0.5f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0.5f, 0.25f, 5.0f}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
}

TEST_F(DisplacementStepsTest, OverrideOfAZeroStepInStartAxesSkipsTheFirstTurnOnly) {
  PlantStep({0, 0, 0}, {0, -0.0f, 0});  // a zero displacement (with a -0)
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);  // the inverse is still to be computed
  PlantVector(kRecord + 36, 2.0f, 0.0f, 0.0f);
  SetBehaviour(0x20000);  // start-frame x replaced
  // A zero step is the same in both frames, so it needs no inverse. Only the replaced vector (2,
  // 0, 0) is turned, by the start frame itself, which gives (0, 2, 0) in the world. The stale bit
  // and the identity kind of the inverse show that it was not made.
  camera::kOverrideDisplacementComponents(kRecord, 1.0f, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {0.0f, 2.0f, 0.0f});  // start-frame x is world y
  EXPECT_EQ(State() & 0x800, 0x800u);              // no turn into the frame was needed
  EXPECT_EQ(ReadU32(kStartInverse), 1u);
}

// With no component replaced and a zero step there is nothing to turn in either direction, so the
// stale inverse may stay stale.
TEST_F(DisplacementStepsTest, OverrideWithNothingReplacedLeavesAZeroStepUnturned) {
  PlantStep({1, 1, 1}, {0, 0, 0});
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  camera::kOverrideDisplacementComponents(kRecord, 1.0f, kStartFrame, kStartInverse);
  EXPECT_EQ(Displacement(), (V3{0, 0, 0}));
  EXPECT_EQ(State() & 0x800, 0x800u);
}

TEST_F(DisplacementStepsTest, ScaleDoublesTheDisplacementAlongTheStartFramesXAxis) {
  PlantStep({0, 0, 0}, {1.0f, 1.0f, 0.0f});
  PlantTurnAboutZ(kStartFrame, kHalfPi);  // start-frame x is world y
  SetState(kFull | 0x800);
  PlantVector(kRecord + 72, 2.0f, 1.0f, 1.0f);
  PlantVector(kRecord + 36, 0.0f, 3.0f, 0.0f);   // world axes below: scaled along world y
  PlantVector(kRecord + 48, 3.0f, 0.0f, 0.0f);   // start-frame axes: scaled as it is
  PlantVector(kRecord + 392, 0.0f, 1.0f, 0.0f);  // world axes below
  // The two bits put the vectors at +36 and +392 in world axes, while +48 stays in start-frame
  // axes. The values tell the cases apart: read in the wrong frame, each of the three would lie
  // along an axis with scale 1 and keep its length.
  SetBehaviour(0x4000 | 0x10000);
  camera::kApplyScaleToMotion(kRecord, kStartFrame, kStartInverse);
  ExpectNear(Displacement(), {1.0f, 2.0f, 0.0f});
  ExpectNear(ReadVector(kRecord + 36), {0.0f, 6.0f, 0.0f});
  ExpectNear(ReadVector(kRecord + 48), {6.0f, 0.0f, 0.0f});
  ExpectNear(ReadVector(kRecord + 392), {0.0f, 2.0f, 0.0f});
  EXPECT_EQ(State() & 0x800, 0u);  // the inverse was made
}

TEST_F(DisplacementStepsTest, ScaleLeavesTheThirdOverrideOfABasicRecordAlone) {
  SetState(kBasic);
  PlantVector(kRecord + 72, 2.0f, 2.0f, 2.0f);
  // A scale of 2 would turn these ones into twos if the routine went past the end of a basic
  // record.
  PlantVector(kRecord + 392, 1.0f, 1.0f, 1.0f);  // past the basic record: not read or written
  camera::kApplyScaleToMotion(kRecord, kStartFrame, kStartInverse);
  EXPECT_EQ(ReadVector(kRecord + 392), (V3{1, 1, 1}));
}

TEST_F(DisplacementStepsTest, ScaleVectorMultipliesInPlace) {
  PlantVector(kRecord + 72, 2.0f, -3.0f, 0.5f);
  PlantVector(kVector, 1.0f, 2.0f, 4.0f);
  camera::kScaleVectorByMotionScale(kRecord, kVector);
  EXPECT_EQ(ReadVector(kVector), (V3{2.0f, -6.0f, 2.0f}));
}

// One row of the clamp test: the displacement is the distance of one step, the velocity is per
// second, and the expected value is the displacement left after a step of 0.5.
struct ClampCase {
  const char* name;
  V3 displacement;
  V3 velocity;
  V3 expected;
};

class ClampToVelocityTest : public MotionStepsTest,
                            public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampToVelocityTest, MovesAlongTheDisplacementByTheVelocitysShare) {
  const ClampCase& c = GetParam();
  PlantStep({10, 20, 30}, c.displacement);
  PlantVector(kRecord + 60, c.velocity);
  camera::kClampDisplacementToVelocity(kRecord, 0.5f);
  ExpectNear(Displacement(), c.expected);
  // A step near zero has no usable direction, so the test for it has to run. The counter starts at
  // zero for each case, as every case gets a new fixture object.
  EXPECT_EQ(near_zero_calls_, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClampToVelocityTest,
    ::testing::Values(ClampCase{"along", {3, 0, 0}, {4, 0, 0}, {2, 0, 0}},
                      ClampCase{"against", {0, 2, 0}, {0, -6, 0}, {0, -3, 0}},
                      ClampCase{"perpendicular", {1, 0, 0}, {0, 5, 5}, {0, 0, 0}},
                      ClampCase{"near_zero", {5e-5f, 0, 0}, {100, 0, 0}, {0, 0, 0}},
                      ClampCase{"diagonal", {3, 4, 0}, {3, 4, 0}, {1.5f, 2.0f, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(DisplacementStepsTest, PendingTurnOfZeroDoesNothing) {
  PlantTranslation(kCurrent, 1, 2, 3);
  camera::kApplyPendingTurn(kRecord);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.0f);
}

TEST_F(DisplacementStepsTest, PendingTurnTurnsByMinusTheAngleKeepingTheTranslation) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 4, 5, 6);
  PlantFloat(kRecord + 480, 0.5f);
  // The expected orientation: the identity turned by -0.5 about (0, 1, 0).
  PlantIdentity(kScratchTransform);
  PlantVector(kVector, 0.0f, 1.0f, 0.0f);
  // The expected rows come from the transform library's own rotation on a separate transform, with
  // the sign of the angle reversed, so the comparison covers the sign and the axis.
  engine::transform::kRotateTransformAxisAngleWithTranslation(
      engine::transform::TransformPtr(kScratchTransform),
      vdk::GuestPtr<engine::transform::Vector3>(kVector), -0.5f);
  camera::kApplyPendingTurn(kRecord);
  // Offsets 4 to 48 are the three rotation rows of four floats each; the translation starts at 52
  // and is checked on its own.
  for (uint32_t k = 4; k < 52; k += 4) {
    EXPECT_FLOAT_EQ(ReadFloat(kCurrent + k), ReadFloat(kScratchTransform + k)) << k;
  }
  EXPECT_EQ(Translation(kCurrent), (V3{4, 5, 6}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
  // The angle is cleared once it is applied, so that a second call does not turn the record again.
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.0f);
}

TEST_F(DisplacementStepsTest, PendingTurnOfAnExtendedRecordIsNotRead) {
  SetState(kExtended);
  PlantFloat(kRecord + 480, 0.5f);  // past the extended record
  camera::kApplyPendingTurn(kRecord);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.5f);
}

TEST_F(DisplacementStepsTest, DriftStepWithAndWithoutTheGroundFactor) {
  PlantVector(kRecord + 380, 1.0f, -2.0f, 0.5f);
  PlantFloat(kRecord + 348, 4.0f);
  PlantFloat(kRecord + 364, 0.25f);
  // Each component is direction * speed * time step, so x is 1 * 4 * 0.5 = 2. The last argument of
  // 1 also multiplies by the factor at +364, which gives 0.5 in the call below.
  camera::kComputeDriftStep(kVector, kRecord, 0.5f, 0);
  EXPECT_EQ(ReadVector(kVector), (V3{2.0f, -4.0f, 1.0f}));
  camera::kComputeDriveDisplacement(kVector, kRecord, 0.5f, 1);
  EXPECT_EQ(ReadVector(kVector), (V3{0.5f, -1.0f, 0.25f}));
}

TEST_F(DisplacementStepsTest, DriftStepOfABasicRecordIsZero) {
  SetState(kBasic);
  PlantVector(kRecord + 380, 1.0f, 1.0f, 1.0f);
  PlantFloat(kRecord + 348, 4.0f);
  // The output starts with sevens, so the zeros prove that it is written even when the record has
  // no drift fields.
  PlantVector(kVector, 7, 7, 7);
  camera::kComputeDriftStep(kVector, kRecord, 0.5f, 0);
  EXPECT_EQ(ReadVector(kVector), (V3{0, 0, 0}));
}

TEST_F(DisplacementStepsTest, FrameOffsetIsTheDriftPlusThePendingOffset) {
  PlantVector(kRecord + 380, 1.0f, 0.0f, 0.0f);
  PlantFloat(kRecord + 348, 2.0f);
  PlantFloat(kRecord + 364, 0.5f);
  PlantVector(kRecord + 108, 0.0f, 3.0f, 0.0f);
  PlantFloat(kRecord + 344, 1.0f);  // selector 1.0: the drift without the ground factor
  camera::kRecordFrameOffset(kRecord, 1.0f);
  EXPECT_EQ(ReadVector(kRecord + 428), (V3{2.0f, 3.0f, 0.0f}));
  PlantFloat(kRecord + 344, 0.0f);  // anything else: with it
  // The offset is computed afresh and not added to the former one: x goes from 2 to 1 * 2 * 0.5 =
  // 1. The y of 3 is there again because the pending offset at +108 is not used up.
  camera::kRecordFrameOffset(kRecord, 1.0f);
  EXPECT_EQ(ReadVector(kRecord + 428), (V3{1.0f, 3.0f, 0.0f}));
}

TEST_F(DisplacementStepsTest, StartInverseIsMadeOnceWhileStale) {
  PlantTurnAboutZ(kStartFrame, kHalfPi);
  SetState(kFull | 0x800);
  // The inverse comes before the start frame here, the reverse of the order the motion steps take.
  // Swapping the two would overwrite the start frame.
  effects::classes::kRefreshInverseTransform(kRecord, kStartInverse, kStartFrame);
  EXPECT_EQ(State(), kFull);
  EXPECT_EQ(ReadU32(kStartInverse), 5u);
  EXPECT_NEAR(ReadFloat(kStartInverse + 8), -1.0f, 1e-6f);  // the transpose: row 0 (0, -1, 0)
  PlantIdentity(kStartInverse);
  effects::classes::kEnsureStartInverse(kRecord, kStartInverse, kStartFrame);
  EXPECT_EQ(ReadU32(kStartInverse), 1u);  // not stale any more: untouched
}

TEST_F(DisplacementStepsTest, ScaleCountsAsNonUnitFromTheFirstComponentOutOfTolerance) {
  const struct {
    V3 scale;
    uint32_t expected;
  } cases[] = {
      {{1.0f, 1.0f, 1.0f}, 0},
      {{1.0f + kTolerance * 0.5f, 1.0f - kTolerance * 0.5f, 1.0f}, 0},
      {{1.0f, 1.0f, 1.5f}, 1},
      {{1.0f, std::nanf(""), 1.0f}, 1},
  };
  for (const auto& c : cases) {
    PlantVector(kRecord + 72, c.scale);
    EXPECT_EQ(effects::classes::kHasNonUnitScale(kRecord), c.expected);
    EXPECT_EQ(effects::classes::kIsScaled(kRecord), c.expected);
  }
}

}  // namespace
}  // namespace tavo::test
