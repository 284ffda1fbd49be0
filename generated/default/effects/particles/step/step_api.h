// The particle step: one effects frame of one pool record (its motion by type, the ground splash,
// the size and alpha programs), then the record's draw while it has not expired.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// r3 = index of the record in the particle pool, r4 = the view word handed on to the draw.
// Also StepParticle: it steps the record, then draws it.
inline constexpr vdk::guest::Entry<0x8218D408, void(uint32_t index, uint32_t view)>
    kDrawParticleRecord;
inline constexpr auto kStepParticle = kDrawParticleRecord;

void DrawParticleRecord(uint32_t index, uint32_t view);

}  // namespace tavo::effects::particles
