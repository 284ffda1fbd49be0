// The buffer store: the process-wide object that keeps buffers and byte arrays by 32-bit key in
// two maps under its own lock. Its record, construction and destruction are the hash result
// cache's (connection_manager/hashing/hash_result_cache.h: the buffer map, the byte-array map and the
// lock), so one class serves both names; this file adds the global word that names the one store.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// The store in force (0: none; a framework reset forgets it). Also BufferMapStore, whose
// existence is a switch: a key-handling branch of the service layer is taken only while a store
// exists. Nothing in this program creates one by itself, so the switch is off by default.
uint32_t GlobalBufferStore();
// Whether a store exists (the switch): false until CreateGlobalBufferStore runs.
inline bool BufferMapStoreExists() { return GlobalBufferStore() != 0; }
// Both maps empty and the lock made (HashResultCacheInit). Returns the store.
uint32_t ConstructBufferStore(uint32_t store);
// The creator: a new store (FrameworkNew, constructed) becomes the global one when there is none;
// returns the global store (0 when none could be had). Also CreateBufferMapStore (which here keeps
// a store already in force rather than leak it under a new one).
uint32_t CreateGlobalBufferStore();
inline uint32_t CreateBufferMapStore() { return CreateGlobalBufferStore(); }
// The destructor: the lock destroyed, both maps emptied (every value wiped and destroyed) and
// their nodes given back (HashResultCacheDestroy). The storage stays.
void DestroyBufferMapStore(uint32_t store);
// DestroyBufferMapStore, then FrameworkDelete of the store on flag bit 0. Returns the store.
uint32_t DeleteBufferMapStore(uint32_t store, uint32_t flags);
// When the global word names a store: its destructor (both maps emptied and freed, the lock
// destroyed) and FrameworkDelete. Then the word is 0. Also ReleaseBufferMapStore.
void DestroyGlobalBufferStore();
inline void ReleaseBufferMapStore() { DestroyGlobalBufferStore(); }

}  // namespace tavo::online::client_proxies
