// The third level's effects: an object under the global root whose script binds the pad's right
// to pad slot 0's control pair kEffectsControlPair and, on the frame the right is first pressed
// (the pad player's walk starts), asks the effect procedure for three effects at places of its
// own, each drawn with the object's one-stage material:
//   - a particle (effect id 2: one sprite particle whose life, in seconds of the effect clock, is
//     the direction's x; it is drawn every frame it lives and then ends);
//   - a spinning sprite behaviour (effect id 10005: behaviour class 5, a camera-facing quad that
//     turns with the clock and stays until the level ends);
//   - a beam behaviour (effect id 10009: behaviour class 9, a quad stretched from the place to an
//     end point, which stays as well), its width handed over in the spawn parameters (effect
//     id 50 stores them just before).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/asset_script.h"
#include "game_data/level_data_encoders.h"
#include "game_data/level_objects.h"

namespace tavo::test::game_data {

// The effect procedures (one handler serves the spawn's number) and their handler.
inline constexpr uint32_t kScriptProcSpawnEffect = 654;
inline constexpr uint32_t kEffectProceduresHandler = 0x82241258;

// The pad slot 0 control pair the object binds (the level's script binds pairs 0 and 1) and the
// control record it binds there (the menus' right: the pad's right).
inline constexpr uint32_t kEffectsControlPair = 3;
inline constexpr uint32_t kEffectsControlRecord = 47;

// The effect ids the script asks for, in its order.
inline constexpr int32_t kParticleEffectId = 2;
inline constexpr int32_t kSpawnParametersEffectId = 50;
inline constexpr int32_t kBehaviourEffectIdBase = 10000;
inline constexpr int32_t kSpinningSpriteBehaviour = 5;
inline constexpr int32_t kBeamBehaviour = 9;

// The particle: its place, its life (seconds of the effect clock: the direction's x) and its
// scale (the sprite is scale + 1 wide and high).
inline constexpr float kParticlePlace[3] = {2.0f, 2.0f, 1.0f};
inline constexpr float kParticleLifeSeconds = 0.005f;
inline constexpr float kParticleScale = 0.5f;
// The spinning sprite: its place, its spin rate (the parameters' x; their y 0 takes the class's
// own size term) and its size factor.
inline constexpr float kSpinningSpritePlace[3] = {-2.0f, 2.0f, 1.0f};
inline constexpr float kSpinningSpriteSpin = 1.0f;
inline constexpr float kSpinningSpriteSize = 1.0f;
// The beam: from its place to its end point, its width (the spawn parameters' first vector's x)
// and its texture length (the spawn's scale).
inline constexpr float kBeamStart[3] = {-2.0f, -2.0f, 1.0f};
inline constexpr float kBeamEnd[3] = {2.0f, -2.0f, 1.0f};
inline constexpr float kBeamWidth = 0.5f;
inline constexpr float kBeamTextureLength = 1.0f;

// The effects object's script, built for base (4-byte aligned), its material at material (the
// guest address the spawns hand on): the instance, state, suspension table, slot and holder as
// every level script has them (asset_script.h), its nodes at kScriptNodesAt, its vectors after
// them. Empty when the image would pass the end of the 32-bit space or base is misaligned.
ScriptAsset BuildLevelEffectsScript(uint32_t base, uint32_t material,
                                    std::vector<uint32_t>* spawns = nullptr);

// The effects object: its material (16-aligned; one untextured stage of blend mode 0, as the
// level meshes' materials are laid out), its script (16-aligned), then the object (not
// permanent, so the frame's object walk runs its script) under parent, with a volume component
// the level start's reset files in the volume holding its place.
// The spawns in the script's order, and each spawn's argument nodes after its call node: its id,
// its two vectors, its material and its scale.
inline constexpr size_t kParticleSpawn = 0;
inline constexpr size_t kSpinningSpriteSpawn = 1;
inline constexpr size_t kSpawnParametersSpawn = 2;
inline constexpr size_t kBeamSpawn = 3;
inline constexpr size_t kSpawnIdNode = 1;
inline constexpr size_t kSpawnPositionNode = 2;
inline constexpr size_t kSpawnDirectionNode = 3;
inline constexpr size_t kSpawnMaterialNode = 4;
struct LevelEffectsRecords {
  size_t material = 0;
  ScriptAsset script;
  ObjectRecords object;
  std::vector<uint32_t> spawns;  // guest addresses of the spawns' call nodes
};
LevelEffectsRecords AppendLevelEffects(Bytes& b, uint32_t base, uint32_t parent);

}  // namespace tavo::test::game_data
