// The ground contact of a move and its edge test, and the two wall prunings around the ground:
// floor, wall and ceiling fixtures, edge kinds 7 and 8, discarded contacts and penetrating
// fractions; each reached by its address and by its other name.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion_camera_resolution_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr V3 kWallX{-1.0f, 0.0f, 0.0f};  // a wall facing -x

class GroundTest : public ResolutionTest {
 protected:
  uint32_t Select(int32_t count, V3 direction = {1.0f, 0.0f, 0.0f}) {
    PlantVector(kVector, direction);
    PlantU8(kByte, 0xEE);
    return camera::kPickGroundContact(kRecord, count, kContacts, kVector, kByte);
  }
  uint32_t Edge(int32_t count, int ground, V3 v = {1.0f, 0.0f, 0.0f}) {
    PlantVector(kVectorB, v);
    return camera::kIsGroundEdgeContact(kRecord, count, kContacts, ContactAddress(ground),
                                        kVectorB);
  }
};

TEST_F(GroundTest, TheFirstFloorContactIsTheGroundAndKeptMarkIsOne) {
  PlantContacts({{.normal = kWallX}, {.fraction = 0.2f, .normal = kUp}, {.fraction = 0.6f}});
  EXPECT_EQ(Select(3), ContactAddress(1));
  EXPECT_EQ(ReadU8(kByte), 1);
}

TEST_F(GroundTest, TheOtherNameIsTheSameEntry) {
  static_assert(camera::kSelectGroundContact.kAddress == 0x821B4230);
  PlantContacts(
      {{.fraction = 0.9f, .point = {0, 0, 1.0f}}, {.fraction = 0.45f, .point = {0, 0, 0.5f}}});
  PlantVector(kVector, {1, 0, 0});
  EXPECT_EQ(camera::kSelectGroundContact(kRecord, 2, kContacts, kVector, kByte), Select(2));
  EXPECT_EQ(ReadU8(kByte), 0);
}

TEST_F(GroundTest, NoFloorContactGivesZeroAndACountBelowOneLooksAtNothing) {
  PlantContacts({{.normal = kWallX}, {.normal = {0.0f, 0.0f, -1.0f}}, {.kind = 99}});
  EXPECT_EQ(Select(3), 0u);
  EXPECT_EQ(ReadU8(kByte), 1);
  PlantContacts({{.normal = kUp}});
  EXPECT_EQ(Select(0), 0u);
  EXPECT_EQ(Select(-5), 0u);
  EXPECT_EQ(ReadU8(kByte), 1);
}

TEST_F(GroundTest, ALowerFloorNearerThePreferredFractionReplacesTheFirst) {
  // Best at height 1 with fraction 0.9 (score 0.4); a floor 0.5 lower at fraction 0.45 (score
  // 0.05); the move (1, 0, 0) does not leave it, and r = 1/sqrt(1.25) < 1 = n . n.
  PlantContacts(
      {{.fraction = 0.9f, .point = {0, 0, 1.0f}}, {.fraction = 0.45f, .point = {0, 0, 0.5f}}});
  EXPECT_EQ(Select(2), ContactAddress(1));
  EXPECT_EQ(ReadU8(kByte), 0);
}

TEST_F(GroundTest, AFloorExactlyOneStepLowerDoesNotReplaceButOneFurtherDownDoes) {
  // h = 0.05 - 0 is exactly the step tolerance: not greater, so the first floor stays.
  PlantContacts({{.fraction = 0.9f, .point = {0, 0, kStepTolerance}},
                 {.fraction = 0.45f, .point = {0, 0, 0.0f}}});
  EXPECT_EQ(Select(2), ContactAddress(0));
  EXPECT_EQ(ReadU8(kByte), 1);
  PlantContact(1, {.fraction = 0.45f, .point = {0, 0, -0.001f}});
  EXPECT_EQ(Select(2), ContactAddress(1));
  EXPECT_EQ(ReadU8(kByte), 0);
}

TEST_F(GroundTest, AFloorAtTheSameHeightOrFartherFromThePreferredFractionNeverReplaces) {
  PlantContacts({{.fraction = 0.9f, .point = {0, 0, 1.0f}},
                 {.fraction = 0.45f, .point = {0, 0, 1.0f + kStepTolerance}},
                 {.fraction = 0.95f, .point = {0, 0, 0.0f}}});
  EXPECT_EQ(Select(3), ContactAddress(0));
  EXPECT_EQ(ReadU8(kByte), 1);
}

TEST_F(GroundTest, AFloorTheMoveLeavesOrTiltedAwayIsNotTaken) {
  // The lower floor's normal has a part along the move: n . d is not below the tolerance.
  PlantContacts({{.fraction = 0.9f, .point = {0, 0, 1.0f}},
                 {.fraction = 0.5f, .normal = {0.6f, 0.0f, 0.8f}, .point = {0, 0, 0.0f}}});
  EXPECT_EQ(Select(2), ContactAddress(0));
  // Tilted the other way it faces the move, but the ground's normal and its own are less aligned
  // than the height step allows: r = 1/sqrt(2) is not below n . n' = 0.6.
  PlantContacts({{.fraction = 0.9f, .point = {0, 0, 1.0f}},
                 {.fraction = 0.5f, .normal = {-0.8f, 0.0f, 0.6f}, .point = {0, 0, 0.0f}}});
  PlantFloat(kRecord + 24, 0.5f);
  EXPECT_EQ(Select(2), ContactAddress(0));
}

TEST_F(GroundTest, TheGroundProbeTakesTheFirstFloorThatDoesNotStartInside) {
  PlantU32(kRecord + 12, 0x4 | 0x10);
  PlantContacts(
      {{.fraction = 0.0f, .point = {0, 0, 1.0f}}, {.fraction = 0.5f, .point = {0, 0, 0.0f}}});
  EXPECT_EQ(Select(2), ContactAddress(0));
  EXPECT_EQ(ReadU8(kByte), 1);
  // A penetrating first floor is still chosen when it is the only one.
  PlantContacts({{.fraction = -0.25f}});
  EXPECT_EQ(Select(1), ContactAddress(0));
}

TEST_F(GroundTest, DiscardedContactsAreNeverChosenAndCountsPastTheArrayStopAtIt) {
  PlantContacts({{.kind = 99}, {.point = {0, 0, -5.0f}, .kind = 99}});
  EXPECT_EQ(Select(2), 0u);
  // Only a floor past the 75 records: a count of 1000 still finds nothing.
  for (int i = 0; i < 75; ++i)
    PlantContact(i, {.normal = kWallX});
  PlantContact(75, {});
  EXPECT_EQ(Select(1000), 0u);
}

TEST_F(GroundTest, TheEdgeTestNeedsAnEdgeGroundAWallFacingAtItsPointAndAFloorBesideIt) {
  const V3 p{1.0f, 2.0f, 3.0f};
  PlantContacts(
      {{.point = p, .kind = 7}, {.normal = kWallX, .point = p}, {.point = {1.5f, 2.0f, 3.0f}}});
  EXPECT_EQ(Edge(3, 0), 1u);
  EXPECT_EQ(camera::kTestGroundEdge(kRecord, 3, kContacts, ContactAddress(0), kVectorB), 1u);
  // Kind 8 too; a face ground or a count below one never.
  PlantU16(ContactAddress(0) + 46, 8);
  EXPECT_EQ(Edge(3, 0), 1u);
  PlantU16(ContactAddress(0) + 46, 0);
  EXPECT_EQ(Edge(3, 0), 0u);
  PlantU16(ContactAddress(0) + 46, 7);
  EXPECT_EQ(Edge(0, 0), 0u);
  // A wall that does not face the vector, or lies elsewhere, does not count.
  EXPECT_EQ(Edge(3, 0, {-1.0f, 0.0f, 0.0f}), 0u);
  PlantVector(ContactAddress(1) + 16, {1.0f, 2.0f, 3.5f});
  EXPECT_EQ(Edge(3, 0), 0u);
}

TEST_F(GroundTest, TheEdgeTestFollowsTheOrderOfTheRun) {
  const V3 p{0.0f, 0.0f, 1.0f};
  const Contact ground{.point = p, .kind = 8};
  const Contact wall{.normal = kWallX, .point = p};
  const Contact beside{.point = {0.5f, 0.0f, 1.0f}};
  // The lower floor comes before the facing wall: 0.
  PlantContacts({ground, beside, wall});
  EXPECT_EQ(Edge(3, 0), 0u);
  // The wall and the floor before the ground itself: 0.
  PlantContacts({wall, beside, ground});
  EXPECT_EQ(Edge(3, 2), 0u);
  // A floor far below (not within the step of the ground) does not confirm.
  PlantContacts({ground, wall, {.point = {0.5f, 0.0f, 0.0f}}});
  EXPECT_EQ(Edge(3, 0), 0u);
  // A discarded facing wall does not count; a ground of 0 is no edge.
  PlantContacts({ground, {.normal = kWallX, .point = p, .kind = 99}, beside});
  EXPECT_EQ(Edge(3, 0), 0u);
  EXPECT_EQ(camera::kIsGroundEdgeContact(kRecord, 3, kContacts, 0, kVectorB), 0u);
}

TEST_F(GroundTest, IsolatedKind8WallsAreDiscardedPartneredOnesAndKind7AreKept) {
  const V3 p{1.0f, 1.0f, 1.0f};
  struct Case {
    std::vector<Contact> run;
    std::vector<uint16_t> kinds;
  };
  const Case cases[] = {
      // One kind-8 wall without partner: discarded.
      {{{.normal = kWallX, .point = p, .kind = 8}}, {99}},
      // Two kind-8 walls at the same point: neither.
      {{{.normal = kWallX, .point = p, .kind = 8}, {.normal = kWallX, .point = p, .kind = 8}},
       {8, 8}},
      // Kind 7 is never discarded; it partners a kind 8.
      {{{.normal = kWallX, .point = p, .kind = 7}, {.normal = kWallX, .point = p, .kind = 8}},
       {7, 8}},
      // Bit 0x4 of +40 exempts; a floor of kind 8 is no wall.
      {{{.normal = kWallX, .point = p, .kind = 8, .flags = 0x4}, {.point = p, .kind = 8}}, {8, 8}},
      // A partner elsewhere does not count; a discarded one is no partner.
      {{{.normal = kWallX, .point = p, .kind = 8},
        {.normal = kWallX, .point = {2, 1, 1}, .kind = 8},
        {.normal = kWallX, .point = p, .kind = 99}},
       {99, 99, 99}},
      // Once one wall found a partner, a later isolated one is kept too.
      {{{.normal = kWallX, .point = p, .kind = 8},
        {.normal = kWallX, .point = p, .kind = 7},
        {.normal = kWallX, .point = {5, 5, 5}, .kind = 8}},
       {8, 7, 8}},
  };
  for (const Case& c : cases) {
    PlantContacts(c.run);
    camera::kCullRepeatedWallContacts(static_cast<int32_t>(c.run.size()), kContacts, kRecord);
    for (size_t i = 0; i < c.kinds.size(); ++i)
      EXPECT_EQ(KindOf(static_cast<int>(i)), c.kinds[i]);
  }
}

TEST_F(GroundTest, PruningByAliasAndPastTheArray) {
  const V3 p{1.0f, 1.0f, 1.0f};
  PlantContacts({{.normal = kWallX, .point = p, .kind = 8}});
  camera::kPruneIsolatedEdgeWalls(1, kContacts, kRecord);
  EXPECT_EQ(KindOf(0), 99);
  // A count past the array reaches no further than 75 records.
  for (int i = 0; i < 75; ++i)
    PlantContact(i, {.kind = 99});
  PlantContact(75, {.normal = kWallX, .point = p, .kind = 8});
  camera::kCullRepeatedWallContacts(0x7FFFFFFF, kContacts, kRecord);
  EXPECT_EQ(KindOf(75), 8);
}

TEST_F(GroundTest, WallsOnOrBelowTheGroundPlaneAreDiscarded) {
  const Contact ground{.point = {0, 0, 1.0f}};
  PlantContacts({ground,
                 {.normal = kWallX, .point = {0, 0, 1.0f}},           // on the plane: discarded
                 {.normal = kWallX, .point = {0, 0, 0.5f}},           // below: discarded
                 {.normal = kWallX, .point = {0, 0, 1.5f}},           // above: kept
                 {.normal = {0, 0, -1.0f}, .point = {0, 0, 0.0f}}});  // a ceiling: kept
  camera::kCullContactsByGround(5, kContacts, kRecord, ContactAddress(0));
  EXPECT_EQ(KindOf(1), 99);
  EXPECT_EQ(KindOf(2), 99);
  EXPECT_EQ(KindOf(3), 0);
  EXPECT_EQ(KindOf(4), 0);
  EXPECT_EQ(KindOf(0), 0);
}

TEST_F(GroundTest, TheLowestEdgeFloorNotAboveTheGroundGivesThePlanePoint) {
  // The edge floor at height 0.5 moves the plane down: the wall at 0.75 stays.
  PlantContacts({{.point = {0, 0, 1.0f}},
                 {.point = {0, 0, 2.0f}, .kind = 7},  // above the ground: not the reference
                 {.point = {0, 0, 0.5f}, .kind = 8},
                 {.normal = kWallX, .point = {0, 0, 0.75f}}});
  camera::kPruneWallsBelowGround(4, kContacts, kRecord, ContactAddress(0));
  EXPECT_EQ(KindOf(3), 0);
  // Without the edge floor the wall lies below the ground's plane.
  PlantU16(ContactAddress(2) + 46, 99);
  camera::kCullContactsByGround(4, kContacts, kRecord, ContactAddress(0));
  EXPECT_EQ(KindOf(3), 99);
}

TEST_F(GroundTest, NoGroundPrunesNothing) {
  PlantContacts({{.normal = kWallX, .point = {0, 0, -10.0f}}});
  camera::kCullContactsByGround(1, kContacts, kRecord, 0);
  EXPECT_EQ(KindOf(0), 0);
}

}  // namespace
}  // namespace tavo::test
