// Entries of the effect classes the shared emitter calls, declared here until the classes'
// header declares them.
#pragma once

#include <cstdint>

#include <vdk/guest/convention.h>
#include <vdk/guest/entry.h>

namespace tavo::effects::classes {

// Effect classes (share E's lines in classes_api.h), CreateEffectInstance: starts an instance of
// the class kind; the words w84, w124 and w132 travel in the caller's frame at those offsets.
inline constexpr vdk::guest::Entry<0x821A5180,
                                   uint32_t(uint32_t kind, uint32_t vector_a, uint32_t vector_b,
                                            uint32_t r6, uint32_t r7, uint32_t r8, uint32_t r9,
                                            uint32_t material, uint32_t w84, float f1, float f2,
                                            float f3, float f4, uint32_t w124, uint32_t w132)>
    kCreateEffectInstance;
static_assert(vdk::guest::SlotOffset(9) + 4 == 84 && vdk::guest::SlotOffset(14) + 4 == 124 &&
              vdk::guest::SlotOffset(15) + 4 == 132);
// FindEffectInstance: the first live instance of the kind, or 0.
inline constexpr vdk::guest::Entry<0x821A56B8, uint32_t(uint32_t kind)> kFindEffectInstance;
// EndEffectInstancesOfKind: marks every live instance of the kind to end.
inline constexpr vdk::guest::Entry<0x821A5710, void(uint32_t kind)> kEndEffectInstancesOfKind;
// EndTaggedEffectInstances: as kEndEffectInstancesOfKind, for instances whose key word is key.
inline constexpr vdk::guest::Entry<0x821A5750, void(uint32_t kind, uint32_t key)>
    kEndTaggedEffectInstances;

}  // namespace tavo::effects::classes
