// The folding of push-out vectors into one correction: the two passes, parallel and perpendicular
// contributions, opposed ones, the index limit, the pass-2 stop and the marked surface's plane.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

// Folds planted push-outs into kVector. The answer is 1 when the contributions agree and 0 once
// one of them is opposed or perpendicular to the sum so far.
class ContactCombinationTest : public ContactsTest {
 protected:
  // The default limit lies above the list's capacity of 75, so it excludes no record unless a test
  // passes its own.
  uint32_t Combine(int32_t count, int32_t limit = 100) {
    return camera::kCombineContactMotion(kVector, kMotion, count, kBuffer, limit);
  }
  V3 Result() const { return ReadVector(kVector); }
};

// The result is cleared even without records, so the caller's old vector never passes for a
// correction.
TEST_F(ContactCombinationTest, NoRecordsGiveTheZeroVectorAnd1) {
  PlantVector(kVector, {5, 5, 5});
  EXPECT_EQ(Combine(0), 1u);
  EXPECT_EQ(Result(), (V3{0, 0, 0}));
}

// The scale is read from guest memory: 0.5 * (2, 4, 6) = (1, 2, 3).
TEST_F(ContactCombinationTest, ASingleRecordGivesItsMotionTimesTheScale) {
  PlantFloat(0x82009D68, 0.5f);
  Plant(0, {.push_out = {2, 4, 6}});
  EXPECT_EQ(Combine(1), 1u);
  EXPECT_EQ(Result(), (V3{1, 2, 3}));
}

// Motions along one direction are not summed, which would give 4. The longer one already covers
// the shorter, so 3 is enough in both orders.
TEST_F(ContactCombinationTest, ParallelMotionsGiveTheLongerInEitherOrder) {
  for (const auto& order : {std::vector<float>{1, 3}, std::vector<float>{3, 1}}) {
    PlantList({{.push_out = {order[0], 0, 0}}, {.push_out = {order[1], 0, 0}}});
    EXPECT_EQ(Combine(2), 1u);
    EXPECT_EQ(Result(), (V3{3, 0, 0}));
  }
}

// The dot product is 0 here, and only a product above zero counts as agreeing. The full (0, 2, 0)
// is added all the same.
TEST_F(ContactCombinationTest, PerpendicularMotionsAddUpButCountAsOpposed) {
  PlantList({{.push_out = {1, 0, 0}}, {.push_out = {0, 2, 0}}});
  EXPECT_EQ(Combine(2), 0u);
  EXPECT_EQ(Result(), (V3{1, 2, 0}));
}

// (2, 0, 0) . (-1, 1, 0) = -2, so the second motion is opposed. In the first pass its part
// perpendicular to the sum, (0, 1, 0), is still added; in the second pass it only turns the answer
// to 0.
TEST_F(ContactCombinationTest, AnOpposedFirstPassRecordAddsItsPerpendicularPartASecondPassOneNothing) {
  PlantList({{.push_out = {2, 0, 0}}, {.flags = 1, .push_out = {-1, 1, 0}}});
  EXPECT_EQ(Combine(2), 0u);
  EXPECT_EQ(Result(), (V3{2, 1, 0}));
  PlantList({{.push_out = {2, 0, 0}}, {.flags = 2, .push_out = {-1, 1, 0}}});
  EXPECT_EQ(Combine(2), 0u);
  EXPECT_EQ(Result(), (V3{2, 0, 0}));
}

TEST_F(ContactCombinationTest, PassOneRecordsComeBeforePassTwoRecords) {
  // The bit-2 record first in the list is folded after the bit-1 one (in list order the
  // perpendicular first-pass part would have been added).
  PlantList({{.flags = 2, .push_out = {0, 1, 0}}, {.flags = 1, .push_out = {3, 0, 0}}});
  EXPECT_EQ(Combine(2), 0u);
  EXPECT_EQ(Result(), (V3{3, 0, 0}));
}

// Under limit 0, index 0 counts as usual. Index 1 with fraction 0.0 is left out, since the test is
// strictly below zero, and index 2 with -0.5 gets in. The distinct axes show which records were
// folded.
TEST_F(ContactCombinationTest, RecordsPastTheIndexLimitCountOnlyBelowTheZeroFraction) {
  PlantList({{.push_out = {1, 0, 0}}, {.fraction = 0.0f, .push_out = {0, 0, 5}},
             {.fraction = -0.5f, .push_out = {0, 4, 0}}});
  Combine(3, 0);
  EXPECT_EQ(Result(), (V3{1, 4, 0}));
}

// The record of kind 99 would pull x to 7. The marked one is not folded like the others but
// supplies the plane that the sum is held against.
TEST_F(ContactCombinationTest, DiscardedAndMarkedRecordsTakeNoPart) {
  const uint32_t s = Element(0x4000);
  PlantList({{.kind = 99, .push_out = {7, 0, 0}},
             {.normal = {0, 0, 1}, .element_a = s, .element_b = s, .push_out = {0, 0, 0.5f}},
             {.push_out = {1, 1, 1}}});
  EXPECT_EQ(Combine(3), 1u);
  // Held against the marked plane through 0 (z removed), plus its own motion.
  EXPECT_EQ(Result(), (V3{1, 1, 0.5f}));
}

// The normal has length 2 and must be made unit length first. The sum's height 1 lies 0.75 above
// the plane at 0.25; taking that off leaves 0.25, and the marked record's own 0.5 brings z to
// 0.75.
TEST_F(ContactCombinationTest, TheMarkedPlaneLiesAtTheImagesOffsetAlongItsUnitNormal) {
  PlantFloat(0x820092EC, 0.25f);
  const uint32_t s = Element(0x4000);
  PlantList({{.normal = {0, 0, 2}, .element_a = s, .element_b = s, .push_out = {0, 0, 0.5f}},
             {.push_out = {1, 1, 1}}});
  EXPECT_EQ(Combine(2), 1u);
  // z: 1 - (1 - 0.25) + 0.5.
  EXPECT_EQ(Result(), (V3{1, 1, 0.75f}));
}

// With the switch on, index 2 has no owner and ends pass two, so the (3, 3, 0) behind it is not
// reached. Once top_flagged_ names kNode, index 1 ends the pass itself and only the first-pass (1,
// 0, 0) remains. With the switch off every record is folded.
TEST_F(ContactCombinationTest, TheSwitchStopsPassTwoAtAContactWithoutATouchedObject) {
  PlantU8(0x82837EFC, 1);
  PlantU32(kNode, 2);
  PlantList({{.flags = 1, .push_out = {1, 0, 0}},
             {.owner = kNode, .flags = 2, .push_out = {1, 1, 0}},
             {.owner = 0, .flags = 2, .push_out = {2, 2, 0}},
             {.owner = kNode, .flags = 2, .push_out = {3, 3, 0}}});
  Combine(4);
  EXPECT_EQ(Result(), (V3{1, 1, 0}));
  top_flagged_ = kNode;
  Combine(4);
  EXPECT_EQ(Result(), (V3{1, 0, 0}));
  PlantU8(0x82837EFC, 0);
  Combine(4);
  EXPECT_EQ(Result(), (V3{3, 3, 0}));
}

// Index 75 is perpendicular to the rest, so folding it would show twice: y would be 9 and the
// answer 0.
TEST_F(ContactCombinationTest, ACountPastTheCapacityFoldsOnly75Records) {
  for (int i = 0; i < 75; ++i) Plant(i, {.push_out = {1, 0, 0}});
  Plant(75, {.push_out = {0, 9, 0}});
  EXPECT_EQ(Combine(100000), 1u);
  EXPECT_EQ(Result(), (V3{1, 0, 0}));
}

}  // namespace
}  // namespace tavo::test
