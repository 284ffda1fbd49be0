// The particle step's parts: the motion by type with the ground splash, and the size and alpha
// programs with their expiry rules.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// What one step reads of the effects frame, taken once per call.
struct ParticleFrame {
  float step;                // the frame step (0.0 while paused)
  float now;                 // the effects clock of the frame
  uint32_t previous_ticks;   // the tick word the clock held before its latest reading
  uint32_t splash_material;  // material of ground splashes, 0 = none
};

// Moves the record by its type byte, then turns it into a splash when it carries the ground
// splash flag and has reached its floor.
void MoveParticle(ParticleRecord& particle, const ParticleFrame& frame);

// Runs the size program, the size floor, the alpha program and the alpha floor, in that order,
// each on the kind word as the step before left it.
void RunParticlePrograms(ParticleRecord& particle, const ParticleFrame& frame);

// Component 0, 1 or 2 (x, y, z) of a vector.
inline vdk::be_f32& Component(Vector3& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

inline void SetParticleExpired(ParticleRecord& particle) {
  particle.kind = particle.kind | kExpiredFlag;
}

}  // namespace tavo::effects::particles
