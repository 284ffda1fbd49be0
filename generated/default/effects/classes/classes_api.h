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

// ---- Effect kinds and instances

// The live instance count to 0 and the effect heap reset (the effects reset runs it). Also
// ResetEffectClasses.
inline constexpr vdk::guest::Entry<0x821A5150, void()> kInitEffectSystem;

// The effect system's start-up: empties the kind table and the instance table and registers the
// routines of kinds 1 to 19. The effect dispatcher runs it once, on its first request. Also
// InitEffectClasses.
inline constexpr vdk::guest::Entry<0x821AB668, void()> kRegisterEffectKinds;
inline constexpr auto kInitEffectClasses = kRegisterEffectKinds;
// Creates an effect instance of kind (below 50) when fewer than 300 are live and the kind is
// registered: vector_a and vector_b (four floats each), scratch_a to scratch_d passed on, the
// material, four floats, and three words in the caller's stack argument area (slots 9, 14 and 15:
// +84, +124 and +132): the words stored at +16 and +36 of the instance, and the word handed
// to the kind's set-up. Returns the instance's guest address (a refused one is not live), or 0.
inline constexpr vdk::guest::Entry<0x821A5180,
                                   uint32_t(uint32_t kind, uint32_t vector_a, uint32_t vector_b,
                                            uint32_t scratch_a, uint32_t scratch_b,
                                            uint32_t scratch_c, uint32_t scratch_d,
                                            uint32_t material, uint32_t word84, float f1, float f2,
                                            float f3, float f4, uint32_t word124,
                                            uint32_t word132)>
    kCreateEffectInstance;
// The first live instance of kind, or 0.
inline constexpr vdk::guest::Entry<0x821A56B8, uint32_t(uint32_t kind)> kFindEffectInstance;
// Marks every live instance of kind ended (bit 0 of its flags word). Also KillEffectInstances.
inline constexpr vdk::guest::Entry<0x821A5710, void(uint32_t kind)> kEndEffectInstancesOfKind;
inline constexpr auto kKillEffectInstances = kEndEffectInstancesOfKind;
// The same for the live instances of kind whose key word (+8) equals key. Also
// KillTaggedEffectInstances.
inline constexpr vdk::guest::Entry<0x821A5750, void(uint32_t kind, uint32_t key)>
    kEndTaggedEffectInstances;
inline constexpr auto kKillTaggedEffectInstances = kEndTaggedEffectInstances;
// The per-pass step and the drawing (for the view transform) of the live instances. Also
// UpdateEffectInstances and DrawEffectInstances.
inline constexpr vdk::guest::Entry<0x821A5430, void()> kStepEffectClassInstances;
// Draws the live effect-class instances for the view (its camera transform).
inline constexpr vdk::guest::Entry<0x821A54C8, void(uint32_t view)> kDrawEffectClassInstances;
inline constexpr auto kDrawEffectInstances = kDrawEffectClassInstances;

}  // namespace tavo::effects::classes
