// ContainerAllocator: the storage policy of every standard container of the framework (lists,
// ordered maps and sets, vectors; layouts in strings/strings_container_records.h). It has no
// state, so storage taken for one element type may go back through any other: every request is
// a category-7 framework block (the allocator's source tag: no source file, line 0) and every
// release is strings::ContainerDeallocate (category 7, the count unused).
//
// The containers write into a block as soon as they get it and have no way to report a failure,
// so a request the heap cannot serve ends the process through the runtime's fatal path (a
// critical log line and the C runtime's abort) instead of handing out 0. A count above the
// element type's largest count is the container's own length error: refused with 0 and logged,
// never wrapped into a short block. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::containers {

// max_size(): 0xFFFFFFFF divided by the element size, never below 1 (a size of 0 counts as 1).
uint32_t ContainerMaxCount(uint32_t element_size);

// allocate(count): count x element_size bytes of category 7, not zero-filled; 0 for a count of 0
// and for a count above ContainerMaxCount (logged). The allocator object is not consulted.
// Alias of the collections' ContainerAllocate (same operation).
uint32_t ContainerAllocate(uint32_t allocator, uint32_t count, uint32_t element_size);

// The capacity a vector grows to when `needed` elements must fit: the old capacity plus half of
// it (rounded down), or `needed` when that is larger; never above `max_count`.
uint32_t ContainerGrownCapacity(uint32_t capacity, uint32_t needed, uint32_t max_count);

// A vector (first, last, end of storage) of `element_size`-byte plain values made to hold at
// least `count` elements: new storage from ContainerAllocate with the elements copied over and the
// old array given back. A count within the capacity, and a count of 0, take nothing. False,
// unchanged, for a count above the largest count (the length error). A vector whose first is 0
// has no room, whatever its other two words say (nothing is written through a null array).
bool ContainerVectorReserve(uint32_t vector, uint32_t count, uint32_t element_size);
// Appends one 32-bit value, growing by ContainerGrownCapacity. False, unchanged, at the largest
// count.
bool ContainerVectorPushBack32(uint32_t vector, uint32_t value);
// Gives the vector's array back (when it has one) and sets first, last and end to 0.
void ContainerVectorRelease(uint32_t vector);

}  // namespace tavo::online::containers
