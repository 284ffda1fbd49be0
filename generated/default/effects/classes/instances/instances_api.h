// The effect instance table: creation, the update pass, removal, lookups and the drawing pass.
// The entries other subsystems call (InitEffectSystem, CreateEffectInstance, FindEffectInstance,
// the kill routines, the update and drawing passes) are in classes_api.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/classes_api.h"

namespace tavo::effects::classes {

// The update pass (StepEffectClassInstances) under its other name.
inline constexpr auto kUpdateEffectInstances = kStepEffectClassInstances;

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
