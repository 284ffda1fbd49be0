// One resolved sub-step of the collision move against contact fixtures: ground only, walls and
// ceilings without ground, ground and wall, the unsupported and falling endings, the vertical
// branch, the up vector, and the nesting give-up.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "motion_camera_moves_fixture.h"

namespace tavo::test::moves {
namespace {

constexpr uint32_t kBlocked = 0x02000000;

class ResolveMoveStepTest : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    PlantTranslation(kPrevious, {0, 0, 0});
    PlantTranslation(kCurrent, {1, 0, 0});
  }
  void Resolve() { camera::kResolveMoveStep(camera::RecordPtr(kRecord), kNode, 1.0f); }
};

TEST_F(ResolveMoveStepTest, GroundOnlyEndsAtTheProbePointWithTheStartJustTheHorizontalBehind) {
  answers_.push_back({});                                         // the horizontal sweep
  answers_.push_back({{Floor({1, 0, -0.25f}, {0, 0, 0.25f})}});   // the sweep down to the probe
  Resolve();
  ASSERT_EQ(queries_.size(), 2u);
  EXPECT_EQ(queries_[0].start, kPrevious);
  EXPECT_EQ(queries_[0].to, (Vec3{1, 0, 0}));                  // start + horizontal
  EXPECT_EQ(queries_[1].from, (Vec3{1, 0, kStepHeight}));      // raised by the step height
  EXPECT_EQ(queries_[1].to, (Vec3{1, 0, -kStepHeight}));       // the probe point
  EXPECT_EQ(queries_[1].buffer, kBuffer);
  EXPECT_EQ(ReadU32(kCapacity), 75u);
  EXPECT_EQ(Current(), (Vec3{1, 0, 0}));
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Velocity(), (Vec3{1, 0, 0}));
  EXPECT_NE(State() & 0x8000u, 0u);  // the ground factor without behaviour bit 0x80 is 0.0
  EXPECT_EQ(State() & kBlocked, 0u);
  EXPECT_EQ(ReadU32(kNesting), 1u);
  EXPECT_EQ(ReadU8(kActive), 1u);  // a horizontal move above the speed threshold
}

struct StandingCase {
  const char* name;
  uint32_t state;
  uint32_t status;
  uint32_t previous_status;
  bool marked;
};

class StandingMarkTest : public ResolveMoveStepTest,
                         public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingMarkTest, GroundOnlyMarksStandingForTheStatus) {
  const StandingCase& c = GetParam();
  PlantU32(kRecord + 12, c.state);
  PlantU32(kRecord + 328, c.status);
  PlantU32(kStatus, c.previous_status);
  answers_.push_back({});
  answers_.push_back({{Floor({1, 0, -0.25f}, {0, 0, 0.25f})}});
  Resolve();
  EXPECT_EQ((State() & 0x800000u) != 0, c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StandingMarkTest,
    ::testing::Values(StandingCase{"NoStatus", 0x4, 0, 0, false},
                      StandingCase{"Status", 0x4004, kStatus, 0, true},
                      StandingCase{"StatusAfterAWall", 0x4004, kStatus, 0x4, false},
                      // The status flag with a zero pointer reads no status.
                      StandingCase{"FlagWithoutStatus", 0x4004, 0, 0, false}),
    [](const ::testing::TestParamInfo<StandingCase>& param) { return param.param.name; });

TEST_F(ResolveMoveStepTest, AWallWithoutGroundPushesOutAndSlidesAlongTheCrease) {
  answers_.push_back({{Wall({-1, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0})}});
  answers_.push_back({});
  Resolve();
  EXPECT_EQ(Current(), (Vec3{0.5f, 0, -0.25f}));  // the probe point pushed back
  EXPECT_NE(State() & kBlocked, 0u);
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].motion, (Vec3{0.5f, 0, 0.25f}));  // the motion still to be made
  EXPECT_EQ(slides_[0].first, (Vec3{0, 0, 1}));         // the up vector
  EXPECT_EQ(slides_[0].second, (Vec3{-1, 0, 0}));
  EXPECT_EQ(slides_[0].mode, 0u);
  EXPECT_EQ(velocity_updates_, 1);
  // The horizontal sweep's walls are classified, then the selection's group from its index.
  ASSERT_EQ(classified_.size(), 2u);
  EXPECT_EQ(classified_[0].count, 1);
  EXPECT_EQ(classified_[0].limit, 1);
  EXPECT_EQ(classified_[1].count, 0);
  EXPECT_EQ(classified_[1].first_index, 1);
  EXPECT_EQ(classified_[1].limit, 0);
}

TEST_F(ResolveMoveStepTest, TheHorizontalSweepKeepsOnlyWalls) {
  Contact ceiling{.normal = {0, 0, -1}, .point = {1, 0, 1}};
  answers_.push_back({{Floor(), ceiling, Wall({0, -1, 0}, {0, 1, 0})}});
  answers_.push_back({});
  Resolve();
  EXPECT_EQ(KindAt(kBuffer, 0), 99);
  EXPECT_EQ(KindAt(kBuffer, 1), 99);
  EXPECT_EQ(KindAt(kBuffer, 2), 1);
}

TEST_F(ResolveMoveStepTest, TheNearestWallBlocksWhateverItsPlaceInTheBuffer) {
  answers_.push_back({{Wall({-1, 0, 0}, {2, 0, 0}), Wall({0, -1, 0}, {0, 1, 0})}});
  answers_.push_back({});
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].second, (Vec3{0, -1, 0}));
  EXPECT_EQ(classified_.back().limit, 1);  // the blocker's index
}

TEST_F(ResolveMoveStepTest, ACeilingBlocksOnlyWithoutAWallBeforeIt) {
  const Contact ceiling{.normal = {0, 0, -1}, .point = {1, 0, 0.25f}};
  answers_.push_back({{Wall({-1, 0, 0}, {2, 0, 0})}});
  answers_.push_back({{ceiling}});
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].second, (Vec3{-1, 0, 0}));

  slides_.clear();
  PlantU32(kNesting, 0);
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {1, 0, 0});
  answers_.push_back({});
  answers_.push_back({{ceiling}});
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].second, (Vec3{0, 0, -1}));
}

TEST_F(ResolveMoveStepTest, GroundAndAWallStraightAheadLeaveTheBodyAtItsStart) {
  answers_.push_back({{Wall({-1, 0, 0}, {1, 0, 0})}});
  answers_.push_back({{Floor({1, 0, -0.25f})}});
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].motion, (Vec3{1, 0, 0}));
  EXPECT_EQ(slides_[0].first, (Vec3{0, 0, 1}));  // the ground's normal
  EXPECT_EQ(slides_[0].second, (Vec3{-1, 0, 0}));
  EXPECT_EQ(Current(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Velocity(), (Vec3{0, 0, 0}));
  EXPECT_NE(State() & kBlocked, 0u);
}

TEST_F(ResolveMoveStepTest, AnEdgeMarkedMoveWithoutBlockerMovesHorizontallyOnly) {
  PlantU32(kRecord + 12, 0x4 | 0x40 | 0x200000);
  answers_.push_back({});
  answers_.push_back({{Floor({1, 0, -0.25f}, {0, 0, 3})}});
  ground_edge_ = 1;  // the edge keeps its mark: the slide-off is not re-decided
  Resolve();
  EXPECT_EQ(Current(), (Vec3{1, 0, 0}));
  EXPECT_EQ(Velocity(), (Vec3{1, 0, 0}));
}

struct EndingCase {
  const char* name;
  uint32_t state;
  Vec3 move;
  Vec3 expected;
};

class UnsupportedEndingTest : public ResolveMoveStepTest,
                              public ::testing::WithParamInterface<EndingCase> {};

TEST_P(UnsupportedEndingTest, EndsWhereTheEndingPutsTheBody) {
  const EndingCase& c = GetParam();
  PlantU32(kRecord + 12, c.state | 0x10000);
  PlantTranslation(kCurrent, c.move);
  Resolve();
  EXPECT_EQ(Current(), c.expected);
  EXPECT_NE(State() & kBlocked, 0u);
  EXPECT_EQ(State() & 0x10000u, 0u);
  EXPECT_EQ(velocity_updates_, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, UnsupportedEndingTest,
    ::testing::Values(
        // Not falling: the current transform stays.
        EndingCase{"Level", 0x4, {1, 0, 0}, {1, 0, 0}},
        EndingCase{"ZeroMotion", 0x4, {0, 0, 0}, {0, 0, 0}},
        // Falling: the probe's whole transform.
        EndingCase{"Falling", 0x4, {1, 0, -1}, {1, 0, -kStepHeight}},
        // Horizontal part only.
        EndingCase{"FallingHorizontalOnly", 0x200004, {1, 0, -1}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<EndingCase>& param) { return param.param.name; });

// A nested entry that ends unsupported takes the start's whole translation row, its fourth word
// included; a first entry keeps the current transform where it is.
TEST_F(ResolveMoveStepTest, ANestedUnsupportedStepGoesBackToItsStart) {
  PlantFloat(kPrevious + 64, 3.0f);
  PlantU32(kNesting, 1);
  Resolve();
  EXPECT_EQ(Current(), (Vec3{0, 0, 0}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 3.0f);
  EXPECT_EQ(Velocity(), (Vec3{0, 0, 0}));
  EXPECT_EQ(velocity_updates_, 1);
}

TEST_F(ResolveMoveStepTest, APurelyVerticalMoveRunsTheGroundProbeInstead) {
  PlantTranslation(kCurrent, {0, 0, -1});
  PlantU32(kSummary, 1);  // a floor in the summary
  answers_.push_back({{Floor({0, 0, -1})}});
  Resolve();
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].start, kPrevious);
  EXPECT_EQ(queries_[0].end, kCurrent);
  ASSERT_EQ(resolved_.size(), 1u);
  EXPECT_EQ(State() & 0x10u, 0u);
  EXPECT_NE(State() & 0x8000u, 0u);
  EXPECT_EQ(velocity_updates_, 0);
}

TEST_F(ResolveMoveStepTest, TheStatusUpVectorSplitsTheMoveUnlessItIsZero) {
  PlantTranslation(kCurrent, {1, 1, 0});
  PlantU32(kRecord + 12, 0x4004);
  PlantU32(kRecord + 328, kStatus);
  PlantVector(kStatus + 52, {0, 1, 0});
  Resolve();
  EXPECT_EQ(queries_[0].to, (Vec3{1, 0, 0}));

  queries_.clear();
  PlantU32(kNesting, 0);
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {1, 1, 0});
  PlantVector(kStatus + 52, {-0.0f, 0, 0});  // counts as zero
  Resolve();
  EXPECT_EQ(queries_[0].to, (Vec3{1, 1, 0}));
}

TEST_F(ResolveMoveStepTest, TheFourthEntryGivesUpAtTheStartPoint) {
  PlantU32(kNesting, 3);
  PlantVector(kRecord + 60, {5, 5, 5});
  answers_.push_back({{Floor({0, 0, 0}, {0, 0, 0.5f})}});  // what the push-out meets
  Resolve();
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].start, queries_[0].end);
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0.5f}));
  EXPECT_EQ(Current(), (Vec3{0, 0, 0.5f}));
  EXPECT_EQ(Velocity(), (Vec3{0, 0, 0}));
  EXPECT_NE(State() & kBlocked, 0u);
  EXPECT_EQ(velocity_updates_, 0);
  EXPECT_EQ(ReadU32(kNesting), 4u);
}

TEST_F(ResolveMoveStepTest, RecursionStopsAfterThreeResolvingEntries) {
  slide_ = {0.1f, 0, 0};  // every crease slide leaves motion to make
  for (int i = 0; i < 3; ++i) {  // each entry pushed back a little, most of its move left
    answers_.push_back({{Wall({-1, 0, 0}, {0.5f, 0, 0}, {-0.1f, 0, 0})}});
    answers_.push_back({});
  }
  Resolve();
  EXPECT_EQ(slides_.size(), 3u);
  EXPECT_EQ(ReadU32(kNesting), 4u);
  EXPECT_EQ(velocity_updates_, 3);  // the three resolving entries finish; the fourth does not
  EXPECT_NE(State() & kBlocked, 0u);
}


TEST_F(ResolveMoveStepTest, ASubstepNeverNestsDeeperWhateverResetsTheCounter) {
  PlantTranslation(kCurrent, {0, 0, -1});  // each entry runs the ground probe
  default_answer_ = {{Floor({0, 0, -1})}};
  int entries = 0;
  // A resolution pass that resets the guest's counter and the probe bit and enters the
  // resolver again.
  RegisterDouble(camera::kResolveMotionContacts,
                 [&](uint32_t r, uint32_t node, int32_t, uint32_t, float dt) {
                   ++entries;
                   PlantU32(kNesting, 0);
                   PlantU32(kRecord + 12, State() & ~0x10u);
                   camera::kMoveAndSlide(camera::RecordPtr(r), node, dt);
                 });
  Resolve();
  EXPECT_EQ(entries, 8);
  EXPECT_NE(State() & kBlocked, 0u);
}

TEST_F(ResolveMoveStepTest, TheGroundProbeBitPushesTheStartOutFirstAndKeepsTheMotion) {
  PlantU32(kRecord + 12, 0x4 | 0x10);
  answers_.push_back({{Floor({}, {0, 0, 0.5f})}});  // what the start overlaps
  Resolve();
  ASSERT_EQ(queries_.size(), 3u);
  EXPECT_EQ(queries_[0].start, queries_[0].end);
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0.5f}));
  EXPECT_EQ(queries_[1].to, (Vec3{1, 0, 0.5f}));  // the motion (1, 0, 0) from the pushed start
}

class PushedMoveTest : public ResolveMoveStepTest {
 protected:
  static constexpr uint32_t kPusherNode = 0x82602000;
  void SetUp() override {
    ResolveMoveStepTest::SetUp();
    pusher_type_flags_ = 0x4000000;  // the contacted object pushes movers
    Contact wall = Wall({-1, 0, 0}, {1, 0, 0});
    wall.owner = kPusherNode;
    wall.flags = 0x2;
    answers_.push_back({{wall}});
    answers_.push_back({{Floor({1, 0, -0.25f})}});
  }
};

TEST_F(PushedMoveTest, APushingObjectMovesTheStartAndTheWholeMoveIsMadeAgainFromThere) {
  Contact push{.flags = 0x2, .push = {-0.3f, 0, 0.2f}};
  answers_.push_back({{push}});                           // what the start overlaps
  answers_.push_back({{Floor({}, {0.1f, 0, 0})}});        // the pushed position's correction
  Resolve();
  ASSERT_GE(queries_.size(), 4u);
  EXPECT_EQ(queries_[2].start, queries_[2].end);
  const float k = 0.2f - kTolerance;
  EXPECT_EQ(queries_[3].to, (Vec3{-0.3f, 0, 0.2f - k}));  // v less its part along the ground
  EXPECT_EQ(queries_[3].start, kPrevious);
  const Vec3 start{-0.3f + 0.1f, 0, 0.2f - k};
  EXPECT_EQ(Previous(), start);
  EXPECT_NE(State() & kBlocked, 0u);
  EXPECT_TRUE(slides_.empty());
}

TEST_F(PushedMoveTest, APusherInANestedEntryCountsAsAWall) {
  PlantU32(kNesting, 1);
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);
  EXPECT_EQ(slides_[0].first, (Vec3{0, 0, 1}));
  EXPECT_EQ(slides_[0].second, (Vec3{-1, 0, 0}));
  EXPECT_EQ(Current(), (Vec3{0, 0, 0}));
}

TEST_F(PushedMoveTest, AContactOfNoGameObjectPushesNothing) {
  pusher_type_flags_ = 0;
  Resolve();
  ASSERT_EQ(slides_.size(), 1u);  // ground and wall
  EXPECT_EQ(queries_.size(), 2u);
}

// Ground and wall on a carrier (the target measured from the support): the start's contacts are
// queried again and their push applied, without the ceilings of pushing objects.
TEST_F(ResolveMoveStepTest, OnACarrierTheCeilingsOfPushersAddNoPush) {
  static constexpr uint32_t kPusherNode = 0x82602000;
  pusher_type_flags_ = 0x4000000;
  PlantU32(kRecord + 636, 1);
  answers_.push_back({{Wall({-1, 0, 0}, {1, 0, 0})}});
  answers_.push_back({{Floor({1, 0, -0.25f})}});
  Contact ceiling{.normal = {0, 0, -1}, .owner = kPusherNode, .flags = 0x2, .push = {0, 0, -0.5f}};
  Contact wall = Wall({-1, 0, 0}, {0, 0, 0}, {0.2f, 0, 0});
  wall.owner = kPusherNode;
  wall.flags = 0x2;
  answers_.push_back({{ceiling, wall, Floor({}, {0, 0, 0.1f})}});
  Resolve();
  ASSERT_EQ(queries_.size(), 3u);
  EXPECT_EQ(queries_[2].start, kCurrent);
  EXPECT_EQ(queries_[2].end, kCurrent);
  EXPECT_EQ(KindAt(kBuffer, 0), 99);
  EXPECT_EQ(Current(), (Vec3{0.2f, 0, 0.1f}));
  EXPECT_EQ(velocity_updates_, 1);
}

}  // namespace
}  // namespace tavo::test::moves

namespace tavo::test::moves {
namespace {

struct PushPairCase {
  const char* name;
  Vec3 sweep_push;  // of the wall the horizontal sweep met
  Vec3 down_push;   // of the wall the sweep down met
  Vec3 combined;
};

class PushPairTest : public ResolveMoveStepTest,
                     public ::testing::WithParamInterface<PushPairCase> {};

// Blocked without ground: the pushes of the two sweeps combine into one; along one direction the
// longer wins, across each other they add. The body ends at the probe point plus that push.
TEST_P(PushPairTest, TheTwoSweepsPushesCombine) {
  const PushPairCase& c = GetParam();
  answers_.push_back({{Wall({-1, 0, 0}, {0.5f, 0, 0}, c.sweep_push)}});
  answers_.push_back({{Wall({-1, 0, 0}, {0.5f, 0, 0}, c.down_push)}});
  Resolve();
  const Vec3 probe{1, 0, -kStepHeight};
  EXPECT_EQ(Current(),
            (Vec3{probe.x + c.combined.x, probe.y + c.combined.y, probe.z + c.combined.z}));
  EXPECT_NE(State() & kBlocked, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, PushPairTest,
    ::testing::Values(
        PushPairCase{"LongerLaterPush", {-1, 0, 0}, {-3, 0, 0}, {-3, 0, 0}},
        PushPairCase{"LongerSweepPush", {-3, 0, 0}, {-1, 0, 0}, {-3, 0, 0}},
        PushPairCase{"AcrossEachOther", {-1, 0, 0}, {0, -1, 0}, {-1, -1, 0}},
        // No horizontal push: the later one alone.
        PushPairCase{"NoSweepPush", {0, 0, 0}, {-2, 0, 0}, {-2, 0, 0}}),
    [](const ::testing::TestParamInfo<PushPairCase>& param) { return param.param.name; });


TEST_F(ResolveMoveStepTest, TheGroundProbeReachesAsFarAsTheFallOfTheStep) {
  PlantU32(kRecord + 12, 0x4 | 0x10);
  PlantVector(kRecord + 60, {0, 0, -2});  // falling faster than the probe's depth
  Resolve();
  ASSERT_EQ(queries_.size(), 3u);  // the push-out, the horizontal sweep, the sweep down
  EXPECT_EQ(queries_[2].to, (Vec3{1, 0, -2}));
}

struct ActiveCase {
  const char* name;
  uint32_t nesting;  // before the entry
  uint8_t flag;      // before the entry
  uint32_t state;
  Vec3 move;
  uint8_t expected;
};

class ActiveFlagTest : public ResolveMoveStepTest,
                       public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(ActiveFlagTest, TheFirstEntrySetsTheFlagAndANestedOneOnlyRaisesIt) {
  const ActiveCase& c = GetParam();
  PlantU32(kNesting, c.nesting);
  PlantU8(kActive, c.flag);
  PlantU32(kRecord + 12, c.state);
  PlantTranslation(kCurrent, c.move);
  Resolve();
  EXPECT_EQ(ReadU8(kActive), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ActiveFlagTest,
    ::testing::Values(ActiveCase{"FirstShortMove", 0, 1, 0x4, {0.05f, 0, 0}, 0},
                      ActiveCase{"FirstLongMove", 0, 0, 0x4, {1, 0, 0}, 1},
                      ActiveCase{"FirstShortMoveAfterABlockedStep", 0, 0, 0x4 | kBlocked,
                                 {0.05f, 0, 0}, 1},
                      ActiveCase{"NestedBlocked", 1, 0, 0x4 | kBlocked, {0.05f, 0, 0}, 1},
                      ActiveCase{"NestedLongMoveKeepsZero", 1, 0, 0x4, {1, 0, 0}, 0},
                      ActiveCase{"NestedKeepsOne", 1, 1, 0x4, {0.05f, 0, 0}, 1}),
    [](const ::testing::TestParamInfo<ActiveCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tavo::test::moves
