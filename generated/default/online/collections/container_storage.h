// Container storage of the framework: the standard containers' allocator (category 7, with the
// vector growth rule: online/containers/container_allocator.h, where ContainerAllocate lives; its
// release is strings::ContainerDeallocate), the byte-oriented policy of the fixed-block pools'
// chunks (category 2) and the release of critical-section blocks (category 8). Every operation
// uses the current framework allocator (made on first use) and takes no lock of its own.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/containers/container_allocator.h"

namespace tavo::online::collections {

// The containers' storage request (the same operation as containers::ContainerAllocate).
inline constexpr auto ContainerAllocate = &containers::ContainerAllocate;

// A pool chunk of `size` bytes (category 2); 0 when the allocator has none.
uint32_t PoolChunkAlloc(uint32_t size);
// Gives a pool chunk back (category 2); 0 is ignored.
void PoolChunkFree(uint32_t block);
// Gives a lock object's 28-byte critical-section block back (category 8), the counterpart of
// CriticalSectionHolderInit's allocation; 0 is ignored.
void CriticalSectionBlockFree(uint32_t block);

}  // namespace tavo::online::collections
