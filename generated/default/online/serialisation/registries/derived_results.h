// The derived-result cache's lookup (serialisation_results_records.h): a stored result is handed
// out only for the key it was stored under and the very input bytes it was derived from, under
// the cache's lock so that an input is never seen without its result.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// True when the cache holds the key and its stored input has the given PooledBuffer's size (as
// stored) and bytes; `result` (a ByteArray) then holds a copy of the stored result's bytes (its
// count and identity unchanged). False, `result` untouched, otherwise, and also when either
// input's bytes do not lie within its buffer's storage and guest memory, or the results map lacks
// the key.
bool ResultCacheLookup(uint32_t cache, uint32_t key, uint32_t input, uint32_t result);

}  // namespace tavo::online::serialisation
