#include "game_data/third_level_text.h"

#include <bit>
#include <vector>

#include "game_data/frontend_text.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kPlaceBytes = 16;

void Put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b) image[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}


}  // namespace

ScriptAsset BuildLevelTextScript(uint32_t base) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the place after them are the text object's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // [overlay text (slot, place, text id, alpha)] [shown while running (slot)]
  ScriptNodes nodes;
  script.call = ScriptNodes::At(script.nodes,
                                nodes.Add(kTypeCallProcedure, kScriptProcCreateOverlayText, 1));
  nodes.Add(kTypeInteger, static_cast<uint32_t>(kLevelTextSlot), 2);
  const size_t place_node = nodes.Add(kTypeVectorConstant, 0, 2);
  nodes.Add(kTypeTextId, kFirstFrontEndTextId + kLevelTextEntry, 2);
  nodes.Add(kTypeInteger, static_cast<uint32_t>(kLevelTextAlpha), 2);
  nodes.Add(kTypeCallProcedure, kScriptProcShowOverlayWhileRunning, 1);
  nodes.Add(kTypeInteger, static_cast<uint32_t>(kLevelTextSlot), 2);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t place_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  if (uint64_t{base} + place_at + kPlaceBytes > 0x100000000ull) return {};
  nodes[place_node].payload = base + place_at;
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.text = 0;

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(place_at + kPlaceBytes, 0);
  for (uint32_t i = 0; i < 3; ++i)
    Put32(image, place_at + 4 * i, std::bit_cast<uint32_t>(kLevelTextPlace[i]));
  return script;
}

LevelTextRecords AppendLevelText(Bytes& b, uint32_t base, uint32_t parent) {
  LevelTextRecords r;
  b.AlignTo(16);
  r.script = BuildLevelTextScript(At(base, b.size()));
  for (const uint8_t byte : r.script.image) b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  // The volume component: the level start's reset files the object in the volume that holds its
  // place, whose sector the first sector pass wakes.
  AppendVolumeComponent(b, base, r.object);
  return r;
}

}  // namespace tavo::test::game_data
