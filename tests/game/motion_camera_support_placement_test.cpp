// The placement and turning commands of moving objects: a requested move, an immediate
// placement, facing a direction, the height above the support, turning about the vertical and
// the wanted facing turned into an angle; each reached by both of its names.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/support/support_api.h"
#include "motion_camera_support_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// State bit of a record being rebuilt. With it set, move requests and turns are dropped, and a
// placement goes to the node's global transform instead of the record's own transforms.
constexpr uint32_t kRebuild = 0x80;
constexpr uint32_t kStatus = 0x82404000;

class PlacementTest : public SupportTest {
 protected:
  // The rows follow the leading kind word and lie 16 bytes apart, so row 2 starts at t + 36. Three
  // floats of the row are read and the fourth is skipped.
  V3 Row(uint32_t t, int row) const { return ReadVector(t + 4 + 16 * static_cast<uint32_t>(row)); }
};

TEST_F(PlacementTest, AMoveRequestSetsThePendingOffsetAndStopsTheObject) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 2.0f, 3.0f);
  PlantVector(kRecord + 60, 9.0f, 9.0f, 9.0f);
  PlantVector(kVector, 4.0f, 4.0f, 4.0f);
  // The request stores target minus current translation, (4, 4, 4) - (1, 2, 3) = (3, 2, 1), at
  // +108 and leaves the transform to a later update. The velocity at +60 is zeroed, so old motion
  // is not added to the requested move.
  camera::kRequestObjectMoveTo(kRecord, kVector);
  EXPECT_EQ(Behaviour(), 0x80000000u);
  EXPECT_EQ(ReadVector(kRecord + 108), (V3{3.0f, 2.0f, 1.0f}));
  EXPECT_EQ(ReadVector(kRecord + 60), (V3{0, 0, 0}));
}

TEST_F(PlacementTest, RequestsAndTurnsOfARecordBeingRebuiltChangeNothing) {
  SetState(kFull | kRebuild);
  PlantVector(kVector, 1.0f, 0.0f, 0.0f);
  camera::kMoveMotionRecord(kRecord, kVector);
  camera::kTurnObjectToFace(kRecord, kVector);
  camera::kTurnMotionRecord(kRecord, 0.5f);
  EXPECT_EQ(Behaviour(), 0u);
  EXPECT_EQ(ReadVector(kRecord + 108), (V3{0, 0, 0}));
  // Kind 1 is the identity that was there before. A turn that got through would have raised it.
  EXPECT_EQ(ReadU32(kCurrent), 1u);
}

// A script's move or placement of an object whose motion record word (level data) names memory
// that holds nothing changes nothing, where the request wrote the flag words and the pending
// offset through it and crashed the host.
TEST_F(PlacementTest, ARecordNamingNoMemoryTakesNoRequest) {
  constexpr uint32_t kNothing = 0x9F000000;  // never committed
  PlantFloat(kVector, 1.0f);
  camera::kRequestObjectMoveTo(kNothing, kVector);
  camera::kPlaceObjectAt(kNothing, 0, kVector);
  camera::kSyncMotionToTransform(kNothing, kVector);
  // There is no record to inspect afterwards, so the test passes by getting here without a fault
  // and finding the caller's vector as it was planted.
  EXPECT_EQ(ReadFloat(kVector), 1.0f);
}

TEST_F(PlacementTest, PlacingMovesEveryTransformTheNodeAndClearsTheMotion) {
  SetState(kFull | kExtended);
  PlantVector(kVector, 7.0f, 8.0f, 9.0f);
  PlantVector(kRecord + 60, 1, 1, 1);
  PlantVector(kRecord + 108, 1, 1, 1);
  PlantVector(kRecord + 428, 1, 1, 1);
  camera::kPlaceObjectAt(kRecord, Node(1), kVector);
  // Current, previous and the two transforms kept at +640 and +724 must all jump together; one
  // left behind would look like movement in the next frame. Kind 2 is a transform with translation
  // only.
  for (uint32_t t : {kCurrent, kPrevious, kRecord + 640, kRecord + 724}) {
    EXPECT_EQ(ReadU32(t), 2u) << t;
    EXPECT_EQ(Translation(t), (V3{7, 8, 9})) << t;
    EXPECT_EQ(ReadFloat(t + 64), 1.0f) << t;
  }
  // The node receives the current transform byte for byte, all 84 bytes of it.
  EXPECT_EQ(ReadBytes(GlobalOf(1), 84), ReadBytes(kCurrent, 84));
  EXPECT_EQ(derived_, std::vector<uint32_t>{Node(1)});
  for (uint32_t v : {60u, 108u, 428u})
    EXPECT_EQ(ReadVector(kRecord + v), (V3{0, 0, 0})) << v;
}

// The counterpart of the placement with kExtended set, where +428 is zeroed: without that bit the
// same operation leaves the vector at (1, 1, 1).
TEST_F(PlacementTest, PlacingAFullRecordWithoutTheExtendedBitKeepsItsFrameOffset) {
  PlantVector(kVector, 1.0f, 0.0f, 0.0f);
  PlantVector(kRecord + 428, 1, 1, 1);
  camera::kSetMotionPosition(kRecord, Node(1), kVector);
  EXPECT_EQ(ReadVector(kRecord + 428), (V3{1, 1, 1}));
}

TEST_F(PlacementTest, PlacingABasicRecordWritesNothingPastIt) {
  SetState(kBasic);
  PlantVector(kVector, 1.0f, 2.0f, 3.0f);
  camera::kMotionPlaceAt(kRecord, Node(1), kVector);
  EXPECT_EQ(Translation(kCurrent), (V3{1, 2, 3}));
  // A basic record ends before +640, so the two kept transforms are not part of it and must still
  // be the identities planted there.
  EXPECT_EQ(ReadU32(kRecord + 640), 1u);
  EXPECT_EQ(ReadU32(kRecord + 724), 1u);
}

TEST_F(PlacementTest, PlacingARecordBeingRebuiltMovesTheNodeItself) {
  SetState(kFull | kRebuild);
  PlantVector(kVector, 7.0f, 8.0f, 9.0f);
  camera::kPlaceObjectAt(kRecord, Node(1), kVector);
  EXPECT_EQ(Translation(GlobalOf(1)), (V3{7, 8, 9}));
  EXPECT_EQ(ReadU32(GlobalOf(1)), 2u);
  // The record's own current transform stays the identity; the position went to the node alone.
  EXPECT_EQ(ReadU32(kCurrent), 1u);
  EXPECT_EQ(derived_, std::vector<uint32_t>{Node(1)});
}

TEST_F(PlacementTest, FacingADirectionPutsMinusYAlongItAndKeepsZ) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 1.0f, 2.0f, 3.0f);
  PlantVector(kVector, 2.0f, 0.0f, 0.0f);
  camera::kTurnObjectToFace(kRecord, kVector);
  EXPECT_EQ(ReadU32(kCurrent), 5u);
  // The direction (2, 0, 0) is normalised and negated into the Y row (-1, 0, 0). Z stays (0, 0,
  // 1), and X is Y cross Z, which gives (0, 1, 0).
  ExpectNear(Row(kCurrent, 0), {0.0f, 1.0f, 0.0f});
  ExpectNear(Row(kCurrent, 1), {-1.0f, 0.0f, 0.0f});
  ExpectNear(Row(kCurrent, 2), {0.0f, 0.0f, 1.0f});
  EXPECT_EQ(Translation(kCurrent), (V3{1, 2, 3}));
}

TEST_F(PlacementTest, FacingAppliesTheScaleAndAFullRecordsPendingTurn) {
  PlantVector(kRecord + 72, 2.0f, 2.0f, 2.0f);
  PlantFloat(kRecord + 480, 0.25f);
  PlantVector(kVector, 0.0f, -1.0f, 0.0f);
  camera::kFaceMotionAlong(kRecord, kVector);
  // Facing (0, -1, 0) gives the unit Y row (0, 1, 0), which the scale at +72 doubles. The turn
  // still pending at +480 is dropped, since it would otherwise be added to the new facing.
  ExpectNear(Row(kCurrent, 1), {0.0f, 2.0f, 0.0f});
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.0f);
  SetState(kExtended);  // no pending turn in an extended record
  PlantFloat(kRecord + 480, 0.25f);
  camera::kFaceMotionAlong(kRecord, kVector);
  EXPECT_EQ(ReadFloat(kRecord + 480), 0.25f);
}

TEST_F(PlacementTest, AZeroDirectionLeavesTheOrientation) {
  // Negative zeros are mixed in because they must count as zero too. A zero vector has no length
  // to normalise by, so the transform is not touched.
  PlantVector(kVector, -0.0f, 0.0f, -0.0f);
  camera::kTurnObjectToFace(kRecord, kVector);
  EXPECT_EQ(ReadU32(kCurrent), 1u);
}

TEST_F(PlacementTest, HeightAboveTheSupport) {
  camera::kSetHeightAboveSupport(kRecord, 5.0f);
  EXPECT_EQ(ReadFloat(kRecord + 484), 5.0f);
  PlantU32(kRecord + 636, Node(3));
  PlantTranslation(GlobalOf(3), 0.0f, 0.0f, 2.0f);
  camera::kSetMotionHeight(kRecord, 5.0f);
  // With a support node at +636 the stored height is relative to that node's z: 5 - 2 = 3. Without
  // one, as above, the 5 is stored as given.
  EXPECT_EQ(ReadFloat(kRecord + 484), 3.0f);
  SetState(kExtended);  // past the extended record: not written
  camera::kSetMotionHeight(kRecord, 9.0f);
  EXPECT_EQ(ReadFloat(kRecord + 484), 3.0f);
}

TEST_F(PlacementTest, TurningByZeroChangesNothingNotEvenTheKind) {
  camera::kTurnMotionRecord(kRecord, 0.0f);
  camera::kMotionTurn(kRecord, -0.0f);
  // The kind matters here because even a turn by nothing would raise an identity to a more general
  // kind if it were carried out.
  EXPECT_EQ(ReadU32(kCurrent), 1u);
}

TEST_F(PlacementTest, TurningAboutTheVerticalKeepsTheTranslation) {
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 4.0f, 5.0f, 6.0f);
  camera::kTurnMotionRecord(kRecord, 0.5f);
  // Expected: the same transform turned by the library about (0, 0, -1), translation kept.
  PlantIdentity(kScratchTransform);
  PlantVector(kVector, 0.0f, 0.0f, -1.0f);
  engine::transform::kRotateTransformAxisAngleWithTranslation(
      engine::transform::TransformPtr(kScratchTransform),
      vdk::GuestPtr<engine::transform::Vector3>(kVector), 0.5f);
  // The exact kind is left open; the test asks just that the transform has not fallen back to an
  // identity, which would lose its translation.
  EXPECT_GE(ReadU32(kCurrent), 2u);
  // Offsets 4 to 48 are the twelve floats of the three rows. The translation behind them is
  // checked on its own, because the library call ran on a transform at the origin.
  for (uint32_t k = 4; k < 52; k += 4) {
    EXPECT_FLOAT_EQ(ReadFloat(kCurrent + k), ReadFloat(kScratchTransform + k)) << k;
  }
  EXPECT_EQ(Translation(kCurrent), (V3{4, 5, 6}));
  EXPECT_EQ(ReadFloat(kCurrent + 64), 1.0f);
}

TEST_F(PlacementTest, TurningByARotationWhenAsked) {
  // Behaviour bit 0x8 selects the turn by a rotation. Starting from unrotated rows, the result is
  // the rotation itself: the X row swings towards +Y by 0.5 radians.
  SetBehaviour(0x8);
  PlantU32(kCurrent, 2);
  PlantTranslation(kCurrent, 4.0f, 5.0f, 6.0f);
  camera::kTurnMotionRecord(kRecord, 0.5f);
  ExpectNear(Row(kCurrent, 0), {std::cos(0.5f), std::sin(0.5f), 0.0f});
  ExpectNear(Row(kCurrent, 1), {-std::sin(0.5f), std::cos(0.5f), 0.0f});
  EXPECT_EQ(Translation(kCurrent), (V3{4, 5, 6}));
}

// One wanted direction and the turn it must give, measured from +Y and positive towards +X.
struct FacingCase {
  const char* name;
  V3 wanted;
  float angle;
};

class FacingTest : public PlacementTest, public ::testing::WithParamInterface<FacingCase> {
 protected:
  // The conversion needs all of this: a record reachable from the node, the full size bit, the
  // status bit 0x4000 and a status pointer at +328.
  void SetUp() override {
    PlacementTest::SetUp();
    GiveRecord(1, kRecord);
    SetState(kFull | 0x4000);
    PlantU32(kRecord + 328, kStatus);
  }
};

TEST_P(FacingTest, TheWantedFacingBecomesTheSignedTurn) {
  PlantVector(kStatus + 292, GetParam().wanted);
  camera::kConvertFacingToTurn(Node(1));
  EXPECT_NEAR(ReadFloat(kStatus + 288), GetParam().angle, 1e-6f);
  // The request is replaced by (0, 0, 1) once it has been converted, so the test pins the reset as
  // well as the angle.
  EXPECT_EQ(ReadVector(kStatus + 292), (V3{0, 0, 1}));
}

// The opposite direction lies where the angle wraps, and the expected value is -pi. With a
// tolerance of 1e-6, +pi would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, FacingTest,
    ::testing::Values(FacingCase{"same", {0, 1, 0}, 0.0f},
                      FacingCase{"opposite", {0, -1, 0}, -std::numbers::pi_v<float>},
                      FacingCase{"to_the_right", {1, 0, 0}, std::numbers::pi_v<float> / 2},
                      FacingCase{"to_the_left", {-1, 0, 0}, -std::numbers::pi_v<float> / 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlacementTest, FacingIsNotConvertedWithoutAFullRecordAndItsStatus) {
  const struct {
    uint32_t state;
    uint32_t status;
    bool cell;
  } cases[] = {
      {kFull | 0x4000, kStatus, false},  // no motion cell
      {kFull, kStatus, true},            // no status
      {kExtended | 0x4000, kStatus, true},
      {kFull | 0x4000, 0, true},  // a status pointer of 0
  };
  // The cell is set up or removed on each round, since the first case takes it away from the node.
  // The planted facing would convert to pi / 2 and be reset to (0, 0, 1), so the 7 and the (1, 0,
  // 0) both show that no conversion ran.
  for (const auto& c : cases) {
    PlantU32(Node(1), 2);
    if (c.cell) {
      GiveRecord(1, kRecord);
    } else {
      PlantU32(Node(1) + 4, 0);
    }
    SetState(c.state);
    PlantU32(kRecord + 328, c.status);
    PlantVector(kStatus + 292, 1.0f, 0.0f, 0.0f);
    PlantFloat(kStatus + 288, 7.0f);
    camera::kConvertFacingToTurn(Node(1));
    EXPECT_EQ(ReadFloat(kStatus + 288), 7.0f);
    EXPECT_EQ(ReadVector(kStatus + 292), (V3{1, 0, 0}));
  }
}

}  // namespace
}  // namespace tavo::test
