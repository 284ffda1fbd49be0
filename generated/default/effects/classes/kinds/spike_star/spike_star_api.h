// Effect kind 16, the spike star: eleven spikes around the instance's position, each a pair of
// textured quads of opposite winding from a small base to a tip, for one effect frame.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Set-up of kind 16: the size (+0x90) = f1; always keeps the instance.
inline constexpr vdk::guest::Entry<0x821AA3B8, EffectKindSetupSignature> kSetupSpikeStar;
// Update1 of kind 16: marks the instance for removal (bit 0 only).
inline constexpr vdk::guest::Entry<0x821AA3C8, EffectKindRoutineSignature> kExpireSpikeStar;
// Draw of kind 16: the eleven spikes, scaled by the size, at the render alpha in effect.
inline constexpr vdk::guest::Entry<0x821AA5F0, EffectKindRoutineSignature> kDrawSpikeStar;
// One spike: direction a, its unit perpendicular b and c = a x b (three floats each, r6 to r8),
// each tilted, then two quads from the base (width across b and c) to the tip (length along a).
// r4 and r5 are not read.
inline constexpr vdk::guest::Entry<0x821AA448, void(uint32_t instance, uint32_t unused_r4,
                                                    uint32_t unused_r5, uint32_t a, uint32_t b,
                                                    uint32_t c, float length, float width)>
    kDrawSpike;
// out = the fixed tilt of in (two plane turns of image constants); in and out may be one buffer.
inline constexpr vdk::guest::Entry<0x821AA3D8, void(uint32_t out, uint32_t in)> kTiltSpikeVector;

}  // namespace tavo::effects::classes
