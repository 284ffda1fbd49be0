// Release operations and holders (classes_records.h): closing and deleting an object through its
// slots, the deleter and owning holders, bound callbacks and the release forms. The owning
// holder's table is in class_tables.h.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The object the word at `pointer` holds: its slot 1, then slot 0 with flag 1.
void CloseAndDeleteObject(uint32_t owner, uint32_t pointer);
// Slot 1 only while the owner's state word is 2; then slot 0 with flag 1 when there is an object.
void CloseIfActiveAndDelete(uint32_t owner, uint32_t pointer);
// The guest code address of CloseAndDeleteObject (a deleter holder's function).
uint32_t CloseAndDeleteObjectAddress();
// Deleter CloseAndDeleteObject, object.
void DeleterHolderInit(uint32_t holder, uint32_t object);
// Table, owned object 0.
uint32_t OwningHolderInit(uint32_t holder);
// Table back; the owned object deleted (slot 0, flag 1) when there is one.
void OwningHolderDestroy(uint32_t holder);
// The bound callback's function (a guest code address) with object + adjustment; its result.
uint32_t InvokeBoundCallback(uint32_t callback, uint32_t object);
// Release (slot 2) of the object; the functor is not read.
void ReleaseFunctor(uint32_t functor, uint32_t object);
void ReleaseSelf(uint32_t object);

}  // namespace tavo::online::foundation
