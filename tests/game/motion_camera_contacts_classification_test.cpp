// The classification of contacts into the contact summary: slot choice by normal and material,
// the replacement of an edge contact by a later plain one, the equal-fraction rule, the flags,
// the normals of extended records, the object hand-over and the bound of the list.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

// Drives the classification directly on a planted list, without the query or the filters, and
// reads the outcome from the summary's flags and slots.
class ContactClassificationTest : public ContactsTest {
 protected:
  // With the default limit 0 the record at index 0 is always considered, and later ones only while
  // their fraction equals that of the record before.
  void Classify(int32_t count, int32_t limit = 0) {
    camera::kClassifyContacts(kMotion, kNode, count, kBuffer, limit);
  }
  // A slot holds a copy of a contact record, so the point lies at +16 as it does in the list.
  float SlotPointX(int slot) const { return ReadFloat(Slot(slot) + 16); }
};

TEST_F(ContactClassificationTest, NoRecordsChangeNoSlotAndNoFlag) {
  PlantU32(kSummary, 0x80);
  PlantFloat(Slot(0), 9.0f);
  Plant(0, {});
  Classify(0);
  Classify(-3);
  EXPECT_EQ(SummaryFlags(), 0x80u);
  EXPECT_EQ(ReadFloat(Slot(0)), 9.0f);
}

// The point's x tells the records apart. Record 0 (kind 7) fills slots 0 and 1, record 1 replaces
// it in both, and record 2 finds a plain contact there and changes nothing, so both slots read 2.
TEST_F(ContactClassificationTest, AnEdgeContactIsReplacedOnceByTheFirstLaterPlainOne) {
  PlantList({{.point = {1, 0, 0}, .kind = 7}, {.point = {2, 0, 0}}, {.point = {3, 0, 0}}});
  Classify(3);
  EXPECT_EQ(SlotPointX(0), 2.0f);
  EXPECT_EQ(SlotPointX(1), 2.0f);
  EXPECT_EQ(SummaryFlags(), 0x1u);
}

// Under limit 0, index 1 still counts because 0.2 equals 0.2, but index 2 with 0.5 ends the scan.
// Limit 2 admits index 2 whatever its fraction, which adds the ceiling flag 0x10.
TEST_F(ContactClassificationTest, TheScanStopsPastTheIndexLimitAtAnotherFraction) {
  PlantList({{.fraction = 0.2f},
             {.fraction = 0.2f, .normal = {1, 0, 0}},
             {.fraction = 0.5f, .normal = {0, 0, -1}}});
  Classify(3);
  EXPECT_EQ(SummaryFlags(), 0x1u | 0x4u);  // floor and wall, no ceiling
  Classify(3, 2);
  EXPECT_EQ(SummaryFlags(), 0x1u | 0x4u | 0x10u);
}

// Index 2 is compared with the last record that was not discarded: 0.2 against 0.2 goes on. Had
// the discarded 0.7 been remembered, the scan would stop there and the wall flag 0x4 would be
// missing.
TEST_F(ContactClassificationTest, DiscardedContactsAreSkippedWithoutChangingThePreviousFraction) {
  PlantList({{.fraction = 0.2f}, {.fraction = 0.7f, .kind = 99}, {.fraction = 0.2f, .normal = {1, 0, 0}}});
  Classify(3);
  EXPECT_EQ(SummaryFlags(), 0x1u | 0x4u);
}

// A normal's vertical component and the exact summary flags it must give.
struct SlotCase {
  float z;
  uint32_t flags;
};

// A floor must lie strictly above the limit, while the negative limit itself is already a ceiling.
// NaN ends as a ceiling too. kIsFloorContact differs: it counts both the limit and NaN as floor,
// so the two tests cannot stand in for each other.
TEST_F(ContactClassificationTest, TheNormalsHeightPicksFloorWallOrCeilingWithTheBoundsAsGiven) {
  const SlotCase cases[] = {{kLimit, 0x4},   {0.51f, 0x1},  {-kLimit, 0x10},
                            {-0.49f, 0x4},   {0.0f, 0x4},   {-1.0f, 0x10},
                            {std::nanf(""), 0x10}};
  for (const SlotCase& c : cases) {
    PlantU32(kSummary, 0);
    Plant(0, {.normal = {0, 0, c.z}});
    Classify(1);
    EXPECT_EQ(SummaryFlags(), c.flags) << "z = " << c.z;
  }
}

// The default normal is that of a floor, yet 0x1 stays clear: when both elements carry 0x4000 the
// marked case takes the place of the choice by normal. The object hand-over happens exactly once.
TEST_F(ContactClassificationTest, ContactsOnTwoMarkedSurfacesFillOnlyTheFirstObjectAndMarkedSlots) {
  const uint32_t marked = Element(0x4000);
  Plant(0, {.element_a = marked, .element_b = Element(0x4000), .flags = 2});
  Classify(1);
  EXPECT_EQ(SummaryFlags(), 0x40u | 0x10000u);
  ASSERT_EQ(notified_.size(), 1u);
  EXPECT_EQ(notified_[0], std::make_pair(kNode, 0x82C3BC9Cu));
  // One marked element alone is a plain floor.
  PlantU32(kSummary, 0);
  Plant(0, {.element_a = marked, .element_b = Element(0)});
  Classify(1);
  EXPECT_EQ(SummaryFlags(), 0x1u);
}

// The condition is (flags & 2) != 0 or (flags & 9) == 9. So 0x9 qualifies through its pair of
// bits, while 0x1 and 0x8 alone do not.
TEST_F(ContactClassificationTest, ObjectContactsAreThoseWithBit2OrBits1And8) {
  const struct {
    uint32_t flags;
    bool object;
  } cases[] = {{0x2, true}, {0x9, true}, {0x1, false}, {0x8, false}, {0xB, true}};
  for (const auto& c : cases) {
    PlantU32(kSummary, 0);
    Plant(0, {.flags = c.flags});
    Classify(1);
    EXPECT_EQ((SummaryFlags() & 0x10000u) != 0, c.object) << c.flags;
  }
}

TEST_F(ContactClassificationTest, AFloorOnAMarkedElementBMarksTheRecord) {
  Plant(0, {.element_b = Element(0x0001)});
  Classify(1);
  EXPECT_EQ(ReadU32(kMotion + 12), 0x1u | 0x08000000u);
  // A wall on the same material does not.
  PlantU32(kMotion + 12, 0x1);
  Plant(0, {.normal = {1, 0, 0}, .element_b = Element(0x0001)});
  Classify(1);
  EXPECT_EQ(ReadU32(kMotion + 12), 0x1u);
}

// Bit 0x2 of the word at +12 marks a record long enough for the normals at +440 and +452. Without
// it a write there would go past the record's end, which the planted sevens would reveal.
TEST_F(ContactClassificationTest, ExtendedRecordsGetTheFloorAndWallNormals) {
  PlantList({{.normal = {0, 0.6f, 0.8f}}, {.normal = {0.8f, 0, 0.1f}}});
  PlantVector(kMotion + 440, {7, 7, 7});
  Classify(2);
  EXPECT_EQ(ReadVector(kMotion + 440), (V3{7, 7, 7})) << "a basic record has no room for them";
  PlantU32(kMotion + 12, 0x2);
  Classify(2);
  EXPECT_EQ(ReadVector(kMotion + 440), (V3{0, 0.6f, 0.8f}));
  EXPECT_EQ(ReadVector(kMotion + 452), (V3{0.8f, 0, 0.1f}));
}

// The ceiling is planted over the same list record, so slot 1 can still show the floor's point and
// owner only if it holds a full copy. The flags join as 0x1 | 0x10 = 0x11.
TEST_F(ContactClassificationTest, FlagsOfTwoCallsAccumulateAndSlotsKeepTheirWholeRecord) {
  Plant(0, {.normal = {0, 0, 1}, .point = {4, 5, 6}, .owner = 0x1234});
  Classify(1);
  Plant(0, {.normal = {0, 0, -1}});
  Classify(1);
  EXPECT_EQ(SummaryFlags(), 0x11u);
  EXPECT_EQ(ReadVector(Slot(1) + 16), (V3{4, 5, 6}));
  EXPECT_EQ(ReadU32(Slot(1) + 36), 0x1234u);
}

// A null element, or a material word of 0, 0xFFFFFFFF or 0x10, counts as having no material bits,
// so the contact remains a plain floor.
TEST_F(ContactClassificationTest, MaterialsAreReadOnlyThroughARealElementAndMaterial) {
  for (uint32_t element : {0u, ElementWithMaterialWord(0), ElementWithMaterialWord(0xFFFFFFFF),
                           ElementWithMaterialWord(0x10)}) {
    PlantU32(kSummary, 0);
    Plant(0, {.element_a = element, .element_b = element});
    Classify(1);
    EXPECT_EQ(SummaryFlags(), 0x1u) << element;
  }
}

// The ceiling at index 75 would add 0x10 if it were visited. The index limit of 1000 makes sure
// that the capacity, not the limit, is what stops the scan.
TEST_F(ContactClassificationTest, ACountPastTheListsCapacityVisitsOnly75Records) {
  for (int i = 0; i < 75; ++i) Plant(i, {});
  Plant(75, {.normal = {0, 0, -1}});
  Classify(1000, 1000);
  EXPECT_EQ(SummaryFlags(), 0x1u);
}

}  // namespace
}  // namespace tavo::test
