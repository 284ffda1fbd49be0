// The exact bounds of the pipeline's decisions: a marked contact's approach at exactly zero, an
// upward marked contact that the blocking byte would keep, a fraction of exactly one at the
// completion, the step filter's end-of-move exception, the floor filter's first floor at equal
// heights and its reference height met exactly.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;
namespace camera = motion::camera;

class ContactBoundsTest : public ContactsTest {
 protected:
  static constexpr uint32_t kObject = 0x8240D400;
  static constexpr uint32_t kHolder = 0x8240D500;

  void SetUp() override {
    ContactsTest::SetUp();
    PlantTransform(kMotion + 120, {0, 0, 0});
    PlantTransform(kMotion + 204, {0, 0, 0});
    PlantTransform(kStart, {0, 0, 2});
    PlantTransform(kEnd, {0, 0, 0});
    // The moving object's marked contacts block.
    PlantU32(kNode + 4, kObject);
    PlantU32(kObject + 12, kHolder);
    PlantU8(kHolder + 8, 1);
  }
  uint32_t Collide() {
    return camera::kCollideMovingObject(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, 1);
  }
};

TEST_F(ContactBoundsTest, AMarkedContactIsClassifiedAtAZeroApproachOnlyWhenItsDirectionIsFlat) {
  const uint32_t s = Element(0x4000);
  const struct {
    const char* what;
    V3 direction;
    bool classified;
  } cases[] = {
      // (direction + point - base point) . normal = 0: at or below zero counts.
      {"flat direction, approach 0", {0, 1, 0}, true},
      // direction . normal = 0: only strictly below zero counts.
      {"steep direction, approach 0", {0, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kSummary, 0);
    query_ = {{.normal = {1, 0, 0}, .element_a = s, .element_b = s, .edge = c.direction}};
    Collide();
    EXPECT_EQ((SummaryFlags() & 0x40) != 0, c.classified);
  }
}

TEST_F(ContactBoundsTest, AnUpwardMarkedContactNeverBlocksEvenWhenTheByteWouldKeepIt) {
  const uint32_t s = Element(0x4000);
  query_ = {{.normal = {0.6f, 0, -0.8f}, .element_a = s, .element_b = s, .edge = {0, 0, 1}}};
  EXPECT_EQ(Collide(), 1u);
  EXPECT_FALSE(Discarded(0));
  query_ = {{.normal = {0.6f, 0, 0.8f}, .element_a = s, .element_b = s, .edge = {0, 0, -1}}};
  EXPECT_EQ(Collide(), 0u);
  EXPECT_TRUE(Discarded(0));
  EXPECT_NE(SummaryFlags() & 0x40, 0u) << "classified all the same";
}

TEST_F(ContactBoundsTest, AFractionOfExactlyOneGetsAZeroPushOutAndKeepsItsPoint) {
  PlantList({{.fraction = 1.0f, .point = {7, 8, 9}, .push_out = {5, 5, 5}, .edge = {0, 0, 1},
              .second = {1, 1, 1}, .value = 3}});
  PlantVector(kVector, {0, 0, 2});
  camera::kFinishContactRecords(1, kBuffer, kVector);
  EXPECT_EQ(ReadFloat(At(0)), 1.0f);
  EXPECT_EQ(ReadVector(At(0) + 16), (V3{7, 8, 9}));
  EXPECT_EQ(ReadVector(At(0) + 48), (V3{0, 0, 0}));
}

TEST_F(ContactBoundsTest, TheStepFilterLeavesAnEndOfMoveContactThatIsNotSteep) {
  // n . unit edge = 0, but n . unit((p - q) + e) = 0.57 lies past the first alignment limit.
  const TestContact along{.normal = {0.6f, 0, 0.8f}, .point = {0, 0, 1}, .edge = {0, 1, 0}};
  const struct {
    float fraction;
    V3 normal;
    bool discarded;
  } cases[] = {{1.0f, {0.6f, 0, 0.8f}, false},
               {0.5f, {0.6f, 0, 0.8f}, true},
               {1.0f, {0.8f, 0, 0.6f}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "fraction " << c.fraction << ", normal z " << c.normal.z);
    TestContact contact = along;
    contact.fraction = c.fraction;
    contact.normal = c.normal;
    Plant(0, contact);
    camera::kFilterStepContacts(1, kBuffer, kMotion);
    EXPECT_EQ(Discarded(0), c.discarded);
  }
}

TEST_F(ContactBoundsTest, AtEqualFloorHeightsTheFirstFloorsPlaneDecides) {
  // The wall lies 0.005 above the first floor's plane (below the margin) and 0.604 above the
  // second one's.
  PlantList({{.normal = {0, 0, 1}},
             {.normal = {0.6f, 0, 0.8f}},
             {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {1, 0, 0.005f}}});
  camera::kFilterSlideContacts(3, kBuffer, kMotion);
  EXPECT_TRUE(Discarded(2));
}

TEST_F(ContactBoundsTest, WithoutAFloorAContactExactlyAtTheReferenceHeightIsDiscarded) {
  PlantU32(kMotion + 12, 0x1 | 0x2 | 0x4);
  PlantFloat(kMotion + 484, 2.0f);
  PlantU32(kMotion + 636, 0);
  const struct {
    float z;
    bool discarded;
  } cases[] = {{2.0f, true}, {std::nanf(""), true}, {2.5f, false}, {1.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.z);
    Plant(0, {.fraction = 1.0f, .normal = {1, 0, 0}, .point = {0, 0, c.z}});
    camera::kFilterSlideContacts(1, kBuffer, kMotion);
    EXPECT_EQ(Discarded(0), c.discarded);
  }
}

}  // namespace
}  // namespace tavo::test
