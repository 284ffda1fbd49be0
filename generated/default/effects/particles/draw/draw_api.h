// Drawing one particle of the pool for a view: the sprite modes of the renderer, the screen
// overlay, and the composite shapes (motion streaks, glow chains, bolts, whirl ribbons, ripple
// strips), some of which move while they are drawn.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// Draws pool record index for the view without stepping it; the stepping pass calls it after each
// particle's step. Also DrawParticle.
inline constexpr vdk::guest::Entry<0x8218C338, void(uint32_t index, uint32_t view)>
    kDrawParticleRecordInView;
inline constexpr auto kDrawParticle = kDrawParticleRecordInView;

}  // namespace tavo::effects::particles
