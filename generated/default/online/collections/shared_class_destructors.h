// Destructors of shared framework classes (collections_objects_records.h): the plain root
// FrameworkObject (foundation's TableOnlyObject) and the reference-counted base under their
// names here, the file holder, the process-wide three-member owner, and the shared-service
// handle of the request layer's requests. Each deleting destructor (slot 0) takes a flags word
// of which only bit 0 counts: the storage freed (category 3). Each returns the object.
#pragma once

#include <cstdint>

#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/objects/tagged_objects.h"

namespace tavo::online::collections {

// --- FrameworkObject and RefCounted ---------------------------------------------------------

inline uint32_t FrameworkObjectTable() {
  return foundation::TableOnlyObjectTable();
}
inline void FrameworkObjectInit(uint32_t object) {
  foundation::TableOnlyObjectInit(object);
}
inline uint32_t FrameworkObjectDelete(uint32_t object, uint32_t flags) {
  return foundation::TableOnlyObjectDeletingDestructor(object, flags);
}
inline uint32_t RefCountedDelete(uint32_t object, uint32_t flags) {
  return foundation::RefCountedDeletingDestructor(object, flags);
}

// --- FileHolder -----------------------------------------------------------------------------

uint32_t FileHolderTable();
// The table, no file. Returns the holder.
uint32_t FileHolderInit(uint32_t holder);
// The holder's table; the file closed (the C runtime's fclose) when there is one, the pointer
// keeping its value; then FrameworkObject's table.
void FileHolderDestroy(uint32_t holder);
uint32_t FileHolderDelete(uint32_t holder, uint32_t flags);

// --- GlobalTripleOwner ----------------------------------------------------------------------

uint32_t GlobalTripleOwnerTable();
// The base's three members (0 for none), the owner's table, word 2, byte 0. Returns the owner.
uint32_t GlobalTripleOwnerInit(uint32_t owner);
// The owner's table, then TripleOwnerDestroy: members B, A and C deleted through their slot 0
// with flag 1.
void GlobalTripleOwnerDestroy(uint32_t owner);
uint32_t GlobalTripleOwnerDelete(uint32_t owner, uint32_t flags);

// --- SharedServiceHandle --------------------------------------------------------------------

// The owned object freed (category 3) when there is one, then the handle's reference on the
// shared service object released.
void SharedServiceHandleDestroy(uint32_t handle);

}  // namespace tavo::online::collections
