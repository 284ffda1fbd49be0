// Named objects (collections_objects_records.h): NamedObject, the reference-counted base of the
// framework's objects that carry a name and the root of its run-time type identities, and
// TypedNamedObject, which adds only an identity of its own.
//
// A class's identity is an address compared, never read (collections_object_methods.h);
// IsObjectOfType answers for the class and its bases. Method slots: 0 the deleting destructor,
// 1 and 2 the reference-counted base's AddRef and Release, 3 GetObjectType, 4 IsObjectOfType, 5
// the family's query that answers 1.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// --- NamedObject ----------------------------------------------------------------------------

uint32_t NamedObjectTable();
// Count 1, the name a copy of the FrameworkString at `name`'s characters (a null name stays
// null), value 1, aux word 0, link 0. Returns the object.
uint32_t NamedObjectInit(uint32_t object, uint32_t name);
// The base's table back, the link cleared (nothing released through it), the name's block freed
// (category 9), then the reference-counted base's count 0 and table.
void NamedObjectDestroy(uint32_t object);
// Slot 0: NamedObjectDestroy, then the storage freed (category 3) when bit 0 of the flags is set.
uint32_t NamedObjectDelete(uint32_t object, uint32_t flags);
// The name assigned from the FrameworkString at `name` (nothing when both hold the same
// characters; otherwise the old block freed and the characters copied).
void NamedObjectSetName(uint32_t object, uint32_t name);
// Slot 5: 1. Also the operation of the family that answers true unconditionally.
uint32_t NamedObjectAnswerOne(uint32_t object);
inline uint32_t AnswerTrue(uint32_t object) {
  return NamedObjectAnswerOne(object);
}
// Slot 3 / the static accessor: NamedObject's identity.
uint32_t NamedObjectGetType(uint32_t object);
uint32_t NamedObjectType();
// Slot 4: 1 for NamedObject's identity, else 0.
uint32_t NamedObjectIsOfType(uint32_t object, uint32_t type);

// --- TypedNamedObject -----------------------------------------------------------------------

uint32_t TypedNamedObjectTable();
// The NamedObject part as NamedObjectInit builds it, then the class's own table and the link
// cleared again. Returns the object.
uint32_t TypedNamedObjectInit(uint32_t object, uint32_t name);
// The class's table, then NamedObjectDestroy.
void TypedNamedObjectDestroy(uint32_t object);
uint32_t TypedNamedObjectDelete(uint32_t object, uint32_t flags);
// Slot 3 / the static accessor (GetObjectType): TypedNamedObject's identity.
uint32_t TypedNamedObjectGetType(uint32_t object);
uint32_t GetObjectType();
// Slot 4 (IsObjectOfType, TypeTagCheckB): 1 for TypedNamedObject's and NamedObject's identities,
// else 0.
uint32_t TypedNamedObjectIsOfType(uint32_t object, uint32_t type);
inline uint32_t TypeTagCheckB(uint32_t object, uint32_t type) {
  return TypedNamedObjectIsOfType(object, type);
}

// The calls every caller makes, through the object's table (slots 3 and 4).
uint32_t GetObjectTypeCall(uint32_t object);
bool IsObjectOfType(uint32_t object, uint32_t type);

}  // namespace tavo::online::collections
