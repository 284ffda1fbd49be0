// Bounds of the kinds' heap arrays: walks over an instance's elements stop at the array the heap
// object really holds, whatever the instance's count word says, and array sizes are computed wide.
#pragma once

#include <cstdint>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"

namespace tavo::effects::classes {

// Elements of element_size bytes that the object named handle holds (0 for no such object).
inline uint32_t HeapArrayCapacity(uint32_t handle, uint32_t element_size) {
  return EffectObjectDataSize(handle) / element_size;
}

// The count word bounded by the array's capacity.
inline uint32_t BoundedElementCount(uint32_t count, uint32_t handle, uint32_t element_size) {
  const uint32_t capacity = HeapArrayCapacity(handle, element_size);
  return count < capacity ? count : capacity;
}

// Whether count elements (their byte size computed in 64 bits) fit the largest object the heap can
// ever hold; a set-up refuses a larger array as a failed allocation before asking for it, since
// the 32-bit product could wrap to a small size that the heap would grant.
inline bool ElementArrayFits(uint32_t count, uint32_t element_size) {
  return static_cast<uint64_t>(count) * element_size <= kEffectObjectMaxSize;
}

}  // namespace tavo::effects::classes
