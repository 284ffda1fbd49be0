// One view of the level from a start volume: the contents of it and its seam-linked volumes,
// then the objects standing in them.
#include <gtest/gtest.h>

#include "render/context/context_records.h"
#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

using ::testing::ElementsAre;

// Fixture for scenes drawn from volume A, which the tests join to B and C with links as needed.
// Set-up marks all three volumes as seen and gives each one object. Draw then runs the scene from
// A, and the calls it makes land in an event log that the tests read whole or by prefix. The log
// keeps growing over a test, so a second Draw needs it cleared first. Links, members and state
// bytes must be planted before the Draw that should see them.
class VolumeSceneTest : public SceneDriverTest {
 protected:
  void SetUp() override {
    SceneDriverTest::SetUp();
    ThreeVolumes();
    // The outcome is keyed by the guest address of the volume's minimum corner. A value of 1 lets
    // the volume's objects through; a test that sets 0 loses them.
    for (uint32_t node : {a_, b_, c_}) outcomes_[VolumeOf(node) + kVolumeMin] = 1;
    // Only a1 carries the extra 0x40, so its event reads 200040 where b1 and c1 read 200000.
    Members(a_, {ObjectNode("a1", 0x200000 | 0x40)});
    Members(b_, {ObjectNode("b1", 0x200000)});
    Members(c_, {ObjectNode("c1", 0x200000)});
  }
  void Draw(uint32_t flags = 0x200040) {
    DrawVolumeScene(Vec3Ptr(0), ViewPtr(kView), SceneNodePtr(a_), flags);
  }
};

TEST_F(VolumeSceneTest, AVolumeWithoutLinksIsOneContentsDrawAndOneObjectsPass) {
  Draw();
  EXPECT_THAT(Events(), ElementsAre("reset view stack", "disable params", "classify A.min 0",
                                    "fill slots 1", "disable params", "cull float 0",
                                    "distance 0", "object a1 200040 1", "clear lights"));
}

TEST_F(VolumeSceneTest, LinkedVolumesAreDrawnThenTheirObjectsInLinkOrder) {
  Link(a_, b_);
  Link(a_, c_);
  Draw();
  EXPECT_THAT(Events("classify"),
              ElementsAre("classify A.min 0", "classify B.min 0", "classify C.min 0"));
  EXPECT_THAT(Events("object"),
              ElementsAre("object a1 200040 1", "object b1 200000 1", "object c1 200000 1"));
}

TEST_F(VolumeSceneTest, AChainWhoseSecondLinkPointsToItselfHandlesOnlyTheFirst) {
  Link(a_, b_);
  const uint32_t second = Link(a_, c_);
  // The word at offset 8 of a link leads to the next one. Here the second link leads to itself,
  // and the walk leaves it out altogether: c1 is never drawn.
  PlantU32(second + 8, second);
  Draw();
  EXPECT_THAT(Events("object"), ElementsAre("object a1 200040 1", "object b1 200000 1"));
}

TEST_F(VolumeSceneTest, AKindTwoLinkIsDrawnOnlyOnOverride) {
  Link(a_, b_, 2);
  Link(a_, c_);
  Draw();
  EXPECT_THAT(Events("object"), ElementsAre("object a1 200040 1", "object c1 200000 1"));

  // Without this the second expectation would also see the events of the first Draw.
  events_.clear();
  PlantU8(0x82C07D5C, 1);  // the link override of the engine state block
  Draw();
  EXPECT_THAT(Events("object"),
              ElementsAre("object a1 200040 1", "object b1 200000 1", "object c1 200000 1"));
}

TEST_F(VolumeSceneTest, AnUnseenVolumeHasItsContentsCallButNoObjects) {
  Link(a_, b_);
  outcomes_[VolumeOf(b_) + kVolumeMin] = 0;
  Draw();
  EXPECT_THAT(Events("classify"), ElementsAre("classify A.min 0", "classify B.min 0"));
  EXPECT_THAT(Events("object"), ElementsAre("object a1 200040 1"));
}

TEST_F(VolumeSceneTest, ObjectsOnlyModeDrawsNoGeometryAndOnlyFlaggedObjectsOfEveryVolume) {
  Link(a_, b_, 2);
  // Only b2 has 0x100000 in its third argument. In objects-only mode that decides: a1 and b1 drop
  // out, while b2 is drawn although its volume hangs on a kind 2 link and no override is set. Its
  // event ends in 127 instead of the usual 1.
  const uint32_t flagged = ObjectNode("b2", 0x200000, 0x100000);
  Members(b_, {ObjectNode("b1", 0x200000), flagged});
  PlantU8(0x82CA910B, 1);
  Draw();
  EXPECT_TRUE(Events("classify").empty());
  EXPECT_THAT(Events("object"), ElementsAre("object b2 200000 127"));
}

TEST_F(VolumeSceneTest, AnObjectWithoutTheVolumeDrawFlagIsSkippedAndTheScratchByteKept) {
  // x has 0x40, which the draw flags 0x200040 also contain, and is still skipped. So sharing some
  // flag is not enough; 0x200000 itself is needed.
  Members(a_, {ObjectNode("x", 0x40), ObjectNode("y", 0x200000)});
  // A value other than 0 or 1 tells a restored byte from one that was merely reset.
  PlantU8(0x82CA910C, 7);
  Draw();
  EXPECT_THAT(Events("object"), ElementsAre("object y 200000 1"));
  EXPECT_EQ(ReadU8(0x82CA910C), 7) << "restored after each object";
}

TEST_F(VolumeSceneTest, WhileTheLoadingScreenRunsOnlyTheStartVolumeIsDrawnAndItsObjectsWhenMarked) {
  Link(a_, b_);
  loading_ = 1;
  Draw();
  EXPECT_THAT(Events("classify"), ElementsAre("classify A.min 0"));
  EXPECT_TRUE(Events("object").empty());

  events_.clear();
  PlantU8(a_ + kNodeLoadingByte, 1);
  Draw();
  EXPECT_THAT(Events("object"), ElementsAre("object a1 200040 1"));
}

TEST_F(VolumeSceneTest, OwnLightsArePushedAndPoppedWhenBothFlagsAsk) {
  CellList(VolumeOf(a_) + kVolumeOwnLights, {Light("L", 1, 2)});
  PlantU32(a_ + kNodeDrawFlags, 0x8000);
  // 0x208000 is 0x200000 | 0x8000, so the 0x8000 planted in the node's draw flags is matched by
  // the call's flags.
  Draw(0x208000);
  // The filter works on the start of an event: "p" finds push and pop but not "disable params".
  EXPECT_THAT(Events("p"), ElementsAre("push L", "pop 1"));
}

TEST_F(VolumeSceneTest, ALoopingChainWithAHugeCountVisitsEachLinkOnce) {
  const uint32_t first = Link(a_, b_);
  const uint32_t second = Link(a_, c_);
  // The links now form a ring, first to second to first. Unlike a link that leads to itself, the
  // second one is still handled before the walk ends.
  PlantU32(second + 8, first);
  // With the largest possible count the counter cannot end the walk in practice, so the end must
  // come from noticing the ring.
  PlantU32(VolumeOf(a_) + kVolumeSeamCount, 0xFFFFFFFF);
  Draw();
  EXPECT_THAT(Events("object"),
              ElementsAre("object a1 200040 1", "object b1 200000 1", "object c1 200000 1"));
}

TEST_F(VolumeSceneTest, TheCountBoundsTheWalk) {
  Link(a_, b_);
  Link(a_, c_);
  // Two links are chained but the count says one, so the walk ends after B even though a next link
  // exists.
  PlantU32(VolumeOf(a_) + kVolumeSeamCount, 1);
  Draw();
  EXPECT_THAT(Events("object"), ElementsAre("object a1 200040 1", "object b1 200000 1"));
}

TEST_F(VolumeSceneTest, AStartNodeWithoutAVolumeDrawsNothing) {
  PlantU32(a_ + kNodePayload, 0);
  Draw();
  EXPECT_TRUE(Events().empty());
}

TEST_F(VolumeSceneTest, LinksToNoNodeOrToANodeWithoutAVolumeAndEmptyMemberCellsDrawNothing) {
  Link(a_, 0);
  PlantU32(b_ + kNodePayload, 0);
  Link(a_, b_);
  Link(a_, c_);
  // The empty cell comes first, so a2 being drawn shows that the walk goes on past it.
  Members(a_, {0, ObjectNode("a2", 0x200000)});
  Draw();
  EXPECT_THAT(Events("classify"), ElementsAre("classify A.min 0", "classify C.min 0"));
  EXPECT_THAT(Events("object"), ElementsAre("object a2 200000 1", "object c1 200000 1"));
  // The lights and the surfaces of the same volumes are passed over the same way.
  events_.clear();
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(a_));
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(b_));
  CollectViewSurfaces(ViewPtr(kView), SceneNodePtr(b_), vdk::GuestPtr<SurfaceTable>(Alloc(16)));
  ApplyVolumeShaderParams(ViewPtr(kView), SceneNodePtr(b_));
  EXPECT_EQ(PushVolumeOwnLights(ViewPtr(kView), SceneNodePtr(b_)), 0u);
  EXPECT_THAT(Events("disable"), ElementsAre("disable params"));
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
