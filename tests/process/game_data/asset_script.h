// Each level's script: a compiled object script (8-byte nodes in prefix order) with its script
// instance, state and suspension table, as one memory image that holds its own addresses, so it
// works only at the base it was built for. Its one rule runs every frame:
//   level 1: move the owner by the walk step; if player 0's control 0 was just pressed: go to the
//            level named next_level
//   level 2: if player 0's control 0 was just pressed: quit the game
//   level 3: move the owner by the walk step (nothing else: a walker)
// and, with a pause control, then: if player 0's control 1 was just pressed: open the pause menu
// Node types are those of support/script_node_layout.h: the image's node-handler table must hold
// that layout, and its procedure and condition tables the entries below.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game_data/pad_controls.h"

namespace tavo::test::game_data {

// Built-in table indexes the scripts call, and the handlers the image's tables hold for them
// (the conditional block and the control test are placed in their tables by the game's code).
inline constexpr uint32_t kScriptProcIf = 0;
inline constexpr uint32_t kScriptCondPlayerControlJustPressed = 146;
inline constexpr uint32_t kScriptProcGoToLevelByName = 101;
inline constexpr uint32_t kScriptProcQuitGame = 117;
// The node moves: procedure 175 moves its target (the owner) by a vector. The game's code binds
// the node transform procedure at slot 172; slot 175 must hold the same address.
inline constexpr uint32_t kScriptProcMove = 175;
inline constexpr uint32_t kScriptProcTransformSlot = 172;
inline constexpr float kScriptWalkStep[3] = {0.25f, 0.0f, 0.0f};
inline constexpr uint32_t kWorldControlProceduresHandler = 0x82244570;
inline constexpr uint32_t kQuitGameHandler = 0x8223C1D0;
// The pad control the rule tests.
inline constexpr uint32_t kScriptPlayer = 0;
inline constexpr uint32_t kScriptControl = 0;

// Offsets in the image.
inline constexpr uint32_t kScriptInstanceAt = 0x000;     // ScriptInstance, 24 bytes
inline constexpr uint32_t kScriptSuspensionsAt = 0x020;  // SuspensionTable, 8 bytes
inline constexpr uint32_t kScriptEntriesAt = 0x040;      // kScriptSuspensionCapacity entries
inline constexpr uint32_t kScriptSuspensionCapacity = 4;
inline constexpr uint32_t kScriptSlotAt = 0x1E0;    // ScriptSlot, 12 bytes: +0 the holder
inline constexpr uint32_t kScriptStateAt = 0x200;   // ScriptState, 268 bytes
inline constexpr uint32_t kScriptRulesAt = 0x310;   // one rule start node
inline constexpr uint32_t kScriptHolderAt = 0x320;  // ScriptHolder, 20 bytes: +8 the instance
inline constexpr uint32_t kScriptNodesAt = 0x340;
// After the nodes (levels 1 and 3): the walk step (three floats, 16 bytes), then (level 1) the
// level name (32).

struct ScriptAsset {
  uint32_t base = 0;
  std::vector<uint8_t> image;
  // The script slot a game object's word +12 addresses: the object layer runs the holder's
  // instance (+8) every frame through it.
  uint32_t script_slot = 0;
  uint32_t holder = 0;
  uint32_t instance = 0;    // guest address of the script instance
  uint32_t nodes = 0;       // guest address of the node array
  uint32_t node_count = 0;  // the node array's nodes (a loader registers the array)
  uint32_t rule = 0;        // the rule's first node
  uint32_t call = 0;        // the call node of the level change or the quit (0 for level 3)
  uint32_t text = 0;        // the level name level 1 goes to (0 for level 2)
};

// The image for placing at base (4-byte aligned); an empty asset for another level number, a
// misaligned base, a level name longer than 29 characters (the engine's name fields) or an image
// that would pass the end of the 32-bit space. With a pad control (a control record's address),
// the rule first binds it to pad slot 0's control pair 0, which the control test of player 0's
// control 0 reads (pad_controls.h: procedure kScriptProcSetPadSlotTableEntry); the nodes after it
// then lie kPadBindingNodes nodes further on.
// With a pause control as well (a pad control given), the rule then binds it to pad slot 0's
// control pair 1 and opens the pause menu (procedure kScriptProcOpenPauseMenu) when player 0's
// control 1 was just pressed, after everything above.
// With a sound control instead of a pause control, the rule binds it to pad slot 0's control
// pair 1 and, when player 0's control 1 was just pressed, plays the sound event record at
// sound_event with no object (procedure kScriptProcPlaySoundEvent).
// With an award (level 1 only: an achievement number), the level change's block first awards
// that achievement (procedure kScriptProcAwardAchievement), so the press that leaves the level
// unlocks it.
// With a saved value as well (level 1 with a pause control only, not 0), the rule then binds
// the progress control (the pad's B) to pad slot 0's control pair 2 and, when player 0's control
// 2 was just pressed, records the level as visited (procedure kScriptProcRecordLevelProgress,
// kind kVisitedProgressKind) and declares the saved variable kFirstLevelVariableName set to that
// integer (procedure kScriptProcDeclareSavedVariable): a save made after that press keeps both,
// and a pause with no press before it sets neither.
ScriptAsset BuildLevelScript(uint32_t level, uint32_t base, const std::string& next_level = {},
                             uint32_t pad_control = 0, uint32_t pause_control = 0,
                             uint32_t sound_control = 0, uint32_t sound_event = 0,
                             uint32_t award = 0, uint32_t saved_value = 0);
// The award built-in's procedure number in the image's table, its entry, and the achievement the
// first level's script awards.
inline constexpr uint32_t kScriptProcAwardAchievement = 701;
inline constexpr uint32_t kAwardAchievementProcedure = 0x82261D70;
inline constexpr uint32_t kFirstLevelAchievement = 1;
// The level progress built-in's procedure number in the image's table and its entry, the kind
// that marks the current level visited, and the save-data procedure's number that declares a
// kept and saved variable of the value's type and sets it (the game's code binds it at its slot).
inline constexpr uint32_t kScriptProcRecordLevelProgress = 710;
inline constexpr uint32_t kRecordLevelProgressProcedure = 0x82261DF0;
inline constexpr uint32_t kVisitedProgressKind = 2;
inline constexpr uint32_t kScriptProcDeclareSavedVariable = 722;
// The first level's saved variable and the integer its pause block sets it to.
inline constexpr const char* kFirstLevelVariableName = "bell";
inline constexpr uint32_t kFirstLevelVariableValue = 7;
// The press that sets them: pad slot 0's control pair 2, bound to control record 54 (the pad's B,
// the menus' back).
inline constexpr uint32_t kScriptProgressControl = 2;
inline constexpr uint32_t kScriptProgressControlRecord = ControlRecordAddress(54);
// The sound event procedures' number that plays an event record for no object in the sound
// category of word 3, and their handler.
inline constexpr uint32_t kScriptProcPlaySoundEvent = 759;
inline constexpr uint32_t kSoundEventProceduresHandler = 0x822642F0;
// The front-end screen procedures' number that opens the pause menu, and their handler.
inline constexpr uint32_t kScriptProcOpenPauseMenu = 872;
inline constexpr uint32_t kScriptPauseControl = 1;
inline constexpr uint32_t kPadBindingNodes = 5;
bool WriteLevelScript(const std::filesystem::path& file, uint32_t level, uint32_t base,
                      const std::string& next_level = {}, ScriptAsset* written = nullptr);

}  // namespace tavo::test::game_data
