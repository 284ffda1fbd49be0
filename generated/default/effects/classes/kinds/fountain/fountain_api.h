// Effect kinds 2 and 19 (the fountains), kind 6 (the weighted fountain), and the draw routines of
// the particle arrays of kinds 2, 19 and 7. The fountains keep one instance of each kind: a
// further request is refused but moves the emitter the running instances read every frame
// (kFountainEmitterPosition, kFountainEmitterDirection, shared with kind 7).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Set-up of kinds 2 and 19: the emitter globals take the position and direction; with no instance
// of the kind yet, an array of N = count particles thrown from the emitter. 1 accepts, 0 refuses.
inline constexpr vdk::guest::Entry<0x821A5F20, EffectKindSetupSignature> kSetupFountain;
// Update1 of kind 2 and of kind 19: the particles move and fall; one below the floor or out of the
// emitter's cone is thrown again. The two differ only in their throw constants.
inline constexpr vdk::guest::Entry<0x821A61D0, EffectKindRoutineSignature> kUpdateFountainKind2;
inline constexpr vdk::guest::Entry<0x821A64C8, EffectKindRoutineSignature> kUpdateFountainKind19;
// Draw of kinds 2 and 19: the particle array as quads aligned with the first particle's velocity
// (nothing for a count of 0).
inline constexpr vdk::guest::Entry<0x821A67C0, EffectKindRoutineSignature> kDrawFountainParticles;
// Set-up of kind 6: like the fountains' with at most 200 particles, each with a fall weight.
inline constexpr vdk::guest::Entry<0x821A6828, EffectKindSetupSignature> kSetupWeightedFountain;
// Update1 of kind 6: the floor follows the emitter; the particles move, fall by their weight and
// are thrown again below the floor or out of the cone.
inline constexpr vdk::guest::Entry<0x821A6B40, EffectKindRoutineSignature> kUpdateWeightedFountain;
// Draw of kind 7: the flutter quads, each on its own axes.
inline constexpr vdk::guest::Entry<0x821A7C28, EffectKindRoutineSignature> kDrawFlutterFountain;

// The kind number of the weighted fountain (its draw routine lays out 48-byte particles).
inline constexpr uint32_t kWeightedFountainKind = 6;
// The weighted fountain's largest particle count.
inline constexpr uint32_t kWeightedFountainMaxParticles = 200;

}  // namespace tavo::effects::classes
