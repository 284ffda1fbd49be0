// Operations of other layers that the bit stream calls, until their owners' code is in.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Owner: the pooled buffer's writing (shared_objects). The guest address of byte `index` of the
// buffer: when index >= capacity the capacity becomes (15 x index) / 10, at least index + 1;
// when index >= size the size becomes index + 1. 0 when the storage cannot be had.
uint32_t PooledBufferByteAt(uint32_t buffer, uint32_t index);

}  // namespace tavo::online::shared_objects
