// The pooled byte buffer (shared_objects_buffer_records.h): a reference-counted byte buffer
// whose object is a 20-byte block of the buffer object pool (or memory of its owner) and whose
// storage follows one rule wherever it is taken or given back: capacity 0 none, 1 to 1,024 one
// whole block of the 1,024-byte pool, above 1,024 one framework allocation of exactly the
// capacity (category 1). The capacity in force when the storage goes back picks the place.
//
// Class table: slot 0 PooledBufferDeletingDestroy, slots 1 and 2 the reference-counted base's
// AddRef and Release (the Release that drops the count to 0 calls slot 0 with flags 1).
//
// A buffer has no lock; its owner serialises its use. The pools take their own locks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kBufferMethods = MethodRun(47, MethodGroup::kPacketsAndMeters);

// Slot 0: PooledBufferDestroy, then with bit 0 of flags the object goes back to the buffer object
// pool. Returns the buffer.
inline constexpr vdk::guest::Entry<kBufferMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kPooledBufferDeletingDestroyEntry;

// Hands the buffer held in the second word of `holder` (a message stream's shape) to HexDumpBytes
// with `destination`: its bytes up to its size cut to its capacity (the cut size stored back).
// A holder without a buffer, or whose buffer word names no guest memory, dumps nothing. Returns
// HexDumpBytes's result.
uint32_t DumpHeldBuffer(uint32_t holder, uint32_t destination);

// The class table of the pooled buffer.
uint32_t PooledBufferTable();

// A 20-byte block of the buffer object pool, or 0 when the pool gets no new chunk. Alias of the
// pool's AllocBlock20.
uint32_t PooledBufferObjectAlloc();
// Gives a 20-byte block back to the buffer object pool; 0 is ignored.
void PooledBufferObjectFree(uint32_t block);

// Gives `data` back by the storage rule of `capacity`: nothing for null data, the 1,024-byte pool
// for capacities up to 1,024 (0 included), else the allocator with category 1.
void PooledBufferStorageRelease(uint32_t data, uint32_t capacity);

// Builds a buffer in the memory at `buffer`: the class table, count 1, size 0, the capacity and
// storage by the rule. Storage that cannot be had is logged and leaves a sound empty buffer
// (capacity 0, data 0) instead of a capacity without storage. Returns the buffer.
uint32_t PooledBufferCreate(uint32_t buffer, uint32_t capacity);

// Builds `target` as a copy of its own of the buffer at `source`: count 1, the source's capacity
// with fresh storage by the rule, and the source's valid bytes (its size cut to its capacity, so
// the copy never reads past the source's storage). False, with `target` a sound empty buffer,
// when the storage cannot be had or the source's bytes do not lie in guest memory. A copy onto
// itself changes nothing.
bool PooledBufferCopy(uint32_t target, uint32_t source);

// The destructor: the storage back by the rule of the current capacity, then the object left as a
// bare reference-counted base (its table, count 0). Data and capacity are cleared with the
// storage, so a second destroy gives nothing back twice; the size is kept.
void PooledBufferDestroy(uint32_t buffer);
uint32_t PooledBufferDeletingDestroy(uint32_t buffer, uint32_t flags);

// Builds a buffer in the memory at `buffer` holding the bytes the text at the FrameworkString
// record `text` spells in hexadecimal: two characters a byte, the high half first, a last odd
// character ignored, the characters not checked (digits by HexDigitValue). The text ends at its
// NUL or where guest memory does, whichever comes first. Size and capacity are the byte count,
// storage by the rule; a null text or one shorter than two characters gives an empty buffer
// without storage, as does storage that cannot be had (logged). Returns the buffer.
uint32_t PooledBufferFromHexText(uint32_t buffer, uint32_t text);

// Replaces the storage with storage for `capacity` bytes by the rule, copying min(old, new
// capacity) leading bytes; the size is left alone. Nothing happens when the capacity is unchanged.
// False, with the old storage kept, when the new storage cannot be had. A data word the rule
// could not have made for the recorded capacity (data with capacity 0; for a pooled capacity no
// whole 1,024-byte block in guest memory; for a larger one no capacity's bytes in guest memory
// behind an allocator header naming the release hook in force, or the C runtime's free with a
// live heap block that holds them) is forgotten, logged: nothing is copied from it or given back,
// and the buffer goes on with the fresh storage.
bool PooledBufferSetCapacity(uint32_t buffer, uint32_t capacity);
// The append growth: the capacity doubled from max(capacity, 1) until it covers `size` (nothing
// changes when it does already). False, the buffer unchanged, for a size above 2^31 or when the
// storage cannot be had.
bool PooledBufferGrowFor(uint32_t buffer, uint32_t size);
// Copies `count` bytes from guest memory at `source` to `offset` (kPooledBufferAppend: the size),
// growing the capacity by doubling from max(capacity, 1) until it covers the end; the size
// becomes max(size, offset + count). A count of 0 changes nothing. The source may lie in the
// buffer itself. 1 when written; 0, the bytes and size unchanged, when the end would pass 2^31
// bytes, the source does not lie in guest memory or storage cannot be had.
inline constexpr uint32_t kPooledBufferAppend = 0xFFFFFFFF;
uint32_t PooledBufferWrite(uint32_t buffer, uint32_t source, uint32_t count, uint32_t offset);
// The target's bytes become a copy of the source's valid bytes (its size cut to its capacity):
// size 0, the capacity raised to exactly that count when below it, then one write at the end.
// Assigning a buffer to itself changes nothing. Returns the target.
uint32_t PooledBufferAssign(uint32_t target, uint32_t source);
// Appends the source's valid bytes (its size cut to its capacity) at the target's end; a buffer
// may be appended to itself. Returns the target. Alias: PooledBufferAppendBuffer.
uint32_t PooledBufferAppend(uint32_t target, uint32_t source);
inline constexpr auto PooledBufferAppendBuffer = &PooledBufferAppend;
// The address of the byte at `index`, growing the capacity to max(index x 1.5, index + 1) when
// the index is not below it and the size to index + 1 when the index is not below it; the byte
// keeps what the storage held. 0, the buffer unchanged, for an index of 2^31 or more or when the
// storage cannot be had.
uint32_t PooledBufferByteAt(uint32_t buffer, uint32_t index);

// Copies `count` bytes at `offset` to guest memory at `destination` when offset + count (summed
// without wrapping) lies within the valid bytes (the size, cut to the capacity) and both ranges lie
// in guest memory; otherwise reports system error 0xE0000019 and copies nothing.
bool PooledBufferReadAt(uint32_t buffer, uint32_t destination, uint32_t count, uint32_t offset);

// The trailing check byte (foundation::PooledBufferChecksum: the seed, the bytes after the last
// whole four-byte group and the four bytes of the little-endian groups' 32-bit sum, modulo 256).
// Each first cuts a size stored above the capacity down to it (storing it back).
//
// The last byte; 0 for an empty buffer or one without storage.
uint8_t PooledBufferLastByte(uint32_t buffer);
// True when the buffer ends with the check byte of the bytes before it with `seed`; an empty
// buffer gives false. The buffer is not changed otherwise.
bool PooledBufferVerifyChecksum(uint32_t buffer, uint8_t seed);
// Appends the check byte of the whole content with `seed`, growing as an append does. False, the
// buffer unchanged, when the storage cannot be had.
bool PooledBufferAppendChecksum(uint32_t buffer, uint8_t seed);

}  // namespace tavo::online::shared_objects
