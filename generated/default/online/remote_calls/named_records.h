// The named list and the keyed named map (remote_calls_named_records.h): their copies and
// teardown, the allocator-shaped construction and destruction a vector of named lists uses, and
// the empty operation some classes of this layer put in a slot.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The vector's array given back (its words cleared), then the name's block.
void DestroyNamedList(uint32_t record);
// The name copied, then the entries into an array of the destination's own. Returns the
// destination. An array that cannot be had leaves the destination's vector empty.
uint32_t CopyNamedList(uint32_t destination, uint32_t source);
// DestroyNamedList of `record`; the allocator is not read.
void AllocatorDestroyNamedList(uint32_t allocator, uint32_t record);
// CopyNamedList when `destination` is not 0; the allocator is not read.
void AllocatorConstructNamedList(uint32_t allocator, uint32_t destination, uint32_t source);

// The key, a copy of the FrameworkString at `name`, an empty map. Returns the record.
uint32_t ConstructKeyedNamedMap(uint32_t record, uint32_t key, uint32_t name);
// Every map node erased, the head node freed, the name's block freed; then the storage
// (category 3) when bit 0 of `flags` is set. Returns the record.
uint32_t DeleteKeyedNamedMap(uint32_t record, uint32_t flags);

// Does nothing.
void EmptyOperation(uint32_t object);

}  // namespace tavo::online::remote_calls
