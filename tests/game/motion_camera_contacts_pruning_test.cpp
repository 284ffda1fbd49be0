// The pruning filters: the step filter's facing, slide-limit, end and alignment tests and its
// exceptions; the side filter's one-sided surfaces, ceilings and walls; the floor filter's lowest
// floor, reference height and carrier.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/node_groups/node_groups_records.h"
#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

class ContactPruningTest : public ContactsTest {};

TEST_F(ContactPruningTest, NoCountChangesNothingInAnyFilter) {
  // A ceiling with a zero slide limit: with a count of 1, those are grounds for discarding in the
  // tests below. It is planted only once because no call may change it.
  Plant(0, {.normal = {0, 0, -1}, .value = 0.0f});
  PlantVector(kVector, {0, 0, 0});
  for (int32_t count : {0, -1}) {
    camera::kFilterStepContacts(count, kBuffer, kMotion);
    camera::kFilterCeilingClingContacts(count, kBuffer, kMotion, kVector);
    camera::kFilterSlideContacts(count, kBuffer, kMotion);
    EXPECT_EQ(Kind(0), 0u);
  }
}

// The state flags are planted at the motion record's +12 before the filter runs, and bit 0x400000
// there is the option that keeps contacts with a zero slide limit.
struct StepCase {
  const char* what;
  TestContact contact;
  uint32_t state_flags;
  bool discarded;
};

TEST_F(ContactPruningTest, TheStepFilterDiscardsByFacingSlideLimitAndAlignment) {
  const uint32_t marked = Element(0x4000);
  // Facing is the sign of normal times edge: {1, 0, 0} with {2, 0, 0} gives 2 and is discarded,
  // {-1, 0, 0} gives -2 and is kept. The slide limit cases use the second pair, so only the limit
  // or the option can change the outcome. Negative zero counts as zero.
  const StepCase cases[] = {
      {"faces along its edge", {.normal = {1, 0, 0}, .edge = {2, 0, 0}}, 0x1, true},
      {"faces along its edge on two marked surfaces",
       {.normal = {1, 0, 0}, .element_a = marked, .element_b = marked, .edge = {2, 0, 0}}, 0x1,
       false},
      {"faces against its edge", {.normal = {-1, 0, 0}, .edge = {2, 0, 0}}, 0x1, false},
      {"a zero slide limit", {.normal = {-1, 0, 0}, .edge = {2, 0, 0}, .value = -0.0f}, 0x1, true},
      {"a zero slide limit kept by option 0x400000",
       {.normal = {-1, 0, 0}, .edge = {2, 0, 0}, .value = 0.0f}, 0x400001, false},
      {"a floor at the end of the move", {.fraction = 1.0f, .normal = {0, 0, 1}, .point = {1, 0, 0}},
       0x1, false},
      {"aligned with its raw edge", {.normal = {0, 0, 1}, .point = {0, 0, 1}}, 0x1, true},
      {"steep and lightly aligned",
       {.fraction = 1.0f, .normal = {0.6f, 0, 0.3f}, .point = {0, 0, 1}},
       0x1, true},
      {"flat and lightly aligned",
       {.normal = {0, 0.6f, 0.8f}, .point = {0, 1, 0}, .second = {0, 0, 0.5f}}, 0x1, false},
  };
  for (const StepCase& c : cases) {
    PlantU32(kMotion + 12, c.state_flags);
    // Planting clears the whole record, so a discard mark from the previous case does not carry
    // over.
    Plant(0, c.contact);
    camera::kFilterStepContacts(1, kBuffer, kMotion);
    EXPECT_EQ(Discarded(0), c.discarded) << c.what;
  }
}

TEST_F(ContactPruningTest, ContactsOnNodesTheAnimationMovedAreKeptOutsideTheBand) {
  // The log of moved nodes holds one entry, kNode. The filter finds a contact's node by comparing
  // its owner with these keys.
  PlantU8(motion::animation::kLoggedMoveCount.address(), 1);
  PlantU32(motion::animation::kLoggedMoveKeys.address(), kNode);
  // The same floor is discarded as aligned with its raw edge in the test above. Only the logged
  // owner keeps it here.
  Plant(0, {.normal = {0, 0, 1}, .point = {0, 0, 1}, .owner = kNode});
  camera::kFilterStepContacts(1, kBuffer, kMotion);
  EXPECT_FALSE(Discarded(0)) << "a floor on an animated node";
  Plant(0, {.normal = {0.66f, 0, 0.75f}, .point = {1, 0, 0}, .owner = kNode});
  camera::kFilterStepContacts(1, kBuffer, kMotion);
  EXPECT_FALSE(Discarded(0)) << "0.75 lies outside the band";
  // The owner differs from the logged key by 8 bytes, so the exception does not apply and the
  // contact meets the ordinary tests.
  Plant(0, {.normal = {0.66f, 0, 0.75f}, .point = {1, 0, 0}, .owner = kNode + 8});
  camera::kFilterStepContacts(1, kBuffer, kMotion);
  EXPECT_TRUE(Discarded(0)) << "the same contact on a node the animation did not move";
  // The normal's z is 0, and normal times edge is 1, so once the exception is passed over the
  // facing test discards it.
  Plant(0, {.normal = {1, 0, 0}, .owner = kNode, .edge = {1, 0, 0}});
  camera::kFilterStepContacts(1, kBuffer, kMotion);
  EXPECT_TRUE(Discarded(0)) << "a wall inside the band goes on to the tests";
}

TEST_F(ContactPruningTest, TheSideFilterDiscardsCeilingsAndWallsItRunsInto) {
  // The move runs along +x. The wall ahead gives a product of 0.9 and is discarded, while -1
  // behind and 0 across are kept.
  PlantVector(kVector, {1, 0, 0});
  const struct {
    const char* what;
    TestContact contact;
    bool discarded;
  } cases[] = {
      {"ceiling", {.normal = {0, 0, -1}}, true},
      {"wall ahead", {.normal = {0.9f, 0, 0.1f}}, true},
      {"wall behind", {.normal = {-1, 0, 0}}, false},
      {"wall across", {.normal = {0, 1, 0}}, false},
      {"floor", {.normal = {0, 0, 1}}, false},
      {"one-sided upward", {.normal = {0, 0, 1}, .element_b = Element(0x20)}, true},
      {"one-sided ceiling", {.normal = {0, 0, -1}, .element_b = Element(0x20)}, false},
      {"one-sided switched ceiling", {.normal = {0, 0, -1}, .element_b = Element(0x8020)}, true},
      {"one-sided on element A only", {.normal = {0, 0, 1}, .element_a = Element(0x20)}, false},
  };
  // Flag 0x20 on element B turns the vertical rule round: the upward contact goes and the ceiling
  // stays. Adding 0x8000 discards the ceiling again. The flag on element A has no effect.
  for (const auto& c : cases) {
    Plant(0, c.contact);
    camera::kFilterCeilingClingContacts(1, kBuffer, kMotion, kVector);
    EXPECT_EQ(Discarded(0), c.discarded) << c.what;
  }
}

TEST_F(ContactPruningTest, TheFloorFilterDiscardsFloorsEarlyContactsEdgesAndWhatLiesBelowTheLowestFloor) {
  // The lowest floor stands at height 1. The wall at 1.5 stays, but the one at 1.001 goes, so a
  // contact has to clear the floor by more than a thousandth. The last two stand at height 9 so
  // that height cannot be what discards them: one has a fraction below 1, the other is an edge
  // contact.
  PlantList({{.fraction = 1.0f, .normal = {0, 0, 1}, .point = {0, 0, 3}},
             {.fraction = 1.0f, .normal = {0, 0, 1}, .point = {0, 0, 1}},
             {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 1.5f}},
             {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 1.001f}},
             {.fraction = 0.5f, .normal = {1, 0, 0}, .point = {0, 0, 9}},
             {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 9}, .kind = 8}});
  camera::kFilterSlideContacts(6, kBuffer, kMotion);
  const std::vector<bool> expected{true, true, false, true, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Discarded(i), expected[i]) << i;
}

TEST_F(ContactPruningTest, WithoutAFloorTheReferenceHeightDecidesRaisedByTheCarrier) {
  PlantU32(kMotion + 12, 0x4);
  // Bit 0x4 selects the 808-byte record, which has the reference height at +484. With no floor in
  // the list, 2.5 lies above the reference of 2 and 1.5 below it.
  PlantFloat(kMotion + 484, 2.0f);
  const std::vector<TestContact> walls{
      {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 2.5f}},
      {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 1.5f}}};
  PlantList(walls);
  camera::kFilterSlideContacts(2, kBuffer, kMotion);
  EXPECT_FALSE(Discarded(0));
  EXPECT_TRUE(Discarded(1));
  // On a carrier whose global transform stands at height 1, the reference is 3.
  PlantU32(kMotion + 636, 0x8240D400);
  PlantU32(0x8240D400 + 36, 0x8240D500);
  // A transform's translation starts at +52, so +60 is its height. The reference becomes 2 + 1 = 3
  // and the wall at 2.5 now falls below it.
  PlantFloat(0x8240D500 + 60, 1.0f);
  // The walls must be planted again because the previous call left discard marks in the list.
  PlantList(walls);
  camera::kFilterSlideContacts(2, kBuffer, kMotion);
  EXPECT_TRUE(Discarded(0));
  // A carrier without a global transform adds nothing.
  PlantU32(0x8240D400 + 36, 0);
  PlantList(walls);
  camera::kFilterSlideContacts(2, kBuffer, kMotion);
  EXPECT_FALSE(Discarded(0));
}

TEST_F(ContactPruningTest, ASmallerRecordHasNoReferenceHeightAndReadsNothingPastItsSize) {
  PlantU32(kMotion + 12, 0x2);
  // Bit 0x2 without 0x4 means 468 bytes, so +484 lies outside the record. If the 100 were read,
  // both walls would go. Keeping 0.5 and discarding -0.5 shows a reference of 0.
  PlantFloat(kMotion + 484, 100.0f);
  PlantList({{.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, 0.5f}},
             {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, -0.5f}}});
  camera::kFilterSlideContacts(2, kBuffer, kMotion);
  EXPECT_FALSE(Discarded(0));
  EXPECT_TRUE(Discarded(1));
}

}  // namespace
}  // namespace tavo::test
