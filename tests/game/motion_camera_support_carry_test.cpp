// Carrying child objects: the carrier's motion of the frame applied to the motion records of
// the game objects hanging directly below its node, kept upright unless they ask otherwise.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/support/support_api.h"
#include "motion_camera_support_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// The carrier: record kRecord on node 0. Its start transform is kStartFrame (the identity) with
// inverse kStartInverse (the identity); the children's records follow.
constexpr uint32_t kChildRecord = 0x82402000;
constexpr uint32_t kSecondChildRecord = 0x82403000;
constexpr float kThirtyDegrees = std::numbers::pi_v<float> / 6.0f;

class CarryTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    GiveRecord(0, kRecord);
    for (uint32_t r : {kChildRecord, kSecondChildRecord}) {
      PlantU32(r + 4, kDescriptor);
      PlantU32(r + 12, kFull);
      PlantIdentity(r + 120);
      PlantIdentity(r + 204);
      PlantVector(r + 72, 1.0f, 1.0f, 1.0f);
    }
  }
  void Carry() { camera::kCarryChildObjects(kRecord, Node(0), kStartFrame, kStartInverse); }
  V3 Row(uint32_t t, int row) const { return ReadVector(t + 4 + 16 * static_cast<uint32_t>(row)); }
};

TEST_F(CarryTest, ATranslatingCarrierMovesItsChildByTheSameTranslation) {
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));
  PlantTurnAboutZ(kChildRecord + 204, 0.4f);  // the child's own heading stays
  PlantTranslation(kChildRecord + 204, 5.0f, 0.0f, 0.0f);
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 2.0f, 3.0f);
  Carry();
  ExpectNear(Translation(kChildRecord + 204), {6.0f, 2.0f, 3.0f});
  ExpectNear(Translation(kChildRecord + 120), {1.0f, 2.0f, 3.0f});
  ExpectNear(Row(kChildRecord + 204, 0), {std::cos(0.4f), std::sin(0.4f), 0.0f});
  // The node's global transform is the child's current one, the local one derived again.
  EXPECT_EQ(ReadBytes(GlobalOf(1), 84), ReadBytes(kChildRecord + 204, 84));
  EXPECT_EQ(derived_, std::vector<uint32_t>{Node(1)});
}

TEST_F(CarryTest, ATurningCarrierTurnsTheChildsHeadingAndKeepsItUpright) {
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));
  PlantU32(kChildRecord + 204, 2);
  PlantTranslation(kChildRecord + 204, 5.0f, 0.0f, 0.0f);
  PlantTurnAboutZ(kCurrent, kThirtyDegrees);
  Carry();
  const float c = std::cos(kThirtyDegrees), s = std::sin(kThirtyDegrees);
  ExpectNear(Row(kChildRecord + 204, 1), {-s, c, 0.0f});
  ExpectNear(Row(kChildRecord + 204, 2), {0.0f, 0.0f, 1.0f});
  ExpectNear(Translation(kChildRecord + 204), {5.0f * c, 5.0f * s, 0.0f});
}

TEST_F(CarryTest, ACarrierThatDoesNotTurnLeavesATiltedChildTilted) {
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));
  // The child leans 20 degrees about x; the carrier only rises.
  const float angle = 20.0f * std::numbers::pi_v<float> / 180.0f;
  PlantU32(kChildRecord + 204, 5);
  PlantVector(kChildRecord + 204 + 20, 0.0f, std::cos(angle), std::sin(angle));
  PlantVector(kChildRecord + 204 + 36, 0.0f, -std::sin(angle), std::cos(angle));
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 0.0f, 0.0f, 2.0f);
  Carry();
  ExpectNear(Row(kChildRecord + 204, 1), {0.0f, std::cos(angle), std::sin(angle)});
  ExpectNear(Row(kChildRecord + 204, 2), {0.0f, -std::sin(angle), std::cos(angle)});
  ExpectNear(Translation(kChildRecord + 204), {0.0f, 0.0f, 2.0f});
}

class TiltTest : public CarryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TiltTest, ATiltingCarrierTiltsOnlyAChildThatFollowsTheFullRotation) {
  const bool follows = GetParam();
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));
  PlantU32(kChildRecord + 8, follows ? 0x1000u : 0u);
  // The carrier turned 20 degrees about x.
  const float angle = 20.0f * std::numbers::pi_v<float> / 180.0f;
  PlantIdentity(kCurrent);
  PlantU32(kCurrent, 5);
  PlantVector(kCurrent + 20, 0.0f, std::cos(angle), std::sin(angle));
  PlantVector(kCurrent + 36, 0.0f, -std::sin(angle), std::cos(angle));
  Carry();
  const V3 z = Row(kChildRecord + 204, 2);
  if (follows) {
    ExpectNear(z, {0.0f, -std::sin(angle), std::cos(angle)});
  } else {
    ExpectNear(z, {0.0f, 0.0f, 1.0f});
    ExpectNear(Row(kChildRecord + 204, 1), {0.0f, 1.0f, 0.0f});
  }
}

INSTANTIATE_TEST_SUITE_P(Follows, TiltTest, ::testing::Bool());

TEST_F(CarryTest, OnlyDirectGameObjectChildrenWithAMovingDescriptorAreCarried) {
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));  // carried
  Link(Node(0), Node(2));  // not a game object
  GiveRecord(3, 0);        // no motion record
  Link(Node(0), Node(3));
  GiveRecord(4, kSecondChildRecord);
  PlantU32(0x82530100, 0);  // a camera rig's descriptor
  PlantU32(kSecondChildRecord + 4, 0x82530100);
  Link(Node(0), Node(4));
  GiveRecord(5, kSecondChildRecord);  // a grandchild: not visited
  Link(Node(1), Node(5));
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 0.0f, 0.0f);
  Carry();
  EXPECT_EQ(derived_, std::vector<uint32_t>{Node(1)});
  ExpectNear(Translation(kChildRecord + 204), {1.0f, 0.0f, 0.0f});
  ExpectNear(Translation(kSecondChildRecord + 204), {0.0f, 0.0f, 0.0f});
}

TEST_F(CarryTest, ARiderTheTrackingAttachedIsCarriedWithItsCarrier) {
  GiveRecord(1, kChildRecord);
  kind_one_ = {Node(0)};
  PlantFloat(kChildRecord + 24, 0.7f);  // floor limit
  PlantU32(kSummary, 0x10000);          // the rider's move met the carrier
  PlantVector(kObjectSlot + 4, 0.0f, 0.0f, 1.0f);
  PlantU32(kObjectSlot + 36, Node(0));
  EXPECT_EQ(camera::kUpdateCarrierAttachment(kChildRecord, Node(1)), 1u);
  EXPECT_EQ(ReadU32(kChildRecord + 636), Node(0));
  ASSERT_EQ(Children(Node(0)), std::vector<uint32_t>{Node(1)});
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 0.0f, 3.0f, 0.0f);
  Carry();
  ExpectNear(Translation(kChildRecord + 204), {0.0f, 3.0f, 0.0f});
  EXPECT_EQ(derived_, std::vector<uint32_t>{Node(1)});
}

TEST_F(CarryTest, AChildSharingTheCarriersRecordIsNotCarried) {
  GiveRecord(1, kRecord);
  Link(Node(0), Node(1));
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 0.0f, 0.0f);
  Carry();
  EXPECT_EQ(Translation(kCurrent), (V3{1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(derived_.empty());
}

TEST_F(CarryTest, ALoopingSiblingChainEndsTheWalk) {
  Link(Node(0), Node(2));
  PlantU32(Node(2) + 20, Node(2));  // its own next sibling
  Carry();
  EXPECT_TRUE(derived_.empty());
}

TEST_F(CarryTest, AChildWithAVerticalYAxisIsCarriedWithoutUprighting) {
  GiveRecord(1, kChildRecord);
  Link(Node(0), Node(1));
  // The child lies on its back: Y along z.
  PlantIdentity(kChildRecord + 204);
  PlantU32(kChildRecord + 204, 5);
  PlantVector(kChildRecord + 204 + 20, 0.0f, 0.0f, 1.0f);
  PlantVector(kChildRecord + 204 + 36, 0.0f, -1.0f, 0.0f);
  PlantTurnAboutZ(kCurrent, kThirtyDegrees);
  Carry();
  for (uint32_t k = 0; k < 84; k += 4) {
    EXPECT_FALSE(std::isnan(ReadFloat(kChildRecord + 204 + k))) << k;
  }
  ExpectNear(Row(kChildRecord + 204, 1), {0.0f, 0.0f, 1.0f});
}

}  // namespace
}  // namespace tavo::test
