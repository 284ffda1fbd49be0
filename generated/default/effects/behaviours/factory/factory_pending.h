// Entries of other shares that the factory, the entry points and the teardown call, declared
// here until their owners' headers are in; the integrator replaces this header with theirs.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>

namespace tavo::effects::behaviours::pending {

// ---- The behaviour registry and the base class's methods (share C: the base header)

// DestroyAllEffectBehaviours: Release, free and clear every slot whose handle resolves.
inline constexpr vdk::guest::Entry<0x821970F0, void()> kDestroyAllEffectBehaviours;
// Virtual slot 1 (Release / destructor): r3 = the object.
inline constexpr vdk::guest::Method<1, void(uint32_t object)> kRelease;
// Virtual slot 2 (Trigger): r3 = the object; a non-zero result finishes it.
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t object)> kTrigger;
// The 512-byte element of the id-16 puff trail: constructor (returns the element) and
// destructor; the 572-byte puff cluster's destructor (plumbing of the base family).
inline constexpr vdk::guest::Entry<0x8219A370, uint32_t(uint32_t element)>
    kConstructPuffTrailElement;
inline constexpr vdk::guest::Entry<0x8219A3C0, void(uint32_t element)> kDestroyPuffTrailElement;
inline constexpr vdk::guest::Entry<0x821998A0, void(uint32_t element)> kDestroyPuffCluster;

}  // namespace tavo::effects::behaviours::pending
