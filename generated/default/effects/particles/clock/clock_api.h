// The effect clock: the engine's time counter scaled to effect time, latched while the scene
// frame driver draws.
#pragma once

#include <vdk/guest/entry.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// Returns the effect time (and moves the tick words on, except when it replays the latch).
inline constexpr vdk::guest::Entry<0x8218A100, float()> kComputeEffectTime;
inline constexpr auto kGetEffectsClock = kComputeEffectTime;

}  // namespace tavo::effects::particles
