// The third level's overlay text: an object under the global root whose script, every frame,
// puts a localized text on overlay slot kLevelTextSlot (the overlay procedures' text form: the
// slot, its place on the screen, the text id, full alpha) and marks the slot shown while the game
// runs. The overlay pass draws it in each frame's view, in the language the game started in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// The overlay procedures (one handler for both numbers): a slot's text set up at a position
// with an alpha, and the slot marked shown while the game runs.
inline constexpr uint32_t kScriptProcCreateOverlayText = 657;
inline constexpr uint32_t kScriptProcShowOverlayWhileRunning = 664;
inline constexpr uint32_t kOverlayProceduresHandler = 0x82241CC8;

// The slot, its place (fractions of the view's width and height; the third is stored only), the
// text's front-end entry (its id kFirstFrontEndTextId + entry names words of each language,
// frontend_text.h) and the alpha.
inline constexpr int32_t kLevelTextSlot = 3;
inline constexpr float kLevelTextPlace[3] = {0.1f, 0.1f, 0.0f};
inline constexpr uint32_t kLevelTextEntry = 0;
inline constexpr int32_t kLevelTextAlpha = 255;

// The text object's script, built for base (4-byte aligned): the instance, state, suspension
// table, slot and holder as every level script has them (asset_script.h), its nodes at
// kScriptNodesAt, the place after them.
ScriptAsset BuildLevelTextScript(uint32_t base);

// The text object: its script (16-aligned), then the object (not permanent, so the frame's
// object walk runs its script) under parent.
struct LevelTextRecords {
  ScriptAsset script;
  ObjectRecords object;
};
LevelTextRecords AppendLevelText(Bytes& b, uint32_t base, uint32_t parent);

}  // namespace tavo::test::game_data
