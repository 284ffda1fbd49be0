// The byte-source provider: a process-wide, replaceable object that answers byte strings
// (ByteArray) for a (selector, text) pair, at once or through an asynchronous operation, reached
// only through its class:
//   1 fetch asynchronously (provider, operation, selector, text, result ByteArray*) -> bool
//   2 fetch at once (out ByteArray, provider, selector, text) -> out
//   3 a second asynchronous request (provider, operation, selector, result) -> bool
//   4 a query (out ProviderRequest, provider, argument) -> out
// The slot starts null; every forwarding operation first installs the built-in default provider
// in a null slot. The default answers: no asynchronous request is started (false: the caller
// has nothing to wait for), an immediate fetch gives an empty byte array, a query gives a
// request record with both words 0. The slot takes no lock: it is set during start-up.
//
// The optional cache: with a cache text configured, an immediate fetch is answered from a cache
// keyed by (cache text, selector, text), misses by the second provider; none is configured by
// default. Cached bytes may be keys: wiped when the cache forgets them (a framework reset).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/sealing/sealing_methods.h"

namespace tavo::online::client_proxies {

inline constexpr uint32_t kFetchBytesAsyncSlot = 1;
inline constexpr uint32_t kFetchBytesSlot = 2;
inline constexpr uint32_t kFetchBytesAsync2Slot = 3;
inline constexpr uint32_t kQueryProviderSlot = 4;
// The most (cache text, selector, text) entries the cache keeps; later stores are not kept.
inline constexpr uint32_t kByteSourceCacheEntries = 256;

inline constexpr vdk::guest::Entry<kSealingMethods.Address(9),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kDefaultFetchBytesAsyncEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(10),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDefaultFetchBytesEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(11),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDefaultFetchBytesAsync2Entry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(12),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kDefaultQueryProviderEntry;

// Stores `provider` in the slot; returns it.
uint32_t SetByteSourceProvider(uint32_t provider);
// The provider in force: the slot, the default installed first when it is null.
uint32_t ByteSourceProvider();
// The built-in default provider (a static object made once per framework generation).
uint32_t DefaultByteSourceProvider();

// The process-wide words the immediate fetch reads: the cache text (a C string; 0 = no cache),
// the word after it and the second provider that answers cache misses. None by default and
// after a framework reset.
void ConfigureByteSourceCache(uint32_t cache_text, uint32_t setting_word, uint32_t second_provider);
// The word after the cache text pointer.
uint32_t ByteSourceSetting();

// Slot 1 of the provider in force with the same arguments.
bool FetchBytesAsync(uint32_t operation, uint32_t selector, uint32_t text, uint32_t result);
// `out` built with the bytes for (selector, text): slot 2 of the provider in force, or through
// the cache when a cache text is configured (a miss asks the second provider's slot 2 and
// stores its answer). Returns `out`.
uint32_t FetchBytes(uint32_t out, uint32_t selector, uint32_t text);
// Slot 3 of the provider in force.
bool FetchBytesAsync2(uint32_t operation, uint32_t selector, uint32_t result);
// Slot 4 of the provider in force: `out` built as its record. Returns `out`.
uint32_t QueryProvider(uint32_t out, uint32_t argument);

// The cache's two operations: true with `out` (an array built by the caller) holding a copy of
// the cached bytes; false, `out` untouched, on a miss. The store keeps a copy of the array's bytes.
// A cache text or text longer than 1,024 characters makes no key: never found, never stored.
bool LoadCachedBytes(uint32_t cache_text, uint32_t selector, uint32_t text, uint32_t out);
void StoreCachedBytes(uint32_t cache_text, uint32_t selector, uint32_t text, uint32_t bytes);

// The provider request record {class, word1, word2}: the constructor stores the words; the
// destructor body reinstalls the base class.
uint32_t ConstructProviderRequest(uint32_t request, uint32_t word1, uint32_t word2);
void DestroyProviderRequest(uint32_t request);

}  // namespace tavo::online::client_proxies
