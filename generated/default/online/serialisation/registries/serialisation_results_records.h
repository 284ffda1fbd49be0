// The derived-result cache: for each 32-bit key, the input bytes a result was derived from and
// the result, in two ordered maps that always hold the same keys, and the cache's lock.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// An inputs map element: the key, then a PooledBuffer held by value.
struct ResultCacheInput {
  vdk::be_u32 key;
  foundation::PooledBufferView input;
};
VDK_RECORD_SIZE(ResultCacheInput, 24);

// A results map element: the key, then a ByteArray held by value.
struct ResultCacheResult {
  vdk::be_u32 key;
  core_runtime::ByteArrayRecord result;
};
VDK_RECORD_SIZE(ResultCacheResult, 24);

struct ResultCacheRecord {
  strings::OrderedTree inputs;   // ResultCacheInput elements
  strings::OrderedTree results;  // ResultCacheResult elements
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(ResultCacheRecord, 36);
VDK_RECORD_OFFSET(ResultCacheRecord, lock, 16);

}  // namespace tavo::online::serialisation
