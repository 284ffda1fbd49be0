// Shared set-up of the tests that run the data set's level scripts: the owner is an object node
// (the node procedures' fixture), the procedure and condition slots the scripts call are bound to
// the game's code, the engine state block's mode and level names, and one control bound as
// player 0's control 0.
#pragma once

#include <cstdint>
#include <vector>

#include "game_data/asset_script.h"
#include "script_typed_values_node_fixture.h"
#include "sound/api/play_api.h"

namespace tavo::test::script {

namespace data = ::tavo::test::game_data;
using Bytes = std::vector<uint8_t>;

inline constexpr uint32_t kBase = 0x82970000;
inline constexpr uint32_t kOtherBase = 0x82978000;
inline constexpr uint32_t kIfSlotHandler = 0x82809800;    // the words the bound slots hold
inline constexpr uint32_t kControlSlotHandler = 0x82809810;
inline constexpr uint32_t kTransformSlotHandler = 0x82809820;

// The engine state block: mode byte +0x000, current level name +0x001, next level name +0x01F.
inline constexpr uint32_t kEngineState = 0x82C06220;
inline constexpr uint32_t kEngineMode = kEngineState;
inline constexpr uint32_t kCurrentLevelName = kEngineState + 0x01;
inline constexpr uint32_t kNextLevelName = kEngineState + 0x1F;
// The input block's control count and control table, and player 0's first control word.
inline constexpr uint32_t kInputBlock = 0x82C8C7A0;
inline constexpr uint32_t kControlCount = kInputBlock + 5820;
inline constexpr uint32_t kControlTable = kInputBlock + 5824;
inline constexpr uint32_t kPlayer0Control0 = 0x82C8CA70;
inline constexpr uint32_t kControlRecord = 0x82958000;  // 28 bytes, the state at +16

inline uint32_t Word(const Bytes& image, uint32_t at) {
  return uint32_t{image[at]} << 24 | uint32_t{image[at + 1]} << 16 | uint32_t{image[at + 2]} << 8 |
         image[at + 3];
}

// The owner is an object node with a global transform (the node procedures' fixture), so that the
// walk moves it.
class LevelScriptTest : public NodeProcedureTest {
 protected:
  void SetUp() override {
    NodeProcedureTest::SetUp();
    for (uint32_t k = 0; k < 14; ++k) PlantSlot(kProcedureTable, 8, k, kIfSlotHandler);
    PlantSlot(kProcedureTable, 8, 172, kTransformSlotHandler);
    PlantSlot(kProcedureTable, 8, 175, kTransformSlotHandler);
    PlantSlot(kConditionTable, 8, 146, kControlSlotHandler);
    PlantSlot(kProcedureTable, 8, 101, data::kWorldControlProceduresHandler);
    PlantSlot(kProcedureTable, 8, 117, data::kQuitGameHandler);
    BindRegisteredSlots();
    RegisterDouble(sound::api::kStopAllSoundsAndFlush, [this] { ++sound_stops_; });
    PlantU8(kEngineMode, 9);
    PlantString(kCurrentLevelName, "level1");
    PlantU8(kNextLevelName, 0);
    // One control, bound as player 0's control 0.
    PlantU32(kControlCount, 1);
    PlantU32(kControlTable, kControlRecord);
    PlantU32(kPlayer0Control0, kControlRecord);
    PlantBytes(kControlRecord, Bytes(28, 0));
  }

  // Places the image at its base, registers its nodes and runs its instance for one frame.
  data::ScriptAsset Place(uint32_t level, uint32_t base) {
    data::ScriptAsset script = data::BuildLevelScript(level, base, "level2");
    EXPECT_FALSE(script.image.empty());
    PlantBytes(base, script.image);
    interpreter::RegisterNodeArray(script.nodes, script.node_count);
    return script;
  }
  uint32_t RunFrame(const data::ScriptAsset& script) {
    return interpreter::kRunScriptInstance(kOwner, script.instance);
  }
  void SetControlState(int32_t state) { PlantU32(kControlRecord + 16, static_cast<uint32_t>(state)); }

  int sound_stops_ = 0;
};

}  // namespace tavo::test::script
