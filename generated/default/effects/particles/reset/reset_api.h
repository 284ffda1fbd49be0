// The effects reset and the effect routines reached only through tables.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// Puts the effects system back into its empty start state (the level steps call it).
inline constexpr vdk::guest::Entry<0x8218BA00, void()> kResetEffects;
inline constexpr auto kResetEffectsForLevel = kResetEffects;
inline constexpr auto kResetEffectsCore = kResetEffects;

// Ends the running kind-15 effect instance tagged 1 and creates a new one at position with a
// fixed direction (written into direction).
inline constexpr vdk::guest::Entry<0x8218B520,
                                   void(uint32_t position, uint32_t direction, uint32_t word)>
    kRestartKind15Effect;
inline constexpr auto kRestartClass15Effect = kRestartKind15Effect;

// The reset's stores: the pool's counts, the per-pass and shared emitter words, the style flag
// and the reset flag (1: the timed emitters restart their schedules). The emitter parameter
// flag is left as it is.
void ResetEffectGlobals();

// Draws the overlay slots of the engine's first render view with the frame's effect step.
void DrawMainOverlaySlots();

}  // namespace tavo::effects::particles
