// Effect kind 15, the shell of textured quads that fade while they turn about the vertical line
// through the centre, and the drawing of the shell quad arrays of kinds 14 and 15.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// The set-up of kind 15: a sphere of radius f1 about the position cut into rings and each ring
// into S segments (the third float of the direction), one ShellQuad per segment up to the quad
// budget (the count argument), with starting alpha f2, fade rate f3 and turn rate f4, in one heap
// array (+0x70 its handle, +0x74 the quads built). 0 when the array cannot be had (or its size
// would exceed the heap's largest object).
inline constexpr vdk::guest::Entry<0x821AA8F8, EffectKindSetupSignature> kSetupShellEffect;
// Update1 of kind 15: every quad fades; the living ones turn about the centre's vertical line;
// the instance ends when none lives (or its array is gone).
inline constexpr vdk::guest::Entry<0x821AAC88, EffectKindRoutineSignature> kUpdateShellEffect;
// Draw of kind 15: every living quad as a textured quad at render alpha alpha x the image's
// colour scale (0x82005DB8).
inline constexpr vdk::guest::Entry<0x821AA210, EffectKindRoutineSignature> kDrawShellEffect;
// Draw of kind 14: the same at render alpha alpha itself.
inline constexpr vdk::guest::Entry<0x821AA2F0, EffectKindRoutineSignature> kDrawShellBurst;

}  // namespace tavo::effects::classes
