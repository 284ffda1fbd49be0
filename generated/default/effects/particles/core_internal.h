// The pool, clock and vector functions as plain C++ functions, for the particles core's own
// direct calls (other code calls them through their entries).
#pragma once

#include <cstdint>

namespace tavo::effects::particles {

float ComputeEffectTime();
int32_t FindReplaceableParticle();
void CompactParticlePool();
void PerpendicularVector(uint32_t v, uint32_t a, uint32_t b);

}  // namespace tavo::effects::particles
