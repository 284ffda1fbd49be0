// Effect kinds, instances and descriptor lookup: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// Unless the motion record ignores outside changes (bit 0x80 of its word +12), copies the three
// axis vectors into the record (+0x120 to +0x140) and sets bit 0x20000000 of its word +8. Also
// known as MotionSetAxes.
inline constexpr vdk::guest::Entry<0x821AC230,
                                   void(uint32_t motion, uint32_t x, uint32_t y, uint32_t z)>
    kSetMotionAxes;
// When the motion record's stateFlags (+12) has 0x800: out = the inverse of in, and 0x800 is
// cleared; else nothing. Also EnsureStartInverse.
inline constexpr vdk::guest::Entry<0x821AC418, void(uint32_t motion, uint32_t out, uint32_t in)>
    kRefreshInverseTransform;
inline constexpr auto kEnsureStartInverse = kRefreshInverseTransform;
// 0 when each scale component of the motion record (+72, +76, +80, in that order) lies within
// the image's tolerance of 1.0, else 1 (a NaN component gives 1). Also IsScaled.
inline constexpr vdk::guest::Entry<0x821AC360, uint32_t(uint32_t motion)> kHasNonUnitScale;
inline constexpr auto kIsScaled = kHasNonUnitScale;

// Draws the live effect-class instances for the view (its camera transform). Also
// DrawEffectInstances.
inline constexpr vdk::guest::Entry<0x821A54C8, void(uint32_t view)> kDrawEffectClassInstances;
inline constexpr auto kDrawEffectInstances = kDrawEffectClassInstances;

}  // namespace tavo::effects::classes
