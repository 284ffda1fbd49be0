// The tagged base of many message and connection classes and the small classes beside it: the
// flagged value record, a one-word object, a table-only object, the bound member call, the
// second owning holder and the release of a held reference (records: objects_records.h).
// Each class's slot 0 is its deleting destructor (object, flags): its own table back, then
// FrameworkDelete when bit 0 of the flags is set.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The classes' method tables (slot 0 only; derived classes add theirs).
uint32_t TaggedObjectTable();
uint32_t FlaggedValueTable();
uint32_t ZeroWordObjectTable();
uint32_t TableOnlyObjectTable();
uint32_t BoundCallTable();
uint32_t OwningHolderBTable();

// --- TaggedObject ---------------------------------------------------------------------------

uint32_t TaggedObjectInit(uint32_t object, uint32_t tag);
// The destructor body: the TaggedObject table back.
void TaggedObjectReset(uint32_t object);
uint32_t TaggedObjectDeletingDestructor(uint32_t object, uint32_t flags);

// A fixed text for each code 1 to 8 and a ninth for every other code (guest address).
uint32_t CodeName(uint32_t code);

// --- FlaggedValue ---------------------------------------------------------------------------

// Table, flag 0, word 0, value 0.
uint32_t FlaggedValueInit(uint32_t record);
// Table, then flag, word and value copied from `source` in that order.
uint32_t FlaggedValueCopyInit(uint32_t record, uint32_t source);
// Flag, word and value copied; the table is not touched.
uint32_t FlaggedValueAssign(uint32_t record, uint32_t source);
void FlaggedValueReset(uint32_t record);
uint32_t FlaggedValueDeletingDestructor(uint32_t record, uint32_t flags);

// --- ZeroWordObject and TableOnlyObject -----------------------------------------------------

uint32_t ZeroWordObjectInit(uint32_t object);
// The destructor body (the console has two identical copies).
void ZeroWordObjectReset(uint32_t object);
// The class's two members with empty bodies.
void ZeroWordObjectNoOp(uint32_t object);
uint32_t ZeroWordObjectDeletingDestructor(uint32_t object, uint32_t flags);

// Each only installs the table (constructor and destructor bodies; two identical copies).
void TableOnlyObjectInit(uint32_t object);
void TableOnlyObjectReset(uint32_t object);
uint32_t TableOnlyObjectDeletingDestructor(uint32_t object, uint32_t flags);

// --- BoundCall ------------------------------------------------------------------------------

// Table, object, callback (function, adjustment: one 8-byte aggregate) and argument.
uint32_t BoundCallInit(uint32_t call, uint32_t object, uint32_t function, uint32_t adjustment,
                       uint32_t argument);
// callback.function (object + adjustment, argument); returns its result. Holds no reference.
uint32_t BoundCallInvoke(uint32_t call);
uint32_t BoundCallDeletingDestructor(uint32_t call, uint32_t flags);

// --- OwningHolderB --------------------------------------------------------------------------

// Table, owned object 0.
uint32_t OwningHolderBInit(uint32_t holder);
// Table back; deletes the owned object (slot 0, flag 1) when there is one; the word is kept.
void OwningHolderBDestroy(uint32_t holder);
// Deletes the owned object when there is one, then owns `object`.
void OwningHolderBReset(uint32_t holder, uint32_t object);
uint32_t OwningHolderBDeletingDestructor(uint32_t holder, uint32_t flags);

// --- Held references ------------------------------------------------------------------------

// Release (slot 2) on the object that the word at `pointer` holds; the word is not cleared
// (two identical copies in the console image).
void HeldReferenceRelease(uint32_t pointer);

// Deletes `object` through its slot 0 with flag 1 (owning holders' step; 0 is not allowed).
void DeleteFrameworkObject(uint32_t object);

}  // namespace tavo::online::foundation
