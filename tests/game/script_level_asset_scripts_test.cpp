// The data set's level scripts run by the interpreter from the image they are written as: the
// instance, state, suspension table and nodes at their literal offsets; level 1's owner walking
// by the step each frame; the rule's conditional block on player 0's control 0 through the real
// control test, the level change by name (the next level name and engine mode 6) and the quit
// (engine mode 2); nothing while the control is up or held; the same image at another base; and
// the writer's refusals.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_kinds_api.h"
#include "frontend/services/services_api.h"
#include "engine/scene/scene_records.h"
#include "platform/files_temp_tree.h"
#include "game_data/asset_script.h"
#include "script_level_scripts_fixture.h"

namespace tavo::test::script {
namespace {

TEST_F(LevelScriptTest, TheImageHoldsItsRecordsAndNodesAtTheirOffsets) {
  const data::ScriptAsset one = data::BuildLevelScript(1, kBase, "level2");
  const Bytes& i = one.image;
  ASSERT_EQ(i.size(), 0x3C0u);
  EXPECT_EQ(one.instance, kBase);
  EXPECT_EQ(Word(i, 0x04), 0u) << "no sequence";
  EXPECT_EQ(Word(i, 0x08), kBase + 0x200) << "the current state";
  EXPECT_EQ(Word(i, 0x10), kBase + 0x20) << "the suspension table";
  EXPECT_EQ(Word(i, 0x20), kBase + 0x40) << "its entries";
  EXPECT_EQ(i[0x24], 4) << "its capacity";
  EXPECT_EQ(Word(i, 0x1E0), kBase + 0x320) << "the script slot's holder";
  EXPECT_EQ(Word(i, 0x1E4), 0xCDCDCDCDu) << "its state word unset";
  EXPECT_EQ(i[0x1E9], 0) << "not run while a level loads";
  EXPECT_EQ(Word(i, 0x320 + 4), 0u) << "the holder's second instance";
  EXPECT_EQ(Word(i, 0x320 + 8), kBase) << "its first instance";
  EXPECT_EQ(i[0x320 + 16], 0);
  EXPECT_EQ(one.script_slot, kBase + 0x1E0);
  EXPECT_EQ(one.holder, kBase + 0x320);
  EXPECT_EQ(Word(i, 0x200 + 256), kBase + 0x310) << "the rules";
  EXPECT_EQ(Word(i, 0x200 + 260), 0u) << "no sequence cell";
  EXPECT_EQ(i[0x200 + 264], 1) << "one rule";
  EXPECT_EQ(Word(i, 0x310), kBase + 0x340) << "the rule's first node";
  // Nodes: payload, span 0, depth, type.
  const uint32_t walk = kBase + 0x390;
  const uint32_t text = kBase + 0x3A0;
  const uint32_t nodes[10][3] = {{175, 1, kTypeCallProcedure}, {walk, 2, kTypeVectorConstant},
                                 {0, 1, kTypeCallProcedure},   {146, 2, kTypeCallCondition},
                                 {0, 3, kTypeInteger},         {0, 3, kTypeInteger},
                                 {0, 1, kTypeSkip},            {101, 2, kTypeCallProcedure},
                                 {text, 3, kTypeText},         {0, 0, kTypeEnd}};
  for (uint32_t n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Word(i, 0x340 + 8 * n), nodes[n][0]);
    EXPECT_EQ(Word(i, 0x344 + 8 * n), nodes[n][1] << 8 | nodes[n][2]);
  }
  // The walk step (0.25, 0, 0), then the name.
  EXPECT_EQ(Word(i, 0x390), 0x3E800000u);
  EXPECT_EQ(Word(i, 0x394), 0u);
  EXPECT_EQ(Word(i, 0x398), 0u);
  EXPECT_EQ(std::string(i.begin() + 0x3A0, i.begin() + 0x3A6), "level2");
  EXPECT_EQ(i[0x3A6], 0);
  EXPECT_EQ(one.text, text);
  EXPECT_EQ(one.call, kBase + 0x340 + 56);
  EXPECT_EQ(one.node_count, 10u);

  const data::ScriptAsset two = data::BuildLevelScript(2, kBase);
  ASSERT_EQ(two.image.size(), 0x340u + 7 * 8);
  EXPECT_EQ(Word(two.image, 0x340 + 40), 117u);
  EXPECT_EQ(Word(two.image, 0x344 + 40), 2u << 8 | kTypeCallProcedure);
  EXPECT_EQ(Word(two.image, 0x344 + 48), uint32_t{kTypeEnd});
  EXPECT_EQ(two.text, 0u);
  EXPECT_EQ(data::BuildLevelScript(2, kBase, std::string(31, 'x')).image, two.image)
      << "level 2 names no level";
}

TEST_F(LevelScriptTest, APadPressInLevelOneGoesToTheNextLevel) {
  const data::ScriptAsset script = Place(1, kBase);
  // Up, or held since an earlier frame: the block does not run.
  for (const int32_t state : {0, -1, -2, 2, 30}) {
    SCOPED_TRACE(state);
    SetControlState(state);
    EXPECT_EQ(RunFrame(script), 0u);
    EXPECT_EQ(ReadU8(kEngineMode), 9);
    EXPECT_EQ(ReadString(kNextLevelName), "");
  }
  // Just pressed.
  SetControlState(1);
  EXPECT_EQ(RunFrame(script), 0u);
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), "level2");
  EXPECT_EQ(sound_stops_, 1);
  EXPECT_TRUE(errors().empty());
}

// With an award, level 1's press first awards the achievement through the award built-in (at its
// procedure number, as the data set's image places it), then changes level; a frame without the
// press awards nothing.
TEST_F(LevelScriptTest, AnAwardInLevelOneIsMadeByThePressBeforeTheLevelChange) {
  PlantSlot(kProcedureTable, 8, data::kScriptProcAwardAchievement,
            data::kAwardAchievementProcedure);
  std::vector<int32_t> awards;
  std::vector<int> modes_at_award;
  RegisterDouble(frontend::services::kAwardAchievement, [&](int32_t number) {
    awards.push_back(number);
    modes_at_award.push_back(ReadU8(kEngineMode));
  });
  const data::ScriptAsset script =
      data::BuildLevelScript(1, kBase, "level2", 0, 0, 0, 0, data::kFirstLevelAchievement);
  ASSERT_FALSE(script.image.empty());
  PlantBytes(kBase, script.image);
  interpreter::RegisterNodeArray(script.nodes, script.node_count);
  SetControlState(0);
  EXPECT_EQ(RunFrame(script), 0u);
  EXPECT_TRUE(awards.empty());
  SetControlState(1);
  EXPECT_EQ(RunFrame(script), 0u);
  EXPECT_EQ(awards, std::vector<int32_t>{1});
  EXPECT_EQ(modes_at_award, std::vector<int>{9}) << "awarded before the level change";
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), "level2");
  EXPECT_TRUE(errors().empty());
  // Only level 1 has a level change's block to award in.
  EXPECT_TRUE(data::BuildLevelScript(2, kBase, {}, 0, 0, 0, 0, 1).image.empty());
  EXPECT_TRUE(data::BuildLevelScript(3, kBase, {}, 0, 0, 0, 0, 1).image.empty());
}

TEST_F(LevelScriptTest, LevelOnesOwnerWalksEveryFrame) {
  const data::ScriptAsset script = Place(1, kBase);
  SetControlState(0);
  for (const char* expected : {"0.2500 0.0000 0.0000", "0.5000 0.0000 0.0000",
                               "0.7500 0.0000 0.0000"}) {
    RunFrame(script);
    EXPECT_EQ(Translation(kGlobal), expected);
  }
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(Translation(kGlobal), "1.0000 0.0000 0.0000") << "the walk goes on in the frame";
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_TRUE(errors().empty());
}

// Level 3's owner walks as level 1's, and a press changes no level: the walker has no rule.
TEST_F(LevelScriptTest, LevelThreesOwnerWalksEveryFrameAndAPressDoesNothing) {
  const data::ScriptAsset script = Place(3, kBase);
  EXPECT_EQ(script.call, 0u);
  EXPECT_EQ(script.text, 0u);
  SetControlState(0);
  RunFrame(script);
  EXPECT_EQ(Translation(kGlobal), "0.2500 0.0000 0.0000");
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(Translation(kGlobal), "0.5000 0.0000 0.0000");
  EXPECT_EQ(ReadU8(kEngineMode), 9) << "no level change and no quit";
  EXPECT_TRUE(errors().empty());
}

// The object layer's per-frame script step runs the script through the object's script slot.
TEST_F(LevelScriptTest, TheObjectLayerRunsTheScriptThroughTheObjectsScriptSlot) {
  const data::ScriptAsset script = Place(1, kBase);
  PlantU32(kObject + 12, script.script_slot);
  SetControlState(0);
  ::tavo::engine::objects::kRunObjectScripts(vdk::GuestPtr<::tavo::engine::scene::SceneNode>(kOwner));
  EXPECT_EQ(Translation(kGlobal), "0.2500 0.0000 0.0000");
  EXPECT_EQ(ReadU8(kEngineMode), 9);
  SetControlState(1);
  ::tavo::engine::objects::kRunObjectScripts(vdk::GuestPtr<::tavo::engine::scene::SceneNode>(kOwner));
  EXPECT_EQ(Translation(kGlobal), "0.5000 0.0000 0.0000");
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), "level2");
  // The instance at +8 ran and ran no multi-frame action, so the one at +4 (none) was tried too.
  EXPECT_EQ(ReadU8(script.holder + 16), 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(LevelScriptTest, APadPressInLevelTwoQuitsTheGame) {
  PlantString(kCurrentLevelName, "level2");
  const data::ScriptAsset script = Place(2, kBase);
  SetControlState(0);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 9);
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 2);
  EXPECT_EQ(ReadString(kNextLevelName), "");
  EXPECT_EQ(sound_stops_, 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(LevelScriptTest, TheImageRunsAtTheBaseItWasBuiltFor) {
  const data::ScriptAsset script = Place(1, kOtherBase);
  EXPECT_EQ(script.instance, kOtherBase);
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), "level2");
}

TEST_F(LevelScriptTest, TheLongestLevelNameBecomesTheNextLevelName) {
  const std::string name(29, 'n');
  const data::ScriptAsset script = data::BuildLevelScript(1, kBase, name);
  PlantBytes(kBase, script.image);
  interpreter::RegisterNodeArray(script.nodes, script.node_count);
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 6);
  EXPECT_EQ(ReadString(kNextLevelName), name);
  EXPECT_TRUE(errors().empty());
}

// Outside the level data's loaded blocks whoever places the image registers its nodes:
// unregistered, the rule's first node lies outside every node array, which is reported (code 71)
// and runs nothing.
TEST_F(LevelScriptTest, AnImageWhoseNodesAreNotRegisteredRunsNothing) {
  const data::ScriptAsset script = data::BuildLevelScript(1, kBase, "level2");
  PlantBytes(kBase, script.image);
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 9);
  EXPECT_EQ(Translation(kGlobal), "0.0000 0.0000 0.0000");
  EXPECT_EQ(errors(), (std::vector<uint16_t>{71}));
}

TEST_F(LevelScriptTest, ControlBindingsOutsideTheTableAreNoPress) {
  const data::ScriptAsset script = Place(1, kBase);
  SetControlState(1);
  for (const uint32_t bound : {0u, kControlRecord + 4, kControlRecord + 28, 0xFFFFFFF0u}) {
    SCOPED_TRACE(bound);
    PlantU32(kPlayer0Control0, bound);
    RunFrame(script);
    EXPECT_EQ(ReadU8(kEngineMode), 9);
  }
  PlantU32(kControlCount, 0);
  PlantU32(kPlayer0Control0, kControlRecord);
  RunFrame(script);
  EXPECT_EQ(ReadU8(kEngineMode), 9);
}

TEST_F(LevelScriptTest, AScriptWithAPadControlBindsItToPadSlotZerosFirstPairBeforeItsTest) {
  PlantSlot(kProcedureTable, 8, 878, 0x8223D948);  // the pad slot table procedure
  const data::ScriptAsset script = data::BuildLevelScript(1, kBase, "level2", kControlRecord);
  ASSERT_EQ(script.node_count, 15u);
  // [878 (0, 0, the control, 0)] first, at depth 1 with its four integers at depth 2.
  const uint32_t nodes[5][3] = {{878, 1, kTypeCallProcedure},
                                {0, 2, kTypeInteger},
                                {0, 2, kTypeInteger},
                                {kControlRecord, 2, kTypeInteger},
                                {0, 2, kTypeInteger}};
  for (uint32_t n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Word(script.image, 0x340 + 8 * n), nodes[n][0]);
    EXPECT_EQ(Word(script.image, 0x344 + 8 * n), nodes[n][1] << 8 | nodes[n][2]);
  }
  EXPECT_EQ(Word(script.image, 0x340 + 40), 175u) << "then the walk";
  EXPECT_EQ(script.call, kBase + 0x340 + 96);
  PlantBytes(kBase, script.image);
  interpreter::RegisterNodeArray(script.nodes, script.node_count);
  // Pair 0 of pad slot 0 unbound (primary +132, secondary +196 of source record 2).
  PlantU32(kPlayer0Control0, 0);
  PlantU32(kPlayer0Control0 + 64, 0xFFFFFFF0u);
  SetControlState(1);
  RunFrame(script);
  EXPECT_EQ(ReadU32(kPlayer0Control0), kControlRecord);
  EXPECT_EQ(ReadU32(kPlayer0Control0 + 64), 0u) << "no second control";
  EXPECT_EQ(ReadU8(kEngineMode), 6) << "the bound control was just pressed";
  EXPECT_EQ(ReadString(kNextLevelName), "level2");
}

TEST_F(LevelScriptTest, TheWriterRefusesWhatCannotBePlaced) {
  EXPECT_TRUE(data::BuildLevelScript(0, kBase, "level2").image.empty());
  EXPECT_TRUE(data::BuildLevelScript(4, kBase, "level2").image.empty());
  EXPECT_TRUE(data::BuildLevelScript(1, kBase + 2, "level2").image.empty()) << "misaligned";
  EXPECT_TRUE(data::BuildLevelScript(1, kBase, "").image.empty()) << "no level to go to";
  // The engine's level names hold at most 29 characters.
  EXPECT_TRUE(data::BuildLevelScript(1, kBase, std::string(30, 'a')).image.empty());
  EXPECT_FALSE(data::BuildLevelScript(1, kBase, std::string(29, 'a')).image.empty());
  EXPECT_TRUE(data::BuildLevelScript(2, 0xFFFFFF00).image.empty()) << "past the 32-bit space";
  // Level 2's 0x378 bytes end at the top of the space; level 1's 0x3C0 would pass it.
  EXPECT_FALSE(data::BuildLevelScript(2, 0xFFFFFC88).image.empty());
  EXPECT_TRUE(data::BuildLevelScript(1, 0xFFFFFC88, "level2").image.empty());
  // A saved value needs level 1 and a pause control; with them the progress block declares the
  // named variable set to the value.
  EXPECT_TRUE(data::BuildLevelScript(2, kBase, {}, data::kPadAControl, data::kPadStartControl, 0,
                                     0, 0, 7)
                  .image.empty());
  EXPECT_TRUE(
      data::BuildLevelScript(1, kBase, "level2", data::kPadAControl, 0, 0, 0, 0, 7).image.empty());
  const data::ScriptAsset saving = data::BuildLevelScript(
      1, kBase, "level2", data::kPadAControl, data::kPadStartControl, 0, 0, 0, 7);
  ASSERT_FALSE(saving.image.empty());
  uint32_t declares = 0;
  for (uint32_t n = 0; n + 2 < saving.node_count; ++n) {
    const uint32_t at = 0x340 + 8 * n;
    if (Word(saving.image, at) != data::kScriptProcDeclareSavedVariable ||
        (Word(saving.image, at + 4) & 0xFF) != kTypeCallProcedure) {
      continue;
    }
    ++declares;
    ASSERT_EQ(Word(saving.image, at + 12) & 0xFF, uint32_t{kTypeText});
    const uint32_t name = Word(saving.image, at + 8) - kBase;
    ASSERT_LT(name + 5, saving.image.size());
    EXPECT_EQ(std::string(saving.image.begin() + name, saving.image.begin() + name + 5),
              std::string("bell") + '\0');
    EXPECT_EQ(Word(saving.image, at + 16), 7u);
    EXPECT_EQ(Word(saving.image, at + 20) & 0xFF, uint32_t{kTypeInteger});
  }
  EXPECT_EQ(declares, 1u);

  tavo::test::TempTree tree;
  data::ScriptAsset written;
  ASSERT_TRUE(data::WriteLevelScript(tree / "game/level1/script.bin", 1, kBase, "level2", &written));
  const std::string file = tree.Read("game/level1/script.bin");
  EXPECT_EQ(Bytes(file.begin(), file.end()), written.image);
  EXPECT_FALSE(data::WriteLevelScript(tree / "game/none.bin", 1, kBase, ""));
  EXPECT_FALSE(tree.Exists("game/none.bin"));
}

}  // namespace
}  // namespace tavo::test::script
