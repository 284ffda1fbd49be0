// The lights a volume's objects receive and the object shader parameters of a volume.
#include <gtest/gtest.h>

#include "render/context/context_records.h"
#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

using ::testing::ElementsAre;

// Checks which lights a volume passes on and how its object shader parameters are set. Each test
// plants light lists and seam links on the fixture's volumes, calls one driver function and
// compares the recorded events, in order, with what is expected. The lists differ in how they
// treat a cell that points to itself, so the end of each chain is tested per function. The
// parameter tests also read back the block that the call fills.
class VolumeLightsTest : public SceneDriverTest {
 protected:
  void SetUp() override {
    SceneDriverTest::SetUp();
    ThreeVolumes();
  }
};

TEST_F(VolumeLightsTest, OnlyFlaggedLightsOfTheSecondaryListArePushedAndASelfLinkedLastCellIsPushed) {
  // The third argument carries the flags: 2 and 3 are pushed and 1 is not, so the bit of value 2
  // decides.
  const uint32_t l1 = Light("L1", 1, 2), l2 = Light("L2", 1, 1), l3 = Light("L3", 1, 3);
  const auto cells = CellList(VolumeOf(a_) + kVolumeSecondary, {l1, l2, l3});
  PlantU32(cells.back() + 4, cells.back());  // the last cell points to itself
  PushVolumeLightList(ViewPtr(kView), vdk::GuestPtr<Volume>(VolumeOf(a_)));
  EXPECT_THAT(Events(), ElementsAre("push L1", "push L3"));
}

TEST_F(VolumeLightsTest, OwnLightsCountThePushedOnesAndStopBeforeASelfLinkedCell) {
  const uint32_t l1 = Light("L1", 1, 2), l2 = Light("L2", 1, 0), l3 = Light("L3", 1, 2);
  // L3 has the flag, so only its self-linked cell keeps it out, unlike in the secondary list,
  // where such a cell is still used. L2 lacks the flag and is not counted either, which leaves a
  // count of 1.
  const auto cells = CellList(VolumeOf(a_) + kVolumeOwnLights, {l1, l2, l3});
  PlantU32(cells.back() + 4, cells.back());
  EXPECT_EQ(PushVolumeOwnLights(ViewPtr(kView), SceneNodePtr(a_)), 1);
  EXPECT_THAT(Events(), ElementsAre("push L1"));
}

TEST_F(VolumeLightsTest, ALightListThatLoopsEndsAtTheWalkBound) {
  const uint32_t l1 = Light("L1", 1, 2);
  // Both cells hold the same flagged light, so every step of the walk adds one and the returned
  // count equals the number of steps taken, compared here in 16 bits.
  const auto cells = CellList(VolumeOf(a_) + kVolumeOwnLights, {l1, l1});
  PlantU32(cells.back() + 4, cells.front());  // two cells pointing at each other
  EXPECT_EQ(PushVolumeOwnLights(ViewPtr(kView), SceneNodePtr(a_)), static_cast<uint16_t>(kMaxListWalk));
}

TEST_F(VolumeLightsTest, VisibleLightsTakeTheSeamLinkedVolumesUntilASelfLinkedLink) {
  CellList(VolumeOf(a_) + kVolumeSecondary, {Light("LA", 1, 2)});
  CellList(VolumeOf(b_) + kVolumeSecondary, {Light("LB", 1, 2)});
  CellList(VolumeOf(c_) + kVolumeSecondary, {Light("LC", 1, 2)});
  Link(a_, b_);
  const uint32_t to_c = Link(a_, c_);
  // The volume's own list comes first, then the linked volumes in link order.
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("push LA", "push LB", "push LC"));

  // Drops the first call's events, which would otherwise be compared together with the second
  // call's.
  events_.clear();
  PlantU32(to_c + 8, to_c);  // the second link ends the chain before it is used
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("push LA", "push LB"));
}

TEST_F(VolumeLightsTest, VisibleLightsWhileTheLoadingScreenRunsAreTheVolumesOwnSecondaryList) {
  CellList(VolumeOf(a_) + kVolumeSecondary, {Light("LA", 1, 2)});
  CellList(VolumeOf(b_) + kVolumeSecondary, {Light("LB", 1, 2)});
  Link(a_, b_);
  // With loading_ at zero the link to b_ would add LB, as the test above shows; now the links are
  // not followed.
  loading_ = 1;
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("push LA"));
}

TEST_F(VolumeLightsTest, ASeamChainThatLoopsPushesEachLinkedVolumeOnce) {
  CellList(VolumeOf(b_) + kVolumeSecondary, {Light("LB", 1, 2)});
  CellList(VolumeOf(c_) + kVolumeSecondary, {Light("LC", 1, 2)});
  const uint32_t first = Link(a_, b_);
  const uint32_t second = Link(a_, c_);
  // The second link leads back to the first and neither points to itself, so the self-link rule
  // does not apply here. LB appearing once shows that the first link is not used again.
  PlantU32(second + 8, first);
  PushVisibleVolumeLights(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("push LB", "push LC"));
}

TEST_F(VolumeLightsTest, WithoutAParameterLightTheObjectParametersAreDisabled) {
  // Kinds 1 and 5 do not count as parameter lights; the tests below use kind 6.
  CellList(VolumeOf(a_) + kVolumeOwnLights, {Light("L1", 1, 2), Light("L2", 5, 2)});
  ApplyVolumeShaderParams(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("disable params"));
}

TEST_F(VolumeLightsTest, ASelfLinkedParameterLightIsNotExamined) {
  // P is of the right kind, but the self-link is checked before the light is looked at, as in the
  // walk that pushes the own lights.
  const auto cells = CellList(VolumeOf(a_) + kVolumeOwnLights, {Light("L1", 1, 2), Light("P", 6, 0)});
  PlantU32(cells.back() + 4, cells.back());
  ApplyVolumeShaderParams(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("disable params"));
}

TEST_F(VolumeLightsTest, TheOverrideEnablesTheParametersWithoutLookingAtTheLights) {
  CellList(VolumeOf(a_) + kVolumeOwnLights, {Light("P", 6, 0)});
  PlantU8(0x82CA910A, 1);
  ApplyVolumeShaderParams(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("enable params"));
}

class ParameterLightTest : public VolumeLightsTest {
 protected:
  void SetUp() override {
    VolumeLightsTest::SetUp();
    block_word_ = RenderContextBlockWord();
  }
  // A kind-6 light with its five values (at +24, +16, +244, +12, +20) and colour words.
  uint32_t ParameterLight(const std::string& name, float a, float b, float c, float d, float e,
                          uint32_t colour) {
    const uint32_t light = Light(name, 6, 0);
    PlantFloat(light + 24, a);
    PlantFloat(light + 16, b);
    PlantFloat(light + 244, c);
    PlantFloat(light + 12, d);
    PlantFloat(light + 20, e);
    // Four consecutive values, so a word copied to the wrong place or twice would be noticed.
    for (uint32_t i = 0; i < 4; ++i) PlantU32(light + 156 + 4 * i, colour + i);
    return light;
  }
  // Address of the word that holds the block's address, not of the block itself.
  uint32_t block_word_ = 0;
};

TEST_F(ParameterLightTest, OnlyTheFirstParameterLightOfTheOwnListFillsTheBlock) {
  // L1 is passed over because of its kind. P1 and P2 differ in a, b, d and colour, so values taken
  // from the second one would show up in the checks below.
  CellList(VolumeOf(a_) + kVolumeOwnLights,
           {Light("L1", 1, 2), ParameterLight("P1", 0.25f, 3, 0.5f, 7, 2, 0x11),
            ParameterLight("P2", 0.75f, 9, 0.5f, 1, 2, 0x55)});
  ApplyVolumeShaderParams(ViewPtr(kView), SceneNodePtr(a_));
  EXPECT_THAT(Events(), ElementsAre("enable params"));
  // Read after the call and required to be nonzero, because the checks below go through this
  // address.
  const uint32_t block = ReadU32(block_word_);
  ASSERT_NE(block, 0u);
  // With b = 3, d = 7 and e = 2 the first three floats come out as 3, 7 and 7.
  EXPECT_EQ(ReadFloat(block), 3.0f) << "the smaller of b and d";
  EXPECT_EQ(ReadFloat(block + 4), 7.0f);
  EXPECT_EQ(ReadFloat(block + 8), 7.0f) << "d, as the larger exceeds e";
  EXPECT_EQ(ReadFloat(block + 12), 0.25f) << "a, the light's +24";
  EXPECT_EQ(ReadFloat(block + 16), 0.5f) << "c, the light's +244";
  // The colour words follow the five floats, at offsets 20 to 32, and hold 0x11 to 0x14 in their
  // original order.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ReadU32(block + 20 + 4 * i), 0x11 + i);
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
