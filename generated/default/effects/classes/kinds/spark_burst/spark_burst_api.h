// Effect kinds 4 and 5, the spark burst: N sparks thrown from one point with the creation's
// direction plus a random spread, falling along z and fading out; the instance ends when every
// spark has faded. Kind 4 draws camera-facing quads, kind 5 draws nothing. The draw routine also
// serves kinds 6 and 9.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Set-up of kinds 4 and 5: a zeroed array of N sparks (N = count) in the effect heap, each at the
// origin (position) with the direction's velocity plus a random spread. 1 accepts the instance;
// 0 refuses it (no array; the instance is then flagged ended when the allocation failed).
inline constexpr vdk::guest::Entry<0x821A5A60, EffectKindSetupSignature> kSetupSparkBurst;
// Update1: every live spark falls and moves; its tail lies one step behind its old position.
inline constexpr vdk::guest::Entry<0x821A5C08, EffectKindRoutineSignature> kMoveSparkBurst;
// Draw of kinds 4, 6 and 9: the instance's elements as camera-facing quads of its width and
// height in its material.
inline constexpr vdk::guest::Entry<0x821A5D18, EffectKindRoutineSignature> kDrawSparkBurst;
// Update2: every live spark fades; one below the floor dies, and the instance ends when none is
// left alive.
inline constexpr vdk::guest::Entry<0x821A5D90, EffectKindRoutineSignature> kFadeSparkBurst;

}  // namespace tavo::effects::classes
