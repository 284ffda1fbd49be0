// The buffer store: the process-wide object that keeps buffers and byte arrays by 32-bit key in
// two maps under its own lock. Its record, construction and destruction are the hash result
// cache's (connection_manager/hash_result_cache.h: the buffer map, the byte-array map and the
// lock), so one class serves both names; this file adds the global word that names the one store.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The store in force (0: none; a framework reset forgets it).
uint32_t GlobalBufferStore();
// Both maps empty and the lock made (HashResultCacheInit). Returns the store.
uint32_t ConstructBufferStore(uint32_t store);
// The creator: a new store (FrameworkNew, constructed) becomes the global one when there is none;
// returns the global store (0 when none could be had).
uint32_t CreateGlobalBufferStore();
// When the global word names a store: its destructor (both maps emptied and freed, the lock
// destroyed) and FrameworkDelete. Then the word is 0.
void DestroyGlobalBufferStore();

}  // namespace tavo::online::client_proxies
