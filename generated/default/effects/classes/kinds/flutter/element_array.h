// How many elements a kind's heap array really holds, read from the block header in front of the
// data: walks over an instance's elements stop there whatever the instance's count word says.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

// Elements of element_size bytes that fit in the data of the object named handle at data (the
// address ResolveEffectHandle gave for it); 0 when the header does not name that handle.
inline uint32_t HeapArrayCapacity(uint32_t data, uint32_t handle, uint32_t element_size) {
  const auto header = vdk::GuestPtr<EffectBlockHeader>(data - kEffectBlockHeaderSize);
  const uint32_t size = header->size;
  if (header->handle != handle || size < kEffectBlockHeaderSize) return 0;
  return (size - kEffectBlockHeaderSize) / element_size;
}

// The count word bounded by the array's capacity.
inline uint32_t BoundedElementCount(uint32_t count, uint32_t data, uint32_t handle,
                                    uint32_t element_size) {
  const uint32_t capacity = HeapArrayCapacity(data, handle, element_size);
  return count < capacity ? count : capacity;
}

// Whether count elements (their byte size computed in 64 bits) fit the largest object the heap can
// ever hold; a set-up refuses a larger array as a failed allocation before asking for it, since
// the 32-bit product could wrap to a small size that the heap would grant.
inline bool ElementArrayFits(uint32_t count, uint32_t element_size) {
  return static_cast<uint64_t>(count) * element_size <= kEffectObjectMaxSize;
}

}  // namespace tavo::effects::classes
