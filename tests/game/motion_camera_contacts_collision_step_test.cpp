// The collision step: the query and its count, the displacement global, the completion of the
// records, the blocking choice by material class, the averaged contact and the filters' order.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

// Runs the whole step on records supplied through query_. The answer tells whether a contact is
// left to block, the kinds show which were discarded, and the summary shows what the step
// classified itself.
class ContactCollisionStepTest : public ContactsTest {
 protected:
  // The start lies 2 above the end, which gives the back-off (0, 0, 2) used to complete push-outs.
  // The transform at +120 is the origin, so the displacement equals the position at +204. The
  // count word starts at 0x5555 so that a stored 0 differs from an untouched word.
  void SetUp() override {
    ContactsTest::SetUp();
    PlantTransform(kMotion + 120, {0, 0, 0});
    PlantTransform(kMotion + 204, {1, 2, 4});
    PlantTransform(kStart, {0, 0, 2});
    PlantTransform(kEnd, {0, 0, 0});
    PlantU32(kCountWord, 0x5555);
  }
  // Skipping the step filter by default leaves only the step's own choices in the result.
  uint32_t Collide(uint32_t skip = 1) {
    return camera::kCollideMovingObject(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, skip);
  }
};

// The displacement global and the count word are written even when the query finds nothing.
TEST_F(ContactCollisionStepTest, AnEmptyQueryClassifiesNothingAndAnswers0) {
  EXPECT_EQ(Collide(), 0u);
  EXPECT_EQ(queries_, 1);
  EXPECT_EQ(ReadU32(kCountWord), 0u);
  EXPECT_EQ(SummaryFlags(), 0u);
  EXPECT_EQ(ReadVector(0x82C3BDE0), (V3{1, 2, 4}));
}

// Record 0 gets 0.5 * (0, 0, 2) as its push-out. Record 1 has its fraction 1.5 cut to 1, and its
// point becomes (1, 1, 1) + (0, 0, 1) * 3 = (1, 1, 4); the edge (0, 0, 2) is made unit length
// first.
TEST_F(ContactCollisionStepTest, APlainContactIsKeptAndCompleted) {
  query_ = {{.fraction = 0.5f}, {.fraction = 1.5f, .edge = {0, 0, 2}, .second = {1, 1, 1}, .value = 3}};
  EXPECT_EQ(Collide(), 1u);
  EXPECT_EQ(ReadU32(kCountWord), 2u);
  EXPECT_FALSE(Discarded(0));
  EXPECT_EQ(ReadVector(At(0) + 48), (V3{0, 0, 1})) << "half the back-off (0, 0, 2)";
  EXPECT_EQ(ReadFloat(At(1)), 1.0f);
  EXPECT_EQ(ReadVector(At(1) + 16), (V3{1, 1, 4})) << "base + unit direction * distance";
  EXPECT_EQ(SummaryFlags(), 0u) << "kept contacts are the caller's to classify";
}

// The planted nines survive, so a negative fraction leaves the record's own push-out in place.
TEST_F(ContactCollisionStepTest, ContactsBelowZeroFractionAreNotCompleted) {
  query_ = {{.fraction = -0.25f, .push_out = {9, 9, 9}}};
  Collide();
  EXPECT_EQ(ReadVector(At(0) + 48), (V3{9, 9, 9}));
}

// Only the three plain floors enter the average: (1 + 2 + 3) / 3 = 2. The kind 7 record and the
// wall are discarded without counting; with their heights of 9 the mean would be 4.8. Nothing is
// left to block, so the answer is 0 and the step classifies the average itself.
TEST_F(ContactCollisionStepTest, MergedFloorContactsBecomeOneAveragedClassifiedContact) {
  const uint32_t a = Element(0x0008), b = Element(0x0004);
  query_ = {{.point = {0, 0, 1}, .element_a = a, .element_b = b},
            {.point = {0, 0, 2}, .element_a = a, .element_b = b},
            {.point = {0, 0, 3}, .element_a = a, .element_b = b},
            {.point = {0, 0, 9}, .element_a = a, .element_b = b, .kind = 7},
            {.normal = {1, 0, 0}, .point = {0, 0, 9}, .element_a = a, .element_b = b}};
  EXPECT_EQ(Collide(), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Discarded(i)) << i;
  EXPECT_EQ(SummaryFlags(), 0x1u);
  EXPECT_EQ(ReadVector(Slot(1) + 16), (V3{0, 0, 2}));
}

// The chain from the node to the byte at +8 makes marked contacts block. Both records approach, as
// (0, 0, 1) . (0, 0, -1) = -1, but only the first is classified and kept. The height global is
// still updated by the second, discarded one.
TEST_F(ContactCollisionStepTest, OnlyTheFirstApproachingContactOnTwoMarkedSurfacesIsClassified) {
  const uint32_t s = Element(0x4000);
  PlantU32(kNode + 4, 0x8240D100);
  PlantU32(0x8240D100 + 12, 0x8240D200);
  PlantU8(0x8240D200 + 8, 1);
  query_ = {{.normal = {0, 0, -1}, .point = {0, 0, 5}, .element_a = s, .element_b = s, .edge = {0, 0, 1}},
            {.normal = {0, 0, -1}, .point = {0, 0, 6}, .element_a = s, .element_b = s, .edge = {0, 0, 1}}};
  EXPECT_EQ(Collide(), 1u);
  EXPECT_FALSE(Discarded(0)) << "the blocking byte keeps it";
  EXPECT_TRUE(Discarded(1));
  EXPECT_EQ(SummaryFlags(), 0x40u);
  EXPECT_EQ(ReadFloat(0x829A3E38), 6.0f) << "the last marked contact's height";
  EXPECT_EQ(ReadU32(0x829A3E3C), 0u);
}

// Record 0 leaves, since its direction . normal is +1. Record 1 has the 0x4000 bit on one element
// only. Record 2 approaches with -1 and alone accounts for the flag 0x40.
TEST_F(ContactCollisionStepTest, AMarkedContactThatLeavesOrLiesOnOneMarkedElementIsDiscarded) {
  const uint32_t s = Element(0x4000);
  query_ = {{.normal = {0, 0, -1}, .element_a = s, .element_b = s, .edge = {0, 0, -1}},
            {.normal = {0, 0, -1}, .element_a = Element(0), .element_b = s, .edge = {0, 0, 1}},
            {.normal = {0, 0, 1}, .element_a = s, .element_b = s, .edge = {0, 0, -1}}};
  // A nonzero start value shows that the step really clears this word.
  PlantU32(0x829A3E3C, 5);
  EXPECT_EQ(Collide(), 0u);
  EXPECT_TRUE(Discarded(0));
  EXPECT_TRUE(Discarded(1));
  EXPECT_TRUE(Discarded(2)) << "classified, but an upward normal never blocks";
  EXPECT_EQ(SummaryFlags(), 0x40u);
  EXPECT_EQ(ReadU32(0x829A3E3C), 0u);
}

// For surfaces with 0x8000, material bit 0x40 needs behaviour bit 0x40, and material bit 0x20
// needs behaviour bit 0x10. With neither material bit the contact is discarded whatever the
// behaviour, and 0x0008 still sends it through the floor average, hence the summary flag 0x1.
TEST_F(ContactCollisionStepTest, SwitchedSurfacesBlockByTheClingBits) {
  const struct {
    uint16_t material;
    uint32_t behaviour;
    bool kept;
    uint32_t summary;
  } cases[] = {{0x8040, 0x40, true, 0}, {0x8040, 0x10, false, 0}, {0x8020, 0x10, true, 0},
               {0x8020, 0x40, false, 0}, {0x8000, 0x50, false, 0}, {0x8008, 0x50, false, 0x1}};
  for (const auto& c : cases) {
    PlantU32(kSummary, 0);
    PlantU32(kMotion + 8, c.behaviour);
    query_ = {{.element_b = Element(c.material)}};
    EXPECT_EQ(Collide(), c.kept ? 1u : 0u) << c.material;
    EXPECT_EQ(Discarded(0), !c.kept) << c.material;
    EXPECT_EQ(SummaryFlags(), c.summary) << c.material;
  }
}

// The answer is formed after the filter has run, so it drops to 0 once the only contact is pruned.
TEST_F(ContactCollisionStepTest, TheStepFilterRunsUnlessSkipped) {
  // A zero slide limit is pruned by the step filter.
  query_ = {{.normal = {1, 0, 0}, .value = 0.0f}};
  EXPECT_EQ(Collide(1), 1u);
  EXPECT_EQ(Collide(0), 0u);
  EXPECT_TRUE(Discarded(0));
}

// The 0x0010 bit acts by normal: the floor goes, while the wall on the same element stays and
// makes the answer 1.
TEST_F(ContactCollisionStepTest, FlaggedFloorsAreDiscardedWallsOnTheSameSurfaceKept) {
  const uint32_t drop = Element(0x0010);
  query_ = {{.element_a = drop}, {.normal = {1, 0, 0}, .element_a = drop}};
  EXPECT_EQ(Collide(), 1u);
  EXPECT_TRUE(Discarded(0));
  EXPECT_FALSE(Discarded(1));
}

// Every planted record would be discarded if visited, so index 74 gone and index 75 intact mark
// where the walk ends. The count word keeps the raw 5000, so code that reads it must apply the
// bound of 75 again.
TEST_F(ContactCollisionStepTest, AQueryCountPastTheCapacityIsStoredButOnly75RecordsAreWalked) {
  query_.assign(76, TestContact{.element_a = Element(0x0008)});
  query_count_ = 5000;
  Collide();
  EXPECT_EQ(ReadU32(kCountWord), 5000u);
  EXPECT_TRUE(Discarded(74));
  EXPECT_FALSE(Discarded(75));
}

// Skip is 1 in both calls, so the step filter plays no part in the comparison.
TEST_F(ContactCollisionStepTest, QueryContactsIsTheCollisionStep) {
  query_ = {{.fraction = 0.5f}};
  EXPECT_EQ(camera::kQueryContacts(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, 1),
            Collide());
}

}  // namespace
}  // namespace tavo::test
