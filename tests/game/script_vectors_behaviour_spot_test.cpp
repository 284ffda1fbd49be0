// The spot: the fixed and source-less cases, the distance clamp and floor, the height clamp, the
// angle windows (across the wrap point, pinned, step-limited), the pitch correction and the three
// distances with the approach adjustment.
#include <cmath>
#include <cstdint>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

TEST_F(BehaviourTest, AFixedPositionIsTheSpotAndHoldsTheAim) {
  PlantU16(kSaved + 114, 0x2000);
  PlantVec(kCtx + 32, {1, 1, 1});
  PlantVec(kRecord + 52, {4, 5, 6});
  PlantU8(kHoldFlag, 0);
  vectors::kComputeContextSpot(kCtx);
  ExpectVec(kCtx + 44, {4, 5, 6}, 0);
  ExpectVec(kCtx + 172, {3, 4, 5}, 0);
  ExpectVec(kCtx + 184, {0, 0, 1}, 0);
  EXPECT_EQ(ReadU8(kHoldFlag), 1);
  // With the orientation fixed the up vector is the stored one, unit length; a zero stored up
  // vector gives the vertical rather than NaN.
  PlantU8(kConeFlag, 1);
  PlantVec(kRecord + 76, {0, 2, 0});
  vectors::kUpdateRigPosition(kCtx);
  ExpectVec(kCtx + 184, {0, 1, 0}, 0);
  PlantVec(kRecord + 76, {0, 0, 0});
  vectors::kUpdateRigPosition(kCtx);
  ExpectVec(kCtx + 184, {0, 0, 1}, 0);
}

TEST_F(BehaviourTest, WithoutAPivotTheSpotIsThePosition) {
  PlantVec(kCtx + 32, {1, 2, 3});
  PlantVec(kCtx + 172, {9, 9, 9});
  vectors::kComputeContextSpot(kCtx);
  ExpectVec(kCtx + 44, {1, 2, 3}, 0);
  ExpectVec(kCtx + 172, {0, 0, 0}, 0);
}

class SpotTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    // Pivot at the origin, look-at point along +x: the direction is (1,0,0); the angle pair
    // double answers no turn, and the windows are wide open.
    PlantU32(kSaved + 104, kNodeA);
    PlantU32(kSaved + 108, kNodeB);
    PlantVec(kCtx + 80, {0, 0, 0});
    PlantVec(kCtx + 104, {5, 0, 0});
    PlantFloat(kSaved + 44, 10.0f);
    PlantFloat(kSaved + 52, 10.0f);
    PlantFloat(kSaved + 96, -100.0f);
    PlantFloat(kSaved + 100, 100.0f);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82253A18,
        [this](uint32_t block, uint32_t, uint32_t, uint32_t yaw, uint32_t pitch, uint32_t up) {
          EXPECT_EQ(block, kSaved);
          EXPECT_EQ(up, kCtx + 184);
          PlantFloat(yaw, 0.0f);
          PlantFloat(pitch, 0.0f);
        });
  }
};

TEST_F(SpotTest, DistanceIsClampedToTheRangeThenToTheFloor) {
  struct Case {
    float min, max, at, want;
  };
  const Case cases[] = {
      {2, 8, 5, 5},           {6, 8, 5, 6},
      {2, 4, 5, 4},           {0.01f, 0.05f, 5, 0.1f},  // the maximum, then the floor constant
      {0.1f, 8, 0.05f, 0.1f},                           // exactly the floor: the floor
  };
  for (const Case& c : cases) {
    PlantFloat(kSaved + 24, c.min);
    PlantFloat(kSaved + 28, c.max);
    PlantVec(kCtx + 32, {0, c.at, 0});
    vectors::kComputeContextSpot(kCtx);
    ExpectVec(kCtx + 44, {c.want, 0, 0});
    ExpectVec(kCtx + 172, {c.want, -c.at, 0});
  }
  // A displacement on the previous up vector's axis (x and y equal to its x and y) is nudged
  // by the image's half in x before it is measured.
  PlantFloat(kSaved + 24, 2);
  PlantFloat(kSaved + 28, 8);
  PlantVec(kCtx + 184, {0, 0, 1});
  PlantVec(kCtx + 32, {0, 0, 5});
  vectors::kComputeContextSpot(kCtx);
  ExpectVec(kCtx + 44, {std::sqrt(0.25f + 25.0f), 0, 0});
  // The height clamp applies to the spot: the lower limit wins over the upper.
  PlantFloat(kSaved + 96, 1.0f);
  PlantFloat(kSaved + 100, 0.5f);
  vectors::kComputeContextSpot(kCtx);
  EXPECT_EQ(ReadFloat(kCtx + 48 + 4), 1.0f);
}

TEST_F(BehaviourTest, AngleWindowsClampAcrossTheWrapPointAndStepTheYaw) {
  PlantFloat(kTuning + 112, 0.05f);  // the step
  struct Case {
    const char* name;
    float base, range, angle, want_angle, want_stepped;
  };
  const float two_pi = 2 * kPi;
  const float e = 0.3f + 0.001f;
  const Case cases[] = {
      {"inside", 1.0f, 0.3f, 1.2f, 1.2f, 1.2f},
      {"above: the upper edge", 1.0f, 0.3f, 2.0f, 1.0f + e, 2.0f - 0.05f},
      {"below: the lower edge", 1.0f, 0.3f, 0.2f, 1.0f - e, 0.2f + 0.05f},
      {"across the seam, high side", 0.1f, 0.3f, 6.2f, 6.2f, 6.2f},
      {"across the seam, low side", 0.1f, 0.3f, 0.3f, 0.3f, 0.3f},
      {"across the seam, outside above", 0.1f, 0.3f, 2.0f, 0.1f + e, 2.0f - 0.05f},
      {"across the seam, outside below", 0.1f, 0.3f, 4.0f, 0.1f - e + two_pi, 4.0f + 0.05f},
      {"pinned", 1.0f, 0.0f, 2.0f, 1.0f, 2.0f - 0.05f},
      {"within one step", 1.0f, 0.0f, 1.02f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    PlantFloat(kScratch, c.angle);
    vectors::ClampAngleToWindow(kCtx, kScratch, kScratch + 4, kScratch + 8, c.base, c.range);
    EXPECT_NEAR(ReadFloat(kScratch), c.want_angle, 1e-5f) << c.name;
    EXPECT_NEAR(ReadFloat(kScratch + 4), c.want_stepped, 1e-5f) << c.name;
  }
  // A range of half the period or more leaves the angle and copies it to stepped.
  PlantFloat(kScratch, 2.5f);
  PlantFloat(kScratch + 8, 7.0f);
  vectors::ClampAngleToWindow(kCtx, kScratch, kScratch + 4, kScratch + 8, 0.0f, kPi);
  EXPECT_EQ(ReadFloat(kScratch), 2.5f);
  EXPECT_EQ(ReadFloat(kScratch + 4), 2.5f);
  EXPECT_EQ(ReadFloat(kScratch + 8), 7.0f);
}

TEST_F(SpotTest, TheYawWindowFlagsALimitedYawAndARequestPinsBothAngles) {
  PlantFloat(kTuning + 112, 0.05f);
  PlantFloat(kSaved + 40, 1.0f);
  PlantFloat(kSaved + 44, 0.3f);
  PlantFloat(kSaved + 48, 0.2f);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82253A18, [this](uint32_t, uint32_t, uint32_t, uint32_t yaw, uint32_t pitch, uint32_t) {
        PlantFloat(yaw, 2.0f);
        PlantFloat(pitch, 0.5f);
      });
  vectors::ClampRigAngles(kCtx, kScratch, kScratch + 16, kScratch + 32, kScratch + 36);
  EXPECT_NEAR(ReadFloat(kScratch + 32), 1.301f, 1e-5f);
  EXPECT_NEAR(ReadFloat(kCtx + 120), 1.95f, 1e-5f);
  EXPECT_EQ(ReadU8(kCtx + 116), 1);
  EXPECT_NEAR(ReadFloat(kScratch + 36), 0.5f, 1e-6f);  // the pitch range 10 holds it
  // The spot request pins both to their bases; the pitch base of the current block in state 1.
  PlantU8(kRecord + 117, 0x04);
  PlantU32(kRecord + 96, 1);
  PlantFloat(kCurrent + 48, 0.7f);
  vectors::ClampRigAngles(kCtx, kScratch, kScratch + 16, kScratch + 32, kScratch + 36);
  EXPECT_EQ(ReadFloat(kScratch + 32), 1.0f);
  EXPECT_EQ(ReadFloat(kScratch + 36), 0.7f);
}

class PitchTest : public SpotTest {
 protected:
  void SetUp() override {
    SpotTest::SetUp();
    // Look direction (0.8, 0, 0.6), look vector (1,0,0): n = (0,0,1), its angle to the vertical
    // 0, so the correction is (u . n) (0 - pi/2) with u the unit vector to the pivot.
    PlantVec(kCtx + 104, {0.8f, 0, 0.6f});
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82253538, [this](uint32_t node, uint32_t out) {
      EXPECT_EQ(node, kNodeA);
      if (!look_) return 0u;
      PlantVec(out, {1, 0, 0});
      return 1u;
    });
    PlantVec(kScratch, {0, 0, -3});  // the position: the pivot is straight above
  }
  bool look_ = true;
};

TEST_F(PitchTest, ACorrectionOfTheOtherSignIsAddedAndOneOfTheSameSignReplacesWhenLarger) {
  const float c = -kPi / 2;
  struct Case {
    float pitch;
    uint32_t want_result;
    float want_pitch;
  };
  const Case cases[] = {{0.5f, 1, 0.5f + c}, {-2.0f, 0, -2.0f}, {-1.0f, 1, -1.0f + (c + 1.0f)}};
  for (const Case& k : cases) {
    PlantFloat(kSaved + 48, k.pitch);
    EXPECT_EQ(vectors::kTestSpotChange(kCtx, kScratch), k.want_result) << k.pitch;
    EXPECT_NEAR(ReadFloat(kSaved + 48), k.want_pitch, 1e-5f) << k.pitch;
  }
  // The pitch is read from the initial block when it holds the saved copy, written to the saved.
  PlantU8(kRecord + 117, 0x02);
  PlantFloat(kInitial + 48, 0.25f);
  PlantFloat(kSaved + 48, 9.0f);
  EXPECT_EQ(vectors::kCorrectRigPitch(kCtx, kScratch), 1u);
  EXPECT_NEAR(ReadFloat(kSaved + 48), 0.25f + c, 1e-5f);
  EXPECT_EQ(ReadFloat(kInitial + 48), 0.25f);
}

TEST_F(PitchTest, NoLookVectorOrNoDirectionToMeasureChangesNothing) {
  look_ = false;
  PlantFloat(kSaved + 48, 0.5f);
  EXPECT_EQ(vectors::kTestSpotChange(kCtx, kScratch), 0u);
  EXPECT_EQ(ReadFloat(kSaved + 48), 0.5f);
  look_ = true;
  // Hostile: the position on the pivot (a zero vector to it).
  PlantVec(kScratch, {0, 0, 0});
  EXPECT_EQ(vectors::kTestSpotChange(kCtx, kScratch), 0u);
  EXPECT_EQ(ReadFloat(kSaved + 48), 0.5f);
}

class DistancesTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantU32(kSaved + 104, kNodeA);
    PlantFloat(kSaved + 56, 1.5f);
    PlantFloat(kSaved + 68, 2.5f);
    PlantFloat(kSaved + 80, 3.5f);
    for (uint32_t i = 0; i < 9; ++i)
      PlantFloat(kTuning + 76 + 4 * i, tuning_[i]);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822533D8, [this](uint32_t, uint32_t out) {
      PlantVec(out, motion_);
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82253490, [this](uint32_t node, uint32_t out) {
      EXPECT_EQ(node, kNodeA);
      PlantFloat(out, bonus_);
      return 1u;
    });
  }
  // Spot factor and limit, spot motion, lead angle factor and limit, height factor, aim factor
  // and limit, aim motion.
  float tuning_[9] = {0.5f, 4.0f, 1.0f, 2.0f, 3.0f, 1.0f, 0.5f, 6.0f, 1.0f};
  V3 motion_{0, 0, 0};
  float bonus_ = 0.0f;
};

TEST_F(DistancesTest, FixedDistancesAndNoSourceTakeTheDefaults) {
  PlantU16(kSaved + 114, 0x0080);
  vectors::kComputeBehaviourDistances(kCtx);
  EXPECT_EQ(ReadFloat(kCtx + 196), 1.5f);
  EXPECT_EQ(ReadFloat(kCtx + 200), 2.5f);
  EXPECT_EQ(ReadFloat(kCtx + 204), 3.5f);
  PlantU16(kSaved + 114, 0);
  PlantU32(kSaved + 104, 0);
  PlantFloat(kSaved + 84, 7.0f);
  PlantFloat(kCtx + 204, 0.0f);
  vectors::kComputeBehaviourDistances(kCtx);
  EXPECT_EQ(ReadFloat(kCtx + 196), 1.5f);
  EXPECT_EQ(ReadFloat(kCtx + 200), 2.5f);
  EXPECT_EQ(ReadFloat(kCtx + 204), 3.5f);
  EXPECT_EQ(ReadFloat(kSaved + 84), 7.0f);
}

TEST_F(DistancesTest, SpotAndLeadDistancesAreLimitedAndRaisedByTheMotion) {
  PlantVec(kCtx + 32, {0, 0, 0});
  PlantVec(kCtx + 80, {0, 0, 0});  // lead at P: angle zero
  PlantFloat(kSaved + 24, 1.0f);   // r = 1 exactly: d2 unchanged
  struct Case {
    V3 spot, motion;
    float bonus, want_spot, want_lead;
  };
  const Case cases[] = {
      {{4, 0, 0}, {0, 0, 0}, 0.0f, 2.0f, 0.0f},
      {{20, 0, 0}, {0, 0, 0}, 0.0f, 4.0f, 0.0f},  // the limit
      {{4, 0, 0}, {0, 3, 0}, 0.0f, 3.0f, 0.0f},   // the motion floor
      {{4, 0, 0}, {0, 0, 0}, 0.5f, 2.0f, 0.5f},   // the height bonus, unscaled
  };
  for (const Case& c : cases) {
    PlantVec(kCtx + 44, c.spot);
    motion_ = c.motion;
    bonus_ = c.bonus;
    vectors::kComputeBehaviourDistances(kCtx);
    EXPECT_EQ(ReadFloat(kCtx + 196), c.want_spot);
    EXPECT_EQ(ReadFloat(kCtx + 200), c.want_lead);
  }
  // The reach rule: r = 4 - 0 divides, r = -3 (lead 4 away, reach 1) multiplies by 3.
  bonus_ = 0.5f;
  PlantFloat(kSaved + 24, 4.0f);
  vectors::kComputeBehaviourDistances(kCtx);
  EXPECT_EQ(ReadFloat(kCtx + 200), 0.125f);
}

TEST_F(DistancesTest, TheApproachAdjustmentRunsForAVelocityAgainstTheAimOffset) {
  PlantU32(kObjectA + 8, 0x82900F00);  // the node's motion link; its +4 record's +16 anchor
  PlantU32(kCtx + 28, kNodeA);
  PlantU32(0x82900F04, 0x82900F40);
  PlantVec(0x82900F40 + 16, {0, 0, 0});
  PlantVec(kCtx + 160, {2, 0, 0});  // a = (2, 0, 0)
  struct Case {
    V3 velocity;
    bool adjusts;
  };
  const Case cases[] = {{{0, 1, 0}, true}, {{1, 0, 0}, false}, {{0, 0, 0}, false}};
  for (const Case& c : cases) {
    PlantFloat(kSaved + 84, 7.0f);
    PlantFloat(kSaved + 88, 8.0f);
    PlantVec(kMotion + 304, c.velocity);
    vectors::kComputeBehaviourDistances(kCtx);
    EXPECT_EQ(ReadFloat(kCtx + 204), 1.0f);  // 2 x 0.5
    EXPECT_EQ(ReadFloat(kSaved + 84), c.adjusts ? 0.25f : 7.0f);
    EXPECT_EQ(ReadFloat(kSaved + 88), c.adjusts ? 0.25f : 8.0f);
  }
}

}  // namespace
}  // namespace tavo::test::script
