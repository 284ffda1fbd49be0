// The effect instance table: creation, the update pass, removal, lookups and the drawing pass.
// The entries other subsystems call (InitEffectSystem, CreateEffectInstance, FindEffectInstance,
// the kill routines, the update and drawing passes) are in classes_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/classes_api.h"

namespace tavo::effects::classes {

inline constexpr auto kUpdateEffectInstances = kStepEffectClassInstances;

// The register form of a kind's Setup as CreateEffectInstance calls it: the kind, the new
// record, the position and direction addresses, the four words for the set-up, the material,
// the word stored at +16, four floats, the word stored at +36 and the element count. A nonzero
// low byte of the result accepts the instance.
using EffectSetupSignature =
    uint32_t(uint32_t kind, uint32_t instance, uint32_t position, uint32_t direction,
             uint32_t word_a, uint32_t word_b, uint32_t word_c, uint32_t word_d,
             uint32_t material, uint32_t word_10, float f1, float f2, float f3, float f4,
             uint32_t word_24, uint32_t count);
// Update1 to Update3 and Draw take the instance; BeginDraw and EndDraw the view transform.
using EffectInstanceRoutineSignature = void(uint32_t instance);
using EffectBatchRoutineSignature = void(uint32_t view);

// Fills the cosine table: 512 cosines of an angle accumulated in single precision.
inline constexpr vdk::guest::Entry<0x821A50D0, void()> kBuildCosineTable;
// Drops the instances marked for removal (their heap objects freed), keeping the others' order.
inline constexpr vdk::guest::Entry<0x821A5398, void()> kRemoveDeadEffectInstances;
// The address of the instance's heap object, or 0 (no handle, or one not registered). Also the
// Draw routine of kind 5, which so draws nothing.
inline constexpr vdk::guest::Entry<0x821A5D78, uint32_t(uint32_t instance)>
    kResolveInstanceObject;

}  // namespace tavo::effects::classes
