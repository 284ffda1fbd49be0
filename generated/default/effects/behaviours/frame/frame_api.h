// The per-frame effect pass of one view (kRunEffectsFrame, below): the
// focus position, the effect clock and its delta, the particle mode latch, the countdown, the
// effect lists, the effect-class instances and the behaviour registry, then the particle pool:
// its update (endings, material animation, the effect-68 chance), compaction and the draw grouped
// by texture.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/behaviours_records.h"
#include "effects/particles/particles_records.h"

namespace tavo::effects::behaviours {

// The effect pass of one view's frame (reads the scene frame driver's surface-pass word).
inline constexpr vdk::guest::Entry<0x82196290, void(uint32_t view)> kRunEffectsFrame;
// Flag bits of a particle record's first word as the effect pass reads them.
inline constexpr uint32_t kParticleAgeLimited = 0x00010000;    // ends once its age exceeds +104
// With kParticleChanceArmed: an ending record may spawn effect 68 (the ground splash bit).
inline constexpr uint32_t kParticleEffectChance = particles::kGroundSplashFlag;
inline constexpr uint32_t kParticleAboveLimit = 0x00040000;    // ends when +36 is above +104
inline constexpr uint32_t kParticleChanceArmed = particles::kCappedFlag;
inline constexpr uint32_t kParticleBelowLimit = 0x00100000;    // (without 0x40000) below +104
inline constexpr uint32_t kParticleCountdown = 0x00200000;     // +104 counts down each pass
inline constexpr uint32_t kParticleUnsequenced = 0x00400000;   // material animation not sequenced
inline constexpr uint32_t kParticleEnded = particles::kEndedFlag;  // compacted away this pass
// Without it the material animation holds its last frame (the no-depth bit).
inline constexpr uint32_t kParticleRunOn = particles::kNoDepthFlag;
// The record kind whose animation speed is always 1.0.
inline constexpr uint32_t kFixedSpeedParticleKind = 12;
// The effect id an ending record may spawn.
inline constexpr int32_t kEndingSpawnEffect = 68;
// The countdown's last value: reaching it puts the countdown back to 0.
inline constexpr int8_t kCountdownEnd = 10;

}  // namespace tavo::effects::behaviours
