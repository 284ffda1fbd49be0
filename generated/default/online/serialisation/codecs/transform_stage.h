// The transform stage (serialisation_transform_records.h): the base of the stages that rewrite a
// whole pooled buffer into another form and back (the compression stage deflates forward and
// inflates in reverse). It serialises a stage's work under the stage's lock, counts the bytes that
// went into and came out of the forward transform, and keeps two registered statistics.
//
// Slots: 0 deleting destructor, 1 forward and 2 reverse transform (stage, input, output) ->
// result word: they read the input's bytes and append their product to the output.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/serialisation/crypto/hashers.h"

namespace tavo::online::serialisation {

inline constexpr vdk::guest::Entry<kHasherMethods.Address(11), uint32_t(uint32_t, uint32_t)>
    kTransformStageDeletingDestructorEntry;

// The base class: slot 0 only (the transforms are the derived stages').
uint32_t TransformStageTable();
// The base table, the lock (tag 0x20000000), the two statistics constructed and registered,
// both counters 0. Derived constructors run it first. Returns the stage.
uint32_t TransformStageInit(uint32_t stage);
// The destructor: the base table back, the statistics destroyed (the second first), the lock's
// critical section freed.
void TransformStageDestroy(uint32_t stage);
uint32_t TransformStageDeletingDestructor(uint32_t stage, uint32_t flags);

// Under the stage's lock: the forward transform of the buffer into a temporary of the buffer's
// capacity, the buffer's size (cut to its capacity) added to the bytes given and the product's
// to the bytes produced, the buffer made a copy of the product (whatever the transform returned:
// a failed transform leaves it empty). Returns the transform's result word.
uint32_t TransformStageApply(uint32_t stage, uint32_t buffer);
// The same with the reverse transform, a temporary of 1,024 bytes' capacity and no counting.
uint32_t TransformStageRevert(uint32_t stage, uint32_t buffer);

}  // namespace tavo::online::serialisation
