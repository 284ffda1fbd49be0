// The effect dispatcher: the spawn parameters reset, the one-time start-up of the effect kinds,
// the behaviour path, the pause gate, the dispatch table and the after-dispatch step.
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "effects/behaviours/behaviours_api.h"
#include "effects/classes/classes_api.h"
#include "effects/particles/dispatch/dispatch_api.h"
#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/emitters/cluster/cluster_emitters_api.h"
#include "effects/particles/particles_api.h"
#include "engine/game/game_api.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace {

constexpr uint32_t kParameterStashId = 50;

// The ids that pass while the game is paused or the engine held, in the order they are tested.
constexpr std::array<uint32_t, 6> kPauseProofEffectIds = {110, 125, 120, 50, 4600, 4601};

bool IsPauseProof(uint32_t id) {
  for (uint32_t proof : kPauseProofEffectIds) {
    if (id == proof) return true;
  }
  return false;
}

// An island emitter of the table, called with the caller's own vectors and values.
template <void (*Emit)(uint32_t, uint32_t, uint32_t, float)>
bool RunEmitter(const EffectRequest& r) {
  Emit(r.position, r.direction, r.material, r.scale);
  return true;
}

// An emitter with a guest entry, called through the function table.
template <const auto& kEmitter>
bool RunEntryEmitter(const EffectRequest& r) {
  kEmitter(r.position, r.direction, r.material, r.scale);
  return true;
}

// The shared emitter, with the id.
bool RunShared(const EffectRequest& r) {
  kEmitSharedEffect(r.id, r.position, r.direction, r.material, r.scale);
  return true;
}

bool RunNothing(const EffectRequest&) {
  return true;
}

// Ids 1 to 67, entry k for id k + 1.
constexpr std::array<DispatchHandler, kDispatchTableSize> kDispatchTable = {
    RunEffect1,                                // 1
    RunEffect2,                                // 2
    RunEmitter<EmitScatterWithCompanion>,      // 3
    RunEntryEmitter<kEmitConfiguredParticle>,  // 4
    RunEmitter<EmitFourPointCluster>,          // 5
    RunEmitter<EmitAxisFalloffCloud>,          // 6
    RunEffect7,                                // 7
    RunEntryEmitter<kEmitSidePair>,            // 8
    RunEffect9,                                // 9
    RunEffect10,                               // 10
    RunEffect11,                               // 11
    RunEffect12,                               // 12
    RunEmitter<EmitFadingOrientedParticle>,    // 13
    RunEmitter<EmitOrientedParticle>,          // 14
    RunEntryEmitter<kEmitDirectionalSpray>,    // 15
    RunNothing,                                // 16
    RunEmitter<EmitTransverseLine>,            // 17
    RunEmitter<EmitRing>,                      // 18
    RunEffect19,                               // 19
    RunEffect20,                               // 20
    RunEmitter<EmitTrailSegment>,              // 21
    RunEntryEmitter<kEmitOverrideBurst>,       // 22
    RunEffect23,                               // 23
    RunEmitter<EmitBoxCloud>,                  // 24
    RunEmitter<EmitColumnBurst>,               // 25
    RunEffect26,                               // 26
    RunEffect27,                               // 27
    RunEmitter<EmitTimedDirectedParticle>,     // 28
    RunEffect29,                               // 29
    RunEffect30,                               // 30
    RunEffect31,                               // 31
    RunEffect32,                               // 32
    RunEffect33,                               // 33
    RunShared,                                 // 34
    RunEntryEmitter<kEmitJitteredLink>,        // 35
    RunShared,                                 // 36
    RunShared,                                 // 37
    RunShared,                                 // 38
    RunEffect39,                               // 39
    RunShared,                                 // 40
    RunShared,                                 // 41
    RunEffect42,                               // 42
    RunShared,                                 // 43
    RunShared,                                 // 44
    RunEffect45,                               // 45
    RunEffect46,                               // 46
    RunEffect47,                               // 47
    RunEffect48,                               // 48
    RunEffect49,                               // 49
    RunEffect50,                               // 50
    RunEffect51,                               // 51
    RunEmitter<EmitParamOffsetParticle>,       // 52
    RunShared,                                 // 53
    RunShared,                                 // 54
    RunEffect55,                               // 55
    RunShared,                                 // 56
    RunShared,                                 // 57
    RunShared,                                 // 58
    RunShared,                                 // 59
    RunEmitter<EmitFallingDrops>,              // 60
    RunShared,                                 // 61
    RunEmitter<EmitHorizontalBurst>,           // 62
    RunShared,                                 // 63
    RunShared,                                 // 64
    RunEmitter<EmitOrbitingParticle>,          // 65
    RunShared,                                 // 66
    RunEntryEmitter<kEmitRateLimitedPuff>,     // 67
};

// Ids of the behaviour factory: with the spawn parameters armed the behaviour receives both
// parameter vectors, the parameter word and value, and the parameters are disarmed after it.
void CreateBehaviour(uint32_t id, uint32_t position, uint32_t direction, uint32_t material,
                     float scale) {
  const bool armed = *kSpawnOverrideFlag != 0;
  const uint32_t index = id - kBehaviourIdBase;
  if (armed) {
    behaviours::kCreateEffectBehaviour(
        index, position, direction, material, 0,
        kSpawnOverrideParams.Field(&SpawnOverrideParams::a).address(),
        kSpawnOverrideParams.Field(&SpawnOverrideParams::b).address(), *kSpawnOverrideMaterial,
        scale, kSpawnOverrideParams->scalar);
    *kSpawnOverrideFlag = 0;
  } else {
    behaviours::kCreateEffectBehaviour(index, position, direction, material, 0, 0, 0, 0, scale,
                                       *image::kZero);
  }
}

}  // namespace

DispatchHandler DispatchHandlerFor(uint32_t id) {
  const uint32_t k = id - 1;
  return k < kDispatchTableSize ? kDispatchTable[k] : nullptr;
}

void SpawnEffect(int32_t id_word, uint32_t position, uint32_t direction, int32_t material_word,
                 float scale) {
  vdk::guest::Enter(kSpawnEffect);
  const uint32_t id = static_cast<uint32_t>(id_word);
  const uint32_t material = static_cast<uint32_t>(material_word);

  *kSpawnSizeScale = *image::kOne;
  *kSpawnStampOffset = *image::kZero;

  if (*kSpawnEffectStarted == 0) {
    *kSpawnEffectStarted = 1;
    classes::kRegisterEffectKinds();
  }

  if (id >= kBehaviourIdBase) {
    CreateBehaviour(id, position, direction, material, scale);
    return;
  }

  // Every handler below reads both vectors: a request whose vectors are not in guest memory
  // (a null or stray address) is refused whole.
  if (!vdk::guest::Holds<Vector3>(position) || !vdk::guest::Holds<Vector3>(direction)) return;

  // The dispatcher's copies of the caller's vectors (moved as words).
  vdk::guest::StackFrame frame(2 * sizeof(Vector3));
  const uint32_t p = frame.locals();
  const uint32_t d = p + sizeof(Vector3);
  vdk::guest::At<Vector3>(p) = vdk::guest::At<Vector3>(position);
  vdk::guest::At<Vector3>(d) = vdk::guest::At<Vector3>(direction);

  const bool held = engine::game::kIsWorldHeld() != 0 || engine::game::kIsGamePaused() != 0;
  if (held && !IsPauseProof(id)) return;

  const EffectRequest request{id, position, direction, material, scale, p, d};
  const DispatchHandler handler = DispatchHandlerFor(id);
  const bool completed = handler != nullptr ? handler(request) : RunShared(request);
  if (completed && id != kParameterStashId) *kEmitterParamsSet = 0;
}
VDK_GUEST_FUNCTION(kSpawnEffect, SpawnEffect);

}  // namespace tavo::effects::particles
