// Scene nodes placed and moved in world space with a game object's motion record carried along,
// position records stored in their own space, and the distance tests against the view slots'
// objects with their vector routines.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kNode = 0x82400000;     // +4 object, +32 local, +36 global, +40 stamp
constexpr uint32_t kGlobal = 0x82400100;   // the node's global transform
// The local transform stays an identity in these tests, because the routine that derives it from
// the global one is replaced by a double.
constexpr uint32_t kLocal = 0x82400200;
constexpr uint32_t kObject = 0x82400300;   // +0 animation state, +8 motion cell
constexpr uint32_t kCell = 0x82400400;     // +0 the motion record
// Each transform takes 84 bytes, so the four lie in two adjoining pairs: 120 + 84 = 204 and 640 +
// 84 = 724.
constexpr uint32_t kMotion = 0x82401000;   // stateFlags +12; transforms +120, +204, +640, +724
constexpr uint32_t kVector = 0x82402000;
// Some of the entries copy this word into the node's +40 and others leave +40 alone. The tests use
// it to tell the two groups apart.
constexpr uint32_t kStampWord = 0x82CA6588;
constexpr uint32_t kOne = 0x82005388;

// The fixture builds one node whose global and local transforms are identities and which has no
// object until a test gives it one. A translation read back afterwards is thus the sum of the
// moves made.
class NodePlacementTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOne, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kStampWord, 0x55);
    PlantU32(kNode + 32, kLocal);
    PlantU32(kNode + 36, kGlobal);
    PlantIdentity(kGlobal);
    PlantIdentity(kLocal);
    // The double notes which node was to have its local transform derived and computes nothing, so
    // the tests check the request and not its result.
    RegisterDouble<void(uint32_t)>(0x822F7558, [this](uint32_t n) { derived_.push_back(n); });
  }
  void PlantIdentity(uint32_t t) {
    PlantU32(t, 1);
    // Every fifth of the 16 floats is on the diagonal: 0, 5, 10 and 15. Floats 12 to 14 are the
    // translation, which puts it at 4 + 48 = +52, and float 15 is the homogeneous one at +64.
    for (int k = 0; k < 16; ++k) PlantFloat(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    for (int k = 0; k < 4; ++k) PlantFloat(t + 68 + 4 * k, 1.0f);
  }
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  // The offsets are those of a transform. A bare position of three floats can be read as well by
  // passing its address less 52.
  std::vector<float> Translation(uint32_t t) {
    return {ReadFloat(t + 52), ReadFloat(t + 56), ReadFloat(t + 60)};
  }
  // Gives the node an object with a motion record of the flags.
  void GiveMotionRecord(uint32_t flags) {
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    // The motion record is reached through two steps, from the object to its cell and from the
    // cell to the record, so a zero in the object's +8 takes the record away.
    PlantU32(kObject + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kMotion + 12, flags);
    // All four stored transforms go back to identities, so a case in a loop does not see the moves
    // of the one before.
    for (uint32_t t : {120u, 204u, 640u, 724u}) PlantIdentity(kMotion + t);
  }
  std::vector<uint32_t> derived_;
};

TEST_F(NodePlacementTest, MovingAnIdentityGlobalGivesATranslationWithTheHomogeneousOne) {
  PlantVector(kVector, 1.5f, -2.0f, 3.0f);
  PlantFloat(kGlobal + 64, 7.0f);  // rewritten with the image's 1.0
  animation::kMoveNodeGlobalBy(kNode, kVector);
  // The kind goes from 1, the identity, to 2, a translation. Left at 1, it would still declare an
  // identity although the translation is no longer zero.
  EXPECT_EQ(ReadU32(kGlobal), 2u);
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{1.5f, -2.0f, 3.0f}));
  EXPECT_EQ(ReadFloat(kGlobal + 64), 1.0f);
  EXPECT_EQ(ReadU32(kNode + 40), 0x55u);
  EXPECT_EQ(derived_, std::vector<uint32_t>{kNode});
}

TEST_F(NodePlacementTest, SettingTheWorldPositionAndMovingByItDoNotStamp) {
  PlantVector(kVector, 4.0f, 5.0f, 6.0f);
  animation::kSetNodeWorldPosition(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(ReadU32(kGlobal), 2u);
  // The same vector is added to the position just set, so x goes from 4 to 8. The set before it
  // had replaced the translation.
  animation::kMoveNodeBy(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{8.0f, 10.0f, 12.0f}));
  EXPECT_EQ(ReadU32(kNode + 40), 0u);
  EXPECT_EQ(derived_.size(), 2u);
}

// The offsets in moved are looked up one by one, so their order in a case has no effect.
struct ObjectMoveCase {
  const char* name;
  uint32_t flags;
  std::vector<uint32_t> moved;  // stored transforms moved (offsets)
};

TEST_F(NodePlacementTest, AnObjectMoveCarriesTheStoredTransformsItsFlagsAllow) {
  const ObjectMoveCase cases[] = {
      {"full record", 0x4, {204, 120, 640, 724}},
      {"small record", 0x1, {204, 120}},
      {"ignores outside changes", 0x84, {}},
  };
  for (const ObjectMoveCase& c : cases) {
    // The node itself moves in each case, also when its record does not, so its transform has to
    // be reset for the check on x to hold.
    PlantIdentity(kGlobal);
    GiveMotionRecord(c.flags);
    PlantVector(kVector, 1.0f, 0.0f, 0.0f);
    animation::kMoveNodeOrObjectBy(kNode, kVector);
    EXPECT_EQ(Translation(kGlobal)[0], 1.0f) << c.name;
    for (uint32_t t : {120u, 204u, 640u, 724u}) {
      // Flag 0x4 moves all four transforms and flag 0x1 just those at 204 and 120. Adding 0x80 to
      // 0x4 keeps all of them where they are.
      const bool expect = std::find(c.moved.begin(), c.moved.end(), t) != c.moved.end();
      EXPECT_EQ(ReadFloat(kMotion + t + 52), expect ? 1.0f : 0.0f) << c.name << " +" << t;
      EXPECT_EQ(ReadU32(kMotion + t), expect ? 2u : 1u) << c.name << " +" << t;
    }
  }
}

TEST_F(NodePlacementTest, ANodeWithoutAMotionCellMovesAlone) {
  // The object's +8 is left at zero, so there is no cell to follow and the move ends with the
  // node.
  PlantU32(kNode + 4, kObject);  // an object without a cell
  PlantVector(kVector, 0.0f, 2.0f, 0.0f);
  animation::kTranslateObjectNode(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal)[1], 2.0f);
  EXPECT_EQ(ReadU32(kNode + 40), 0x55u);
  PlantU32(kNode + 4, 0);  // no object at all
  // The second move adds to the first, 2 + 2 = 4, so a node without an object takes the same path.
  animation::kMoveNodeOrObjectBy(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal)[1], 4.0f);
}

TEST_F(NodePlacementTest, PlacingAnObjectLeavesItsCurrentMotionTranslationAtThePosition) {
  GiveMotionRecord(0x4);
  PlantU32(kMotion + 204, 2);
  PlantVector(kMotion + 204 + 52, 1.0f, 1.0f, 1.0f);  // current at (1, 1, 1)
  PlantVector(kVector, 5.0f, 6.0f, 7.0f);
  // A value other than the stamp is planted, so that a stamp written by mistake would show as
  // 0x55.
  PlantU32(kNode + 40, 3);
  // The node is placed at the position, and the record is moved by the difference from its current
  // translation at +204: (5, 6, 7) - (1, 1, 1) = (4, 5, 6). That brings +204 to the position,
  // while +120, which was at the origin, ends at (4, 5, 6).
  animation::kPlaceNodeOrObjectAt(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal), (std::vector<float>{5.0f, 6.0f, 7.0f}));
  EXPECT_EQ(ReadU32(kNode + 40), 3u);  // not stamped
  EXPECT_EQ(Translation(kMotion + 204), (std::vector<float>{5.0f, 6.0f, 7.0f}));
  EXPECT_EQ(Translation(kMotion + 120), (std::vector<float>{4.0f, 5.0f, 6.0f}));  // same delta
}

TEST_F(NodePlacementTest, MotionRecordRoutinesReadThePositionAndAxesNotTheNodeArgument) {
  GiveMotionRecord(0x4);
  std::vector<uint32_t> axes_set;
  // The double checks that the three axis addresses arrive unchanged and notes the offset of each
  // stored transform, which also fixes the order in which they are handled.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82220AB8, [&](uint32_t t, uint32_t x, uint32_t y, uint32_t z) {
        EXPECT_EQ(x, 0x82403000u);
        EXPECT_EQ(y, 0x82403010u);
        EXPECT_EQ(z, 0x82403020u);
        axes_set.push_back(t - kMotion);
      });
  // The node argument is an address at which nothing was planted. The results below depend on the
  // record and the vectors alone.
  animation::kSetMotionRecordAxes(kMotion, 0xDEADBEE0, 0x82403000, 0x82403010, 0x82403020);
  EXPECT_EQ(axes_set, (std::vector<uint32_t>{204, 120, 640, 724}));
  PlantVector(kVector, 2.0f, 0.0f, 0.0f);
  // The axes double changed no memory, so the record is still at the origin and the move to x = 2
  // shifts each transform by 2.
  animation::kMoveMotionRecordTo(kMotion, 0xDEADBEE0, kVector);
  EXPECT_EQ(Translation(kMotion + 204)[0], 2.0f);
  EXPECT_EQ(Translation(kMotion + 724)[0], 2.0f);
}

TEST_F(NodePlacementTest, TransformingAnObjectNodeTransformsItsMotionRecordToo) {
  GiveMotionRecord(0x1);
  const uint32_t move = 0x82404000;
  PlantIdentity(move);
  PlantU32(move, 2);
  PlantVector(move + 52, 0.0f, 0.0f, 3.0f);
  animation::kTransformObjectNode(kNode, move);
  EXPECT_EQ(Translation(kGlobal)[2], 3.0f);
  EXPECT_EQ(Translation(kMotion + 204)[2], 3.0f);
  EXPECT_EQ(Translation(kMotion + 120)[2], 3.0f);
  EXPECT_EQ(ReadU32(kNode + 40), 0x55u);
  // With the cell gone, the second transform takes the node from 3 to 6 while the record stays at
  // 3.
  PlantU32(kObject + 8, 0);  // no cell: the node only
  animation::kTransformObjectNode(kNode, move);
  EXPECT_EQ(Translation(kGlobal)[2], 6.0f);
  EXPECT_EQ(Translation(kMotion + 204)[2], 3.0f);
}

TEST_F(NodePlacementTest, PositionRecordsAreStoredInTheirReferenceNodesSpace) {
  const uint32_t record = 0x82405000;  // three floats, +16 the reference node
  PlantVector(record, 1.0f, 2.0f, 3.0f);
  PlantVector(kVector, 1.0f, 1.0f, 1.0f);
  // The record has no reference node yet, its +16 being zero, so the world vector is added as it
  // stands.
  animation::kMovePositionRecordBy(record, kVector);  // world space
  EXPECT_EQ(Translation(record - 52), (std::vector<float>{2.0f, 3.0f, 4.0f}));
  PlantU32(kGlobal, 2);
  PlantVector(kGlobal + 52, 10.0f, 0.0f, 0.0f);
  PlantU32(record + 16, kNode);
  PlantVector(kVector, 11.0f, 2.0f, 3.0f);
  // The reference node stands at x = 10, so the world position (11, 2, 3) is stored as (1, 2, 3)
  // in its space. Its local transform plays no part in this.
  animation::kSetPositionRecordWorld(record, kVector);
  EXPECT_EQ(Translation(record - 52), (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

// ---- Distances to the viewers

constexpr uint32_t kState = 0x82406000;   // +380 near, +384 animate, +388 deform distance
// The viewer is a scene node like the others, with its global transform at +36, and the distance
// is taken between the two global translations.
constexpr uint32_t kViewer = 0x82407000;  // a view slot's object node
constexpr uint32_t kViewerGlobal = 0x82407100;
constexpr uint32_t kViewCount = 0x82C062F4;
constexpr uint32_t kFar = 0x820092CC;

// The limits belong to the animation state, which is reached from the node through its object, so
// the setup links all three. The tested node stays at the origin, and the viewer's x is then the
// distance.
class ViewDistanceTest : public NodePlacementTest {
 protected:
  void SetUp() override {
    NodePlacementTest::SetUp();
    PlantU32(kNode + 4, kObject);
    PlantU32(kObject, kState);
    PlantU32(kViewer + 36, kViewerGlobal);
    PlantIdentity(kViewerGlobal);
    PlantFloat(kFar, 1000.0f);
    // Slot 1 holds the viewer and any other slot is empty, so the search for the nearest viewer
    // has to pass over a zero.
    RegisterDouble<uint32_t(uint32_t)>(0x8211D7F8,
                                       [](uint32_t slot) { return slot == 1 ? kViewer : 0u; });
  }
};

TEST_F(ViewDistanceTest, WithoutViewsTheLimitIsComparedWithTheFarDistance) {
  PlantU8(kViewCount, 0);
  // With no views the distance counts as the planted 1000, so a limit of 1000.5 is above it and
  // one of 999 is not.
  PlantFloat(kState + 384, 1000.5f);
  PlantFloat(kState + 388, 999.0f);
  EXPECT_EQ(animation::kIsWithinAnimateDistance(kNode), 1u);
  EXPECT_EQ(animation::kIsWithinDeformDistance(kNode), 0u);
}

// The limit must be greater than the distance: 5.5 against 5 passes, 5 against 5 does not, and at
// the same place a limit of 0 fails too. Any comparison with NaN is false, so a NaN limit counts
// as out of range.
struct DistanceCase {
  const char* name;
  float limit;
  float viewer_x;  // the object stands at the origin
  uint32_t expect;
};

TEST_F(ViewDistanceTest, TheNearestViewerAgainstEachLimit) {
  PlantU8(kViewCount, 2);  // slot 0 empty, slot 1 the viewer
  const DistanceCase cases[] = {
      {"same place, limit 0 (strict)", 0.0f, 0.0f, 0},
      {"limit above the distance", 5.5f, 5.0f, 1},
      {"limit equal to the distance", 5.0f, 5.0f, 0},
      {"NaN limit", std::numeric_limits<float>::quiet_NaN(), 5.0f, 0},
  };
  for (const DistanceCase& c : cases) {
    PlantFloat(kViewerGlobal + 52, c.viewer_x);
    // All three limits get the same value, so one expected result serves for the three tests.
    for (uint32_t offset : {380u, 384u, 388u}) PlantFloat(kState + offset, c.limit);
    EXPECT_EQ(animation::kIsWithinAnimateDistance(kNode), c.expect) << c.name;
    EXPECT_EQ(animation::kIsWithinDeformDistance(kNode), c.expect) << c.name;
    EXPECT_EQ(animation::kIsObjectAnimationNear(kNode), c.expect) << c.name;
  }
}

// The viewer is 5 away and the limits are 6, 4 and 6, so a test that read its neighbour's limit at
// +384 would give the opposite answer. IsInViewRange agrees with the animate test.
TEST_F(ViewDistanceTest, EachTestReadsItsOwnLimit) {
  PlantU8(kViewCount, 2);
  PlantFloat(kViewerGlobal + 52, 5.0f);
  PlantFloat(kState + 380, 6.0f);
  PlantFloat(kState + 384, 4.0f);
  PlantFloat(kState + 388, 6.0f);
  EXPECT_EQ(animation::kIsObjectAnimationNear(kNode), 1u);
  EXPECT_EQ(animation::kIsWithinAnimateDistance(kNode), 0u);
  EXPECT_EQ(animation::IsInViewRange(kNode), 0u);
  EXPECT_EQ(animation::kIsWithinDeformDistance(kNode), 1u);
  // Without a state there is no limit to read, and the answer is that the node is out of range.
  PlantU32(kObject, 0);  // an object without an animation state
  EXPECT_EQ(animation::kIsWithinDeformDistance(kNode), 0u);
}

// ---- Vector routines

TEST_F(NodePlacementTest, TheZeroTestTakesBothZerosAndNoDenormal) {
  EXPECT_EQ(animation::kIsFloatZero(0.0f), 1u);
  EXPECT_EQ(animation::kIsFloatZero(-0.0f), 1u);
  // The bit pattern 1 is the smallest positive float. It would be taken for zero if denormals were
  // flushed before the comparison.
  EXPECT_EQ(animation::kIsFloatZero(std::bit_cast<float>(1u)), 0u);
  EXPECT_EQ(animation::kIsFloatZero(1.0f), 0u);
}

TEST_F(NodePlacementTest, InverseLengthOfAZeroVectorIsInfinite) {
  PlantVector(kVector, 0.0f, 3.0f, 4.0f);
  // The length is the root of 9 + 16, which is 5, and its inverse is 0.2. For the zero vector
  // below, the division by zero gives infinity, so a caller has to expect a result that is not
  // finite.
  EXPECT_EQ(animation::kInverseLength(kVector), 0.2f);
  PlantVector(kVector, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(animation::kInverseLength(kVector), std::numeric_limits<float>::infinity());
}

TEST_F(NodePlacementTest, OrthonormalisedRowsKeepTheLengthOfTheCrossProducts) {
  const uint32_t rows = 0x82408000;
  PlantVector(rows, 2.0f, 0.0f, 0.0f);
  PlantVector(rows + 16, 1.0f, 3.0f, 0.0f);
  // The fourth word of a row is not an input: this 9 is replaced by 1, as are the fourth words of
  // the other two rows.
  PlantFloat(rows + 12, 9.0f);
  animation::kOrthonormaliseRows(rows);
  // Row 0 becomes (1, 0, 0) and row 1 is scaled by 1 / sqrt(10). Row 2 is their cross product, (0,
  // 0, 3 / sqrt(10)), about 0.949 long, and row 1 is rebuilt as row 2 times row 0, (0, 3 /
  // sqrt(10), 0). Neither product is brought back to length 1.
  const float k = 1.0f / std::sqrt(10.0f);
  const float third = 3.0f * k;
  EXPECT_EQ(ReadFloat(rows + 0), 1.0f);
  EXPECT_EQ(ReadFloat(rows + 4), 0.0f);
  EXPECT_EQ(ReadFloat(rows + 12), 1.0f);
  EXPECT_FLOAT_EQ(ReadFloat(rows + 40), third);
  EXPECT_EQ(ReadFloat(rows + 32), 0.0f);
  EXPECT_FLOAT_EQ(ReadFloat(rows + 20), third);
  EXPECT_EQ(ReadFloat(rows + 16), 0.0f);
  EXPECT_EQ(ReadFloat(rows + 44), 1.0f);
  EXPECT_EQ(ReadFloat(rows + 28), 1.0f);
}

TEST_F(NodePlacementTest, OtherNamesReachTheSameEntries) {
  // These checks run at compile time and tie each name to its entry address. Two names may share
  // one, as kTranslateObjectNode and kApplyNodeVectorEvent do.
  static_assert(animation::kTranslateSceneNode.kAddress == 0x8213AE38);
  static_assert(animation::kTranslateObjectNode.kAddress == 0x8213B500);
  static_assert(animation::kTranslatePositionRecord.kAddress == 0x8213AF10);
  static_assert(animation::kStoreRelativePosition.kAddress == 0x8213ACA8);
  static_assert(animation::kPlaceNodeTransform.kAddress == 0x8213B518);
  static_assert(animation::kApplyNodeVectorEvent.kAddress == 0x8213B500);
  static_assert(animation::kPlaceNodeAtPosition.kAddress == 0x8213B7E0);
  static_assert(animation::kPlaceFreeNodeTransform.kAddress == 0x8213B4A0);
  static_assert(animation::kPlaceLinkedNodeVector.kAddress == 0x8213B2A8);
  static_assert(animation::kPlaceFreeNodeVector.kAddress == 0x8213B3E8);
  static_assert(animation::kPlaceLinkedNodeAtPosition.kAddress == 0x8213B760);
  static_assert(animation::kPlaceLinkedNodeByPose.kAddress == 0x8213AD80);
  static_assert(animation::kPlaceFreeNodeByPose.kAddress == 0x8213ADE8);
  static_assert(animation::kApplyTransformToHolder.kAddress == 0x8213A7C0);
  static_assert(animation::kMotionOrientTransforms.kAddress == 0x8213A728);
  static_assert(animation::kRefreshNodePlacement.kAddress == 0x8213B938);
  static_assert(animation::kRefreshHolderPlacement.kAddress == 0x8213B7F8);
  static_assert(animation::kRegisterFramePosition.kAddress == 0x8213A2D8);
  static_assert(animation::kFindRegisteredRecord.kAddress == 0x8213A698);
  PlantVector(kVector, 1.0f, 0.0f, 0.0f);
  animation::kTranslateSceneNode(kNode, kVector);
  // The same entry is called by its bare address, so the two moves of 1 add up to 2.
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x8213AE38, kNode, kVector);
  EXPECT_EQ(Translation(kGlobal)[0], 2.0f);
  // The free node placement by its address and through the dispatcher.
  animation::kPlaceFreeNodeAt(kNode, kVector);
  const std::vector<float> by_address = Translation(kGlobal);
  // The transform is reset between the two calls, so that the equality below cannot come from what
  // the first call left behind. The node has no object here, which is why the dispatcher ends up
  // at the free placement.
  PlantIdentity(kGlobal);
  animation::kPlaceNodeAtPosition(kNode, kVector);
  EXPECT_EQ(Translation(kGlobal), by_address);
  // The axes routine by the scene driver's plain name and by its entry.
  const uint32_t axes = 0x82409000;
  // The three axes are 12 bytes apart, without padding, and describe a quarter turn about z. No
  // row equals that of an identity except the last, so axes that were not written would show.
  PlantVector(axes, 0.0f, 1.0f, 0.0f);
  PlantVector(axes + 12, -1.0f, 0.0f, 0.0f);
  PlantVector(axes + 24, 0.0f, 0.0f, 1.0f);
  PlantIdentity(kGlobal);
  animation::SetNodeAxes(kNode, axes, axes + 12, axes + 24);
  // The whole 84 bytes are compared, so the kind word and the floats after the matrix have to
  // agree as well.
  const std::vector<uint8_t> by_name = ReadBytes(kGlobal, 84);
  PlantIdentity(kGlobal);
  animation::kSetNodeGlobalAxes(kNode, axes, axes + 12, axes + 24);
  EXPECT_EQ(ReadBytes(kGlobal, 84), by_name);
  EXPECT_EQ(ReadFloat(kGlobal + 8), 1.0f);  // row 0 = (0, 1, 0)
}

}  // namespace
}  // namespace tavo::test
