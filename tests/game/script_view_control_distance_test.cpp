// Dispatcher A's distance adjustments and turn following: the turn's start and its blend, the two
// side probes, the low-pitch shortening, the raised look offset and the position vector writer.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_view_control_motion_a_fixture.h"

namespace tavo::test::script {
namespace {

namespace view_control = ::tavo::script::view_control;

class DistanceTest : public MotionATest {
 protected:
  void SetUp() override {
    MotionATest::SetUp();
    PlantDouble(0x82015220, 0.5);   // turn threshold
    PlantFloat(0x82005DC8, 1.5f);   // second angle threshold
    PlantFloat(0x820093C0, 2.0f);   // K0
    PlantFloat(0x82015228, 0.25f);  // K1
    PlantFloat(0x82009C94, 9.0f);   // turn state value
    PlantFloat(r_ + 476, 12.0f);    // nominal distance
    PlantFloat(r_ + 480, 5.0f);     // current distance
    PlantFloat(r_ + 608, 10.0f);    // distance at the turn's start
  }
};

TEST_F(DistanceTest, ATurnStartsBeyondTheThresholdUnlessTheSubjectIsInEitherState) {
  // Look direction +y; the subject's facing (its negated second axis) is +x: -pi/2 from it.
  PlantVector(r_ + 412, 0.0f, 1.0f, 0.0f);
  PlantU32(r_ + 508, 31);
  PlantU32(r_ + 524, 32);
  struct Case {
    uint32_t state;
    uint32_t following;
  };
  for (const Case c : {Case{0, 1}, Case{31, 0}, Case{32, 0}}) {
    SCOPED_TRACE(c.state);
    PlantU32(r_ + 588, 0);
    PlantFloat(r_ + 608, 0.0f);
    PlantSubjectState(c.state);
    view_control::DetectSubjectTurn(r_);
    EXPECT_NEAR(ReadFloat(r_ + 488), -1.5707963f, 1e-6f);
    EXPECT_EQ(ReadU32(r_ + 588), c.following);
    EXPECT_EQ(ReadFloat(r_ + 608), c.following ? 5.0f : 0.0f);
  }
  // An angle within the threshold never starts a turn, and never ends one.
  PlantSubjectState(0);
  PlantRotation(kFollowedGlobal, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {10, 20, 0});
  PlantU32(r_ + 588, 1);
  view_control::DetectSubjectTurn(r_);
  EXPECT_EQ(ReadFloat(r_ + 488), 0.0f);
  EXPECT_EQ(ReadU32(r_ + 588), 1u);
}

TEST_F(DistanceTest, AFollowedTurnBlendsTheDistanceAndWritesItsStateOnEveryStep) {
  struct Case {
    float angle;
    float distance_before;
    float distance;
    uint32_t following;
  };
  const Case cases[] = {
      {2.0f, 5.0f, 3.0f, 1},     // beyond C_far: 2 + 0.25 x 0.5 x (10 - 2)
      {-2.0f, 5.0f, 3.0f, 1},    // the angle's magnitude
      {2.0f, 1.0f, 1.0f, 1},     // never raised
      {1.0f, 5.0f, 0.75f, 1},    // between the thresholds: 2 - 0.125 x (12 - 2)
      {0.25f, 5.0f, 5.0f, 0},    // within the threshold: the turn is over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    log_.clear();
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock}) {
      PlantU16(block + 112, 0);
      PlantU16(block + 114, 0);
      PlantFloat(block + 24 + 4 * (584 - 573), 0.0f);
    }
    PlantVector(r_ + 208, 7.0f, 7.0f, 7.0f);
    PlantU32(r_ + 588, 1);
    PlantFloat(r_ + 488, c.angle);
    PlantFloat(r_ + 480, c.distance_before);
    view_control::FollowSubjectTurn(r_);
    EXPECT_EQ(ReadFloat(r_ + 480), c.distance);
    EXPECT_EQ(ReadU32(r_ + 588), c.following);
    // The subject's second axis, the turn's three state floats (saved block only) and its flags.
    EXPECT_EQ(ReadFloat(r_ + 208), -1.0f);
    EXPECT_EQ(ReadFloat(r_ + 212), 0.0f);
    for (uint32_t id : {584u, 581u, 587u}) {
      EXPECT_EQ(StateFloat(kSavedBlock, id), 9.0f) << id;
      EXPECT_EQ(StateFloat(kCurrentBlock, id), 0.0f) << id;
    }
    EXPECT_EQ(FlagB(kSavedBlock), 0x80);
    EXPECT_EQ(FlagB(kCurrentBlock), 0);
    for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
      EXPECT_EQ(FlagA(block), 0x08);
  }
  // Not following: nothing at all.
  PlantU32(r_ + 588, 0);
  PlantFloat(r_ + 488, 2.0f);
  PlantVector(r_ + 208, 7.0f, 7.0f, 7.0f);
  view_control::FollowSubjectTurn(r_);
  EXPECT_EQ(ReadFloat(r_ + 480), 5.0f);
  EXPECT_EQ(ReadFloat(r_ + 208), 7.0f);
}

class SideProbeTest : public DistanceTest {
 protected:
  static constexpr uint32_t kIgnoredElement = 0x82962400;
  void SetUp() override {
    DistanceTest::SetUp();
    PlantDouble(0x82009B98, 1.5);  // lift of the probes' start
    PlantFloat(0x820056A0, 2.0f);  // side offset
    PlantFloat(0x82009D84, 0.5f);  // step
    PlantFloat(0x8200F400, 1.0f);  // floor
    PlantFloat(0x8200538C, 2.0f);  // flag threshold
    PlantVector(r_ + 412, 0.0f, 1.0f, 0.0f);
    PlantU32(kIgnoredElement + 4, 0x77);
  }
};

TEST_F(SideProbeTest, TwoProbesBesideTheSubjectShortenTheDistanceOnceWhenEitherHits) {
  struct Case {
    const char* name;
    bool left_hit;
    bool right_hit;
    uint32_t material;
    uint32_t ignored;
    float distance;
  };
  const Case cases[] = {
      {"no hit", false, false, 0, 0, 5.0f},
      {"one hit", true, false, 0, 0, 4.5f},
      {"both hit: once", true, true, 0, 0, 4.5f},
      {"the ignored material", true, false, 0x77, kIgnoredElement, 5.0f},
      {"another material", false, true, 0x78, kIgnoredElement, 4.5f},
      {"no ignored element", true, false, 0x77, 0, 4.5f},
      {"an element outside guest memory ignores nothing", true, false, 0x77, 0x40000000, 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    queries_.clear();
    log_.clear();
    PlantFloat(r_ + 480, 5.0f);
    PlantU32(r_ + 672, c.ignored);
    answer_ = [&](const Query& q) {
      Answer a;
      const bool left = q.delta[0] > 0.0f;  // the owner's first axis is +x
      if ((left && c.left_hit) || (!left && c.right_hit)) {
        a.point[0] = q.start[0] + q.delta[0] / 2;
        a.point[1] = q.start[1] + q.delta[1] / 2;
        a.point[2] = q.start[2];
        a.material = c.material;
      }
      return a;
    };
    view_control::ShortenForSideObstacles(r_);
    ASSERT_EQ(queries_.size(), 2u);
    // From the subject raised by 1.5, along +-2 x the first axis minus the look arm of 5.
    for (const Query& q : queries_) {
      EXPECT_EQ(q.ignored, kOwner);
      EXPECT_EQ(q.mode, 0u);
      EXPECT_EQ(q.start[0], 10.0f);
      EXPECT_EQ(q.start[1], 20.0f);
      EXPECT_EQ(q.start[2], 1.5f);
      EXPECT_EQ(q.delta[1], -5.0f);
      EXPECT_EQ(q.delta[2], 0.0f);
    }
    EXPECT_EQ(queries_[0].delta[0], 2.0f);
    EXPECT_EQ(queries_[1].delta[0], -2.0f);
    EXPECT_EQ(ReadFloat(r_ + 480), c.distance);
    EXPECT_EQ(FlagA(kSavedBlock), 0);  // 4.5 is not below the flag threshold
  }
}

TEST_F(SideProbeTest, AShortDistanceStopsAtTheFloorAndFlagsTheSavedBlock) {
  answer_ = [](const Query& q) {
    Answer a;
    a.point[0] = q.start[0] + q.delta[0];  // at the side offset: distance 0
    a.point[1] = q.start[1];
    a.point[2] = q.start[2];
    return a;
  };
  PlantFloat(r_ + 480, 1.25f);
  view_control::ShortenForSideObstacles(r_);
  EXPECT_EQ(ReadFloat(r_ + 480), 1.0f);
  EXPECT_EQ(FlagA(kSavedBlock), 0x24);
  EXPECT_EQ(FlagA(kCurrentBlock), 0);
}

TEST_F(DistanceTest, ALowPitchShortensTheDistanceTowardTheNearValue) {
  PlantFloat(0x82009398, 2.0f);  // K_near
  PlantFloat(r_ + 444, 0.5f);
  PlantFloat(r_ + 448, -1.5f);
  PlantU32(r_ + 508, 31);
  PlantU32(r_ + 524, 32);
  struct Case {
    float pitch;
    uint32_t state;
    float before;
    float distance;
  };
  const Case cases[] = {
      {-0.5f, 0, 20.0f, 7.0f},    // t = 0.5: 2 + 0.5 x 10
      {-1.5f, 0, 20.0f, 2.0f},    // the lowest pitch: K_near
      {-0.5f, 0, 6.0f, 6.0f},     // never raised
      {0.5f, 0, 20.0f, 20.0f},    // at the base pitch: nothing
      {-0.5f, 31, 20.0f, 20.0f},  // in either state: nothing
      {-0.5f, 32, 20.0f, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    PlantSubjectState(c.state);
    PlantFloat(r_ + 456, c.pitch);
    PlantFloat(r_ + 480, c.before);
    view_control::ShortenForLowPitch(r_);
    EXPECT_EQ(ReadFloat(r_ + 480), c.distance);
  }
}

TEST_F(DistanceTest, TheTurnBlendAndTheLowPitchRuleRoundOnceInTheirLastStep) {
  // Values whose product is not a single: one multiply-add rounds differently from a multiply
  // rounded and then added.
  const auto unfused = [](float a, float b, float c) {
    volatile float product = a * b;
    return product + c;
  };
  PlantFloat(0x820093C0, 1.7f);  // K0
  PlantFloat(0x82015228, 0.3f);  // K1
  PlantU32(r_ + 588, 1);
  PlantFloat(r_ + 488, 2.1f);
  PlantFloat(r_ + 480, 20.0f);
  view_control::FollowSubjectTurn(r_);
  const float slope = 0.3f * (2.1f - 1.5f);
  const float blend = std::fma(slope, 10.0f - 1.7f, 1.7f);
  ASSERT_NE(blend, unfused(slope, 10.0f - 1.7f, 1.7f));
  EXPECT_EQ(ReadFloat(r_ + 480), blend);

  PlantFloat(0x82009398, 2.0f);  // K_near
  PlantFloat(r_ + 444, 0.5f);
  PlantFloat(r_ + 448, -1.5f);
  PlantFloat(r_ + 456, -1.1f);
  PlantFloat(r_ + 476, 13.3f);
  PlantFloat(r_ + 480, 20.0f);
  view_control::ShortenForLowPitch(r_);
  const float t = (-1.1f - -1.5f) / (0.5f - -1.5f);
  const float near = std::fma(t, 13.3f - 2.0f, 2.0f);
  ASSERT_NE(near, unfused(t, 13.3f - 2.0f, 2.0f));
  EXPECT_EQ(ReadFloat(r_ + 480), near);
}

TEST_F(DistanceTest, AShortDistanceOverAnUpwardHitRaisesTheLookOffsetInTheSavedBlock) {
  PlantFloat(0x82009390, 4.0f);  // K_close
  PlantFloat(0x8200FBD0, 0.5f);  // K_lift
  PlantVector(kCurrentBlock + 12, 1.0f, 2.0f, 3.0f);
  struct Case {
    float distance;
    float normal_z;
    bool raised;
  };
  for (const Case c : {Case{3.0f, 1.0f, true}, Case{4.0f, 1.0f, false}, Case{3.0f, 0.0f, false},
                       Case{3.0f, -0.0f, false}}) {
    SCOPED_TRACE(c.distance);
    PlantVector(kSavedBlock + 12, 0.0f, 0.0f, 0.0f);
    PlantFloat(r_ + 480, c.distance);
    PlantFloat(r_ + 240, c.normal_z);
    view_control::RaiseLookOffsetWhenClose(r_);
    EXPECT_EQ(ReadFloat(kSavedBlock + 20), c.raised ? 3.5f : 0.0f);
    EXPECT_EQ(ReadFloat(kSavedBlock + 12), c.raised ? 1.0f : 0.0f);
    EXPECT_EQ(ReadFloat(kCurrentBlock + 20), 3.0f);
  }
}

TEST_F(DistanceTest, ThePositionVectorIsCopiedOnlyWhenSetAndTheFlagFollowsTheScope) {
  PlantVector(kConstants, 4.0f, 5.0f, 6.0f);
  PlantVector(kStateRecord + 52, 1.0f, 1.0f, 1.0f);
  for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
    PlantU16(block + 114, 0x2001);
  view_control::SetStatePositionVector(r_, 0, 0, kConstants);
  EXPECT_EQ(ReadFloat(kStateRecord + 52), 1.0f);
  for (uint32_t block : {kCurrentBlock, kInitialBlock, kSavedBlock})
    EXPECT_EQ(FlagB(block), 0x0001);
  view_control::SetStatePositionVector(r_, 1, 1, kConstants);
  EXPECT_EQ(ReadFloat(kStateRecord + 52), 4.0f);
  EXPECT_EQ(ReadFloat(kStateRecord + 60), 6.0f);
  EXPECT_EQ(FlagB(kSavedBlock), 0x2001);
  EXPECT_EQ(FlagB(kCurrentBlock), 0x0001);
}

}  // namespace
}  // namespace tavo::test::script
