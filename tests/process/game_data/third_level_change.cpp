#include "game_data/third_level_change.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "game_data/fourth_level.h"
#include "game_data/pad_controls.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kNameBytes = 32;


}  // namespace

ScriptAsset BuildLevelChangeScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the name after them are the change object's own.
  ScriptAsset script = BuildLevelScript(2, base);
  const std::string_view name = kFourthLevel.name;
  if (script.image.empty() || name.size() >= kNameBytes) return {};
  // [bind (pad slot 0, the pair, the pad's X, no second control)]
  // if (player 0's control pair was just pressed) { go to the level named }
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeInteger, kLevelChangeControlPair, 2);
  nodes.Add(kTypeInteger, kPadXControl, 2);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
  nodes.Add(kTypeCallCondition, kScriptCondPlayerControlJustPressed, 2);
  nodes.Add(kTypeInteger, kScriptPlayer, 3);
  nodes.Add(kTypeInteger, kLevelChangeControlPair, 3);
  nodes.Add(kTypeSkip, 0, 1);
  script.call =
      ScriptNodes::At(script.nodes, nodes.Add(kTypeCallProcedure, kScriptProcGoToLevelByName, 2));
  const size_t text_node = nodes.Add(kTypeText, 0, 3);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t name_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  if (uint64_t{base} + name_at + kNameBytes > 0x100000000ull) return {};
  script.text = base + name_at;
  nodes[text_node].payload = script.text;
  script.node_count = static_cast<uint32_t>(nodes.size());

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(name_at + kNameBytes, 0);
  std::copy(name.begin(), name.end(), image.begin() + name_at);
  return script;
}

LevelChangeRecords AppendLevelChange(Bytes& b, uint32_t base, uint32_t parent) {
  LevelChangeRecords r;
  b.AlignTo(16);
  r.script = BuildLevelChangeScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  AppendVolumeComponent(b, base, r.object);
  return r;
}

}  // namespace tavo::test::game_data
