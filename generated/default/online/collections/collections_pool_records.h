// Records of the framework's fixed-block pools, as they lie in guest memory (big-endian, 32-bit
// guest pointers). The chunks' layout is foundation/buffers/block_pool_chunk.h's.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::collections {

// A pool: the first chunk of its list (0 while it owns none) and its lock (tag 0x40000000).
struct FixedBlockPool {
  vdk::be_u32 head;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(FixedBlockPool, 24);
VDK_RECORD_OFFSET(FixedBlockPool, lock, 4);

// The tag every pool's lock is made with.
inline constexpr uint32_t kFixedBlockPoolLockTag = 0x40000000;

}  // namespace tavo::online::collections
