// The pooled byte buffer's record: the 20-byte object {table, reference count, data, size,
// capacity} that the foundation's accessors already read (foundation::PooledBufferView, defined
// once there), and the storage rule's threshold.
#pragma once

#include <cstdint>

#include "online/foundation/objects/objects_records.h"

namespace tavo::online::shared_objects {

// {RefCountedRecord base (table, count), data, size, capacity}.
using PooledBufferRecord = foundation::PooledBufferView;

// The largest capacity whose storage is one block of the 1,024-byte pool; above it the storage is
// one framework allocation of exactly the capacity (category 1). Capacity 0: no storage.
inline constexpr uint32_t kLargestPooledStorage = 1024;

}  // namespace tavo::online::shared_objects
