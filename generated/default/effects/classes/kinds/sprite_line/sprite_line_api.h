// Effect kinds 10 and 13, the sprite lines: a fixed-length run of animated billboards through the
// spawn position toward a second point, drawn once; a spawn with the same kind and key refreshes
// the live instance in place. Also the two empty update routines of the instance kinds.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Returns at once (the first update of kinds 10 to 13).
inline constexpr vdk::guest::Entry<0x821A8760, EffectKindRoutineSignature> kEmptyEffectUpdate;
// Returns at once; no kind names it.
inline constexpr vdk::guest::Entry<0x821A8878, EffectKindRoutineSignature> kEmptyEffectUpdateB;

// Set-up of kinds 10 and 13 (f1 the key): refreshes the first live instance of the same kind
// whose key truncates to the same integer (both points copied, flags cleared) and returns 0, or
// keeps the new one and returns 1.
inline constexpr vdk::guest::Entry<0x821A8768, EffectKindSetupSignature> kCreateSpriteLine;
// Draw of kind 10: ten billboards at random alphas, then the instance is finished.
inline constexpr vdk::guest::Entry<0x821A88F0, EffectKindRoutineSignature> kDrawFlickerSpriteLine;
// Draw of kind 13: thirty billboards at full alpha, then the instance is finished.
inline constexpr vdk::guest::Entry<0x821A8B58, EffectKindRoutineSignature> kDrawSteadySpriteLine;
// Lowers both points, sets the render alpha from +0x58 three times and finishes the instance
// (no kind names it).
inline constexpr vdk::guest::Entry<0x821A8880, EffectKindRoutineSignature> kLowerLineAndFinish;

}  // namespace tavo::effects::classes
