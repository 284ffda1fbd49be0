// The sub-step arithmetic of the collision moves: the count for fast movers and ordinary objects
// (held to [1, the maximum] for long and NaN moves), the first, next and last sub-step, and the
// two sub-stepped moves over a level without contacts.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "motion_camera_moves_fixture.h"

namespace tavo::test::moves {
namespace {

constexpr uint32_t kFastMover = 0x80000000;

struct CountCase {
  const char* name;
  uint32_t type_flags;
  Vec3 move;
  float dt;
  float factor;
  int32_t expected;
};

class SubstepCountTest : public MovesTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SubstepCountTest, CountsTheSubstepsOfTheMove) {
  const CountCase& c = GetParam();
  node_type_flags_ = c.type_flags;
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, c.move);
  EXPECT_EQ(camera::kCountMoveSubsteps(camera::RecordPtr(kRecord), kNode, c.dt, c.factor),
            c.expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Moves, SubstepCountTest,
    ::testing::Values(
        // Fast movers: integer part of length x 1.0 x factor + 1.
        CountCase{"FastMoverByLength", kFastMover, {3, 4, 0}, 1.0f, 0.5f, 3},
        CountCase{"FastMoverStandingStill", kFastMover, {0, 0, 0}, 1.0f, 0.5f, 1},
        CountCase{"FastMoverTruncates", kFastMover, {0, 0, 2.9f}, 1.0f, 1.0f, 3},
        // Held to the maximum rather than millions of sub-steps.
        CountCase{"FastMoverFarMoveHeld", kFastMover, {1e9f, 0, 0}, 1.0f, 1.0f, 64},
        // A NaN length gives the most negative integer; at least one sub-step is made.
        CountCase{"FastMoverNaNLengthHeld", kFastMover, {kNaN, 0, 0}, 1.0f, 1.0f, 1},
        CountCase{"FastMoverNegativeFactorHeld", kFastMover, {10, 0, 0}, 1.0f, -5.0f, 1},
        // Ordinary objects: two only for five or more frame periods and a move above 0.5.
        CountCase{"OrdinaryOnePeriod", 0, {10, 0, 0}, 1.0f, 1.0f, 1},
        CountCase{"OrdinaryFourPeriodsAndABit", 0, {10, 0, 0}, 4.5f, 1.0f, 2},
        CountCase{"OrdinaryFourPeriods", 0, {10, 0, 0}, 4.0f, 1.0f, 1},
        CountCase{"OrdinaryFivePeriodsShortMove", 0, {0.5f, 0, 0}, 5.0f, 1.0f, 1},
        CountCase{"OrdinaryFivePeriodsLongMove", 0, {0.6f, 0, 0}, 5.0f, 1.0f, 2},
        CountCase{"OrdinaryNaNTime", 0, {10, 0, 0}, kNaN, 1.0f, 1}),
    [](const ::testing::TestParamInfo<CountCase>& param) { return param.param.name; });

TEST_F(MovesTest, BeginAdvanceAndEndCutTheMoveAndRestoreIt) {
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantVector(kCurrent + 52,
              {8, 4, -4});  // an identity current transform: kind stays 1 until placed
  PlantVector(kRecord + 60, {4, 8, 12});
  camera::kBeginMoveSubsteps(camera::RecordPtr(kRecord), 4);
  EXPECT_EQ(ReadU32(kCurrent), 2u);
  EXPECT_EQ(Current(), (Vec3{2, 1, -1}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
  EXPECT_EQ(Velocity(), (Vec3{1, 2, 3}));

  camera::kAdvanceMoveSubstep(camera::RecordPtr(kRecord));
  EXPECT_EQ(Previous(), (Vec3{2, 1, -1}));
  EXPECT_EQ(Current(), (Vec3{4, 2, -2}));

  camera::kEndMoveSubsteps(camera::RecordPtr(kRecord), 4);
  // previous = current - 4 x (current - previous)
  EXPECT_EQ(Previous(), (Vec3{-4, -2, 2}));
  EXPECT_EQ(Current(), (Vec3{4, 2, -2}));
  EXPECT_EQ(Velocity(), (Vec3{4, 8, 12}));
}

TEST_F(MovesTest, EndWithOneSubstepKeepsPositionsAndRaisesTheKind) {
  PlantVector(kPrevious + 52, {1, 2, 3});
  PlantFloat(kPrevious + 64, 5.0f);
  PlantTranslation(kCurrent, {4, 5, 6});
  PlantVector(kRecord + 60, {7, 8, 9});
  camera::kFinishSubsteps(camera::RecordPtr(kRecord), 1);
  EXPECT_EQ(ReadU32(kPrevious), 2u);
  EXPECT_EQ(ReadFloat(kPrevious + 64), 1.0f);
  EXPECT_EQ(Previous(), (Vec3{1, 2, 3}));
  EXPECT_EQ(Velocity(), (Vec3{7, 8, 9}));
}

TEST_F(MovesTest, ThreeUnsupportedSubstepsEndAtTheFrameEndWithThreeTimesTheVelocity) {
  node_type_flags_ = kFastMover;
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {2, 0, 0});  // length 2 x 1.0 x 1.0 + 1: three sub-steps
  camera::kMoveObjectInSubsteps(camera::RecordPtr(kRecord), kNode, 1.0f);
  EXPECT_NEAR(Previous().x, 0.0f, 1e-6f);  // three thirds, each rounded
  EXPECT_EQ(Previous().z, 0.0f);
  EXPECT_FLOAT_EQ(Current().x, 2.0f);
  EXPECT_FLOAT_EQ(Velocity().x, 2.0f);  // three times the sub-step's 2/3
  EXPECT_EQ(velocity_updates_, 3);
  // Each sub-step: a horizontal sweep and a downward sweep, started from its own start point.
  ASSERT_EQ(queries_.size(), 6u);
  EXPECT_FLOAT_EQ(queries_[2].from.x, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(queries_[4].from.x, 4.0f / 3.0f);
  EXPECT_EQ(ReadU32(kNesting), 1u);  // reset before each later sub-step
  EXPECT_NE(State() & 0x02000000u, 0u);
}

TEST_F(MovesTest, TheSimpleMoveProbesTheGroundOncePerSubstep) {
  node_type_flags_ = kFastMover;
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {0, 0, -1});  // length 1: two sub-steps
  PlantU32(kRecord + 12, 0x4 | 0x10000 | 0x400000);
  answers_.push_back({{Floor({0, 0, -0.5f})}});
  camera::kMoveInSubsteps(camera::RecordPtr(kRecord), kNode, 1.0f);
  ASSERT_EQ(queries_.size(), 2u);
  EXPECT_EQ(queries_[0].flag, 1u);  // bit 0x400000 passed on
  EXPECT_EQ(queries_[0].start, kPrevious);
  EXPECT_EQ(queries_[0].end, kCurrent);
  EXPECT_FLOAT_EQ(queries_[0].to.z, -0.5f);
  // The first probe met the floor and had it resolved; the second met nothing.
  ASSERT_EQ(resolved_.size(), 1u);
  EXPECT_EQ(resolved_[0].count, 1);
  EXPECT_EQ(resolved_[0].contacts, kBuffer);
  EXPECT_NE(State() & 0x10u, 0u);       // the probe bit stays set
  EXPECT_EQ(State() & 0x10000u, 0u);    // cleared by the probe without contacts
  EXPECT_FLOAT_EQ(Previous().z, 0.0f);  // restored after the two sub-steps
}

TEST_F(MovesTest, EachSubsteppedMoveCountsWithItsOwnLengthFactor) {
  node_type_flags_ = kFastMover;
  PlantFloat(0x82837EEC, 1.0f);  // the simple move's factor: 1 x 1 + 1 = two sub-steps
  PlantFloat(0x82837EF0, 2.0f);  // the collision move's: 1 x 2 + 1 = three
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {1, 0, 0});
  camera::kMoveWithSubstepsSimple(camera::RecordPtr(kRecord), kNode, 1.0f);
  EXPECT_EQ(queries_.size(), 2u);  // one probe per sub-step

  queries_.clear();
  PlantU32(kNesting, 0);
  PlantU32(kRecord + 12, 0x4);  // the probe bit the simple move left (it would add a push-out)
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {1, 0, 0});
  camera::kMoveObjectInSubsteps(camera::RecordPtr(kRecord), kNode, 1.0f);
  EXPECT_EQ(queries_.size(), 6u);  // two sweeps per sub-step
}

}  // namespace
}  // namespace tavo::test::moves
