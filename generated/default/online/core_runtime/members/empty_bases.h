// The field-less base classes and the holder (their tables in class_tables.h): destructor
// bodies, and the deleting destructors of the two freed to the C runtime heap.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The destructor bodies: the class's table back.
void EmptyBaseDestroyA(uint32_t object);
void EmptyBaseDestroyB(uint32_t object);
// Table back; the storage to the C runtime heap on flag bit 0. Returns the object.
uint32_t EmptyBaseDeletingDestroy(uint32_t object, uint32_t flags);
// Release (slot 2) of the object in word 2; then as above.
uint32_t HolderDeletingDestroy(uint32_t object, uint32_t flags);

}  // namespace tavo::online::core_runtime
