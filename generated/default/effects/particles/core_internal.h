// The pool, clock and vector functions as plain C++ functions, for the particles core's own
// direct calls (other code calls them through their entries), and the word copy the folders share.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

namespace tavo::effects::particles {

float ComputeEffectTime();
int32_t FindReplaceableParticle();
void CompactParticlePool();
void PerpendicularVector(uint32_t v, uint32_t a, uint32_t b);

// Moves words guest to guest as they stand: a float the code only copies keeps its bits.
inline void CopyWords(uint32_t to, uint32_t from, uint32_t words = 1) {
  for (uint32_t k = 0; k < words; ++k) {
    vdk::guest::At<vdk::be_u32>(to + 4 * k) = vdk::guest::At<vdk::be_u32>(from + 4 * k);
  }
}

}  // namespace tavo::effects::particles
