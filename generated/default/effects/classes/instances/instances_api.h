// The effect instance table: creation, the update pass, removal, lookups and the drawing pass.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// The live instance count to 0 and the effect heap reset (the effects reset runs it). Also
// ResetEffectClasses.
inline constexpr vdk::guest::Entry<0x821A5150, void()> kInitEffectSystem;

// Creates an effect instance of kind (below 50) when fewer than 300 are live and the kind is
// registered: vector_a and vector_b (four floats each), scratch_a to scratch_d passed on, the
// material, four floats, and three words in the caller's stack argument area (slots 9, 14 and 15:
// +84, +124 and +132): the words stored at +16 and +36 of the instance, and the word handed
// to the kind's set-up. Returns the instance's guest address (a refused one is not live), or 0.
inline constexpr vdk::guest::Entry<
    0x821A5180, uint32_t(uint32_t kind, uint32_t vector_a, uint32_t vector_b, uint32_t scratch_a,
                         uint32_t scratch_b, uint32_t scratch_c, uint32_t scratch_d,
                         uint32_t material, uint32_t word84, float f1, float f2, float f3, float f4,
                         uint32_t word124, uint32_t word132)>
    kCreateEffectInstance;
// The first live instance of kind, or 0.
inline constexpr vdk::guest::Entry<0x821A56B8, uint32_t(uint32_t kind)> kFindEffectInstance;
// Marks every live instance of kind ended (bit 0 of its flags word). Also
// EndEffectInstancesOfKind.
inline constexpr vdk::guest::Entry<0x821A5710, void(uint32_t kind)> kKillEffectInstances;
inline constexpr auto kEndEffectInstancesOfKind = kKillEffectInstances;
// The same for the live instances of kind whose tag word (+8) equals tag. Also
// EndTaggedEffectInstances.
inline constexpr vdk::guest::Entry<0x821A5750, void(uint32_t kind, uint32_t tag)>
    kKillTaggedEffectInstances;
inline constexpr auto kEndTaggedEffectInstances = kKillTaggedEffectInstances;
// The update pass: removes the ended instances, then runs Update1, Update2 and Update3 of every
// live one. Also StepEffectClassInstances.
inline constexpr vdk::guest::Entry<0x821A5430, void()> kUpdateEffectInstances;
inline constexpr auto kStepEffectClassInstances = kUpdateEffectInstances;
// Draws the live instances for the view (its camera transform), batched by kind. Also
// DrawEffectClassInstances.
inline constexpr vdk::guest::Entry<0x821A54C8, void(uint32_t view)> kDrawEffectInstances;
inline constexpr auto kDrawEffectClassInstances = kDrawEffectInstances;

// The kinds' routines are called in the register forms of kinds/kind_forms.h.

// Fills the cosine table: 512 cosines of an angle accumulated in single precision.
inline constexpr vdk::guest::Entry<0x821A50D0, void()> kBuildCosineTable;
// Drops the instances marked for removal (their heap objects freed), keeping the others' order.
inline constexpr vdk::guest::Entry<0x821A5398, void()> kRemoveDeadEffectInstances;
// The address of the instance's heap object, or 0 (no handle, or one not registered). Also the
// Draw routine of kind 5, which so draws nothing.
inline constexpr vdk::guest::Entry<0x821A5D78, uint32_t(uint32_t instance)>
    kResolveInstanceObject;

}  // namespace tavo::effects::classes
