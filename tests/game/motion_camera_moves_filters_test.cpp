// The collision move's contact filters and ground factor, and the swept move, on contact
// fixtures: null pushes, walls the move does not push into, ceilings below the ground, penetrating
// and zero fractions, floors kept in the summary, and the pass limit.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_moves_fixture.h"

namespace tavo::test::moves {
namespace {

// These tests cover the move from its small filters up to the whole sweep. The filter tests plant
// contacts, run one filter and look for kind 99, the mark of a dropped record. The sweep tests
// queue query answers instead: the first answer goes to the push-out query, whose start and end
// are the same, and the following ones go to the passes. An empty first answer is therefore needed
// before a contact can reach the first pass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(MovesTest, NullPushesAreDiscardedAndOthersKept) {
  // A component of exactly 0.001 is not below the tolerance, and a comparison with NaN is false,
  // so both of these records stay.
  PlantContacts(kBuffer, {Floor({}, {-0.0f, 0, 0}), Floor({}, {kTolerance, 0, 0}),
                          Floor({}, {0, kNaN, 0}), Floor({}, {0, 0, -0.5f})});
  camera::kDiscardNullCorrectionContacts(4, kBuffer);
  EXPECT_EQ(KindAt(kBuffer, 0), 99);
  EXPECT_EQ(KindAt(kBuffer, 1), 1);  // the test is strict
  EXPECT_EQ(KindAt(kBuffer, 2), 1);  // a NaN keeps the record
  EXPECT_EQ(KindAt(kBuffer, 3), 1);
}

TEST_F(MovesTest, TheNullPushFilterStopsAtTheBuffersEnd) {
  std::vector<Contact> list(80, Floor());
  PlantContacts(kBuffer, list);
  // All 80 records have a zero push, so index 75 keeps its kind only because the walk stops after
  // 75 records despite the huge count.
  camera::kDiscardNullCorrectionContacts(1 << 30, kBuffer);
  EXPECT_EQ(KindAt(kBuffer, 74), 99);
  EXPECT_EQ(KindAt(kBuffer, 75), 1);
  // Index 76 is still live and would be dropped if visited, so its unchanged kind shows that a
  // negative count visits nothing.
  camera::kDiscardNullCorrectionContacts(-3, kBuffer + 104 * 76);
  EXPECT_EQ(KindAt(kBuffer, 76), 1);
}

struct CullCase {
  const char* name;
  Contact contact;
  Vec3 target;
  bool with_ground;
  bool discarded;
};

class CullForMoveTest : public MovesTest, public ::testing::WithParamInterface<CullCase> {};

// The record's previous transform is the identity, so the body stands at the origin and the target
// equals the displacement. The ground, when passed, is a floor at height 1.
TEST_P(CullForMoveTest, DropsWhatTheMoveDoesNotPushInto) {
  const CullCase& c = GetParam();
  constexpr uint32_t kTarget = 0x82620000;
  constexpr uint32_t kGround = 0x82620100;
  PlantVector(kTarget, c.target);
  PlantContact(kGround, Floor({0, 0, 1}));
  PlantContacts(kBuffer, {c.contact});
  camera::kCullContactsForMove(1, kBuffer, camera::RecordPtr(kRecord), kTarget,
                               c.with_ground ? kGround : 0);
  EXPECT_EQ(KindAt(kBuffer, 0) == 99, c.discarded);
}

// A wall is dropped when the move goes along its normal, or when the body is already behind it:
// for normal (1, 0, 0) at x = 1, the origin gives (0 - 1) * 1 = -1. A NaN target satisfies neither
// test and the wall stays. Ceilings are compared with the ground's height 1, so 0.5 is dropped and
// 3 is kept, while a floor at -3 is unaffected.
INSTANTIATE_TEST_SUITE_P(
    Moves, CullForMoveTest,
    ::testing::Values(
        CullCase{"WallAlongTheMove", Wall({1, 0, 0}, {-1, 0, 0}), {1, 0, 0}, false, true},
        CullCase{"WallAgainstTheMove", Wall({1, 0, 0}, {-1, 0, 0}), {-1, 0, 0}, false, false},
        CullCase{"WallInFrontOfThePosition", Wall({1, 0, 0}, {1, 0, 0}), {-1, 0, 0}, false, true},
        CullCase{"WallWithANaNTarget", Wall({1, 0, 0}, {-1, 0, 0}), {kNaN, 0, 0}, false, false},
        CullCase{"FloorKept", Floor({0, 0, -3}), {1, 0, 0}, true, false},
        CullCase{"CeilingWithoutGroundKept", Contact{.normal = {0, 0, -1}}, {1, 0, 0}, false,
                 false},
        CullCase{"CeilingBelowTheGround", Contact{.normal = {0, 0, -1}, .point = {0, 0, 0.5f}},
                 {1, 0, 0}, true, true},
        CullCase{"CeilingAboveTheGround", Contact{.normal = {0, 0, -1}, .point = {0, 0, 3}},
                 {1, 0, 0}, true, false}),
    [](const ::testing::TestParamInfo<CullCase>& param) { return param.param.name; });

TEST_F(MovesTest, TheGroundFactorNeedsAContactAndBehaviourBit80) {
  // The factor at +28 is returned only when a contact address is given and bit 0x80 of the word at
  // +8 is set; otherwise the result is 0.
  PlantFloat(kRecord + 28, 0.75f);
  PlantU32(kRecord + 8, 0x80);
  EXPECT_EQ(camera::kGetContactFactor(camera::RecordPtr(kRecord), kBuffer), 0.75f);
  EXPECT_EQ(camera::kGetContactFactor(camera::RecordPtr(kRecord), 0), 0.0f);
  PlantU32(kRecord + 8, 0);
  EXPECT_EQ(camera::kGetContactFactor(camera::RecordPtr(kRecord), kBuffer), 0.0f);
}

class SweepMoveTest : public MovesTest {
 protected:
  // The base set-up plants identities and state 0x4, so it must run first. Bit 0x10000 is set here
  // so that a test can see the sweep clear it.
  void SetUp() override {
    MovesTest::SetUp();
    PlantTranslation(kPrevious, {0, 0, 0});
    PlantTranslation(kCurrent, {2, 0, 0});
    PlantU32(kRecord + 12, 0x4 | 0x10000);
  }
  void Sweep() { camera::SweepMove(camera::RecordPtr(kRecord), kNode, 1.0f); }
};

TEST_F(SweepMoveTest, WithoutContactsTheMoveEndsAfterOneQuery) {
  Sweep();
  ASSERT_EQ(queries_.size(), 2u);  // the push-out and one pass
  EXPECT_EQ(queries_[0].start, queries_[0].end);
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Current(), (Vec3{2, 0, 0}));
  // Bit 0x10000 has gone and 0x02000000 has been set, even though nothing was hit.
  EXPECT_EQ(State(), 0x4u | 0x02000000u);
  EXPECT_EQ(Velocity(), (Vec3{2, 0, 0}));
}

TEST_F(SweepMoveTest, AWallHalfwayAdvancesTheStartAndBendsTheRest) {
  answers_.push_back({});
  answers_.push_back({{Contact{.fraction = 0.5f, .normal = {-1, 0, 0}}}});
  Sweep();
  // The start advances by fraction times move, 0 + 0.5 * 2 = 1. The remaining 1 has dot product -1
  // with the normal, so the end moves by 0.01 + 1 = 1.01 along it, from 2 to 0.99.
  EXPECT_EQ(Previous(), (Vec3{1, 0, 0}));
  // The rest (1, 0, 0) is bent to keep 0.01 along the wall's normal (-1, 0, 0).
  EXPECT_FLOAT_EQ(Current().x, 2.0f - 1.0f - 0.01f);
  EXPECT_EQ(ReadU32(kRecord + 8) & 0x20u, 0u);  // a wall is not kept as the floor
}

TEST_F(SweepMoveTest, AZeroFractionBendsWithoutAdvancingAndAFloorIsKept) {
  answers_.push_back({});
  answers_.push_back({{Contact{.fraction = 0.0f, .normal = {0, 0, 1}, .point = {0, 0, -1},
                               .kind = 7}}});
  PlantTranslation(kCurrent, {2, 0, -1});
  Sweep();
  EXPECT_EQ(Previous(), (Vec3{0, 0, 0}));
  const float bend = 0.01f - -1.0f;  // the offset less the rest along the normal
  EXPECT_EQ(Current().z, -1.0f + bend);
  EXPECT_NE(ReadU32(kRecord + 8) & 0x20u, 0u);
  // The kept contact is copied to +108 of the summary with its own layout, so its point's z is at
  // +24 and its kind at +46 from there.
  EXPECT_FLOAT_EQ(ReadFloat(kSummary + 108 + 24), -1.0f);  // the floor's point z
  EXPECT_EQ(ReadU16(kSummary + 108 + 46), 7u);
}

TEST_F(SweepMoveTest, ThePenetratingContactIsTheEarliest) {
  answers_.push_back({});
  // The negative fraction is listed second, so taking the first record would fail: 0 + 2 * -0.5
  // gives -1, whereas 0.5 would give 1.
  answers_.push_back({{Contact{.fraction = 0.5f, .normal = {-1, 0, 0}},
                       Contact{.fraction = -0.5f, .normal = {0, -1, 0}}}});
  Sweep();
  EXPECT_EQ(Previous(), (Vec3{-1, 0, 0}));  // advanced by the negative fraction
}

TEST_F(SweepMoveTest, NeverMoreThanEightPassesAndNoneWithoutAContactInTheSweep) {
  // Twelve answers outlast the nine queries allowed, one push-out and eight passes, so the limit
  // ends the loop and not a lack of contacts.
  for (int i = 0; i < 12; ++i)
    answers_.push_back({{Contact{.fraction = 0.1f, .normal = {-1, 0, 0}}}});
  Sweep();
  EXPECT_EQ(queries_.size(), 9u);

  queries_.clear();
  answers_.clear();
  answers_.push_back({});
  // Neither 100 nor NaN is a fraction within the sweep. The third answer must stay unused, since a
  // further pass would raise the query count to 3.
  answers_.push_back({{Contact{.fraction = 100.0f}, Contact{.fraction = kNaN}}});
  answers_.push_back({{Contact{.fraction = 0.1f}}});
  Sweep();
  EXPECT_EQ(queries_.size(), 2u);  // contacts none of which lies within the sweep end the move
}

}  // namespace
}  // namespace tavo::test::moves
