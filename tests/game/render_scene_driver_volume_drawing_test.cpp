// One volume node's contents for a view: the view test from the node's box or the volume's,
// and the display walk of its subtree.
#include <gtest/gtest.h>

#include "render/context/context_records.h"
#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

using ::testing::ElementsAre;

// Checks which box decides whether a volume node is in view and whether its contents are then
// walked. The volume spans 0 to 10, and tests give the node a box of its own that matches it, lies
// inside it, encloses it or overlaps it. Outcomes are planted by the address of a box's min
// corner, and the event log shows which boxes were classified and in what order.
class VolumeDrawingTest : public SceneDriverTest {
 protected:
  void SetUp() override {
    SceneDriverTest::SetUp();
    node_ = VolumeNode("V", 0, 10);
  }
  // The node's own box, its min corner named for the classification log.
  uint32_t Box(float lo, float hi) {
    const uint32_t box = Alloc(24, "box");
    for (int i = 0; i < 3; ++i) {
      PlantFloat(box + 4 * i, lo);
      PlantFloat(box + 12 + 4 * i, hi);
    }
    PlantU32(node_ + kNodeBox, box);
    return box;
  }
  uint32_t Draw() {
    return DrawVolumeContents(Vec3Ptr(0), ViewPtr(kView), SceneNodePtr(node_), 0x8000);
  }
  uint32_t VolumeMin() const { return VolumeOf(node_) + kVolumeMin; }
  uint32_t node_ = 0;
};

TEST_F(VolumeDrawingTest, ANodeWithoutABoxIsClassifiedByItsVolumeAndNotDrawn) {
  outcomes_[VolumeMin()] = 5;
  EXPECT_EQ(Draw(), 5u);
  // No contents event follows, although the outcome 5 is not zero.
  EXPECT_THAT(Events(), ElementsAre("disable params", "classify V.min 0"));
}

TEST_F(VolumeDrawingTest, BoxesThatMatchWithinTheToleranceAreClassifiedOnce) {
  // Both corners are off by 0.001, which still counts as the same box.
  const uint32_t box = Box(0.001f, 10.001f);
  outcomes_[box] = 9;
  EXPECT_EQ(Draw(), 9u);
  EXPECT_THAT(Events("classify"), ElementsAre("classify box 0"));
  EXPECT_THAT(Events("contents"), ElementsAre("contents V 8000 9"));
}

TEST_F(VolumeDrawingTest, AVolumeBoxThatEnclosesTheNodeBoxDecidesEvenWhenTheNodeBoxIsOutside) {
  const uint32_t box = Box(2, 8);
  outcomes_[box] = 0;
  // Both boxes are classified, and the volume's 3 replaces the node's 0.
  outcomes_[VolumeMin()] = 3;
  EXPECT_EQ(Draw(), 3u);
  EXPECT_THAT(Events("classify"), ElementsAre("classify box 0", "classify V.min 0"));
  EXPECT_THAT(Events("contents"), ElementsAre("contents V 8000 3"));
}

TEST_F(VolumeDrawingTest, AVolumeBoxInsideTheNodeBoxLeavesTheNodeOutcome) {
  const uint32_t box = Box(-5, 15);
  outcomes_[box] = 0;
  // Planted to show that it is not used: the smaller volume box is not even classified.
  outcomes_[VolumeMin()] = 3;
  EXPECT_EQ(Draw(), 0u);
  EXPECT_THAT(Events("classify"), ElementsAre("classify box 0"));
  EXPECT_TRUE(Events("contents").empty());
}

TEST_F(VolumeDrawingTest, APartialOverlapTriesTheVolumeBoxAsASecondChanceOnlyWhenUnseen) {
  const uint32_t box = Box(5, 15);
  // The node box has no outcome planted and counts as unseen, so the volume's 4 is taken.
  outcomes_[VolumeMin()] = 4;
  EXPECT_EQ(Draw(), 4u);
  EXPECT_THAT(Events("classify"), ElementsAre("classify box 0", "classify V.min 0"));

  events_.clear();
  // Now the node box is seen, and the volume box is not tried.
  outcomes_[box] = 7;
  EXPECT_EQ(Draw(), 7u);
  EXPECT_THAT(Events("classify"), ElementsAre("classify box 0"));
}

TEST_F(VolumeDrawingTest, AForcedVolumeOutsideTheViewIsStillWalkedWithOutcomeZero) {
  Box(0, 10);
  // This flag forces the walk; without it an outcome of 0 draws nothing, as in the enclosing-box
  // test.
  PlantU32(node_ + kNodeFlags, 0x800);
  EXPECT_EQ(Draw(), 0u);
  EXPECT_THAT(Events("contents"), ElementsAre("contents V 8000 0"));
}

TEST_F(VolumeDrawingTest, TheVolumeLightsAndParametersComeFirst) {
  // A light in the volume's secondary list has to be pushed before the view test runs.
  CellList(VolumeOf(node_) + kVolumeSecondary, {Light("L", 1, 2)});
  Draw();
  EXPECT_THAT(Events(), ElementsAre("push L", "disable params", "classify V.min 0"));
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
