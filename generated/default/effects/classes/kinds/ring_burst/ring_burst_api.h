// Effect kinds 11 and 12, the ring bursts: quads turning with the effect clock around the spawn
// position, drawn once. Kind 11 draws two rings and a rising band, kind 12 three spiral bands.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Set-up of kinds 11 and 12: +0x60 = f1, +0x64 = 1.0 and +0x58 = full alpha; always keeps the
// instance.
inline constexpr vdk::guest::Entry<0x821A8D98, EffectKindSetupSignature> kCreateRingBurst;
// Draw of kind 11: two rings between the inner (+0x4C) and outer (+0x50) radius and a rising
// band at the inner one, the height (+0x48) grown first; then the instance is finished.
inline constexpr vdk::guest::Entry<0x821A8DC0, EffectKindRoutineSignature> kDrawRingBurst;
// Draw of kind 12: three rising spiral bands of radius +0x4C, each with its own clock rate,
// rise, quad height and alpha step; then the instance is finished.
inline constexpr vdk::guest::Entry<0x821A9220, EffectKindRoutineSignature> kDrawSpiralRingBurst;

}  // namespace tavo::effects::classes
