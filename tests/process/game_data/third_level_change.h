// The third level's change into the next level: an object under the global root whose script
// binds the pad's X to pad slot 0's control pair kLevelChangeControlPair and, on the frame that
// control is pressed, goes to the fourth level by its name (the world control procedures' level
// change). The runs that press no X never leave the level by it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// The pad slot's control pair the change tests (the other scripts of the level bind pairs 0 to
// 3).
inline constexpr uint32_t kLevelChangeControlPair = 6;

// The change object's script, built for base (4-byte aligned): the instance, state, suspension
// table, slot and holder as every level script has them (asset_script.h), its nodes at
// kScriptNodesAt, the next level's name after them.
ScriptAsset BuildLevelChangeScript(uint32_t base);

// The change object: its script (16-aligned), then the object under parent with a volume
// component, so that the level start's reset files it in the level's first sector, which the
// first sector pass wakes.
struct LevelChangeRecords {
  ScriptAsset script;
  ObjectRecords object;
};
LevelChangeRecords AppendLevelChange(Bytes& b, uint32_t base, uint32_t parent);

}  // namespace tavo::test::game_data
