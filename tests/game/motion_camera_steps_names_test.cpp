// Each routine of the steps and the support code is one function under both of its names: the
// second name is the same entry (one address, one signature), and calling either through the
// function table gives one answer.
#include <cstdint>
#include <type_traits>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/support/support_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// Only the argument types matter, so the parameters have no names. Address and signature are read
// as static members of those types, which keeps the result a constant expression that
// static_assert can use.
template <typename A, typename B>
constexpr bool SameEntry(A, B) {
  // Both halves are needed. Two names could share an address yet be declared with different
  // parameters, and is_same_v demands an exact match, so a uint32_t where the other name has a
  // float fails here.
  return A::kAddress == B::kAddress && std::is_same_v<typename A::Signature, typename B::Signature>;
}

// Pins a name to an absolute address. SameEntry alone would still pass if both names were moved
// together to one wrong address.
template <typename E>
constexpr bool At(E, uint32_t address) {
  return E::kAddress == address;
}

// A mismatch in this list stops the build, so no test has to run to find it. The address is
// checked through one name of the pair only, because SameEntry has already tied the other name to
// it.
static_assert(SameEntry(camera::kApplyGravityStep, camera::kIntegrateHeightWithGravity) &&
              At(camera::kApplyGravityStep, 0x821B0830));
static_assert(SameEntry(camera::kApplyDriveStep, camera::kApplyDriftOffset) &&
              At(camera::kApplyDriveStep, 0x821B12B0));
static_assert(SameEntry(camera::kApplyRequestedOffset, camera::kAddPositionOffset) &&
              At(camera::kAddPositionOffset, 0x821B1320));
static_assert(SameEntry(camera::kSetAxisVelocity, camera::kOverrideDisplacementComponentsB) &&
              At(camera::kSetAxisVelocity, 0x821B1088));
static_assert(SameEntry(camera::kAddAxisVelocity, camera::kOverrideDisplacementComponentsC) &&
              At(camera::kAddAxisVelocity, 0x821B0E60));
static_assert(SameEntry(camera::kClampAxisSpeed, camera::kShapeDisplacementInStartFrame) &&
              At(camera::kClampAxisSpeed, 0x821B14A0));
static_assert(SameEntry(camera::kApplyStepDamping, camera::kApplyRateSteps) &&
              At(camera::kApplyStepDamping, 0x821B0880));
// The two names suggest different jobs, but both run the plane constraint. The plane tests call it
// under either name.
static_assert(SameEntry(camera::kConstrainStepToPlane, camera::kCountdownBehaviour20) &&
              At(camera::kConstrainStepToPlane, 0x821B99B8));
static_assert(SameEntry(camera::kApplyPlaneBarriers, camera::kStopAtAxisPlanes) &&
              At(camera::kApplyPlaneBarriers, 0x821B1358));
static_assert(SameEntry(camera::kUpdateMotionLean, camera::kApplyTurnStep) &&
              At(camera::kUpdateMotionLean, 0x821B0990));
static_assert(SameEntry(camera::kSetTranslationToSum, camera::kSetTransformTranslationSum) &&
              At(camera::kSetTranslationToSum, 0x821B05A0));
static_assert(SameEntry(camera::kUpdateVelocityFromStep,
                        camera::kComputeVelocityFromDisplacement) &&
              At(camera::kUpdateVelocityFromStep, 0x821B25A0));
static_assert(SameEntry(camera::kMoveCurrentPositionTo, camera::kPlaceMotionRecord) &&
              At(camera::kMoveCurrentPositionTo, 0x821B27B0));
static_assert(SameEntry(camera::kQuantizeToStep, camera::kTruncateToMultiple) &&
              At(camera::kQuantizeToStep, 0x821B1AE0));
static_assert(SameEntry(camera::kShapeDampingFactor, camera::kEaseOutFraction) &&
              At(camera::kShapeDampingFactor, 0x821B29D8));
static_assert(SameEntry(camera::kComputeDriveDisplacement, camera::kComputeDriftStep) &&
              At(camera::kComputeDriveDisplacement, 0x821B1B60));
static_assert(SameEntry(camera::kApplyMotionPivotTurn, camera::kApplyPendingTurn) &&
              At(camera::kApplyPendingTurn, 0x821B0B38));
static_assert(SameEntry(camera::kUpdateCarrierAttachment, camera::kUpdateSupportNode) &&
              At(camera::kUpdateCarrierAttachment, 0x821BABC0));
// Go by the address, not the word "unlink": this entry attaches. A call to kUnlinkMotionNode puts
// the node under the support given as the third argument.
static_assert(SameEntry(camera::kUnlinkMotionNode, camera::kAttachObjectToSupport) &&
              At(camera::kUnlinkMotionNode, 0x821BA7F8));
static_assert(SameEntry(camera::kDetachFromCarrier, camera::kDetachObjectFromSupport) &&
              At(camera::kDetachFromCarrier, 0x821BA8A0));
// Three names share this entry. Two are each compared with kAttachNodeToFollowedNode, and since
// equality carries over, one address check covers all three. kDetachMotionRecord is among them, so
// calling it attaches and locks.
static_assert(SameEntry(camera::kAttachAndLockSupport, camera::kAttachNodeToFollowedNode) &&
              SameEntry(camera::kDetachMotionRecord, camera::kAttachNodeToFollowedNode) &&
              At(camera::kAttachAndLockSupport, 0x821BA8C8));
// Again three names on one entry, with kDetachMotionFromNode as the common partner of the other
// two. A further name for this entry needs just one more SameEntry against that partner.
static_assert(SameEntry(camera::kReleaseObjectFromSupport, camera::kDetachMotionFromNode) &&
              SameEntry(camera::kDetachNodeFromFollowedNode, camera::kDetachMotionFromNode) &&
              At(camera::kReleaseObjectFromSupport, 0x821BA8F8));
static_assert(SameEntry(camera::kPlaceObjectAt, camera::kMotionPlaceAt) &&
              SameEntry(camera::kSetMotionPosition, camera::kMotionPlaceAt) &&
              At(camera::kPlaceObjectAt, 0x821AD7F0));
static_assert(SameEntry(camera::kTurnMotionRecord, camera::kMotionTurn) &&
              At(camera::kTurnMotionRecord, 0x821ADA48));
static_assert(SameEntry(camera::kTurnObjectToFace, camera::kFaceMotionAlong) &&
              At(camera::kTurnObjectToFace, 0x821ADBC0));
static_assert(SameEntry(camera::kSetHeightAboveSupport, camera::kSetMotionHeight) &&
              At(camera::kSetHeightAboveSupport, 0x821ADD50));
static_assert(SameEntry(camera::kRequestObjectMoveTo, camera::kMoveMotionRecord) &&
              At(camera::kRequestObjectMoveTo, 0x821AD770));

using NamesTest = MotionStepsTest;

// The assertions above compare declarations only. This test makes real calls, so it also needs the
// function table to lead both names to working code.
TEST_F(NamesTest, BothNamesGiveOneAnswerThroughTheFunctionTable) {
  EXPECT_EQ(camera::kQuantizeToStep(-7.5f, 2.0f), camera::kTruncateToMultiple(-7.5f, 2.0f));
  EXPECT_EQ(camera::kShapeDampingFactor(0.25f, 0), camera::kEaseOutFraction(0.25f, 0));
  // A step run under each name from the same start ends in the same place.
  for (int run = 0; run < 2; ++run) {
    // Planted afresh in each pass, because the step changes the height. Without this the second
    // name would start from the first one's result and the shared expectation would fail.
    PlantStep({1, 2, 3}, {0, 0, 0});
    PlantFloat(kRecord + 16, 3.0f);
    PlantVector(kRecord + 60, 0.0f, 0.0f, 2.0f);
    if (run == 0) {
      camera::kApplyGravityStep(kRecord, 0.25f);
    } else {
      camera::kIntegrateHeightWithGravity(kRecord, 0.25f);
    }
    // The velocity is updated first and the new value moves the height: 2 - 3 * 0.25 = 1.25, then
    // 3 + 1.25 * 0.25 = 3.3125. Moving with the old velocity would give 3.5. The first 3 is the
    // start height and the second is the gravity planted at +16. These numbers are exact in
    // binary, so EXPECT_EQ is enough.
    EXPECT_EQ(ReadFloat(kCurrent + 60), 3.0f + (2.0f - 3.0f * 0.25f) * 0.25f) << run;
  }
}

}  // namespace
}  // namespace tavo::test
