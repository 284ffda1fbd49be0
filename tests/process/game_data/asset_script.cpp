#include "game_data/asset_script.h"

#include <algorithm>
#include <bit>
#include <string>

#include "game_data/asset_files.h"
#include "game_data/pad_controls.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

// Level names fill at most 29 characters of the engine's 30-byte name fields; the image keeps 32
// bytes for the name.
constexpr uint32_t kLevelNameLimit = 29;
constexpr uint32_t kLevelNameBytes = 32;
constexpr uint32_t kStateRulesWord = 256;
constexpr uint32_t kStateSequenceCellWord = 260;
constexpr uint32_t kStateRuleCountByte = 264;
constexpr uint32_t kSuspensionEntryBytes = 104;
constexpr uint32_t kWalkBytes = 16;
constexpr uint32_t kVariableNameBytes = 16;
constexpr uint32_t kUnsetStateWord = 0xCDCDCDCD;

void Put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b) image[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

}  // namespace

ScriptAsset BuildLevelScript(uint32_t level, uint32_t base, const std::string& next_level,
                             uint32_t pad_control, uint32_t pause_control,
                             uint32_t sound_control, uint32_t sound_event, uint32_t award,
                             uint32_t saved_value) {
  if (level < 1 || level > 3 || base % 4 != 0) return {};
  if (award != 0 && level != 1) return {};
  if (saved_value != 0 && (level != 1 || pause_control == 0)) return {};
  if ((pause_control != 0 || sound_control != 0) && pad_control == 0) return {};
  if (pause_control != 0 && sound_control != 0) return {};
  if (level == 1 && (next_level.empty() || next_level.size() > kLevelNameLimit)) return {};

  ScriptAsset script;
  script.base = base;
  script.nodes = base + kScriptNodesAt;
  // [move (walk step)] if (control just pressed (player, control)) { go to next_level | quit }
  ScriptNodes nodes;
  if (pad_control != 0) {
    // [bind (pad slot 0, pair 0, the control, no second control)]
    nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeInteger, pad_control, 2);
    nodes.Add(kTypeInteger, 0, 2);
  }
  const bool walks = level != 2;
  size_t walk_node = 0;
  if (walks) {
    nodes.Add(kTypeCallProcedure, kScriptProcMove, 1);
    walk_node = nodes.Add(kTypeVectorConstant, 0, 2);
  }
  // [bind (pad slot 0, the pair, the control)] if (player 0's control `pair` was just pressed):
  // the block's nodes follow at depth 2.
  const auto BindAndTest = [&nodes](uint32_t pair, uint32_t control) {
    nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeInteger, pair, 2);
    nodes.Add(kTypeInteger, control, 2);
    nodes.Add(kTypeInteger, 0, 2);
    nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
    nodes.Add(kTypeCallCondition, kScriptCondPlayerControlJustPressed, 2);
    nodes.Add(kTypeInteger, kScriptPlayer, 3);
    nodes.Add(kTypeInteger, pair, 3);
    nodes.Add(kTypeSkip, 0, 1);
  };
  size_t call = 0;
  size_t text_node = 0;
  size_t variable_nodes[2] = {0, 0};
  if (level != 3) {
    nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
    nodes.Add(kTypeCallCondition, kScriptCondPlayerControlJustPressed, 2);
    nodes.Add(kTypeInteger, kScriptPlayer, 3);
    nodes.Add(kTypeInteger, kScriptControl, 3);
    nodes.Add(kTypeSkip, 0, 1);  // the node a taken block passes over
  }
  if (level == 1) {
    if (award != 0) {
      nodes.Add(kTypeCallProcedure, kScriptProcAwardAchievement, 2);
      nodes.Add(kTypeInteger, award, 3);
    }
    call = nodes.Add(kTypeCallProcedure, kScriptProcGoToLevelByName, 2);
    text_node = nodes.Add(kTypeText, 0, 3);
  } else if (level == 2) {
    call = nodes.Add(kTypeCallProcedure, kScriptProcQuitGame, 2);
  }
  if (pause_control != 0) {
    // [bind (pad slot 0, pair 1, the pause control)] if (control 1 just pressed) { pause menu }
    BindAndTest(kScriptPauseControl, pause_control);
    nodes.Add(kTypeCallProcedure, kScriptProcOpenPauseMenu, 2);
  }
  if (saved_value != 0) {
    // [bind (pad slot 0, pair 2, the progress control)] if (control 2 just pressed) {
    //   record progress (visited, count 0, the name); declare saved (the name, the value) }
    BindAndTest(kScriptProgressControl, kScriptProgressControlRecord);
    nodes.Add(kTypeCallProcedure, kScriptProcRecordLevelProgress, 2);
    nodes.Add(kTypeInteger, kVisitedProgressKind, 3);
    nodes.Add(kTypeInteger, 0, 3);
    variable_nodes[0] = nodes.Add(kTypeText, 0, 3);
    nodes.Add(kTypeCallProcedure, kScriptProcDeclareSavedVariable, 2);
    variable_nodes[1] = nodes.Add(kTypeText, 0, 3);
    nodes.Add(kTypeInteger, saved_value, 3);
  }
  if (sound_control != 0) {
    // [bind (pad slot 0, pair 1, the sound control)] if (control 1 just pressed) { play event }
    BindAndTest(kScriptPauseControl, sound_control);
    nodes.Add(kTypeCallProcedure, kScriptProcPlaySoundEvent, 2);
    nodes.Add(kTypeInteger, sound_event, 3);
  }
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t nodes_end = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  const uint32_t walk_at = nodes_end;
  const uint32_t text_at = walk_at + kWalkBytes;
  // Level 1 with a saved value: the variable's name after the level name.
  const uint32_t variable_at = text_at + kLevelNameBytes;
  const std::string variable_name = kFirstLevelVariableName;
  const uint32_t size = saved_value != 0 ? variable_at + kVariableNameBytes
                        : level == 1     ? variable_at
                        : walks          ? text_at
                                         : nodes_end;
  static_assert(std::char_traits<char>::length(kFirstLevelVariableName) < kVariableNameBytes);
  if (uint64_t{base} + size > 0x100000000ull) return {};
  if (walks) nodes[walk_node].payload = base + walk_at;
  if (level == 1) {
    script.text = base + text_at;
    nodes[text_node].payload = script.text;
  }
  if (saved_value != 0) {
    for (const size_t node : variable_nodes) nodes[node].payload = base + variable_at;
  }
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.rule = script.nodes;
  script.call = level == 3 ? 0 : ScriptNodes::At(script.nodes, call);
  script.instance = base + kScriptInstanceAt;
  script.script_slot = base + kScriptSlotAt;
  script.holder = base + kScriptHolderAt;

  std::vector<uint8_t>& image = script.image;
  image.assign(size, 0);
  // The instance: no sequence, its state (current and first), its suspension table.
  Put32(image, kScriptInstanceAt + 8, base + kScriptStateAt);
  Put32(image, kScriptInstanceAt + 16, base + kScriptSuspensionsAt);
  Put32(image, kScriptInstanceAt + 20, base + kScriptStateAt);
  Put32(image, kScriptSuspensionsAt, base + kScriptEntriesAt);
  image[kScriptSuspensionsAt + 4] = static_cast<uint8_t>(kScriptSuspensionCapacity);
  static_assert(kScriptEntriesAt + kScriptSuspensionCapacity * kSuspensionEntryBytes <=
                kScriptStateAt);
  // The script slot (its state word unset, not run while a level loads) and the holder, whose
  // instance at +8 runs first.
  Put32(image, kScriptSlotAt, script.holder);
  Put32(image, kScriptSlotAt + 4, kUnsetStateWord);
  Put32(image, kScriptHolderAt + 8, script.instance);
  static_assert(kScriptSlotAt + 12 <= kScriptStateAt && kScriptStateAt + 268 <= kScriptRulesAt &&
                kScriptHolderAt + 20 <= kScriptNodesAt);
  // The state: one rule, no sequence.
  Put32(image, kScriptStateAt + kStateRulesWord, base + kScriptRulesAt);
  Put32(image, kScriptStateAt + kStateSequenceCellWord, 0);
  image[kScriptStateAt + kStateRuleCountByte] = 1;
  Put32(image, kScriptRulesAt, script.rule);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  std::copy(bytes.begin(), bytes.end(), image.begin() + kScriptNodesAt);
  if (walks) {
    for (uint32_t i = 0; i < 3; ++i)
      Put32(image, walk_at + 4 * i, std::bit_cast<uint32_t>(kScriptWalkStep[i]));
  }
  if (level == 1) std::copy(next_level.begin(), next_level.end(), image.begin() + text_at);
  if (saved_value != 0)
    std::copy(variable_name.begin(), variable_name.end(), image.begin() + variable_at);
  return script;
}

bool WriteLevelScript(const std::filesystem::path& file, uint32_t level, uint32_t base,
                      const std::string& next_level, ScriptAsset* written) {
  ScriptAsset script = BuildLevelScript(level, base, next_level);
  if (script.image.empty()) return false;
  if (!WriteAssetFile(file, script.image)) return false;
  if (written != nullptr) *written = std::move(script);
  return true;
}

}  // namespace tavo::test::game_data
