// The third level's effects object's script (game_data/third_level_effects.h) run by the
// interpreter from the image it is written as: it binds its control to pad slot 0's control pair
// 3 through the pad slot table procedure every frame, and on the frame the control is just
// pressed asks the effect procedures for its four effects, in order, with their ids, vectors,
// material and scales; nothing while the control is up or held.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_data/pad_controls.h"
#include "game_data/third_level_effects.h"
#include "script_level_scripts_fixture.h"

namespace tavo::test::script {
namespace {

// A material record of the game's data (committed memory no live record holds).
constexpr uint32_t kMaterial = 0x82964000;

class EffectsScriptTest : public LevelScriptTest {
 protected:
  void SetUp() override {
    LevelScriptTest::SetUp();
    PlantSlot(kProcedureTable, 8, data::kScriptProcSetPadSlotTableEntry,
              data::kSetPadSlotTableEntryHandler);
    PlantSlot(kProcedureTable, 8, data::kScriptProcSpawnEffect, data::kEffectProceduresHandler);
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [this](int32_t id, uint32_t p, uint32_t d, int32_t material, float scale) {
          spawns_.push_back(
              N(id) + " " + V(p) + " " + V(d) + " " +
              (static_cast<uint32_t>(material) == kMaterial ? "material" : N(material)) + " " +
              F(scale));
        });
    // The image's control table, holding the control the script binds.
    PlantU32(kControlCount, data::kControlCount);
    PlantU32(kControlTable, data::kControlTableAddress);
    PlantBytes(kRecord, Bytes(data::kControlRecordBytes, 0));
  }
  void SetState(int32_t state) { PlantU32(kRecord + 16, static_cast<uint32_t>(state)); }
  // A spawn's vector as the double logs it.
  std::string V(uint32_t at) {
    std::string text;
    for (uint32_t i = 0; i < 3; ++i)
      text += (i == 0 ? "" : ",") + F(std::bit_cast<float>(ReadU32(at + 4 * i)));
    return text;
  }

  static constexpr uint32_t kRecord = data::ControlRecordAddress(data::kEffectsControlRecord);
  std::vector<std::string> spawns_;
};

TEST_F(EffectsScriptTest, ThePressSpawnsTheFourEffectsOnce) {
  std::vector<uint32_t> calls;
  const data::ScriptAsset script = data::BuildLevelEffectsScript(kBase, kMaterial, &calls);
  ASSERT_FALSE(script.image.empty());
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(script.call, calls.front());
  for (const uint32_t call : calls) {
    EXPECT_EQ(Word(script.image, call - kBase), data::kScriptProcSpawnEffect);
    EXPECT_EQ(Word(script.image, call - kBase + 4) & 0xFFFF, 2u << 8 | kTypeCallProcedure);
  }
  PlantBytes(kBase, script.image);
  interpreter::RegisterNodeArray(script.nodes, script.node_count);
  // Up, or held since an earlier frame: the control is bound, nothing is spawned.
  for (const int32_t state : {0, -1, -2, 2, 30}) {
    SCOPED_TRACE(state);
    SetState(state);
    EXPECT_EQ(RunFrame(script), 0u);
    EXPECT_TRUE(spawns_.empty());
  }
  EXPECT_EQ(ReadU32(kPlayer0Control0 + 4 * data::kEffectsControlPair), kRecord);
  // Just pressed: the particle (its life the direction's x), the spinning sprite, the spawn
  // parameters (the beam's width), the beam (from its place to its end).
  SetState(1);
  EXPECT_EQ(RunFrame(script), 0u);
  EXPECT_EQ(spawns_, (std::vector<std::string>{
                         "2 2.0000,2.0000,1.0000 0.0050,0.0000,0.0000 material 0.5000",
                         "10005 -2.000,2.0000,1.0000 1.0000,0.0000,0.0000 material 1.0000",
                         "50 0.5000,0.0000,0.0000 0.0000,0.0000,0.0000 0 0.0000",
                         "10009 -2.000,-2.000,1.0000 2.0000,-2.000,1.0000 material 1.0000"}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(EffectsScriptTest, TheWriterRefusesWhatCannotBePlaced) {
  EXPECT_TRUE(data::BuildLevelEffectsScript(kBase + 2, kMaterial).image.empty());
  EXPECT_TRUE(data::BuildLevelEffectsScript(0xFFFFFF00u, kMaterial).image.empty());
  EXPECT_FALSE(data::BuildLevelEffectsScript(kBase, 0).image.empty());
}

}  // namespace
}  // namespace tavo::test::script
