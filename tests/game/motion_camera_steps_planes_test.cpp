// Plane constraints (the displacement kept off a stored normal, the axis barriers) and the
// motion lean (smoothed angle, turn about a pivot on the Z axis).
#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/steps/steps_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

using PlanesTest = MotionStepsTest;

TEST_F(PlanesTest, ConstraintRemovesTheNormalsPartAndSetsTheVelocity) {
  PlantStep({1, 1, 1}, {1.0f, 2.0f, 3.0f});
  PlantVector(kRecord + 440, 0.0f, 0.0f, 1.0f);
  // The step's part along the normal is 3, so z drops from 3 to 0 while x and y stay. The velocity
  // at +60 is then the constrained step over the time: (1, 2, 0) / 0.5 = (2, 4, 0).
  camera::kConstrainStepToPlane(kRecord, 0.5f);
  EXPECT_EQ(Displacement(), (V3{1.0f, 2.0f, 0.0f}));
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{2.0f, 4.0f, 0.0f}));
}

TEST_F(PlanesTest, ConstraintWithANormalOfLengthTwoReversesTheStep) {
  PlantStep({0, 0, 0}, {1.0f, 2.0f, 3.0f});
  PlantVector(kRecord + 440, 0.0f, 0.0f, 2.0f);
  camera::kCountdownBehaviour20(kRecord, 1.0f);
  // The stored normal enters the dot product at full length, 3 * 2 = 6, but the part removed lies
  // along a unit direction, so z becomes 3 - 6 = -3. Using the length twice would give 3 - 12 =
  // -9, and normalizing throughout would give 0.
  EXPECT_EQ(Displacement(), (V3{1.0f, 2.0f, -3.0f}));
}

TEST_F(PlanesTest, ConstraintWithAZeroNormalChangesNothingNotEvenTheVelocity) {
  PlantStep({0, 0, 0}, {1.0f, 2.0f, 3.0f});
  // The negative zeros make sure the zero test goes by value. A comparison of the raw bits would
  // take this for a real normal.
  PlantVector(kRecord + 440, -0.0f, 0.0f, -0.0f);
  // A marker value: had the velocity been derived from the step, it would read (1, 2, 3) after one
  // second.
  PlantVector(kRecord + 60, 7.0f, 7.0f, 7.0f);
  camera::kConstrainStepToPlane(kRecord, 1.0f);
  EXPECT_EQ(Displacement(), (V3{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{7, 7, 7}));
  SetState(kBasic);  // a basic record has no constraint normal
  // This normal is usable and would take z to 0, so an unchanged step shows that the record's
  // variant, not the normal, stopped the work.
  PlantVector(kRecord + 440, 0.0f, 0.0f, 1.0f);
  camera::kConstrainStepToPlane(kRecord, 1.0f);
  EXPECT_EQ(Displacement(), (V3{1.0f, 2.0f, 3.0f}));
}

struct BarrierCase {
  const char* name;
  float start;
  float current;
  float expected;  // with the barrier at 1 and the start position's coordinate at -5
};

class BarrierTest : public MotionStepsTest, public ::testing::WithParamInterface<BarrierCase> {};

TEST_P(BarrierTest, OnlyTheEnabledAxisIsPutBack) {
  const BarrierCase& c = GetParam();
  PlantU32(kPrevious, 2);
  PlantU32(kCurrent, 2);
  PlantTranslation(kPrevious, 0.0f, c.start, 0.0f);
  // x and z also go from 0 to 3, past their own barriers at 1. They must stay at 3 because their
  // bits are not set.
  PlantTranslation(kCurrent, 3.0f, c.current, 3.0f);
  PlantVector(kRecord + 404, 1.0f, 1.0f, 1.0f);
  // The value -5 differs from every planted coordinate, so a result of -5 shows that the axis was
  // put back from this vector and not from the previous transform.
  PlantVector(kVector, -5.0f, -5.0f, -5.0f);
  SetBehaviour(0x8000000);  // the y barrier only
  camera::kApplyPlaneBarriers(kRecord, kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{3.0f, c.expected, 3.0f}));
}

// The cases fit a rule that counts the plane itself as part of the lower side. Going from 0 to 1
// or from 1 to 0 is then no crossing, while 1 to 2 is one, as are 0 to 2 and 2 to 0. Keep both
// cases that start on the plane, since they pin this asymmetry.
INSTANTIATE_TEST_SUITE_P(Cases, BarrierTest,
                         ::testing::Values(BarrierCase{"ends_on_the_plane", 0.0f, 1.0f, 1.0f},
                                           BarrierCase{"crosses", 0.0f, 2.0f, -5.0f},
                                           BarrierCase{"crosses_downwards", 2.0f, 0.0f, -5.0f},
                                           BarrierCase{"starts_on_it_moving_up", 1.0f, 2.0f, -5.0f},
                                           BarrierCase{"starts_on_it_moving_down", 1.0f, 0.0f,
                                                       0.0f},
                                           BarrierCase{"does_not_move", 1.0f, 1.0f, 1.0f},
                                           BarrierCase{"stays_below", -2.0f, 0.5f, 0.5f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlanesTest, BarriersTestEachAxisWithItsOwnCoordinates) {
  PlantStep({0, 0, 0}, {2.0f, 2.0f, 0.5f});
  PlantVector(kRecord + 404, 1.0f, 1.0f, 1.0f);
  // Three different values, so an axis that took its neighbour's coordinate would show. x and y
  // cross from 0 to 2 and are put back; z ends at 0.5, short of its barrier, and stays although
  // its bit is set.
  PlantVector(kVector, -1.0f, -2.0f, -3.0f);
  SetBehaviour(0x4000000 | 0x8000000 | 0x10000000);
  camera::kStopAtAxisPlanes(kRecord, kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{-1.0f, -2.0f, 0.5f}));
}

// The expected orientation: the identity turned by the angle about (0, 1, 0).
class LeanTest : public MotionStepsTest {
 protected:
  // Uses the engine's own rotation, so the expected values share its sign convention. It
  // overwrites kVector and the whole of t, so pass a scratch transform and not the one under test.
  void TurnedIdentity(uint32_t t, float angle, V3 translation) {
    PlantIdentity(t);
    PlantU32(t, 2);
    PlantTranslation(t, translation.x, translation.y, translation.z);
    PlantVector(kVector, 0.0f, 1.0f, 0.0f);
    engine::transform::kRotateTransformAxisAngleWithTranslation(
        engine::transform::TransformPtr(t), vdk::GuestPtr<engine::transform::Vector3>(kVector),
        angle);
  }
  // The vector fills +468 to +479 and the current angle follows directly at +480.
  void PlantLean(float gain, float smoothing, float pivot, float angle) {
    PlantVector(kRecord + 468, gain, smoothing, pivot);
    PlantFloat(kRecord + 480, angle);
  }
};

TEST_F(LeanTest, AtRestTheAngleRelaxesAndTheObjectTurnsInPlace) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 2.0f, 3.0f);
  PlantLean(1.0f, 0.5f, 0.0f, 0.4f);
  camera::kUpdateMotionLean(kRecord, 0.1f);
  // At rest the target angle is 0, and smoothing is the share of the old angle that is kept: 0.5 *
  // 0.4 = 0.2. The object is turned by the change, 0.2 - 0.4 = -0.2, not by the new angle.
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 480), 0.2f);
  TurnedIdentity(kScratchTransform, 0.2f - 0.4f, {0, 0, 0});
  // Offsets 4 to 48 are the three axis rows. The word at 0 is skipped, and the translation is
  // checked separately because the scratch transform was built at the origin.
  for (uint32_t k = 4; k < 52; k += 4) {
    EXPECT_NEAR(ReadFloat(kCurrent + k), ReadFloat(kScratchTransform + k), 1e-6f) << k;
  }
  ExpectNear(Translation(kCurrent), {1.0f, 2.0f, 3.0f});
}

TEST_F(LeanTest, FullSmoothingNeverTurns) {
  PlantVector(kRecord + 60, 3.0f, 4.0f, 0.0f);
  PlantTurnAboutZ(kCurrent, 0.5f);
  // Smoothing 1 keeps the whole old angle, so the change is 0 in spite of the speed and the pivot.
  // The comparisons below can therefore be exact.
  PlantLean(1.0f, 1.0f, 2.0f, 0.3f);
  camera::kApplyTurnStep(kRecord, 0.1f);
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.3f);
  EXPECT_EQ(ReadFloat(kCurrent + 4), std::cos(0.5f));
}

TEST_F(LeanTest, TargetFollowsSpeedAndTheTurnOfTheAxes) {
  PlantVector(kRecord + 60, 3.0f, 4.0f, 0.0f);                  // speed 5
  PlantTurnAboutZ(kCurrent, std::numbers::pi_v<float> / 6.0f);  // start X . current Y = -sin 30
  PlantLean(0.1f, 0.0f, 0.0f, 0.0f);
  camera::kApplyTurnStep(kRecord, 0.1f);
  const float turn = -std::sin(std::numbers::pi_v<float> / 6.0f);
  // With smoothing 0 the stored angle is the target itself: -0.5 * 0.1 = -0.05, times speed 5 is
  // -0.25, then scaled by kLeanFactor.
  EXPECT_FLOAT_EQ(ReadFloat(kRecord + 480), 5.0f * (turn * 0.1f) * camera::kLeanFactor);
}

TEST_F(LeanTest, TheTurnIsAboutThePivotOnTheZAxis) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 2.0f, 3.0f);
  PlantLean(1.0f, 0.0f, 2.0f, 0.5f);  // at rest: new angle 0, the change -0.5
  camera::kUpdateMotionLean(kRecord, 0.1f);
  // The pivot offset (0, 0, 2) turned about (0, 1, 0), moved back onto the old translation.
  TurnedIdentity(kScratchTransform, -0.5f, {0.0f, 0.0f, 2.0f});
  const V3 turned = Translation(kScratchTransform);
  // Only the pivot's shift is added to the old translation. For z that is 2 * cos(0.5) - 2, about
  // -0.245; y does not move because it lies along the turning axis.
  ExpectNear(Translation(kCurrent), {1.0f + turned.x, 2.0f + turned.y, 3.0f + (turned.z - 2.0f)});
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.0f);
}

TEST_F(LeanTest, AnExtendedRecordHasNoLean) {
  SetState(kExtended);
  PlantLean(1.0f, 0.5f, 0.0f, 0.4f);
  camera::kUpdateMotionLean(kRecord, 0.1f);
  // A lean update with these values would have relaxed the angle to 0.2, as in the test at rest.
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.4f);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
}

}  // namespace
}  // namespace tavo::test
