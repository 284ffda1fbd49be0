// The edge slide-off against contact fixtures of edge kinds 7 and 8, faces, walls and discarded
// records, and the ground probe around it.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_moves_fixture.h"

namespace tavo::test::moves {
namespace {

// The slide-off tests plant a state word and a run of 104-byte contacts, call the routine through
// a camera alias, then read back bit 0x40 and, in several tests, the push vector. The table-driven
// test starts with the bit already set and with marker values in the push and the crease counter.
// A refusal must therefore clear the bit and leave the markers, while a slide-off must replace
// them. The ground probe tests work one level up: they queue query answers in the fixture and
// check what was asked and what was handed on.
constexpr uint32_t kSlideOff = 0x40;
// The push vector at +500 exists in the 808-byte record but lies past the end of the 468-byte one.
constexpr uint32_t kPush = kRecord + 500;

// An edge floor at the origin running down along -y: edge direction (0, -0.894, -0.447).
Contact Edge(uint16_t kind = 7, Vec3 push = {0, -1, -0.5f}) {
  // The direction is planted at +48 unnormalised, with length about 1.118, and the value 2 at +84
  // sets the length of the expected push.
  return Contact{.normal = {0, 0, 1}, .point = {0, 0, 0}, .kind = kind, .push = push,
                 .value = 2.0f};
}

// Cases that name just a run get a full record (0x4), three earlier crease searches and an
// expected slide-off.
struct EdgeCase {
  const char* name;
  std::vector<Contact> run;  // the first is the ground contact
  uint32_t state = 0x4;
  uint32_t crease_searches = 3;
  bool slides = true;
};

class EdgeSlideOffTest : public MovesTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeSlideOffTest, DecidesTheSlideOffFromTheContactsAroundTheEdge) {
  const EdgeCase& c = GetParam();
  // Setting the bit beforehand makes a refusal visible as a cleared bit, not merely as one that
  // was never set.
  PlantU32(kRecord + 12, c.state | kSlideOff);
  PlantU32(kCrease, c.crease_searches);
  PlantVector(kPush, {9, 9, 9});
  PlantContacts(kBuffer, c.run);
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), static_cast<int32_t>(c.run.size()),
                              kBuffer, kBuffer);
  EXPECT_EQ((State() & kSlideOff) != 0, c.slides);
  if (c.slides) {
    EXPECT_EQ(ReadU32(kCrease), 0u);
    // The fall (0, -1, -0.5) loses its z, its horizontal direction is (0, -1, 0), and the value 2
    // scales that to (0, -2, 0).
    EXPECT_EQ(ReadVector(kPush), (Vec3{0, -2, 0}));  // along the edge's fall, by the edge's +84
  } else {
    EXPECT_EQ(ReadU32(kCrease), c.crease_searches);
    EXPECT_EQ(ReadVector(kPush), (Vec3{9, 9, 9}));
  }
}

// The contact shares the point of Edge(), so it counts as lying at the edge; its own push and
// value stay zero.
Contact AtEdge(uint16_t kind, Vec3 normal) {
  return Contact{.normal = normal, .point = {0, 0, 0}, .kind = kind};
}
// Kind 99 marks a record as dropped; the other fields stay valid, so a walk that fails to test the
// kind would still see a floor or wall here.
Contact Discarded(Contact c) {
  c.kind = 99;
  return c;
}

// Cases are built in pairs that differ in one input, such as 10 searches with and without a
// backing wall, or the same close wall as kind 1 and kind 7. Keep both halves when changing one,
// since the pair shows which input decides.
INSTANTIATE_TEST_SUITE_P(
    Moves, EdgeSlideOffTest,
    ::testing::Values(
        EdgeCase{"EdgeKind7", {Edge(7)}},
        EdgeCase{"EdgeKind8", {Edge(8)}},
        EdgeCase{"FaceGround", {Edge(1)}, 0x4, 3, false},
        EdgeCase{"NoSlideOffContact", {[] { Contact e = Edge(); e.flags = 0x4; return e; }()},
                 0x4, 3, false},
        EdgeCase{"RisingEdge", {Edge(7, {0, -1, 0.5f})}, 0x4, 3, false},
        EdgeCase{"RecordRefusesSlideOff", {Edge()}, 0x104, 3, false},
        EdgeCase{"TooManySearchesWithoutAWall", {Edge()}, 0x4, 10, false},
        // A kind-8 wall at the edge point facing along the edge backs it: no count test.
        EdgeCase{"TooManySearchesWithABackingWall", {Edge(), AtEdge(8, {0, -1, 0})}, 0x4, 10},
        EdgeCase{"OneFloorEdgeAtThePoint", {Edge(), AtEdge(7, {0, 0, 1})}},
        EdgeCase{"TwoFloorEdgesAtThePoint",
                 {Edge(), AtEdge(7, {0, 0, 1}), AtEdge(8, {0, 0, 1})}, 0x4, 3, false},
        EdgeCase{"AFaceInTheRunCarries", {Edge(), Floor({3, 0, 0})}, 0x4, 3, false},
        EdgeCase{"ADiscardedFaceIsSkipped", {Edge(), Discarded(Floor({3, 0, 0}))}},
        // A plain wall below the edge's plane, facing its point closer than the wall limit.
        EdgeCase{"CloseWallBelowHolds",
                 {Edge(), Contact{.normal = {1, 0, 0}, .point = {-0.01f, 0, 0.1f}}}, 0x4, 3,
                 false},
        EdgeCase{"CloseKind7WallIsIgnored",
                 {Edge(), Contact{.normal = {1, 0, 0}, .point = {-0.01f, 0, 0.1f}, .kind = 7}}}),
    [](const ::testing::TestParamInfo<EdgeCase>& param) { return param.param.name; });

TEST_F(MovesTest, AnExtendedRecordSlidesOffWithoutAPush) {
  // State 0x2 selects the 468-byte record and also leaves bit 0x40 clear, so the bit found
  // afterwards was set by this call.
  PlantU32(kRecord + 12, 0x2);
  PlantVector(kPush, {9, 9, 9});
  PlantContacts(kBuffer, {Edge()});
  camera::kApplyEdgeSlideOff(camera::RecordPtr(kRecord), 1, kBuffer, kBuffer);
  EXPECT_NE(State() & kSlideOff, 0u);
  EXPECT_EQ(ReadVector(kPush), (Vec3{9, 9, 9}));
}

TEST_F(MovesTest, AVerticalEdgeGivesAZeroPush) {
  // This edge has no horizontal part, so there is no direction to scale. The exact zero comparison
  // would also fail on a NaN from dividing by a zero length.
  PlantContacts(kBuffer, {Edge(7, {0, 0, -1})});
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), 1, kBuffer, kBuffer);
  EXPECT_NE(State() & kSlideOff, 0u);
  EXPECT_EQ(ReadVector(kPush), (Vec3{0, 0, 0}));
}

TEST_F(MovesTest, WithoutAGroundContactTheRunsFirstLiveFloorDecides) {
  PlantContacts(kBuffer, {Discarded(Floor()), Wall({-1, 0, 0}, {5, 5, 5}), Edge(8)});
  // A last argument of 0 means no ground contact was picked. The discarded floor and the wall are
  // passed over, and the kind-8 edge at index 2 decides.
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), 3, kBuffer, 0);
  EXPECT_NE(State() & kSlideOff, 0u);

  PlantU32(kRecord + 12, 0x4 | kSlideOff);
  // Here a kind-1 face comes before the edge, so the face decides and the bit planted above must
  // be cleared.
  PlantContacts(kBuffer, {Floor({4, 0, 0}), Edge(8)});
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), 2, kBuffer, 0);
  EXPECT_EQ(State() & kSlideOff, 0u);
}

TEST_F(MovesTest, TheSlideOffLooksAtNoMoreThanTheBuffersRecords) {
  // A carrying face past the 75th record is not part of the run, whatever the count says.
  std::vector<Contact> run(80, Discarded(Floor({3, 0, 0})));
  // Index 78 lies behind the last valid index, 74. The same floor inside the run would refuse the
  // slide-off, as the table's AFaceInTheRunCarries case shows.
  run[0] = Edge();
  run[78] = Floor({3, 0, 0});
  PlantContacts(kBuffer, run);
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), 100000, kBuffer, kBuffer);
  EXPECT_NE(State() & kSlideOff, 0u);
}

TEST_F(MovesTest, TheGroundProbeStartsAtTheSavedPositionForAnActiveObject) {
  // Mode byte 2 makes the probe start from the saved position at +416, so (7, 8, 9) is kept
  // distinct from both planted transforms.
  mode_byte_ = 2;
  PlantTranslation(kPrevious, {0, 0, 0});
  PlantTranslation(kCurrent, {0, 0, -1});
  PlantVector(kRecord + 416, {7, 8, 9});
  answers_.push_back({{Edge()}});
  camera::kProbeGroundContacts(camera::RecordPtr(kRecord), kNode, 1.0f);
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_NE(queries_[0].start, kPrevious);
  EXPECT_EQ(queries_[0].from, (Vec3{7, 8, 9}));
  EXPECT_EQ(queries_[0].flag, 0u);
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0}));  // the record's own transform is not moved
  EXPECT_NE(State() & 0x10u, 0u);
  EXPECT_NE(State() & kSlideOff, 0u);  // the slide-off ran on the whole array
  ASSERT_EQ(resolved_.size(), 1u);
}

TEST_F(MovesTest, TheGroundProbeBoundsTheCountItHandsOn) {
  // The query writes one record but reports 5000, and the count passed to the contact resolver
  // must be cut to 75.
  answers_.push_back({{Floor()}, 5000});
  camera::kProbeGroundContacts(camera::RecordPtr(kRecord), kNode, 1.0f);
  ASSERT_EQ(resolved_.size(), 1u);
  EXPECT_EQ(resolved_[0].count, 75);
}

TEST_F(MovesTest, AliasesReachTheSameRoutines) {
  static_assert(camera::kMoveAndSlide.kAddress == camera::kResolveMoveStep.kAddress);
  static_assert(camera::kMoveInSubsteps.kAddress == 0x821AC570);
  static_assert(camera::kProbeGroundContacts.kAddress == 0x821B67F8);
  static_assert(camera::kApplyEdgeSlideOff.kAddress == 0x821BBA18);
  static_assert(camera::kFinishSubsteps.kAddress == 0x821B3890);
  static_assert(camera::kBeginSubsteps.kAddress == 0x821B37C8);
  static_assert(camera::kAdvanceSubstep.kAddress == 0x821B3958);
  PlantContacts(kBuffer, {Edge()});
  camera::kApplyEdgeSlideOff(camera::RecordPtr(kRecord), 1, kBuffer, kBuffer);
  const uint32_t by_alias = State();
  // The first call left its result in the state word, so it is reset to give the second call the
  // same start.
  PlantU32(kRecord + 12, 0x4);
  camera::kApplyGroundContact(camera::RecordPtr(kRecord), 1, kBuffer, kBuffer);
  EXPECT_EQ(State(), by_alias);
}

}  // namespace
}  // namespace tavo::test::moves
