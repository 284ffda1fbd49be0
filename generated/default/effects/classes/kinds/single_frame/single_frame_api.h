// Effect kind 3: geometry drawn once along the instance's direction, then the instance ends.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// The set-up of kind 3: the five start floats of the instance (+0x58 to +0x68; only the size
// +0x60 is read later); accepts every instance.
inline constexpr vdk::guest::Entry<0x821A5E88, EffectKindSetupSignature> kSetupSingleFrameEffect;
// Draw of kind 3: the renderer's directed geometry at the position along the direction with the
// material and the size, then the instance is marked for removal.
inline constexpr vdk::guest::Entry<0x821A5ED0, EffectKindRoutineSignature>
    kDrawSingleFrameEffect;
// Update1 of kind 3: nothing.
inline constexpr vdk::guest::Entry<0x821A5EC8, EffectKindRoutineSignature> kNoEffectUpdate;

}  // namespace tavo::effects::classes
