// Pooled allocation entry points.
#include "online/shared_objects/buffers/pooled_allocation.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::shared_objects {

// Picks a buffer's storage by size: 1,024 still gets a pool block, 1,025 goes to the framework
// allocator. Release must be given the same capacity, because it repeats this comparison to choose
// where the block returns.
uint32_t PooledBufferAllocStorage(uint32_t size) {
  vdk::guest::Enter<"PooledBufferAllocStorage">();
  if (size == 0) return 0;
  if (size > kLargestPooledStorage)
    return core_runtime::FrameworkAllocate(size, core_runtime::AllocationCategory::kSized);
  return collections::BlockPoolAlloc1024(collections::PooledBufferStoragePool());
}

}  // namespace tavo::online::shared_objects
