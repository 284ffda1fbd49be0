// The pool chunk policy and the critical-section block release.
#include "online/collections/container_storage.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"

namespace tavo::online::collections {

using core_runtime::AllocationCategory;

// The size goes on unrounded and the result comes back unchecked, so the caller must test for 0
// before using the chunk.
uint32_t PoolChunkAlloc(uint32_t size) {
  vdk::guest::Enter<"PoolChunkAlloc">();
  return core_runtime::FrameworkAllocate(size, AllocationCategory::kPoolChunk);
}

void PoolChunkFree(uint32_t block) {
  vdk::guest::Enter<"PoolChunkFree">();
  // Must name the same category as PoolChunkAlloc; change both together.
  core_runtime::FrameworkRelease(block, AllocationCategory::kPoolChunk);
}

void CriticalSectionBlockFree(uint32_t block) {
  vdk::guest::Enter<"CriticalSectionBlockFree">();
  // Only the block's storage is released here; nothing in it is read or torn down first.
  core_runtime::FrameworkRelease(block, AllocationCategory::kCriticalSection);
}

}  // namespace tavo::online::collections
