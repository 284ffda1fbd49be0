// The lighting's shadow test: the early answers, the source point by light kind (the light's
// position, the directional source against the level box, the beam source on its sphere), the
// segment cast through the volumes that list the light, the blocking entries, the level box and
// the volume light lists walked by their count.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class ShadowTest : public LightingTest {
 protected:
  static constexpr uint32_t kPoint = 0x82290000;
  static constexpr uint32_t kSource = 0x82290010;
  static constexpr uint32_t kBounds = 0x82B7E020;  // max corner, min corner +12, flag +24

  void SetUp() override {
    LightingTest::SetUp();
    PlantMesh({{1, 2, 3}}, {{0, 0, 1}}, 1);
  }
  LightSetup MakeLight(uint16_t kind) const {
    LightSetup setup;
    setup.kind = kind;
    setup.casts_shadows = 1;
    setup.transform = TranslationTransform({0, 0, -5});
    return setup;
  }
  uint32_t Reaching(uint32_t shadow_switch = 1) {
    return IsLightReachingPoint(L(), Mesh(), Vector3Ptr(kPositions), Context(), shadow_switch);
  }
  // A second volume node after the first, with its own volume and light list.
  void PlantSecondVolume(uint32_t light) {
    constexpr uint32_t node = 0x82281100, volume = 0x82281200, cell = 0x82281400;
    PlantU32(kVolumeNode + 20, node);
    PlantU32(node + 0, 4);
    PlantU32(node + 4, volume);
    PlantU32(node + 20, 0);
    PlantU32(volume + 24, cell);
    PlantU32(volume + 32, 1);
    PlantU32(cell, light);
    PlantU32(cell + 4, 0);
  }
  // The level's two volumes, both listing the light, with boxes (-1, -2, -3)..(1, 2, 3) and
  // (-5, 0, 0)..(0, 5, 0).
  void PlantTwoBoundedVolumes() {
    PlantShadowingLevel(kLight, false);
    PlantVector(kVolume + 96, {-1, -2, -3});
    PlantVector(kVolume + 108, {1, 2, 3});
    PlantSecondVolume(kLight);
    PlantVector(0x82281200 + 96, {-5, 0, 0});
    PlantVector(0x82281200 + 108, {0, 5, 0});
  }
};

TEST_F(ShadowTest, SwitchesOffBeforeAnyWork) {
  PlantLight(kLight, MakeLight(2));
  PlantShadowingLevel(kLight, true);
  EXPECT_EQ(Reaching(0), 1u);
  PlantU32(kLight + 268, 0);  // the light casts no shadows
  EXPECT_EQ(Reaching(), 1u);
  PlantU32(kLight + 268, 1);
  PlantU32(kMesh + 44, 0);  // the mesh receives none
  EXPECT_EQ(Reaching(), 1u);
  EXPECT_TRUE(segments_.empty());
  PlantU32(kMesh + 44, 1);
  EXPECT_EQ(Reaching(), 0u);  // now it is shadowed
}

TEST_F(ShadowTest, PointLikeKindsCastFromThePositionTowardsTheWorldPoint) {
  for (uint16_t kind : {0, 2, 3, 4, 5, 6, 8, 99}) {
    SCOPED_TRACE(kind);
    PlantLight(kLight, MakeLight(kind));
    PlantShadowingLevel(kLight, false);
    PlantTransform(kObjectTransform, TranslationTransform({1, 0, 0}));
    segments_.clear();
    EXPECT_EQ(Reaching(), 1u);
    ASSERT_EQ(segments_.size(), 1u);
    EXPECT_EQ(segments_[0].start, (Vec{0, 0, -5}));
    // (2, 2, 3) - (0, 0, -5) = (2, 2, 8), times 0.99 rounded.
    EXPECT_EQ(segments_[0].delta, (Vec{2 * 0.99f, 2 * 0.99f, 8 * 0.99f}));
    EXPECT_EQ(segments_[0].node, kVolumeNode);
    EXPECT_EQ(segments_[0].mode, 1);
  }
}

TEST_F(ShadowTest, BlockingEntriesAndVolumesThatDoNotListTheLight) {
  PlantLight(kLight, MakeLight(2));
  PlantShadowingLevel(kLight, true);
  PlantU32(kLightCell, kSecondLight);  // the only volume lists another light
  EXPECT_EQ(Reaching(), 1u);
  EXPECT_TRUE(segments_.empty());
  PlantSecondVolume(kLight);  // a second volume lists it
  EXPECT_EQ(Reaching(), 0u);
  ASSERT_EQ(segments_.size(), 1u);
  EXPECT_EQ(segments_[0].node, 0x82281100u);
  PlantU32(kHitEntry, 0);  // the entry does not block
  EXPECT_EQ(Reaching(), 1u);
}

TEST_F(ShadowTest, HitListsAreReadUpToTheirCountAndNeverPastFifty) {
  PlantLight(kLight, MakeLight(2));
  PlantShadowingLevel(kLight, false);
  constexpr uint32_t kBlocker = 0x82280600;
  PlantU32(kBlocker, 7);
  // The query reports count entries, the blocking one at index last.
  uint16_t count = 0, last = 0;
  RegisterDouble(
      scene::kCollectSegmentHitsInSubtree,
      [&](vdk::GuestPtr<Vector3>, vdk::GuestPtr<Vector3>, vdk::GuestPtr<scene::SceneNode>, uint8_t,
          vdk::GuestPtr<vdk::be_u32> hits, vdk::GuestPtr<vdk::be_u16> n) {
        for (uint32_t i = 0; i < 50; ++i)
          PlantU32(hits.address() + 4 * i, i == last ? kBlocker : kHitEntry);
        PlantU16(n.address(), count);
        return 3u;
      });
  struct Case {
    uint16_t count, last;
    uint32_t reaching;
  };
  // A count beyond the 50 entries is read as 50: what lies after them is not read.
  const Case cases[] = {{50, 49, 0}, {49, 49, 1}, {0, 0, 1}, {0xFFFF, 0, 1}, {60, 49, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    count = c.count;
    last = c.last;
    EXPECT_EQ(Reaching(), c.reaching);
  }
}

TEST_F(ShadowTest, DirectionalSourceIsWhereTheRayLeavesTheLevelBox) {
  LightSetup setup = MakeLight(1);
  setup.transform = TranslationTransform({0, 0, -5});  // plane z = -5, axis (0, 0, 1)
  PlantLight(kLight, setup);
  PlantShadowingLevel(kLight, false);
  PlantVector(kVolume + 96, {-10, -10, -2});  // the level box
  PlantVector(kVolume + 108, {10, 10, 20});
  // The point (1, 2, 3): t = 8; the box planes give s1 = 3 - (-2) = 5 and s2 = 3 - 20 < 0, so
  // s = 5 and the source is (1, 2, -2).
  EXPECT_EQ(Reaching(), 1u);
  ASSERT_EQ(segments_.size(), 1u);
  EXPECT_EQ(segments_[0].start, (Vec{1, 2, -2}));
  EXPECT_EQ(ReadU32(kBounds + 24), 1u);  // built once, then kept
  EXPECT_EQ(ReadVector(kBounds + 12), (Vec{-10, -10, -2}));
  EXPECT_EQ(ReadVector(kBounds), (Vec{10, 10, 20}));
  // Moving the volume changes nothing now; a nearer plane (t = 3 < s) takes the source there.
  PlantVector(kVolume + 96, {-10, -10, -100});
  PlantTransform(kObjectTransform, TranslationTransform({0, 0, -5}));  // the point (1, 2, -2)
  EXPECT_EQ(Reaching(), 1u);
  EXPECT_EQ(segments_.back().start, (Vec{1, 2, -5}));
}

TEST_F(ShadowTest, DirectionalSourceEdges) {
  LightSetup setup = MakeLight(1);
  PlantLight(kLight, setup);
  PlantU32(kBounds + 24, 1);  // the box is taken as built: (max, min)
  PlantVector(kBounds, {10, 10, 10});
  PlantVector(kBounds + 12, {-10, -10, -10});
  struct Case {
    Vec point;
    uint32_t result;
    Vec source;
  };
  const Case cases[] = {
      {{1, 2, -5}, 1, {1, 2, -5}},  // on the light's plane: t = 0, s = 0
      {{1, 2, -6}, 0, {0, 0, 0}},   // behind it
      {{1, 2, 3}, 1, {1, 2, -5}},   // t = 8 is nearer than the box (s = 13)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point[2]);
    PlantVector(kPoint, c.point);
    PlantVector(kSource, {7, 7, 7});
    EXPECT_EQ(DirectionalShadowSource(L(), Vector3Ptr(kPoint), Vector3Ptr(kSource)), c.result);
    EXPECT_EQ(ReadVector(kSource), (c.result ? c.source : Vec{7, 7, 7}));
  }
  // A box wholly beyond the point, so that no candidate is positive: s stays the initial bound
  // and t decides.
  PlantVector(kBounds, {20, 20, 20});
  PlantVector(kBounds + 12, {10, 10, 10});
  PlantVector(kPoint, {0, 0, 5});
  EXPECT_EQ(DirectionalShadowSource(L(), Vector3Ptr(kPoint), Vector3Ptr(kSource)), 1u);
  EXPECT_EQ(ReadVector(kSource), (Vec{0, 0, -5}));
}

TEST_F(ShadowTest, BeamSourceIsTheFarPointOfTheSphereOnTheLineAlongTheAxis) {
  LightSetup setup = MakeLight(7);
  setup.outer = 5.0f;  // the beam's radius
  setup.transform = IdentityTransform();
  PlantLight(kLight, setup);
  struct Case {
    Vec point;
    uint32_t result;
    Vec source;
  };
  const Case cases[] = {
      // 3 from the axis at z 1: h = sqrt(25 - 9) = 4, source z = 1 - (1 + 4) = -4.
      {{3, 0, 1}, 1, {3, 0, -4}},
      {{0, 0, 2}, 0, {}},            // on the axis: h2 = 0
      {{5, 0, 0}, 0, {}},            // at the radius
      {{0, -4, 3}, 1, {0, -4, -3}},  // h = 3, source z = 3 - (3 + 3)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point[0]);
    PlantVector(kPoint, c.point);
    PlantVector(kSource, {7, 7, 7});
    EXPECT_EQ(BeamShadowSource(L(), Vector3Ptr(kPoint), Vector3Ptr(kSource)), c.result);
    EXPECT_EQ(ReadVector(kSource), (c.result ? c.source : Vec{7, 7, 7}));
  }
}

TEST_F(ShadowTest, LevelBoxTakesOnlyVolumesWithBounds) {
  PlantTwoBoundedVolumes();
  UpdateLevelLightBounds();
  EXPECT_EQ(ReadVector(kBounds + 12), (Vec{-5, -2, -3}));
  EXPECT_EQ(ReadVector(kBounds), (Vec{1, 5, 3}));
  EXPECT_EQ(ReadU32(kBounds + 24), 0u);  // the caller sets the flag
  // Without bit 0x4 on either node the corners keep their start values.
  PlantU32(kVolumeNode, 0x3);
  PlantU32(0x82281100, 0xFFFFFFFB);
  UpdateLevelLightBounds();
  EXPECT_EQ(ReadVector(kBounds + 12), (Vec{1.0e30f, 1.0e30f, 1.0e30f}));
  EXPECT_EQ(ReadVector(kBounds), (Vec{-1.0e30f, -1.0e30f, -1.0e30f}));
}

TEST_F(ShadowTest, VolumeLightListsAreWalkedByTheirCount) {
  PlantShadowingLevel(kSecondLight, false);
  // Cells: second light, then the light.
  constexpr uint32_t kNextCell = 0x82280410;
  PlantU32(kLightCell + 4, kNextCell);
  PlantU32(kNextCell, kLight);
  PlantU32(kNextCell + 4, 0);
  struct Case {
    uint32_t count_word;
    uint32_t listed;
  };
  const Case cases[] = {{2, 1},          {1, 0}, {0x00010002, 1},  // only the low 16 bits count
                        {0xFFFF0000, 0},                           // low half 0
                        {0x0000FFFF, 0},                           // -1
                        {100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count_word);
    PlantU32(kVolume + 32, c.count_word);
    EXPECT_EQ(VolumeListsLight(L(), NodePtr(kVolumeNode)), c.listed);
    EXPECT_EQ(GetVolumeLightCountWord(NodePtr(kVolumeNode)), c.count_word);
  }
  PlantU32(kVolume + 32, 100);
  // A count past the list's end: the walk stops at the null link.
  EXPECT_EQ(VolumeListsLight(L(0x82200400), NodePtr(kVolumeNode)), 0u);
  EXPECT_EQ(GetVolumeLightListHead(NodePtr(kVolumeNode)), kLightCell);
  EXPECT_EQ(GetVolumeNodeWord(NodePtr(kVolumeNode)), 4u);
  EXPECT_EQ(GetVolumeNodeObject(NodePtr(kVolumeNode)), kVolume);
}

// Volume nodes whose sibling links loop (level data): both walks over them end, each volume
// taken a bounded number of times, with the answers the volumes give.
TEST_F(ShadowTest, ALoopOfVolumeNodesEndsTheWalks) {
  PlantLight(kLight, MakeLight(2));
  PlantTwoBoundedVolumes();
  PlantU32(0x82281100 + 20, kVolumeNode);  // the second volume's next is the first again
  EXPECT_EQ(Reaching(), 1u);
  EXPECT_GE(segments_.size(), 2u);
  EXPECT_LE(segments_.size(), 6u);
  UpdateLevelLightBounds();
  EXPECT_EQ(ReadVector(kBounds + 12), (Vec{-5, -2, -3}));
  EXPECT_EQ(ReadVector(kBounds), (Vec{1, 5, 3}));
  PlantU32(kVolumeNode + 20, kVolumeNode);  // a node that is its own next
  segments_.clear();
  EXPECT_EQ(Reaching(), 1u);
  EXPECT_LE(segments_.size(), 3u);
}

TEST_F(ShadowTest, CastsShadowsWordAndTheEmptyHooks) {
  SetLightCastsShadows(L(), 0xCAFEF00D);
  EXPECT_EQ(ReadU32(kLight + 268), 0xCAFEF00Du);
  EXPECT_EQ(GetLightCastsShadows(L()), 0xCAFEF00Du);
  const std::vector<uint8_t> before = ReadBytes(kLight, 272);
  EmptyLightingHookA();
  EmptyLightingHookB();
  EmptyLightingHookC();
  EXPECT_EQ(ReadBytes(kLight, 272), before);
}

TEST_F(ShadowTest, NoLevelMeansNoVolumes) {
  PlantLight(kLight, MakeLight(2));
  PlantU32(kLevelRootCell, 0);
  EXPECT_EQ(Reaching(), 1u);
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
