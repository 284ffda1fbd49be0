// The decals (the fade effect list): flat textured squares lying in a plane, added by the shared
// emitter, faded every frame, drawn per view, emptied by the level reset.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// Adds a decal at the centre: axis A = direction x normal, axis B = the direction's part in the
// plane (scaled by the normal's squared length, on the direction's side). The normal travels by
// value: x and y in the third register (x in the upper half), z in the upper half of the fourth.
// With 100 decals handed out, the most faded one (the first of equals) is replaced. Also AddDecal.
inline constexpr vdk::guest::Entry<0x8218B640,
                                   void(uint32_t centre, uint32_t direction, uint64_t normal_xy,
                                        uint64_t normal_z, uint32_t material)>
    kEmitEffect4608;
inline constexpr auto kAddDecal = kEmitEffect4608;
// Lowers every fade above zero by the frame step times the fade rate. Also FadeDecals.
inline constexpr vdk::guest::Entry<0x8218B868, void()> kUpdateEffectLists;
inline constexpr auto kFadeDecals = kUpdateEffectLists;
// Draws the decals whose fade is above zero, each at an alpha scaled by its fade, then restores
// the full alpha. Also DrawDecals.
inline constexpr vdk::guest::Entry<0x8218B938, void(uint32_t view)> kDrawFadeEffectList;
inline constexpr auto kDrawDecals = kDrawFadeEffectList;
// Makes every slot free again (the records are left as they are).
void ClearDecals();

}  // namespace tavo::effects::particles
