// One call of the shared effect emitter as every handler family sees it: the caller's arguments
// and the guest addresses of the locals the entry fills (copies of the position and direction,
// each followed by one more float, and five 16-byte scratch vectors), all in the emitter's guest
// stack frame so that handlers can pass them on as pointer arguments.
#pragma once

#include <cstdint>

namespace tavo::effects::particles {

struct SharedEffectCall {
  uint32_t id;         // effect id, below 10000
  uint32_t position;   // P: guest address of 3 floats; some handlers rewrite it in place
  uint32_t direction;  // D: guest address of 3 floats; some handlers rewrite it in place
  uint32_t material;   // the caller's material (or 0)
  float scale;         // S
  uint32_t local_position;   // lp: P's entry values, then one more float
  uint32_t local_direction;  // ld: D's entry values, then one more float
  uint32_t scratch[5];       // sa, sb, sc, sd, se
};

// The handler families of the shared emitter. Each runs the handling of one id of its family and
// returns true, or returns false (changing nothing) for an id it does not serve, which the entry
// then treats as an unknown id.
bool EmitSharedSingleParticleEffect(const SharedEffectCall& call);  // single particles
bool EmitSharedBurstEffect(const SharedEffectCall& call);           // bursts, moving emitters
bool EmitSharedInstanceEffect(const SharedEffectCall& call);        // effect instances
bool EmitSharedScreenEffect(const SharedEffectCall& call);  // lights, screen, sound, switches

}  // namespace tavo::effects::particles
