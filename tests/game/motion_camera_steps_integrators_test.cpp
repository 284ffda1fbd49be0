// The position integrators (gravity, drive, pending offset), the record's position and velocity
// routines, the translation from a sum and the scalar routines (truncation with NaN and
// saturating conversions, the ease-out curve); each reached by both of its names.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>

#include "motion/camera/steps/steps_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

using IntegratorsTest = MotionStepsTest;

TEST_F(IntegratorsTest, GravityReplacesTheVerticalStepFromTheStartHeight) {
  PlantStep({1, 2, 10}, {0.5f, 0.5f, 7.0f});  // an earlier step moved z: overwritten
  PlantFloat(kRecord + 16, 8.0f);             // gravity factor; the image's constant is -1
  PlantVector(kRecord + 60, 0.0f, 0.0f, 3.0f);
  camera::kApplyGravityStep(kRecord, 0.5f);
  // The image's constant of -1 times the factor 8 gives an acceleration of -8. The velocity
  // becomes 3 - 8 * 0.5 = -1, and this new velocity moves the height: 10 - 1 * 0.5 = 9.5. The
  // expected value uses the same multiply-add helper for both steps, so that the rounding can
  // match exactly.
  const float vz = static_cast<float>(vdk::ppc::MultiplyAddSingle(-8.0f, 0.5f, 3.0f));
  const float z = static_cast<float>(vdk::ppc::MultiplyAddSingle(vz, 0.5f, 10.0f));
  EXPECT_EQ(ReadFloat(kCurrent + 60), z);  // 9.5
  EXPECT_EQ(ReadFloat(kCurrent + 52), 1.5f);
  EXPECT_EQ(ReadFloat(kCurrent + 56), 2.5f);
  EXPECT_EQ(ReadFloat(kRecord + 68), 3.0f);  // the velocity is not written
}

TEST_F(IntegratorsTest, GravityOfAnIdentityCurrentMakesItTranslationOnly) {
  PlantFloat(kRecord + 16, 2.0f);
  camera::kIntegrateHeightWithGravity(kRecord, 1.0f);
  // Writing a height turns the identity (kind 1) into a translation-only transform (kind 2). The
  // velocity starts at zero, so one step of 1 gives -2 for both velocity and height.
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  EXPECT_EQ(ReadFloat(kCurrent + 60), -2.0f);
}

TEST_F(IntegratorsTest, NoGravityLeavesTheCurrentTransformUntouched) {
  SetState(kFull | 0x8000);
  SetBehaviour(0x4);
  PlantFloat(kRecord + 16, 2.0f);
  // Had the step run, the kind would be 2 and the height -2, as in the test above.
  camera::kIntegrateHeightWithGravity(kRecord, 1.0f);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(ReadFloat(kCurrent + 60), 0.0f);
}

TEST_F(IntegratorsTest, DriveAddsTheDirectionTimesSpeedAndTheSupportFactor) {
  PlantStep({1, 1, 1}, {0, 0, 0});
  PlantVector(kRecord + 380, 1.0f, 0.0f, -1.0f);
  PlantFloat(kRecord + 348, 2.0f);
  PlantFloat(kRecord + 364, 0.5f);
  // The step adds direction * speed * time step, (1, 0, -1), to the current translation. The next
  // call adds half of that because its last argument brings in the support factor, and it starts
  // from the position reached here.
  camera::kApplyDriveStep(kRecord, 0.5f, 0);
  EXPECT_EQ(Translation(kCurrent), (V3{2.0f, 1.0f, 0.0f}));
  camera::kApplyDriftOffset(kRecord, 0.5f, 1);
  EXPECT_EQ(Translation(kCurrent), (V3{2.5f, 1.0f, -0.5f}));
  PlantFloat(kRecord + 364, 0.0f);  // a support factor of zero adds nothing
  camera::kApplyDriveStep(kRecord, 0.5f, 1);
  EXPECT_EQ(Translation(kCurrent), (V3{2.5f, 1.0f, -0.5f}));
}

TEST_F(IntegratorsTest, DriveOfABasicRecordReadsNothingPastIt) {
  SetState(kBasic);
  PlantVector(kRecord + 380, 1.0f, 1.0f, 1.0f);
  PlantFloat(kRecord + 348, 2.0f);
  // The direction and speed lie past a basic record. Had they been read, the object would stand at
  // (2, 2, 2).
  camera::kApplyDriveStep(kRecord, 1.0f, 0);
  EXPECT_EQ(Translation(kCurrent), (V3{0, 0, 0}));
}

TEST_F(IntegratorsTest, RequestedOffsetIsAddedWithoutTouchingTheKind) {
  PlantVector(kRecord + 108, 1.0f, 2.0f, 3.0f);
  PlantTranslation(kCurrent, 1.0f, 1.0f, 1.0f);
  camera::kApplyRequestedOffset(kRecord);
  EXPECT_EQ(Translation(kCurrent), (V3{2.0f, 3.0f, 4.0f}));
  // The kind stays at 1 although the translation is no longer zero, unlike the height steps, which
  // raise it.
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(ReadVector(kRecord + 108), (V3{1.0f, 2.0f, 3.0f}));  // not cleared here
  // The request is still in the record, so a second call adds it again: (2, 3, 4) becomes (3, 5,
  // 7). Clearing it is left to the caller.
  camera::kAddPositionOffset(kRecord);
  EXPECT_EQ(Translation(kCurrent), (V3{3.0f, 5.0f, 7.0f}));
}

TEST_F(IntegratorsTest, TranslationSumOfAnIdentity) {
  PlantIdentity(kScratchTransform);
  // The element at +64 is reset to 1, so the 9 planted here must vanish. The linear height step,
  // by contrast, keeps this element.
  PlantFloat(kScratchTransform + 64, 9.0f);
  PlantVector(kVector, 1, 2, 3);
  PlantVector(kVector + 12, 10, 20, 30);
  camera::kSetTransformTranslationSum(kScratchTransform, kVector, kVector + 12);
  EXPECT_EQ(ReadU32(kScratchTransform), 2u);
  EXPECT_EQ(Translation(kScratchTransform), (V3{11, 22, 33}));
  EXPECT_EQ(ReadFloat(kScratchTransform + 64), 1.0f);
  EXPECT_EQ(ReadFloat(kScratchTransform + 4), 1.0f);  // the rotation rows stay
}

TEST_F(IntegratorsTest, TranslationSumOfAKind5TransformWithItsOwnRowAsInput) {
  PlantTurnAboutZ(kScratchTransform, 0.3f);
  PlantTranslation(kScratchTransform, 1, 2, 3);
  PlantFloat(kScratchTransform + 68, 4.0f);  // trailing floats kept
  PlantVector(kVector, 0.5f, 0.5f, 0.5f);
  // The first input is the transform's own translation row, so the routine must not overwrite a
  // component before reading it. The kind stays at 5: lowering it to 2 would label a turned
  // transform as a translation only.
  camera::kSetTranslationToSum(kScratchTransform, kScratchTransform + 52, kVector);
  EXPECT_EQ(ReadU32(kScratchTransform), 5u);
  EXPECT_EQ(Translation(kScratchTransform), (V3{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(ReadFloat(kScratchTransform + 68), 4.0f);
  EXPECT_EQ(ReadFloat(kScratchTransform + 4), std::cos(0.3f));
}

TEST_F(IntegratorsTest, VelocityFromTheDisplacement) {
  PlantStep({1, 2, 3}, {0.5f, -1.0f, 0.0f});
  // The velocity is the displacement divided by the time step: 0.5 / 0.25 = 2 and -1 / 0.25 = -4.
  camera::kComputeVelocityFromDisplacement(kRecord, 0.25f);
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{2.0f, -4.0f, 0.0f}));
  PlantStep({1, 2, 3}, {0, 0, 0});
  camera::kUpdateVelocityFromStep(kRecord, 0.25f);
  // A zero step must overwrite the old velocity with zeros, not leave (2, -4, 0) in place.
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{0, 0, 0}));
}

TEST_F(IntegratorsTest, PlacingKeepsTheDisplacementAndRaisesAnIdentity) {
  PlantU32(kPrevious, 2);
  PlantTranslation(kPrevious, -1.0f, 0.0f, 0.0f);  // current: the identity (origin)
  PlantVector(kVector, 5.0f, 6.0f, 7.0f);
  // Both transforms move together, so the step of +1 along x survives: the current one lands at x
  // = 5 and the previous one at 4. Otherwise the jump itself would count as motion when a velocity
  // is taken from the displacement.
  camera::kPlaceMotionRecord(kRecord, kVector);
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  EXPECT_EQ(Translation(kCurrent), (V3{5, 6, 7}));
  EXPECT_EQ(Translation(kPrevious), (V3{4, 6, 7}));
  PlantIdentity(kScratchTransform);
  PlantTranslation(kScratchTransform, 0, 0, 1);
  // The target's translation is used even though its kind is still the identity. The previous
  // transform again ends up 1 behind on x.
  camera::kPlaceMotionRecordAtTransform(kRecord, kScratchTransform);
  EXPECT_EQ(Translation(kCurrent), (V3{0, 0, 1}));
  EXPECT_EQ(Translation(kPrevious), (V3{-1, 0, 1}));
  camera::kMoveCurrentPositionTo(kRecord, kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{5, 6, 7}));
}

TEST_F(IntegratorsTest, RewindReturnsTheShareOfASubstepAndGoesBack) {
  PlantStep({1, 1, 1}, {4.0f, -2.0f, 1.0f});
  // The last argument divides the returned vector only: (4, -2, 1) / 2 is (2, -1, 0.5), while the
  // current translation goes all the way back to the start.
  camera::kRewindMotionStep(kVector, kRecord, 2);
  EXPECT_EQ(ReadVector(kVector), (V3{2.0f, -1.0f, 0.5f}));
  EXPECT_EQ(Translation(kCurrent), (V3{1, 1, 1}));
  // Rewinding has left no displacement, so the step is planted again before trying a divisor of 1.
  PlantStep({1, 1, 1}, {4.0f, -2.0f, 1.0f});
  camera::kRewindMotionStep(kVector, kRecord, 1);
  EXPECT_EQ(ReadVector(kVector), (V3{4.0f, -2.0f, 1.0f}));
}

struct TruncateCase {
  float value;
  float step;
  float expected;
};

// The value is divided by the step, cut to an integer and multiplied back: 7.5 / 2 = 3.75 becomes
// 3, then 6. A step of zero does not trap; the infinite quotient saturates and is then multiplied
// by zero, giving 0.
TEST_F(IntegratorsTest, TruncationTowardZeroWithSaturatingConversion) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TruncateCase cases[] = {
      {7.5f, 2.0f, 6.0f},
      {-7.5f, 2.0f, -6.0f},
      {1.9f, 1.0f, 1.0f},
      {-0.7f, 1.0f, 0.0f},
      {nan, 1.0f, -2147483648.0f},         // NaN: the most negative integer
      {3.0e9f, 1.0f, 2147483647.0f},       // above the range: the largest
      {-3.0e9f, 1.0f, -2147483648.0f},     // below it: the most negative
      {1.0f, 0.0f, 2147483647.0f * 0.0f},  // an infinite quotient saturates
  };
  for (const TruncateCase& c : cases) {
    EXPECT_EQ(camera::kTruncateToMultiple(c.value, c.step), c.expected) << c.value;
    EXPECT_EQ(camera::kQuantizeToStep(c.value, c.step), c.expected) << c.value;
  }
}

// The curve works between 0 and 1. An input of 1 or 2.5 comes back unchanged, zero and below give
// 0, and not-a-number passes through, so a caller must not expect the result to be limited to 1.
TEST_F(IntegratorsTest, EaseOutCurve) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(camera::kEaseOutFraction(0.5f, 0), 0.9375f);
  EXPECT_EQ(camera::kShapeDampingFactor(1.0f, 0), 1.0f);
  EXPECT_EQ(camera::kEaseOutFraction(2.5f, 0), 2.5f);
  EXPECT_EQ(camera::kEaseOutFraction(-0.5f, 0), 0.0f);
  EXPECT_EQ(camera::kEaseOutFraction(0.0f, 0), 0.0f);
  EXPECT_TRUE(std::isnan(camera::kEaseOutFraction(nan, 0)));
}

TEST_F(IntegratorsTest, EaseOutCorrectionFollowsTheFrameScale) {
  // The frame scale at its reference: no power, even with the correction asked.
  EXPECT_EQ(camera::kEaseOutFraction(0.5f, 1), 0.9375f);
  // Away from it: raised to the power rate constant * frame scale (60 * 1/30 = 2).
  PlantFloat(kFrameScaleAddress, 1.0f / 30.0f);
  // The exponent is worked out in single precision before it is widened for the power, so its
  // rounding is kept. With an exponent of 2 the 0.9375 becomes 0.87890625.
  const float exponent = 60.0f * (1.0f / 30.0f);
  EXPECT_EQ(camera::kEaseOutFraction(0.5f, 1),
            static_cast<float>(std::pow(0.9375, static_cast<double>(exponent))));
  EXPECT_EQ(camera::kEaseOutFraction(1.0f, 1), 1.0f);  // one stays one
  // Only the low byte asks for the correction.
  EXPECT_EQ(camera::kEaseOutFraction(0.5f, 0x100), 0.9375f);
}

TEST_F(IntegratorsTest, FloatAt20AndItsNegation) {
  PlantFloat(kRecord + 20, 0.75f);
  EXPECT_EQ(camera::kGetFloatAt20(kRecord), 0.75f);
  EXPECT_EQ(camera::kGetNegatedFloatAt20(kRecord), -0.75f);
  PlantFloat(kRecord + 20, 0.0f);
  const float negated = camera::kGetNegatedFloatAt20(kRecord);
  // The bits are compared because 0 and minus zero are equal as floats. Subtracting from zero
  // instead of flipping the sign would give plus zero and fail here.
  EXPECT_EQ(std::bit_cast<uint32_t>(negated), 0x80000000u);  // minus zero
}

}  // namespace
}  // namespace tavo::test
