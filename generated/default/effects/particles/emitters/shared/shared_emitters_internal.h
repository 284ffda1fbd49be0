// Helpers the handler families of the shared emitter share: vector components at guest
// addresses, raw word copies and the particle write with the call's material.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/emitters/shared/shared_emitter_call.h"

namespace tavo::effects::particles::shared {

// Scratch vectors of the call by name.
enum Scratch : int { kSa = 0, kSb = 1, kSc = 2, kSd = 3, kSe = 4 };

// Component i (0 x, 1 y, 2 z, 3 the fourth float) of the vector at a guest address.
inline float Get(uint32_t vector, int i) {
  return vdk::guest::At<vdk::be_f32>(vector + 4 * static_cast<uint32_t>(i));
}
inline void Set(uint32_t vector, int i, float value) {
  vdk::guest::At<vdk::be_f32>(vector + 4 * static_cast<uint32_t>(i)) = value;
}
// Moves a float as its 32-bit word (a value the code only copies keeps its bits).
inline void CopyWord(uint32_t destination, uint32_t source) { CopyWords(destination, source); }
inline void CopyVector3(uint32_t destination, uint32_t source) {
  CopyWords(destination, source, 3);
}
inline float Value(vdk::GuestPtr<vdk::be_f32> constant) { return *constant; }

// The particle writer with the call's material; returns the record's address or 0.
uint32_t WriteCallParticle(const SharedEffectCall& call, uint32_t type, uint32_t position,
                           uint32_t velocity, float life, float width, float length);

// The low word of the 64-bit conversion toward zero (a NaN gives 0).
uint32_t LowWordOf(float value);

}  // namespace tavo::effects::particles::shared
