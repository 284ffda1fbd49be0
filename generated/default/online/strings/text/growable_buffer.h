// GrowableBuffer: the framework's reference-counted byte buffer with free room in front of its
// data (strings_text_records.h). Bytes are appended at its end and can be put in front of the
// data; when the room runs out the storage (a category-1 framework block) is replaced by one
// sized in steps of half the old capacity. Every size is checked against 32 bits and a storage
// block the allocator refuses leaves the buffer as it was (the bytes are not added), so no write
// ever goes past the storage; another buffer's data is read only where it lies inside that
// buffer's storage. A buffer whose positions are out of their order (storage <= data start <= write
// position <= end of storage) is damaged: appends, prepends and growth leave it as it is.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The constructor: the table, reference count 1, pointers 0, `headroom`, and storage of
// `capacity` bytes (0 means 1024). A headroom beyond the capacity is taken as the capacity.
// Returns the buffer.
uint32_t GrowableBufferInit(uint32_t buffer, uint32_t table, uint32_t capacity, uint32_t headroom);
// Releases the storage (category 1) and clears the pointers.
void GrowableBufferRelease(uint32_t buffer);
// New storage of `capacity` bytes with the data emptied at the headroom; the old block is neither
// copied nor released (the caller does that). False, with the buffer unchanged, when the block
// cannot be had.
bool GrowableBufferAllocate(uint32_t buffer, uint32_t capacity);
// The same operation under its other names.
inline constexpr auto GrowableBufferSetStorage = &GrowableBufferAllocate;
inline constexpr auto GrowableBufferReserve = &GrowableBufferAllocate;
// `count` bytes from `source` after the data, growing first while they do not fit.
void GrowableBufferAppend(uint32_t buffer, uint32_t source, uint32_t count);
// `count` bytes from `source` in front of the data: into the free room when it holds them, else
// through GrowableBufferGrow.
void GrowableBufferPrepend(uint32_t buffer, uint32_t source, uint32_t count);
// New storage of the smallest multiple of half the capacity above `needed`, holding the prefix
// (when not 0) and then the old data after the headroom; the old block is released. A capacity
// below 2 (no storage, or 1 byte) grows in steps of 1 byte: to needed + 1.
void GrowableBufferGrow(uint32_t buffer, uint32_t needed, uint32_t prefix, uint32_t prefix_count);

// The buffer's class table: slot 0 GrowableBufferDelete, slots 1 and 2 the reference-counted
// base's AddRef and Release.
uint32_t GrowableBufferTable();
// The copy constructor: the buffer's table, count 1, headroom 0, storage of `other`'s capacity
// holding a copy of its data (no data when `other` is the buffer itself). Returns the buffer.
uint32_t GrowableBufferCopy(uint32_t buffer, uint32_t other);
// Assignment: unless `other` is the buffer itself, the data emptied at the headroom (the storage
// stays) and `other`'s data appended. Returns the buffer.
uint32_t GrowableBufferAssign(uint32_t buffer, uint32_t other);
// GrowableBufferAppend of the bytes between two positions, each passed by the address of a word
// holding it; a reversed range appends nothing.
void GrowableBufferAppendRange(uint32_t buffer, uint32_t first, uint32_t last);
// The destructor body: the storage released (category 1), then the reference-counted base's
// destructor (base table, count 0). Alias: GrowableBufferDestroy.
void GrowableBufferDestruct(uint32_t buffer);
inline constexpr auto GrowableBufferDestroy = &GrowableBufferDestruct;
// Slot 0: GrowableBufferDestruct, then the object's storage (category 3) on flag bit 0. Returns
// the buffer.
uint32_t GrowableBufferDelete(uint32_t buffer, uint32_t flags);

// The data's size, and the capacity of the storage.
uint32_t GrowableBufferSize(uint32_t buffer);
uint32_t GrowableBufferCapacity(uint32_t buffer);

}  // namespace tavo::online::strings
