// The shared effect emitter: the entry the effect dispatcher runs for every effect id below 10000
// that it does not serve itself, and its decision table.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/emitters/shared/shared_emitter_call.h"

namespace tavo::effects::particles {

// Copies the position and direction into its own frame, resets ParticleAnimSpeed to 1.0 (the
// image's unit), then runs the handling its decision table gives the id: one handler family, no
// action, or the default particle (every id below 68 and every id the table does not list). Also
// SharedEffectEmitter.
inline constexpr vdk::guest::Entry<0x82191600, void(uint32_t id, uint32_t position,
                                                    uint32_t direction, uint32_t material,
                                                    float scale)>
    kEmitSharedEffect;
inline constexpr auto kSharedEffectEmitter = kEmitSharedEffect;

// What the decision table gives an id.
enum class SharedEffectHandling : uint8_t {
  kDefaultParticle,  // one particle of type 0x04010000
  kNothing,          // return without further action
  kSingleParticle,   // EmitSharedSingleParticleEffect
  kBurst,            // EmitSharedBurstEffect
  kInstance,         // EmitSharedInstanceEffect
  kScreen,           // EmitSharedScreenEffect
};

// The decision table of the shared emitter (ids are unsigned).
SharedEffectHandling SharedEffectHandlingOf(uint32_t id);

// Writes the default particle of the shared emitter for the call: type 0x04010000 at the local
// position, no velocity, the image's default life and unit size.
void EmitSharedDefaultParticle(const SharedEffectCall& call);

}  // namespace tavo::effects::particles
