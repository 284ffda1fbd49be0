// Effect kind 14, the shell burst: a sphere of textured quads (the shell's ShellQuad records)
// that scatters, each quad flying out from the centre, falling, spinning and fading. Its draw is
// the shell quad draw DrawShellBurst.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Set-up of kind 14: the direction's +4 is the shrink factor and +8 the segments per band, f1
// the radius, f2 the texture mode, f3 the speed, the element count the quad budget. Returns 1,
// or 0 when the quad array cannot be had (then the instance is marked and its count is 0).
inline constexpr vdk::guest::Entry<0x821A9700, EffectKindSetupSignature> kSetupShellBurst;
// Update1 of kind 14: fades, moves and spins the visible quads; marks the instance for removal
// once none is visible or the array is gone.
inline constexpr vdk::guest::Entry<0x821A9EE8, EffectKindRoutineSignature> kUpdateShellBurst;

// The segments per band (and the bands) a shell burst set-up walks at most: a segment count from
// the spawn that is larger (or infinite) is cut to this.
inline constexpr int32_t kShellBurstMaxSegments = 0x10000;

}  // namespace tavo::effects::classes
