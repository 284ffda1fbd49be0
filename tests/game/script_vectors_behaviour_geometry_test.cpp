// The behaviour context's geometry: the source points, their blend, the aim point, the height
// clamp (the value read first decides), the orbit step, the two-angle turn (d x a for the second
// axis), the cone limit and the look direction; each routine by its address and by its second
// name, and the hostile cases (no records, attachments that name no node, zero-length axes).
#include <cstdint>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

TEST_F(BehaviourTest, ClampTheHeightComparesTheValueReadFirstAgainstBothLimits) {
  struct Case {
    float min, max, value, want;
  };
  const Case cases[] = {
      {2, 5, 7, 5},
      {2, 5, 1, 2},
      {2, 5, 3, 3},
      // A minimum above the maximum: values between them end at the minimum, values above both
      // at the maximum (the second comparison uses the value read first).
      {5, 2, 3, 5},
      {5, 2, 7, 2},
      {5, 2, 1, 5},
  };
  for (const Case& c : cases) {
    PlantFloat(kSaved + 96, c.min);
    PlantFloat(kSaved + 100, c.max);
    // By its address with a context, and by its second name with the state record.
    PlantVec(kScratch, {1, 2, c.value});
    vectors::kClampToStateRange(kCtx, kScratch);
    EXPECT_EQ(ReadFloat(kScratch + 8), c.want) << c.min << " " << c.max << " " << c.value;
    PlantVec(kScratch, {1, 2, c.value});
    vectors::kClampRigHeight(kRecord, kScratch);
    EXPECT_EQ(ReadFloat(kScratch + 8), c.want);
    EXPECT_EQ(ReadFloat(kScratch), 1.0f);
  }
  // No saved block: nothing is read or written.
  PlantU32(kCtx + 12, 0);
  PlantVec(kScratch, {1, 2, 9});
  vectors::kClampToStateRange(kCtx, kScratch);
  EXPECT_EQ(ReadFloat(kScratch + 8), 9.0f);
}

TEST_F(BehaviourTest, OrbitAngleStepsAgainstThePositiveDirectionAndWraps) {
  PlantFloat(kTuning + 112, 0.1f);  // step 0.1 x the image's 2
  struct Case {
    float angle, direction, want;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 1.2f},  // exactly zero steps up
      {1.0f, -1.0f, 1.2f},
      {1.0f, 1.0f, 0.8f},
      {0.1f, 1.0f, 0.1f - 0.2f + 2 * kPi},
      {2 * kPi - 0.1f, 0.0f, 2 * kPi - 0.1f + 0.2f - 2 * kPi},
  };
  for (const Case& c : cases) {
    PlantFloat(kCtx + 120, c.angle);
    PlantFloat(kCtx + 124, c.direction);
    EXPECT_NEAR(vectors::kComputeOrbitAngle(kCtx), c.want, 1e-5f) << c.angle << " " << c.direction;
    EXPECT_EQ(vectors::kBackOffRigYaw(kCtx), vectors::kComputeOrbitAngle(kCtx));
  }
}

TEST_F(BehaviourTest, TurnTwiceUsesTheTurnedDirectionCrossTheAxisForTheSecondTurn) {
  // (1,0,0) a quarter turn about z gives (0,1,0); (0,1,0) x (0,0,1) = (1,0,0), and a quarter
  // turn about it gives (0,0,1) (the axis x direction order would give (0,0,-1)).
  PlantVec(kScratch, {1, 0, 0});
  PlantVec(kScratch + 16, {0, 0, 1});
  vectors::kRotateDirectionTwice(kScratch, kPi / 2, kPi / 2, kScratch + 16);
  ExpectVec(kScratch, {0, 0, 1});
  EXPECT_EQ(rotations_, 2);
  PlantVec(kScratch, {1, 0, 0});
  vectors::kRotateByYawPitch(kScratch, kPi / 2, kPi / 2, kScratch + 16);
  ExpectVec(kScratch, {0, 0, 1});
  ExpectVec(kScratch + 16, {0, 0, 1});
}

TEST_F(BehaviourTest, TurnTwiceAlongTheAxisKeepsTheFirstTurnOnly) {
  // Hostile: a direction along the axis has no second axis; without a guard the second turn would
  // be about (NaN, NaN, NaN).
  PlantVec(kScratch, {0, 0, 2});
  PlantVec(kScratch + 16, {0, 0, 1});
  vectors::kRotateDirectionTwice(kScratch, 0.3f, 0.7f, kScratch + 16);
  EXPECT_TRUE(Finite(Vec(kScratch)));
  ExpectVec(kScratch, {0, 0, 2});
  EXPECT_EQ(rotations_, 1);
}

TEST_F(BehaviourTest, SourcePointsAreTheNodePositionPlusTheOffsetAndZeroWithoutASource) {
  PlantVec(kSaved + 12, {1, 2, 3});
  PlantVec(kScratch, {7, 7, 7});
  PlantVec(kScratch + 16, {7, 7, 7});
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {11, 2, 3});
  ExpectVec(kScratch + 16, {11, 2, 3});
  vectors::kResolveRigReferencePoint(kCtx, 0, kScratch, kScratch + 16);
  EXPECT_EQ(ReadU32(kScratch), 0u);
  ExpectVec(kScratch, {0, 0, 0});
  ExpectVec(kScratch + 16, {0, 0, 0});
}

TEST_F(BehaviourTest, AFollowedSourceTakesTheStateRecordsFollowPointAsItsLeadPoint) {
  PlantU32(kObjectA + 8, 0x82900F00);  // the source has a motion link
  PlantFloat(0x82BD6CF8, 0.75f);
  std::vector<float> windows;
  RegisterDouble<void(uint32_t, uint32_t, float)>(0x821237A0,
                                                  [&](uint32_t record, uint32_t out, float window) {
                                                    EXPECT_EQ(record, kRecord);
                                                    windows.push_back(window);
                                                    PlantVec(out, {4, 5, 6});
                                                  });
  PlantVec(kSaved + 12, {1, 0, 0});
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {5, 5, 6});
  ExpectVec(kScratch + 16, {11, 0, 0});
  EXPECT_EQ(windows, std::vector<float>{0.75f});
  // Held, or with the second source flagged, the lead point is the position.
  PlantU8(kRecord + 116, 0x02);
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {11, 0, 0});
  EXPECT_EQ(windows.size(), 1u);
}

TEST_F(BehaviourTest, AnAttachmentIndexThatNamesNoNodeGivesNoSource) {
  PlantU32(kObjectA + 0, kModelA);
  PlantU8(kSaved + 120, 1);
  PlantVec(kSaved + 12, {1, 2, 3});
  PlantU32(kTransformB + 0, 1);
  struct Case {
    const char* name;
    uint32_t table;
    uint32_t count;
  };
  // Hostile: a null attachment table (read through at 0 + 140 before the mend), an index past
  // the entries.
  const Case cases[] = {{"null table", 0, 4}, {"index past the entries", kParts, 1}};
  for (const Case& c : cases) {
    PlantU32(kModelA + 148, c.table);
    PlantU32(kModelA + 152, c.count);
    PlantVec(kScratch, {7, 7, 7});
    PlantVec(kScratch + 16, {7, 7, 7});
    vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
    ExpectVec(kScratch, {0, 0, 0});
    ExpectVec(kScratch + 16, {0, 0, 0});
    PlantU16(kSaved + 114, 0);
    vectors::kComputeAimPoint(kCtx);  // the aim stays at the lead point
    EXPECT_EQ(Vec(kCtx + 160).x, ReadFloat(kCtx + 80)) << c.name;
  }
  // Entry 1 of a table of two names node B: its position, the offset unturned (kind 1).
  PlantU32(kModelA + 148, kParts);
  PlantU32(kModelA + 152, 2);
  PlantU32(kParts + 140, kNodeB);
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {1, 12, 3});
  ExpectVec(kScratch + 16, {1, 12, 3});
}

TEST_F(BehaviourTest, BlendMovesBothPointsTowardTheSecondSourceByTheFactor) {
  PlantU32(kSaved + 104, kNodeA);
  struct Case {
    float t;
    V3 want;
  };
  const Case cases[] = {{0.0f, {10, 0, 0}}, {1.0f, {0, 10, 0}}, {0.25f, {7.5f, 2.5f, 0}}};
  for (const Case& c : cases) {
    PlantU32(kSaved + 108, kNodeB);
    PlantU16(kSaved + 114, 0);
    PlantFloat(kRecord + 88, c.t);
    vectors::kBlendContextPoints(kCtx);
    ExpectVec(kCtx + 80, c.want);
    ExpectVec(kCtx + 68, c.want);
    ExpectVec(kCtx + 104, {0, 10, 0});
    ExpectVec(kCtx + 92, {0, 10, 0});
    EXPECT_EQ(ReadU16(kSaved + 114), 0x0002);
  }
  // Without the second source: the points once, the flags unchanged.
  PlantU32(kSaved + 108, 0);
  PlantU16(kSaved + 114, 0x0100);
  vectors::kResolveRigReferences(kCtx);
  ExpectVec(kCtx + 80, {10, 0, 0});
  EXPECT_EQ(ReadU16(kSaved + 114), 0x0100);
}

TEST_F(BehaviourTest, AimPointTakesTheFirstRuleThatApplies) {
  PlantVec(kRecord + 40, {1, 2, 3});
  PlantVec(kCtx + 80, {4, 5, 6});
  PlantVec(kSaved + 0, {0, 0, 1});
  struct Case {
    const char* name;
    uint16_t flags_b;
    uint32_t a, b;
    V3 want;
  };
  const Case cases[] = {
      {"fixed aim", 0x1000, kNodeA, kNodeB, {1, 2, 3}},
      {"no first source", 0, 0, kNodeB, {0, 0, 0}},
      {"second source", 0, kNodeA, kNodeB, {4, 5, 6}},
      {"lead plus the turned offset", 0, kNodeA, 0, {4, 5, 7}},
  };
  for (const Case& c : cases) {
    PlantU16(kSaved + 114, c.flags_b);
    PlantU32(kSaved + 104, c.a);
    PlantU32(kSaved + 108, c.b);
    PlantVec(kCtx + 160, {9, 9, 9});
    vectors::kComputeAimPoint(kCtx);
    ExpectVec(kCtx + 160, c.want);
    PlantVec(kCtx + 160, {9, 9, 9});
    vectors::kComputeRigFrame(kCtx);
    ExpectVec(kCtx + 160, c.want);
  }
}

TEST_F(BehaviourTest, ConeLimitLeavesSmallDeviationsAndScalesLargeOnesToTheConeRadius) {
  PlantVec(kCtx + 32, {0, 0, 0});
  PlantVec(kCtx + 80, {0, 0, 0});
  PlantVec(kCtx + 68, {10, 0, 0});
  PlantFloat(kSaved + 92, 1.0f);  // limit 0.5 x 1.0 - margin 0.1 = 0.4
  PlantFloat(kTuning + 48, 0.1f);
  // A displacement at 0.1 rad from the source direction is left alone.
  PlantVec(kScratch, {10 * std::cos(0.1f), 10 * std::sin(0.1f), 0});
  const V3 small = Vec(kScratch);
  vectors::kLimitPointDeviation(kCtx, kScratch);
  ExpectVec(kScratch, small, 0);
  // One at 1 rad: C = v, so the result has length |C| tan(0.4), along W = v + (source - lead).
  PlantVec(kScratch, {0, 5, 0});
  vectors::kLimitPointDeviation(kCtx, kScratch);
  const float r = 5 * std::tan(0.4f);
  const float w = std::sqrt(100.0f + 25.0f);
  ExpectVec(kScratch, {10 / w * r, 5 / w * r, 0}, 1e-4f);
  // Hostile: W zero (v = lead - source) keeps v rather than dividing by zero.
  PlantVec(kScratch, {-10, 0, 0});
  vectors::kLimitPointDeviation(kCtx, kScratch);
  ExpectVec(kScratch, {-10, 0, 0}, 0);
  // No cone, or held: unchanged.
  PlantVec(kScratch, {0, 5, 0});
  PlantU16(kSaved + 114, 0x0001);
  vectors::kLimitPointDeviation(kCtx, kScratch);
  ExpectVec(kScratch, {0, 5, 0}, 0);
}

TEST_F(BehaviourTest, LookDirectionUsesStoredVectorsWhileTheOrientationIsFixed) {
  PlantU8(kConeFlag, 1);
  PlantVec(kRecord + 64, {0, 3, 4});
  PlantVec(kRecord + 76, {0, 0, 2});
  PlantVec(kCtx + 184, {9, 9, 9});
  vectors::ComputeRigLookDirection(kCtx, kScratch);
  ExpectVec(kScratch, {0, 0.6f, 0.8f});
  ExpectVec(kCtx + 184, {0, 0, 1});
  // Near-zero stored vectors are reset; the direction is returned as reset, the context's up
  // vector keeps its value.
  PlantVec(kRecord + 64, {0.0001f, 0, 0});
  PlantVec(kRecord + 76, {0, 0.0001f, 0});
  PlantVec(kCtx + 184, {9, 9, 9});
  vectors::ComputeRigLookDirection(kCtx, kScratch);
  ExpectVec(kScratch, {0, -1, 0}, 0);
  ExpectVec(kRecord + 64, {0, -1, 0}, 0);
  ExpectVec(kRecord + 76, {0, 0, 1}, 0);
  ExpectVec(kCtx + 184, {9, 9, 9}, 0);
}

TEST_F(BehaviourTest, LookDirectionRunsFromTheFirstLeadPointToTheSecond) {
  PlantU32(kSaved + 108, kNodeB);
  PlantVec(kCtx + 80, {1, 1, 1});
  PlantVec(kCtx + 104, {1, 4, 5});
  vectors::ComputeRigLookDirection(kCtx, kScratch);
  ExpectVec(kScratch, {0, 0.6f, 0.8f});
  ExpectVec(kCtx + 184, {0, 0, 1}, 0);
  // Coincident points: the fallback direction, no NaN.
  PlantVec(kCtx + 104, {1, 1, 1});
  vectors::ComputeRigLookDirection(kCtx, kScratch);
  ExpectVec(kScratch, {0, -1, 0}, 0);
}

TEST_F(BehaviourTest, LookDirectionWithoutASecondSourceIsTheNegatedReferenceAxis) {
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      0x82253AF8, [this](uint32_t context, uint32_t out, uint32_t up) {
        EXPECT_EQ(context, kCtx);
        EXPECT_EQ(up, kCtx + 184);
        PlantVec(out, {0, 1, 0});
        PlantVec(up, {1, 0, 0});
      });
  vectors::ComputeRigLookDirection(kCtx, kScratch);
  EXPECT_EQ(ReadU32(kScratch), 0x80000000u);  // the sign of each word flipped
  ExpectVec(kScratch, {0, -1, 0}, 0);
  ExpectVec(kCtx + 184, {0, 0, 1}, 0);
}

TEST_F(BehaviourTest, AContextWithoutItsRecordsIsLeftAlone) {
  PlantU32(kCtx + 8, 0);
  PlantU32(kCtx + 12, 0);
  const std::vector<uint8_t> before = ReadBytes(kCtx, 208);
  vectors::kBlendContextPoints(kCtx);
  vectors::kComputeAimPoint(kCtx);
  vectors::kLimitPointDeviation(kCtx, kScratch);
  vectors::kComputeContextSpot(kCtx);
  EXPECT_EQ(vectors::kTestSpotChange(kCtx, kCtx + 44), 0u);
  vectors::kComputeBehaviourDistances(kCtx);
  vectors::kUpdateObjectBehaviour(kCtx);
  EXPECT_EQ(ReadBytes(kCtx, 208), before);
}

}  // namespace
}  // namespace tavo::test::script
