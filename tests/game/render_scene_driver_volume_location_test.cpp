// Volumes and which volume holds a point: construction and accessors, the box test on faces and
// corners, the full search by category, priority and distance, the incremental update through
// neighbours, and a level-data child chain that loops.
#include <cmath>

#include "render_scene_driver_volume_fixture.h"
#include "script/errors/errors_api.h"

namespace tavo::render::scene_driver::test {
namespace {

using VolumeRecordTest = VolumeTest;

TEST_F(VolumeRecordTest, NewVolumeIsUnsetPrimaryAndUndetermined) {
  const uint32_t v = CreateVolume().address();
  ASSERT_EQ(allocations_, (std::vector<Allocation>{{416, 0}}));
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(v + kMin + 4 * k), kUnsetMin);
    EXPECT_EQ(ReadFloat(v + kMax + 4 * k), kUnsetMax);
  }
  EXPECT_EQ(ReadU8(v + kPriority), 64);
  EXPECT_EQ(ReadU8(v + kCategory), 0);
  EXPECT_EQ(ReadU8(v + kState), 0xFF);
  EXPECT_EQ(ReadU8(v + kRequested), 0xFF);
  EXPECT_EQ(ReadU8(v + kInList), 0);
  EXPECT_EQ(ReadU32(v + kWord408), 0xFFFFFFFFu);
  EXPECT_EQ(ReadFloat(v + kViewCull), 0.0f);
  for (uint32_t offset = 0; offset < 96; offset += 4)
    EXPECT_EQ(ReadU32(v + offset), 0u) << offset;
}

TEST_F(VolumeRecordTest, AccessorsReadTheirFieldsUnsigned) {
  const uint32_t root = PlantNode(0, 1, 0);
  const uint32_t node = PlantVolumeNode(root, {0, 0, 0}, {1, 1, 1});
  const uint32_t last = PlantVolumeNode(root, {0, 0, 0}, {1, 1, 1});
  const uint32_t v = VolumeOf(node);
  PlantU8(v + kCategory, 0x80);
  EXPECT_EQ(GetVolumeCategory(SceneNodePtr(node)), 128u);
  EXPECT_EQ(kGetVolumeCategory(SceneNodePtr(node)), 128u);
  SetVolumeUserByte(SceneNodePtr(node), 0x1FF);
  EXPECT_EQ(ReadU8(v + kUserByte), 0xFF);
  EXPECT_EQ(GetVolumeUserByte(SceneNodePtr(node)), 0xFFu);
  PlantU8(v + kPriority, 0xC0);
  EXPECT_EQ(GetVolumePriority(VolumePtr(v)), 0xC0u);
  SetVolumeViewCullValue(SceneNodePtr(node), 2.5f);
  EXPECT_EQ(GetVolumeViewCullValue(SceneNodePtr(node)), 2.5f);
  EXPECT_EQ(IsLastSibling(SceneNodePtr(node)), 0u);
  EXPECT_EQ(IsLastSibling(SceneNodePtr(last)), 1u);
  EXPECT_EQ(GetVolumeNodeParent(SceneNodePtr(node)).address(), root);
  PlantList(v, kNeighbours, {last, root});
  EXPECT_EQ(GetVolumeNeighbourCount(SceneNodePtr(node)), 2u);
  EXPECT_EQ(ReadU32(GetVolumeNeighbourHead(SceneNodePtr(node))), last);
  PlantU32(node + kFlags, 0x800);
  EXPECT_EQ(GetNodeForcedDrawBit(SceneNodePtr(node)), 2u);
  PlantU32(node + kFlags, 0x7FF);
  EXPECT_EQ(GetNodeForcedDrawBit(SceneNodePtr(node)), 0u);
}

TEST_F(VolumeRecordTest, HandleSubrecordOnlyForTypeFour) {
  PlantU32(kScratch, 2);
  PlantU32(kScratch + 4, 0x82600000);
  EXPECT_EQ(GetHandleSubrecord(kScratch), 0u);
  PlantU32(kScratch, 4);
  EXPECT_EQ(GetHandleSubrecord(kScratch), 0x82600000u + 133);
}

TEST_F(VolumeRecordTest, BoundsCopiesAndModuleNumberOnce) {
  const uint32_t v = Take(kVolumeSize);
  PlantVec(v + kMin, {1, 2, 3});
  PlantVec(v + kMax, {4, 5, 6});
  kGetVolumeBoundsMin(v, kScratch);
  kGetVolumeBoundsMax(v, kScratch + 12);
  EXPECT_EQ(ReadFloat(kScratch + 8), 3.0f);
  EXPECT_EQ(ReadFloat(kScratch + 12), 4.0f);
  EXPECT_EQ(GetVolumeMaxCornerAddress(VolumePtr(v)).address(), v + kMax);
  int calls = 0;
  RegisterDouble(script::errors::kInitErrorRecords,
                 [&] { return static_cast<uint8_t>(5 + calls++); });
  PlantU8(kModuleByte, 0xFF);
  kInitVolumeModuleNumber();
  kInitVolumeModuleNumber();
  EXPECT_EQ(ReadU8(kModuleByte), 5);
  EXPECT_EQ(calls, 1);
}

// ---- PointInVolume ---------------------------------------------------------------------------

struct PointCase {
  Vec point;
  uint32_t inside;
};

class PointInVolumeTest : public VolumeTest, public ::testing::WithParamInterface<PointCase> {};

TEST_P(PointInVolumeTest, FacesAndCornersAreInside) {
  const uint32_t v = Take(kVolumeSize);
  PlantVec(v + kMin, {0, 0, 0});
  PlantVec(v + kMax, {2, 4, 6});
  PlantVec(kScratch, GetParam().point);
  EXPECT_EQ(kPointInVolume(kScratch, v), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointInVolumeTest,
    ::testing::Values(PointCase{{1, 2, 3}, 1}, PointCase{{0, 0, 0}, 1}, PointCase{{2, 4, 6}, 1},
                      PointCase{{2, 1, 1}, 1}, PointCase{{1, 4, 1}, 1}, PointCase{{1, 1, 0}, 1},
                      PointCase{{-0.001f, 1, 1}, 0}, PointCase{{2.001f, 1, 1}, 0},
                      PointCase{{1, 4.001f, 1}, 0}, PointCase{{1, 1, -1}, 0},
                      PointCase{{NAN, NAN, NAN}, 1}, PointCase{{NAN, 5, 1}, 0}));

// ---- FindVolumeForPoint ------------------------------------------------------------------------

class FindVolumeTest : public VolumeTest {
 protected:
  uint32_t Find(Vec p) {
    PlantVec(kScratch, p);
    return kFindVolumeForPoint(root_, kScratch);
  }
  void SetUp() override {
    VolumeTest::SetUp();
    root_ = PlantNode(0, 1, 0);
  }
  uint32_t root_ = 0;
};

TEST_F(FindVolumeTest, HigherPriorityWinsOverNearerCentre) {
  const uint32_t near = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2}, 64);
  const uint32_t far = PlantVolumeNode(root_, {0, 0, 0}, {10, 10, 10}, 65);
  (void)near;
  EXPECT_EQ(Find({1, 1, 1}), far);
}

TEST_F(FindVolumeTest, EqualPriorityNearestCentreThenEarlierChild) {
  const uint32_t a = PlantVolumeNode(root_, {0, 0, 0}, {10, 10, 10});
  const uint32_t b = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2});
  const uint32_t c = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2});
  EXPECT_EQ(Find({1, 1, 1}), b);
  (void)a;
  (void)c;
}

TEST_F(FindVolumeTest, PrimaryWinsOverSecondaryOfHigherPriority) {
  PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2}, 100, 1);
  const uint32_t primary = PlantVolumeNode(root_, {0, 0, 0}, {9, 9, 9}, 10, 0);
  EXPECT_EQ(Find({1, 1, 1}), primary);
}

TEST_F(FindVolumeTest, SecondaryWhenNoPrimaryHolds) {
  const uint32_t secondary = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2}, 64, 3);
  PlantVolumeNode(root_, {5, 5, 5}, {9, 9, 9});
  EXPECT_EQ(Find({1, 1, 1}), secondary);
}

TEST_F(FindVolumeTest, NoneHoldsOrOnlyNegativePriorityGivesLastChild) {
  PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2}, -5);
  const uint32_t last = PlantVolumeNode(root_, {5, 5, 5}, {9, 9, 9});
  EXPECT_EQ(Find({1, 1, 1}), last);
  EXPECT_EQ(Find({20, 20, 20}), last);
}

// A child without a volume (a level's volume node whose volume was left out) is never the
// result, not even as the last child: the last child with a volume, or 0 when none has one.
TEST_F(FindVolumeTest, AChildWithoutAVolumeIsNeverTheResult) {
  const uint32_t holding = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2});
  PlantNode(root_, 1, 0);
  EXPECT_EQ(Find({1, 1, 1}), holding);
  EXPECT_EQ(Find({20, 20, 20}), holding);
  const uint32_t bare_root = PlantNode(0, 1, 0);
  PlantNode(bare_root, 1, 0);
  PlantNode(bare_root, 4, 0);
  PlantVec(kScratch, {1, 1, 1});
  EXPECT_EQ(kFindVolumeForPoint(bare_root, kScratch), 0u);
}

TEST_F(FindVolumeTest, NoChildrenGivesZero) {
  EXPECT_EQ(Find({1, 1, 1}), 0u);
}

// A level without a volume root hands over no parent: nothing holds the point.
TEST_F(FindVolumeTest, NoParentGivesZero) {
  PlantVec(kScratch, {1, 1, 1});
  EXPECT_EQ(kFindVolumeForPoint(0, kScratch), 0u);
}

// Priority 0 is chosen only while the distance is below the unset minimum.
TEST_F(FindVolumeTest, PriorityZeroChosenByDistance) {
  const uint32_t zero = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2}, 0);
  PlantVolumeNode(root_, {5, 5, 5}, {9, 9, 9});
  EXPECT_EQ(Find({1, 1, 1}), zero);
}

// The best distance starts at the unset minimum itself: with it planted at 3, a priority-0 volume
// whose centre lies sqrt(75) away is not chosen, one sqrt(3) away is.
TEST_F(FindVolumeTest, PriorityZeroDistanceStartsAtTheUnsetMinimum) {
  PlantFloat(kUnsetMinAddress, 3.0f);
  const uint32_t zero = PlantVolumeNode(root_, {0, 0, 0}, {10, 10, 10}, 0);
  const uint32_t last = PlantVolumeNode(root_, {20, 20, 20}, {30, 30, 30});
  EXPECT_EQ(Find({0, 0, 0}), last);
  EXPECT_EQ(Find({4, 4, 4}), zero);
}

// A sibling chain that comes back on itself ends after a bounded walk.
TEST_F(FindVolumeTest, LoopingChildChainEnds) {
  const uint32_t a = PlantVolumeNode(root_, {0, 0, 0}, {2, 2, 2});
  const uint32_t b = PlantVolumeNode(root_, {5, 5, 5}, {9, 9, 9});
  PlantU32(b + kNextSibling, a);
  EXPECT_EQ(Find({1, 1, 1}), a);
}

// ---- UpdateVolumeOfPoint
// -------------------------------------------------------------------------

class TrackVolumeTest : public FindVolumeTest {
 protected:
  void Track(uint32_t slot_node, Vec p) {
    PlantU32(kScratch + 0x100, slot_node);
    PlantVec(kScratch, p);
    kUpdateVolumeOfPoint(Vec3Ptr(kScratch + 0x40), Vec3Ptr(kScratch),
                         vdk::GuestPtr<vdk::be_u32>(kScratch + 0x100));
  }
  uint32_t Slot() const { return ReadU32(kScratch + 0x100); }
};

TEST_F(TrackVolumeTest, SameOrLowerPriorityNeighbourDoesNotTakeThePoint) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t same = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t higher = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 70);
  PlantList(VolumeOf(current), kNeighbours, {same, higher});
  Track(current, {1, 1, 1});
  EXPECT_EQ(Slot(), current);
}

TEST_F(TrackVolumeTest, HigherPriorityPrimaryNeighbourTakesThePoint) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t secondary = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 90, 1);
  const uint32_t higher = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 80);
  PlantList(VolumeOf(current), kNeighbours, {secondary, higher});
  Track(current, {1, 1, 1});
  EXPECT_EQ(Slot(), higher);
}

TEST_F(TrackVolumeTest, LeavingIntoAPrimaryNeighbourMovesWithoutSearch) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  // A higher-priority volume the full search would pick, not a neighbour.
  PlantVolumeNode(root_, {4, 0, 0}, {9, 4, 4}, 120);
  const uint32_t neighbour = PlantVolumeNode(root_, {4, 0, 0}, {8, 4, 4}, 10);
  PlantList(VolumeOf(current), kNeighbours, {neighbour});
  Track(current, {6, 1, 1});
  EXPECT_EQ(Slot(), neighbour);
}

TEST_F(TrackVolumeTest, LeavingWithoutNeighbourSearchesTheParent) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t other = PlantVolumeNode(root_, {4, 0, 0}, {9, 4, 4}, 64);
  Track(current, {6, 1, 1});
  EXPECT_EQ(Slot(), other);
}

TEST_F(TrackVolumeTest, SecondaryVolumeLooksAtNeighboursEvenWhenInside) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64, 1);
  const uint32_t low = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 1);
  PlantList(VolumeOf(current), kNeighbours, {low});
  Track(current, {1, 1, 1});
  EXPECT_EQ(Slot(), low);
}

// Leaving into a secondary neighbour does not move there: the full search picks the primary.
TEST_F(TrackVolumeTest, LeavingIntoASecondaryNeighbourSearches) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t secondary = PlantVolumeNode(root_, {4, 0, 0}, {9, 4, 4}, 90, 1);
  const uint32_t primary = PlantVolumeNode(root_, {4, 0, 0}, {9, 4, 4}, 10);
  PlantList(VolumeOf(current), kNeighbours, {secondary});
  Track(current, {6, 1, 1});
  EXPECT_EQ(Slot(), primary);
}

// A volume node without a parent that leaves its volume: the search has no children to visit.
TEST_F(TrackVolumeTest, LeavingAVolumeWithoutParentEmptiesTheSlot) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  PlantU32(current + kParent, 0);
  Track(current, {6, 1, 1});
  EXPECT_EQ(Slot(), 0u);
}

// A neighbour list whose cells loop is walked at most count cells; one whose count is huge is
// still walked a bounded number of steps.
TEST_F(TrackVolumeTest, LoopingNeighbourCellsEnd) {
  const uint32_t current = PlantVolumeNode(root_, {0, 0, 0}, {4, 4, 4}, 64);
  const uint32_t outside = PlantVolumeNode(root_, {10, 10, 10}, {12, 12, 12}, 64);
  PlantList(VolumeOf(current), kNeighbours, {outside});
  const uint32_t cell = ReadU32(VolumeOf(current) + kNeighbours);
  PlantU32(cell + 4, cell);
  PlantU32(VolumeOf(current) + kNeighbourCount, 0xFFFFFFFFu);
  Track(current, {20, 20, 20});
  EXPECT_EQ(Slot(), outside);  // the full search's last child
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
