#include "game_data/third_level_player.h"

#include <bit>
#include <vector>

#include "game_data/pad_controls.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kStepBytes = 16;

void Put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b) image[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}

void Align16(Bytes& b) { b.Fill((16 - b.size() % 16) % 16, 0); }
uint32_t At(uint32_t base, size_t offset) { return base + static_cast<uint32_t>(offset); }

}  // namespace

ScriptAsset BuildPlayerScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the step after them are the player's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // [bind (pad slot 0, pair 2, the right control, no second control)]
  // if (player 0's control 2 down) { move (the step) }
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeInteger, kPlayerWalkControl, 2);
  nodes.Add(kTypeInteger, ControlRecordAddress(kPlayerWalkControlRecord), 2);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
  nodes.Add(kTypeCallCondition, kScriptCondPlayerControlDown, 2);
  nodes.Add(kTypeInteger, kScriptPlayer, 3);
  nodes.Add(kTypeInteger, kPlayerWalkControl, 3);
  nodes.Add(kTypeSkip, 0, 1);  // the node a taken block passes over
  script.call = ScriptNodes::At(script.nodes, nodes.Add(kTypeCallProcedure, kScriptProcMove, 2));
  const size_t step_node = nodes.Add(kTypeVectorConstant, 0, 3);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t step_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  if (uint64_t{base} + step_at + kStepBytes > 0x100000000ull) return {};
  nodes[step_node].payload = base + step_at;
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.text = 0;

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(step_at + kStepBytes, 0);
  for (uint32_t i = 0; i < 3; ++i)
    Put32(image, step_at + 4 * i, std::bit_cast<uint32_t>(kPlayerStep[i]));
  return script;
}

size_t AppendPlayerPlace(Bytes& b) {
  Align16(b);
  const size_t place = b.size();
  AppendIdentityTransform(b);
  return place;
}

PlayerRecords AppendPlayer(Bytes& b, uint32_t base, uint32_t parent, size_t place) {
  PlayerRecords r;
  r.place = place;
  Align16(b);
  r.script = BuildPlayerScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  b.Patch(r.object.node + kNodeGlobalTransformWord, At(base, place));
  b.Patch(r.object.animation + kAnimationGlobalWord, At(base, place));
  // The volume component: no volume yet, its list node after it (unlinked, no owner).
  Align16(b);
  r.volume_component = b.size();
  b.U32(0).U32(At(base, r.volume_component + kVolumeComponentBytes));
  b.Fill(kVolumeComponentBytes - 8, 0);
  b.Fill(kVolumeListNodeBytes, 0);
  b.Patch(r.object.game_object + kObjectVolumeWord, At(base, r.volume_component));
  return r;
}

void RideOnPlayer(Bytes& b, uint32_t base, const ObjectRecords& viewer, size_t place) {
  b.Patch(viewer.node + kNodeGlobalTransformWord, At(base, place));
}

}  // namespace tavo::test::game_data
