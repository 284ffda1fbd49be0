// Accessors of the framework's pointer and slot vectors: bounded element reads, the search by
// name, counts and the process-wide null slot past the end.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// A pointer vector {word, first, last}: the element at index below the count (else 0); the first
// element whose name (its word 1) equals `name` by strcmp (else 0; a nameless element matches
// nothing). A last below first, or not a whole number of elements past it, counts as empty.
uint32_t PointerVectorGetAt(uint32_t vector, uint32_t index);
uint32_t PointerVectorFindByName(uint32_t vector, uint32_t name);
// The slot vector {first, last} at the owner's words 8 and 9: its count; the address of slot
// index, or of the process-wide null slot (reads 0) at or past the count.
uint32_t SlotVectorCount(uint32_t owner);
uint32_t SlotVectorItemAt(uint32_t owner, uint32_t index);
// The vector {first, last} of 32-bit elements the owner's word 13 points to: count - 1, 0 when
// there is no vector.
int32_t LastIndexOfList(uint32_t owner);

}  // namespace tavo::online::core_runtime
