// Pooled allocation entry points: the storage of a pooled byte buffer (small sizes from the
// 1,024-byte pool, larger ones from the framework allocator) and the 48-byte objects' allocation.
#pragma once

#include <cstdint>

#include "online/collections/fixed_block_pools.h"

namespace tavo::online::shared_objects {

// 0 for size 0; a 1,024-byte block of the buffer storage pool for sizes 1 to 1,024; else a block
// of exactly `size` bytes (category 1). The release chooses by the buffer's capacity the same way.
uint32_t PooledBufferAllocStorage(uint32_t size);

// A 48-byte block of the process-wide 48-byte pool (AllocBlock48).
inline constexpr auto BlockPool48Alloc = &collections::AllocBlock48;

}  // namespace tavo::online::shared_objects
