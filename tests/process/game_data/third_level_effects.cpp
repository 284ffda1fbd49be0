#include "game_data/third_level_effects.h"

#include <array>
#include <bit>
#include <vector>

#include "game_data/pad_controls.h"
#include "support/script_node_layout.h"
#include "support/script_nodes.h"

namespace tavo::test::game_data {

namespace {

using namespace tavo::test::script;

constexpr uint32_t kVectorBytes = 16;

void Put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  for (int b = 0; b < 4; ++b)
    image[at + b] = static_cast<uint8_t>(value >> (24 - 8 * b));
}


using Vector = std::array<float, 3>;
constexpr Vector Of(const float (&v)[3]) {
  return {v[0], v[1], v[2]};
}

// One spawn the script makes: the effect id, its two vectors, whether it hands on the material,
// and the scale.
struct Spawn {
  int32_t id;
  Vector position;
  Vector direction;
  bool material;
  float scale;
};

std::vector<Spawn> Spawns() {
  return {
      {kParticleEffectId,
       Of(kParticlePlace),
       {kParticleLifeSeconds, 0.0f, 0.0f},
       true,
       kParticleScale},
      {kBehaviourEffectIdBase + kSpinningSpriteBehaviour,
       Of(kSpinningSpritePlace),
       {kSpinningSpriteSpin, 0.0f, 0.0f},
       true,
       kSpinningSpriteSize},
      {kSpawnParametersEffectId, {kBeamWidth, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, 0.0f},
      {kBehaviourEffectIdBase + kBeamBehaviour, Of(kBeamStart), Of(kBeamEnd), true,
       kBeamTextureLength},
  };
}

}  // namespace

ScriptAsset BuildLevelEffectsScript(uint32_t base, uint32_t material,
                                    std::vector<uint32_t>* spawns) {
  // The instance, its state and slot come from the quitting level's script; only the nodes and
  // the vectors after them are the effects object's own.
  ScriptAsset script = BuildLevelScript(2, base);
  if (script.image.empty()) return {};
  // [bind (pad slot 0, the pair, the pad's right, no second control)]
  // if (player 0's control pair was just pressed) { spawn (id, position, direction, material,
  // scale) for each spawn }
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, kScriptProcSetPadSlotTableEntry, 1);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeInteger, kEffectsControlPair, 2);
  nodes.Add(kTypeInteger, ControlRecordAddress(kEffectsControlRecord), 2);
  nodes.Add(kTypeInteger, 0, 2);
  nodes.Add(kTypeCallProcedure, kScriptProcIf, 1);
  nodes.Add(kTypeCallCondition, kScriptCondPlayerControlJustPressed, 2);
  nodes.Add(kTypeInteger, kScriptPlayer, 3);
  nodes.Add(kTypeInteger, kEffectsControlPair, 3);
  nodes.Add(kTypeSkip, 0, 1);
  const std::vector<Spawn> requests = Spawns();
  std::vector<size_t> vector_nodes, calls;
  for (const Spawn& spawn : requests) {
    calls.push_back(nodes.Add(kTypeCallProcedure, kScriptProcSpawnEffect, 2));
    nodes.Add(kTypeInteger, static_cast<uint32_t>(spawn.id), 3);
    vector_nodes.push_back(nodes.Add(kTypeVectorConstant, 0, 3));
    vector_nodes.push_back(nodes.Add(kTypeVectorConstant, 0, 3));
    nodes.Add(kTypeInteger, spawn.material ? material : 0, 3);
    nodes.AddFloat(kTypeFloat, spawn.scale, 3);
  }
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t vectors_at = kScriptNodesAt + static_cast<uint32_t>(nodes.size()) * 8;
  const uint32_t size = vectors_at + static_cast<uint32_t>(vector_nodes.size()) * kVectorBytes;
  if (uint64_t{base} + size > 0x100000000ull) return {};
  for (size_t k = 0; k < vector_nodes.size(); ++k)
    nodes[vector_nodes[k]].payload = base + vectors_at + static_cast<uint32_t>(k) * kVectorBytes;
  script.node_count = static_cast<uint32_t>(nodes.size());
  script.call = ScriptNodes::At(script.nodes, calls.front());
  script.text = 0;
  if (spawns != nullptr) {
    spawns->clear();
    for (const size_t call : calls)
      spawns->push_back(ScriptNodes::At(script.nodes, call));
  }

  std::vector<uint8_t>& image = script.image;
  image.resize(kScriptNodesAt);
  const std::vector<uint8_t> bytes = nodes.Bytes();
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(size, 0);
  uint32_t at = vectors_at;
  for (const Spawn& spawn : requests) {
    for (const Vector& v : {spawn.position, spawn.direction}) {
      for (uint32_t i = 0; i < 3; ++i)
        Put32(image, at + 4 * i, std::bit_cast<uint32_t>(v[i]));
      at += kVectorBytes;
    }
  }
  return script;
}

LevelEffectsRecords AppendLevelEffects(Bytes& b, uint32_t base, uint32_t parent) {
  LevelEffectsRecords r;
  // The material: one stage (no texture, blend mode 0), no render-state feature bits.
  b.AlignTo(16);
  r.material = b.size();
  b.Fill(kMaterialStageCountWord, 0);
  b.U32(1);
  b.Fill(kMaterialBytes - kMaterialStageCountWord - 4, 0);
  b.AlignTo(16);
  r.script = BuildLevelEffectsScript(At(base, b.size()), At(base, r.material), &r.spawns);
  for (const uint8_t byte : r.script.image)
    b.U8(byte);
  r.object = AppendLevelObject(b, {base, parent, r.script.script_slot, false});
  // The volume component: the level start's reset files the object in the volume that holds its
  // place, whose sector the first sector pass wakes.
  AppendVolumeComponent(b, base, r.object);
  return r;
}

}  // namespace tavo::test::game_data
