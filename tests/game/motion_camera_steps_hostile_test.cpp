// Hostile records for the motion steps: a record of the smallest size (332 bytes) that ends where
// guest memory ends, with every behaviour bit set and not-a-number, infinite and negative values
// in its fields. Every step runs on it without reading or writing past its end.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/steps/steps_api.h"
#include "motion/camera/support/support_api.h"
#include "motion_camera_steps_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr uint32_t kRegion = 0x90000000;
constexpr uint32_t kRegionSize = 0x10000;
constexpr uint32_t kBasicSize = 332;
// The record's last byte is the region's last byte.
constexpr uint32_t kEdgeRecord = kRegion + kRegionSize - kBasicSize;

struct HostileRecord {
  std::string name;
  uint32_t state;  // stateFlags: never the extended (0x2) or full (0x4) bit
  float value;     // planted in every float field of the record
};

class StepsHostileTest : public MotionStepsTest,
                         public ::testing::WithParamInterface<HostileRecord> {
 protected:
  void SetUp() override {
    MotionStepsTest::SetUp();
    Commit(kRegion, kRegionSize);
    const HostileRecord& c = GetParam();
    for (uint32_t at = 16; at < kBasicSize; at += 4) PlantFloat(kEdgeRecord + at, c.value);
    PlantU32(kEdgeRecord + 4, 0);
    PlantU32(kEdgeRecord + 8, 0xFFFFFFFFu);
    PlantU32(kEdgeRecord + 12, c.state);
    PlantU32(kEdgeRecord + 120, 5);
    PlantU32(kEdgeRecord + 204, 5);
    PlantU32(kEdgeRecord + 328, 0);  // no status, whatever the status bit says
    PlantVector(kVector, c.value, c.value, c.value);
  }
};

TEST_P(StepsHostileTest, EveryStepStaysInsideTheRecord) {
  const uint32_t r = kEdgeRecord;
  const float dt = 1.0f / 60.0f;
  camera::kIntegrateHeightLinear(r, dt);
  camera::kIntegrateHeightWithGravity(r, dt);
  camera::kOverrideDisplacementComponents(r, dt, kStartFrame, kStartInverse);
  camera::kOverrideDisplacementComponentsB(r, dt, kStartFrame, kStartInverse);
  camera::kOverrideDisplacementComponentsC(r, dt, kStartFrame, kStartInverse);
  camera::kShapeDisplacementInStartFrame(r, dt, kStartFrame, kStartInverse);
  camera::kApplyScaleToMotion(r, kStartFrame, kStartInverse);
  camera::kScaleVectorByMotionScale(r, kVector);
  camera::kClampDisplacementToVelocity(r, dt);
  camera::kApplyPendingTurn(r);
  camera::kComputeDriftStep(kVector, r, dt, 1);
  camera::kRecordFrameOffset(r, dt);
  camera::kApplyDriftOffset(r, dt, 1);
  camera::kAddPositionOffset(r);
  camera::kApplyRateSteps(r, dt, kStartFrame, kStartInverse);
  camera::kDampStepDisplacement(r, dt, 0.5f, 0.5f, 0.5f, kStartFrame, kStartInverse);
  camera::kCountdownBehaviour20(r, dt);
  camera::kStopAtAxisPlanes(r, kVector);
  camera::kApplyTurnStep(r, dt);
  camera::kComputeVelocityFromDisplacement(r, dt);
  camera::kPlaceMotionRecord(r, kVector);
  camera::kRewindMotionStep(kVector, r, 0);
  camera::kRewindMotionStep(kVector, r, -1);
  camera::kTurnMotionRecord(r, 0.5f);
  camera::kRequestObjectMoveTo(r, kVector);
  camera::kTurnObjectToFace(r, kVector);
  camera::kSetHeightAboveSupport(r, 1.0f);
  // Only the stale-inverse bit of the flag word may have changed.
  EXPECT_EQ(ReadU32(r + 12) | 0x800u, GetParam().state | 0x800u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, StepsHostileTest,
    ::testing::Values(
        HostileRecord{"BasicNaN", 0x1, std::numeric_limits<float>::quiet_NaN()},
        HostileRecord{"BasicInfinite", 0x1, std::numeric_limits<float>::infinity()},
        HostileRecord{"BasicNegative", 0x1, -3.0e38f},
        HostileRecord{"EveryOtherStateBitNaN", ~0x86u, std::numeric_limits<float>::quiet_NaN()},
        HostileRecord{"StaleInverseAndStatusBit", 0x800 | 0x4000 | 0x20000 | 0x10, 0.0f}),
    [](const auto& row) { return row.param.name; });

// The truncation's conversion saturates: a quotient beyond the 32-bit range, or infinite, gives
// the range's end.
using StepsHostileScalarsTest = MotionStepsTest;

TEST_F(StepsHostileScalarsTest, TruncationOfExtremeQuotientsSaturates) {
  struct Case {
    float value, step, expected;
  };
  const Case cases[] = {{3.0e38f, 1.0e-30f, 2147483647.0f * 1.0e-30f},
                        {-3.0e38f, 1.0e-30f, -2147483648.0f * 1.0e-30f},
                        {1.0f, 0.0f, 2147483647.0f * 0.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(camera::kTruncateToMultiple(c.value, c.step), c.expected)
        << c.value << " / " << c.step;
  }
}

}  // namespace
}  // namespace tavo::test
