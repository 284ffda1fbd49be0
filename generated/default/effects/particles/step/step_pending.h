// Entries of the rest of the effects core that the particle step calls.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// Share C, DrawParticleRecordInView (also DrawParticle): draws pool record r3 for view r4
// without advancing it.
inline constexpr vdk::guest::Entry<0x8218C338, void(uint32_t index, uint32_t view)>
    kDrawParticleRecordInView;

}  // namespace tavo::effects::particles
