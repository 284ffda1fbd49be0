// The hash result cache (hash_cache_records.h): finished repeated-hashing digests by round count,
// each with the input bytes that produced it, so the same input hashed with the same count is
// answered without hashing. Both maps change only under the cache's lock (a leaf lock: taken
// under the master lock, never the other way round). Cached inputs and results are secrets (a
// password, a key): their storage is wiped when the cache lets it go.
#pragma once

#include <cstdint>

namespace tavo::online::connection_manager {

// An empty cache at `cache`: both maps made and the lock's critical section. False when storage
// cannot be had; the cache is then a sound empty record that HashResultCacheDestroy takes apart.
bool HashResultCacheInit(uint32_t cache);
// Every entry's input and result wiped and released, both maps' nodes given back, the lock freed.
void HashResultCacheDestroy(uint32_t cache);

// The address of the pooled buffer stored under `key` in the input map; a missing key first gets
// an entry holding a new empty buffer of capacity 1,024 (a block of the 1,024-byte pool). 0 when
// the map is full or damaged or no storage can be had. The buffer map's subscript
// (collections::BufferMapSubscript), answered as the buffer's address.
uint32_t CacheBufferSlot(uint32_t input_map, uint32_t key);

// Under the cache lock: the input stored under `key` becomes a byte-for-byte copy of the pooled
// buffer at `input` (left as it is when the stored buffer is `input` itself), and the result
// stored under `key` a copy of the bytes of the ByteArray at `result`. When either copy cannot be
// made the key is forgotten (both entries removed), so a later lookup never pairs an input with
// another input's result.
void StoreHashResult(uint32_t cache, uint32_t key, uint32_t input, uint32_t result);

// Under the cache lock: true when the cache holds `key` and the input stored under it has the
// same length and bytes as the pooled buffer at `input` (compared without an early exit); the
// ByteArray at `out` then holds a copy of the cached result. False, `out` untouched, otherwise.
bool LookupHashResult(uint32_t cache, uint32_t key, uint32_t input, uint32_t out);

// StoreHashResult with the characters of the C string `text` (up to its terminating zero, not
// included; none for 0) as the input bytes, from a buffer of one 1,024-byte block that is wiped
// afterwards. A text without a terminator in guest memory gives the characters guest memory holds.
void StoreHashResultText(uint32_t cache, uint32_t rounds, uint32_t text, uint32_t result);

}  // namespace tavo::online::connection_manager
