// GrowableBuffer: the framework's reference-counted byte buffer with free room in front of its
// data (strings_text_records.h). Bytes are appended at its end and can be put in front of the
// data; when the room runs out the storage (a category-1 framework block) is replaced by one
// sized in steps of half the old capacity. Every size is checked against 32 bits and a storage
// block the allocator refuses leaves the buffer as it was (the bytes are not added), so no write
// ever goes past the storage. Addresses are guest addresses.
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
// `count` bytes from `source` after the data, growing first while they do not fit.
void GrowableBufferAppend(uint32_t buffer, uint32_t source, uint32_t count);
// `count` bytes from `source` in front of the data: into the free room when it holds them, else
// through GrowableBufferGrow.
void GrowableBufferPrepend(uint32_t buffer, uint32_t source, uint32_t count);
// New storage of the smallest multiple of half the capacity above `needed`, holding the prefix
// (when not 0) and then the old data after the headroom; the old block is released. A capacity
// below 2 cannot grow (nothing happens).
void GrowableBufferGrow(uint32_t buffer, uint32_t needed, uint32_t prefix, uint32_t prefix_count);

// The data's size, and the capacity of the storage.
uint32_t GrowableBufferSize(uint32_t buffer);
uint32_t GrowableBufferCapacity(uint32_t buffer);

}  // namespace tavo::online::strings
