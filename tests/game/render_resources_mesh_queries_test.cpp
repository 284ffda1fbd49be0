// The mesh and material queries: stage modes and blend modes, texture name fragments, the morph
// channel walk behind its switch, the level-7 wish, the kind-13 entry and the level name.
#include "render/resources/render_mesh_api.h"
#include "render_resources_render_mesh_fixture.h"

namespace tavo::render::resources::test {
namespace {

// Adds the texts that the name searches need to the base fixture. The word at kFragments + 0
// points at the marker "glow", and the three words after it point at the fragments that rule out
// level 7.
class MeshQueriesTest : public RenderMeshTest {
 protected:
  void SetUp() override {
    RenderMeshTest::SetUp();
    PlantString(kTexts + 0x00, "glow");
    PlantString(kTexts + 0x10, "skin");
    PlantString(kTexts + 0x20, "hair");
    PlantString(kTexts + 0x30, "eye");
    PlantU32(kFragments + 0, kTexts + 0x00);
    // For i = 0, 1, 2 the words at +4, +8 and +12 point at kTexts + 0x10, + 0x20 and + 0x30, so
    // the step of 0x10 must match the spacing of the strings planted above.
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kFragments + 4 + 4 * i, kTexts + 0x10 + 0x10 * i);
    RegisterDouble(engine::game::kGetCurrentLevelName, [] { return kTexts + 0x100; });
  }
};

TEST_F(MeshQueriesTest, StageModeAndBlendModeTestsLookAtAllFourStages) {
  EXPECT_EQ(AnyStageModeIs4(0, 0, kPart), 0u);
  EXPECT_EQ(AnyStageBlendModeIs3(0, 0, kPart), 0u);
  // The last stage alone carries the values, blend mode 3 and mode 4, so a loop that stops before
  // stage 3 fails here.
  PlantStage(3, 0, 3, 4);
  EXPECT_EQ(AnyStageModeIs4(0, 0, kPart), 1u);
  EXPECT_EQ(AnyStageBlendModeIs3(0, 0, kPart), 1u);
  // Near misses overwrite the same stage: mode 5 rules out a "4 or more" test, blend mode 2 a "3
  // or less" one.
  PlantStage(3, 0, 2, 5);
  EXPECT_EQ(AnyStageModeIs4(0, 0, kPart), 0u);
  EXPECT_EQ(AnyStageBlendModeIs3(0, 0, kPart), 0u);
}

TEST_F(MeshQueriesTest, StageZerosTextureNameIsSearchedForTheMarker) {
  PlantStage(0, PlantTexture(0, "lava_glow_02"), 0, 0);
  EXPECT_EQ(IsStage0TextureMarked(0, 0, kPart), 1u);
  PlantStage(0, PlantTexture(0, "lava_GLOW"), 0, 0);  // case-sensitive
  EXPECT_EQ(IsStage0TextureMarked(0, 0, kPart), 0u);
}

TEST_F(MeshQueriesTest, MorphChannelsNeedTheSwitchAnObjectAndAMatchingChannel) {
  // Three near misses: channel 0 names another address as its mesh, while channels 1 and 2 name
  // the right mesh but differ in a later argument.
  PlantChannel(0, kMesh + 4);
  PlantChannel(1, kMesh, 2);
  PlantChannel(2, kMesh, 1, 1);
  PlantU32(kSwitches + 8, 1);
  EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 0u);  // none matches
  PlantChannel(3);
  EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 1u);
  EXPECT_EQ(HasMorphChannels(0, kMesh, kPart), 0u);
  // Channel 3 still matches, so only the cleared switch can turn the answer to 0.
  PlantU32(kSwitches + 8, 0);
  EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 0u);
}

TEST_F(MeshQueriesTest, LevelSevenIsWantedByFlagOrCountUnlessStageZeroOrOneNamesAFragment) {
  struct Case {
    const char* name;
    uint32_t flags;
    // Planted as 16 bits but read as signed: 0xFFFF counts as -1, which is not above 1 and so
    // wants nothing.
    uint16_t count;
    const char* stage0;
    const char* stage1;
    const char* stage2;
    uint32_t expected;
  };
  // With the switch on, flag 0x100 or a count above 1 makes the wish, and a fragment anywhere in
  // the name of stage 0 or 1 cancels it. "long_hair" contains "hair", so count 2 still gives 0.
  const Case cases[] = {
      {"count 1, flag clear", 0, 1, nullptr, nullptr, nullptr, 0},
      {"flag, no textures", 0x100, 1, nullptr, nullptr, nullptr, 1},
      {"count 2, no textures", 0, 2, nullptr, nullptr, nullptr, 1},
      {"count 2, plain names", 0, 2, "rock", "moss", nullptr, 1},
      {"stage 1 names a fragment", 0, 2, "rock", "long_hair", nullptr, 0},
      {"stage 0 names the third", 0x100, 1, "left_eye", nullptr, nullptr, 0},
      {"stage 2 never matters", 0x100, 1, nullptr, nullptr, "skin", 1},
      {"count 1, fragment names", 0, 1, "skin", "hair", nullptr, 0},
      {"negative count", 0, 0xFFFF, nullptr, nullptr, nullptr, 0},
  };
  PlantU32(kSwitches + 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kDescriptor + 0x20, c.flags);
    PlantU16(kAnimation + 0xEC, c.count);
    const char* names[3] = {c.stage0, c.stage1, c.stage2};
    for (uint32_t s = 0; s < 3; ++s) {
      // All three stages are rewritten for each row, with texture 0 for a null name, so no name
      // from an earlier row lingers.
      PlantStage(s, names[s] != nullptr ? PlantTexture(s, names[s]) : 0, 0, 0);
    }
    EXPECT_EQ(NeedsRenderMesh7(kNode, kMesh, kPart), c.expected);
  }
  // The last row left the flag clear. Setting it again makes the wish hold, so the zeros below
  // come from the null node and then from the switch.
  PlantU32(kDescriptor + 0x20, 0x100);
  EXPECT_EQ(NeedsRenderMesh7(0, kMesh, kPart), 0u);
  PlantU32(kSwitches + 0, 0);
  EXPECT_EQ(NeedsRenderMesh7(kNode, kMesh, kPart), 0u);
}

TEST_F(MeshQueriesTest, AnObjectWithoutItsRecordsAsksForNothing) {
  PlantU32(kSwitches + 0, 1);
  PlantU32(kSwitches + 8, 1);
  PlantChannel(0);
  PlantU32(kDescriptor + 0x20, 0x100);
  PlantU32(kGameObject + 4, 0);  // no settings record; the model count of 1 wants nothing
  EXPECT_EQ(NeedsRenderMesh7(kNode, kMesh, kPart), 0u);
  PlantU32(kNode + 4, 0);  // no game object
  EXPECT_EQ(NeedsRenderMesh7(kNode, kMesh, kPart), 0u);
  EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 0u);
}

TEST_F(MeshQueriesTest, APartWithoutAMaterialOrAStageZeroTextureAnswersFromWhatItHas) {
  PlantU32(kSwitches + 0, 1);
  PlantU32(kDescriptor + 0x20, 0x100);
  PlantStage(0, 0, 0, 0);
  EXPECT_EQ(IsStage0TextureMarked(0, 0, kPart), 0u);
  // This comes after the texture check because, without a material, stage 0 can no longer be
  // reached.
  PlantU32(kPart + 0, 0);  // no material: no stage, no texture
  EXPECT_EQ(IsStage0TextureMarked(0, 0, kPart), 0u);
  EXPECT_EQ(AnyStageModeIs4(0, 0, kPart), 0u);
  EXPECT_EQ(AnyStageBlendModeIs3(0, 0, kPart), 0u);
  EXPECT_EQ(NeedsRenderMesh7(kNode, kMesh, kPart), 1u);  // the wish of the flag alone
}

TEST_F(MeshQueriesTest, AChannelWhoseChainBreaksOffOrWhoseElementsAreMissingIsNoMatch) {
  PlantU32(kSwitches + 8, 1);
  struct Case {
    const char* name;
    // Despite its name this is a full address, passed to PlantU32 as it stands.
    uint32_t offset;  // the word of channel 0's chain set to 0
  };
  const Case cases[] = {
      {"no link", kTargets + 12},
      {"the link's word", kLinks + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the row afresh, so that channel 1 from the row before cannot match in its place.
    PlantU16(kPose + 12, 0);
    PlantChannel(0);
    PlantU32(c.offset, 0);
    EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 0u);
    PlantChannel(1);  // a later channel still matches
    EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 1u);
  }
  // Channel 1 matched just before this, so the 0 comes from the missing elements.
  PlantU32(kPose + 4, 0);  // channels counted but no elements
  EXPECT_EQ(HasMorphChannels(kNode, kMesh, kPart), 0u);
}

TEST_F(MeshQueriesTest, TheKindThirteenEntryCountsOnlyWithTheFirstSwitch) {
  EXPECT_EQ(HasKind13AttachmentEnabled(0, kMesh), 0u);  // only a kind-1 entry
  // Entry 1 counts only once the mesh holds two. Kinds are 16-bit and entries 32-bit, hence +2 and
  // +4 for the same index.
  PlantU16(kMesh + 38, 2);
  PlantU16(kKinds + 2, 13);
  PlantU32(kEntries + 4, kBase + 0x6000);
  EXPECT_EQ(HasKind13AttachmentEnabled(0, kMesh), 0u);  // switch off
  // The value 5 shows that the switch need not be exactly 1.
  PlantU32(kBuildWords + 8, 5);
  EXPECT_EQ(HasKind13AttachmentEnabled(0, kMesh), 1u);
}

TEST_F(MeshQueriesTest, TheLevelNameIsTheEnginesCurrentOne) {
  // Compares addresses, not text: the double's pointer must come back unchanged.
  EXPECT_EQ(RendererLevelName(), kTexts + 0x100);
}

}  // namespace
}  // namespace tavo::render::resources::test
