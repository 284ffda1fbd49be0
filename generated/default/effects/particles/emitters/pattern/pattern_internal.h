// What the pattern emitters share: the local vectors they hand to the spawn, the spawn call, the
// parameter block and the tuning values (tuning::Value reads a label of either kind).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>

#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"

namespace tavo::effects::particles::pattern {

using tuning::Value;

// The position and vector an emitter builds for each particle, on the guest stack (the spawn
// copies them), and two more cells for callees that answer through memory.
struct EmitterLocals {
  Vector3 position;
  Vector3 vector;
  vdk::be_f32 line_parameter;
  Vector3 closest;
};

class Locals {
 public:
  uint32_t position() const { return locals_.address() + offsetof(EmitterLocals, position); }
  uint32_t vector() const { return locals_.address() + offsetof(EmitterLocals, vector); }
  uint32_t line_parameter() const {
    return locals_.address() + offsetof(EmitterLocals, line_parameter);
  }
  uint32_t closest() const { return locals_.address() + offsetof(EmitterLocals, closest); }
  Vector3& pos() const { return locals_->position; }
  Vector3& vec() const { return locals_->vector; }

 private:
  vdk::guest::StackLocal<EmitterLocals> locals_;
};

// The spawn through the pool's entry; a null result means no record could be had, and the
// caller then writes nothing into it.
inline vdk::GuestPtr<ParticleRecord> Spawn(uint32_t kind, uint32_t position, uint32_t vector,
                                           uint32_t handle, float param, float width,
                                           float height) {
  return vdk::GuestPtr<ParticleRecord>(
      kWriteParticle(kind, position, vector, param, width, height, handle));
}

// Whether a caller's vector lies in committed guest memory. The position and direction come from
// the request; an emitter given one that names no memory makes nothing (and draws nothing)
// instead of faulting.
inline bool VectorReadable(uint32_t address) { return vdk::guest::Holds<Vector3>(address); }
inline bool VectorsReadable(uint32_t position, uint32_t direction) {
  return VectorReadable(position) && VectorReadable(direction);
}

inline void SetVector(Vector3& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// The parameter block, its flag, and its word (the material word beside it).
inline SpawnOverrideParams& Block() {
  return *kEmitterParams;
}
inline bool BlockSet() {
  return *kEmitterParamsSet != 0;
}
inline uint32_t BlockWord() {
  return *kSpawnOverrideMaterial;
}

}  // namespace tavo::effects::particles::pattern
