// The behaviour distances' lead and aim rules one by one: the flags that skip a measurement, the
// angle between the two lead directions, the reach rule on both sides, the aim anchor read
// through the node's motion link, and the aim limit and motion floor.
#include <cmath>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = tavo::script::vectors;

class DistanceRulesTest : public BehaviourTest {
 protected:
  static constexpr uint32_t kLink = 0x82900F00;
  static constexpr uint32_t kAnchorRecord = 0x82900F40;

  void SetUp() override {
    BehaviourTest::SetUp();
    PlantU32(kSaved + 104, kNodeA);
    // Spot factor and limit, spot motion, lead angle factor and limit, height factor, aim factor
    // and limit, aim motion.
    const float tuning[9] = {0.5f, 4.0f, 1.0f, 2.0f, 3.0f, 1.0f, 0.5f, 6.0f, 1.0f};
    for (uint32_t i = 0; i < 9; ++i)
      PlantFloat(kTuning + 76 + 4 * i, tuning[i]);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x822533D8, [this](uint32_t, uint32_t out) {
      PlantVec(out, motion_);
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82253490, [this](uint32_t, uint32_t out) {
      PlantFloat(out, bonus_);
      return 1u;
    });
    // The node's game object has a motion link whose +4 record holds the aim anchor at +16.
    PlantU32(kCtx + 28, kNodeA);
    PlantU32(kObjectA + 8, kLink);
    PlantU32(kLink + 4, kAnchorRecord);
    PlantVec(kAnchorRecord + 16, {1, 0, 0});
    PlantVec(kCtx + 32, {0, 0, 0});
  }
  V3 motion_{0, 0, 0};
  float bonus_ = 0.0f;
};

TEST_F(DistanceRulesTest, LeadDistanceFlagsAngleAndReach) {
  struct Case {
    const char* name;
    uint16_t flags_a;
    V3 spot, lead;
    float reach, bonus, want_spot, want_lead;
  };
  const float quarter = kPi / 4;
  const Case cases[] = {
      // Lead and spot directions agree (angle 0): the unscaled bonus, then r = 1 - 4 = -3
      // multiplies by 3.
      {"reach behind multiplies", 0, {0, 0, 0}, {4, 0, 0}, 1.0f, 0.5f, 0.0f, 1.5f},
      // r = 5 - 4 = 1 exactly: unchanged.
      {"reach of one", 0, {0, 0, 0}, {4, 0, 0}, 5.0f, 0.5f, 0.0f, 0.5f},
      // The lead distance is the spot distance: no angle, bonus or reach rule.
      {"lead follows the spot", 0x0004, {4, 0, 0}, {4, 0, 0}, 1.0f, 0.5f, 2.0f, 2.0f},
      // No spot distance: zero, not |spot - P| x 0.5.
      {"no spot distance", 0x0001, {4, 0, 0}, {4, 0, 0}, 5.0f, 0.0f, 0.0f, 0.0f},
      // w = (1,0,0), u = lead - spot = (1,1,0): a quarter of pi, times 2; r = 0.5 keeps it.
      {"angle between the lead directions",
       0,
       {0, -1, 0},
       {1, 0, 0},
       1.5f,
       0.0f,
       0.5f,
       2 * quarter},
  };
  for (const Case& c : cases) {
    PlantU16(kSaved + 112, c.flags_a);
    PlantVec(kCtx + 44, c.spot);
    PlantVec(kCtx + 80, c.lead);
    PlantFloat(kSaved + 24, c.reach);
    bonus_ = c.bonus;
    vectors::kComputeBehaviourDistances(kCtx);
    EXPECT_NEAR(ReadFloat(kCtx + 196), c.want_spot, 1e-5f) << c.name;
    EXPECT_NEAR(ReadFloat(kCtx + 200), c.want_lead, 1e-5f) << c.name;
  }
}

TEST_F(DistanceRulesTest, AimDistanceFromTheAnchorLimitedAndRaisedByTheMotion) {
  struct Case {
    const char* name;
    uint16_t flags_a;
    V3 aim, motion;
    float want;
  };
  const Case cases[] = {
      {"from the anchor", 0, {3, 0, 0}, {0, 0, 0}, 1.0f},     // |(3,0,0) - (1,0,0)| x 0.5
      {"the limit", 0, {21, 0, 0}, {0, 0, 0}, 6.0f},          // 10 > 6
      {"the motion floor", 0, {3, 0, 0}, {0, 0, 4}, 4.0f},    // 4 x 1 > 1
      {"no aim offset", 0x0010, {3, 0, 0}, {0, 0, 0}, 0.0f},  // a = 0
      {"no aim offset, moving", 0x0010, {3, 0, 0}, {0, 3, 0}, 3.0f},
  };
  for (const Case& c : cases) {
    PlantU16(kSaved + 112, c.flags_a);
    PlantVec(kCtx + 160, c.aim);
    motion_ = c.motion;
    // A velocity across a: the approach adjustment runs only when a is not zero.
    PlantVec(kMotion + 304, {0, 1, 0});
    PlantFloat(kSaved + 84, 7.0f);
    PlantFloat(kSaved + 88, 8.0f);
    vectors::kComputeBehaviourDistances(kCtx);
    EXPECT_NEAR(ReadFloat(kCtx + 204), c.want, 1e-5f) << c.name;
    const bool adjusts = c.flags_a == 0;
    EXPECT_EQ(ReadFloat(kSaved + 84), adjusts ? 0.25f : 7.0f) << c.name;
    EXPECT_EQ(ReadFloat(kSaved + 88), adjusts ? 0.25f : 8.0f) << c.name;
  }
}

// Hostile: NaN heights and limits, a NaN angle, a forged state word and attachment index. The
// guest's comparisons decide (a NaN compares false), nothing loops and nothing outside the
// records changes.
TEST_F(BehaviourTest, NaNHeightsAnglesAndForgedRecordsTakeTheGuestsComparisons) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    float min, max, v;
    bool stays;
  };
  const Case cases[] = {
      {"NaN height", 2.0f, 5.0f, nan, true},
      {"NaN limits", nan, nan, 3.0f, true},
      {"NaN maximum, below the minimum", 2.0f, nan, 1.0f, false},
  };
  for (const Case& c : cases) {
    PlantFloat(kSaved + 96, c.min);
    PlantFloat(kSaved + 100, c.max);
    PlantVec(kScratch, {9, 9, c.v});
    const uint32_t before = ReadU32(kScratch + 8);
    vectors::kClampToStateRange(kCtx, kScratch);
    if (c.stays) {
      EXPECT_EQ(ReadU32(kScratch + 8), before) << c.name;
    } else {
      EXPECT_EQ(ReadFloat(kScratch + 8), c.min) << c.name;
    }
    EXPECT_EQ(ReadFloat(kScratch), 9.0f) << c.name;
  }
  // A NaN angle is never inside its window and its wrapped difference to the base is not above
  // zero: it goes to the lower edge.
  PlantFloat(kTuning + 112, 0.05f);
  PlantFloat(kScratch, nan);
  vectors::ClampAngleToWindow(kCtx, kScratch, kScratch + 4, kScratch + 8, 1.0f, 0.3f);
  EXPECT_EQ(ReadFloat(kScratch), 1.0f - (0.3f + 0.001f));
  // A state word past the machine's states and an attachment index past the source's entries:
  // the state is kept, no source is read.
  // The state machine's steps and the angle measure are doubles here.
  for (uint32_t step :
       {0x8226AF80u, 0x8226D1E8u, 0x8226D080u, 0x8226D5A8u, 0x8226AE88u, 0x8226D6A0u, 0x8226D000u})
    RegisterDouble<void(uint32_t)>(step, [](uint32_t) {});
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82253A18, [this](uint32_t, uint32_t, uint32_t, uint32_t yaw, uint32_t pitch, uint32_t) {
        PlantFloat(yaw, 0.0f);
        PlantFloat(pitch, 0.0f);
      });
  PlantU32(kObjectA + 0, kModelA);
  PlantU32(kModelA + 148, kParts);
  PlantU32(kModelA + 152, 2);
  PlantU32(kParts, kNodeB);
  PlantU8(kSaved + 120, 200);
  PlantU32(kSaved + 104, kNodeA);
  PlantU32(kRecord + 96, 0xFFFFFFFFu);
  PlantFloat(kRecord + 16, 5.0f);
  PlantVec(kCtx + 32, {1, 2, 3});
  vectors::kUpdateObjectBehaviour(kCtx);
  EXPECT_EQ(ReadU32(kRecord + 96), 0xFFFFFFFFu);
  EXPECT_EQ(ReadFloat(kRecord + 16), 5.0f);  // a state other than 0 keeps the move fields
  ExpectVec(kCtx + 68, {0, 0, 0});
  EXPECT_TRUE(Finite(Vec(kCtx + 44)));
}

// A source reached through its attachment index does not follow, even when the attached node's
// object has a motion link: its lead point is its position.
TEST_F(BehaviourTest, AnAttachedSourceTakesItsPositionAsItsLeadPoint) {
  int follows = 0;
  RegisterDouble<void(uint32_t, uint32_t, float)>(0x821237A0, [&](uint32_t, uint32_t out, float) {
    ++follows;
    PlantVec(out, {4, 5, 6});
  });
  PlantU32(kObjectA + 0, kModelA);
  PlantU32(kModelA + 148, kParts);
  PlantU32(kModelA + 152, 1);
  PlantU32(kParts, kNodeB);
  PlantU32(kObjectA + 8, 0x82900F00);
  PlantU32(kObjectB + 8, 0x82900F00);
  PlantU8(kSaved + 120, 0);
  PlantVec(kSaved + 12, {1, 0, 0});
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {1, 10, 0});
  ExpectVec(kScratch + 16, {1, 10, 0});
  EXPECT_EQ(follows, 0);
  // Without the index the same source follows.
  PlantU8(kSaved + 120, 0xFF);
  vectors::kComputeSourcePoints(kCtx, kNodeA, kScratch, kScratch + 16);
  ExpectVec(kScratch, {5, 5, 6});
  EXPECT_EQ(follows, 1);
}

}  // namespace
}  // namespace tavo::test::script
