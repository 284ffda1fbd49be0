// The cached object fetch: a task that answers a counted object by a 32-bit key from its owner's
// cache (CachedObjectOwnerRecord), or asks the peer for it with method 3 of protocol 10 (the
// argument and the key), reads the reply's result and byte string, decodes the bytes into a new
// object, caches it and answers it through the caller's slot (with a reference of the caller's).
//
//   request  u32 call id, u32 method 3, u32 argument, u32 key
//   reply    u32 0x8003, the result code (u32), u32 count n, then the n bytes (n <= 1,024)
//
// Outcomes: a cached non-null object: Succeeded, default success. No link: Failed, default
// failure, slot 0, nothing sent. The lower call failed or was cancelled: Succeeded, slot 0 (the
// caller tests the slot). A reply that does not decode: Failed, default failure, slot 0.
// Addresses are guest addresses.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/entry.h>

#include "online/remote_calls/request_tasks/request_tasks.h"

namespace tavo::online::remote_calls {

inline constexpr uint32_t kCachedObjectProtocol = 10;
inline constexpr uint32_t kCachedObjectMethod = 3;
inline constexpr uint32_t kCachedObjectReplyCapacity = 1024;
// Where the owner's proxy keeps its 64-bit tag (the endpoint's two registration words).
inline constexpr uint32_t kCachedObjectProxyTagOffset = 48;

// The proxy's 64-bit tag (its two registration words) copied into the call's connection binding
// words (the connection and its second registration word), so that the call is failed with the
// proxy's connection when that goes. Nothing for a proxy or call of 0.
void CopyProxyTagIntoCall(uint32_t proxy, uint32_t call);

// The decoder of a reply's bytes: (bytes, count) -> a new counted object (one reference, the
// cache's), or 0 when the bytes do not decode. The default makes a pooled buffer holding a copy
// of the bytes and refuses an empty string.
using CachedObjectDecoder = std::function<uint32_t(uint32_t bytes, uint32_t count)>;
CachedObjectDecoder SetCachedObjectDecoder(CachedObjectDecoder decoder);
// The default decoder.
uint32_t DecodeCachedObjectBytes(uint32_t bytes, uint32_t count);

// The owner: its class word and count 1 given by the caller; an empty cache; the proxy.
uint32_t ConstructCachedObjectOwner(uint32_t owner, uint32_t table, uint32_t proxy);
// Every cached object's reference given back and the cache's head freed.
void DestroyCachedObjectOwner(uint32_t owner);
// The cached object of `key` (no reference added), 0 when none or null.
uint32_t FindCachedObject(uint32_t owner, uint32_t key);
// `object` (its reference taken over) cached under `key`, replacing (releasing) an earlier one;
// false (the reference given back) when the cache cannot grow.
bool CacheObject(uint32_t owner, uint32_t key, uint32_t object);

uint32_t CachedObjectFetchTaskTable();
// The timed operation and the class, the request call (no counted object), the buffer (1,024),
// the result the default failure; call id, owner, argument, key and slot stored, 0 written to the
// slot (when it is guest memory); CachedObjectFetchStep armed. Returns the task.
uint32_t ConstructCachedObjectFetchTask(uint32_t task, uint32_t call_id, uint32_t owner,
                                        uint32_t argument, uint32_t key, uint32_t slot);
// A new task (FrameworkNew) constructed as above, or 0.
uint32_t NewCachedObjectFetchTask(uint32_t call_id, uint32_t owner, uint32_t argument,
                                  uint32_t key, uint32_t slot);
// The teardown: the request call cancelled when still pending, its out-parameters and the buffer
// given back. Slot 0 of the class frees the block with bit 0 of flags.
void DestroyCachedObjectFetchTask(uint32_t task);

// The first step: the cache answers, or no link fails, or the request is sent and the decode step
// armed to run when the request call ends.
void CachedObjectFetchStep(uint32_t task);
// The second step: the request call's outcome decoded and reported.
void CachedObjectDecodeStep(uint32_t task);

// The reply reader of the request call (the proxy's reply reader calls it for method 3): the
// reply number must be 0x8003; the result code into out-parameter 0 (a FrameworkResult) and the
// byte string into out-parameter 1 (a pooled buffer). False, nothing past the failing value
// stored, when a value is not there whole or the count passes the bytes left or the buffer's
// capacity.
bool ReadCachedObjectReply(uint32_t reply, uint32_t call);
// The reply-reader slot (slot 22: proxy, reply, call) of the owner's protocol-10 proxy
// (cached_object_proxy.h): a fetch task's request call is read as above whatever the number (any
// other is refused); another call's 0x8003 likewise, its other reply numbers by the named-buffer
// proxy's reader (DispatchNamedBufferReply).
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(22), void(uint32_t, uint32_t, uint32_t)>
    kCachedObjectReplyReaderEntry;

}  // namespace tavo::online::remote_calls
