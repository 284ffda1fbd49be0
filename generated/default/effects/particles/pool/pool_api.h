// The particle pool's entries: the spawn (the only way a record is taken), the reuse search of a
// full pool, the compaction and the overlay expiry.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// Takes a record (the next free one, or one the reuse search names when all 800 are in use) and
// fills it from the arguments; returns its guest address, or 0 when no record could be had or no
// position is given (the caller then writes nothing further). kind in r3, position in r4, vector
// (or 0) in r5, param in f1, width in f2, height in f3, material in r9.
inline constexpr vdk::guest::Entry<0x8218BAC8,
                                   uint32_t(uint32_t kind, uint32_t position, uint32_t vector,
                                            float param, float width, float height,
                                            uint32_t material)>
    kWriteParticle;
inline constexpr auto kSpawnParticle = kWriteParticle;

// With all 800 records in use: the index of the record to overwrite, or -1.
inline constexpr vdk::guest::Entry<0x8218A1E0, int32_t()> kFindReplaceableParticle;
inline constexpr auto kFindReusableParticle = kFindReplaceableParticle;

// Drops the expired records of the in-use range, keeping the order of the others.
inline constexpr vdk::guest::Entry<0x8218A298, void()> kCompactParticlePool;

// Expires every live screen-overlay particle (type 17) and compacts the pool at once.
inline constexpr vdk::guest::Entry<0x8218B0B8, void()> kAdvanceEffectsFrame;
inline constexpr auto kExpireOverlayParticles = kAdvanceEffectsFrame;

// The in-use range as far as any walk may go: the count word, never past the pool's capacity.
inline uint32_t BoundedParticleCount() {
  const uint32_t count = *kParticleCount;
  return count < kParticleCapacity ? count : kParticleCapacity;
}

}  // namespace tavo::effects::particles
