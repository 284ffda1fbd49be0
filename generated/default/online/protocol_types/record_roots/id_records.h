// The id records of the marshalled records' family (protocol_types_record_root_records.h):
// IdRecord, a 64-bit id, and IdNameRecord, an id with a name it owns. Only their final classes
// are made: IdValue (also IdRecordObject) and IdNameValue (also IdNameRecordObject), whose slots
// follow RecordSlot. On the wire an id is one 8-byte little-endian element; an IdNameRecord's name
// follows as a string field (string_fields.h); nothing else (no tag, no length).
//
// The free wire forms take the stream first, the method forms (the slots) the record first. A
// read that finds the message ending early sets the stream's error flag and leaves the fields
// not delivered as they were. Addresses are guest addresses; a `name` is a FrameworkString's.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::protocol_types {

// The type names (our own texts) and the places in the family: IdNameRecord's parent is IdRecord,
// IdRecord's the root.
inline constexpr const char* kIdRecordTypeName = "framework id record";
inline constexpr const char* kIdNameRecordTypeName = "framework id name record";
extern const ClassKind kIdRecordKind;
extern const ClassKind kIdNameRecordKind;

// --- IdRecord (final class IdValue) ---------------------------------------------------------

uint32_t IdValueTable();
// The root's constructor, then the final class; the id is left for the creator. Returns record.
uint32_t ConstructIdValue(uint32_t record);
// ConstructIdValue, then the other's id. Returns the record.
uint32_t CopyConstructIdValue(uint32_t record, uint32_t other);
// The destructor: nothing to free; the class chain back down to RecordRoot.
void DestroyIdRecord(uint32_t record);
// Slot 0: DestroyIdRecord, then the record freed (FrameworkDelete) on flags bit 0. Returns it.
uint32_t DeleteIdValue(uint32_t record, uint32_t flags);
// Slot 3: the root's copy (nothing), then the id. Returns the record.
uint32_t AssignIdRecord(uint32_t record, uint32_t other);
// Slot 1 (CloneIdRecord): a new IdValue (FrameworkNew) assigned from the record; 0, nothing
// made, when the allocation fails.
uint32_t CloneIdRecord(uint32_t record);
// Slot 4: the root's equality and equal ids (unsigned 64-bit).
uint32_t IdRecordsEqual(uint32_t record, uint32_t other);
// The free forms: the root's (nothing), then the id. The writer answers StreamWrite's result, the
// reader true when the eight bytes were there.
bool WriteIdRecordField(uint32_t stream, uint32_t record);
bool ReadIdRecordField(uint32_t stream, uint32_t record);
// Slots 5 and 6: the free forms.
uint32_t IdRecordWriteTo(uint32_t record, uint32_t message);
uint32_t IdRecordReadFrom(uint32_t record, uint32_t message);
// Slot 2: the FrameworkString at `out` built from the type name. Returns `out`.
uint32_t IdRecordTypeName(uint32_t out, uint32_t record);
// Slot 7: exactly this type; slot 8: this type, else the root's kind test.
uint32_t IdRecordIsType(uint32_t record, uint32_t name);
uint32_t IdRecordIsKindOf(uint32_t record, uint32_t name);

// --- IdNameRecord (final class IdNameValue) -------------------------------------------------

uint32_t IdNameValueTable();
// ConstructIdValue, the name the empty text (StringInitEmpty), then the final class; id and name
// are the creator's to set. Returns the record.
uint32_t ConstructIdNameValue(uint32_t record);
// The id copied and the name copy-constructed (a block of its own). Returns the record.
uint32_t CopyConstructIdNameValue(uint32_t record, uint32_t other);
// The name destroyed, then DestroyIdRecord.
void DestroyIdNameRecord(uint32_t record);
// Slot 0: DestroyIdNameRecord, then the record freed on flags bit 0. Returns it.
uint32_t DeleteIdNameValue(uint32_t record, uint32_t flags);
// Slot 3: the id, then the name (StringAssign: nothing rebuilt when both hold the same
// characters, so a record assigned from itself is unchanged). Returns the record.
uint32_t AssignIdNameRecord(uint32_t record, uint32_t other);
// Slot 1: a new IdNameValue assigned from the record (its name in a block of its own), or 0.
uint32_t CloneIdNameRecord(uint32_t record);
// Slot 4: equal ids and equal names (StringEquals: case matters, a null text counts as empty).
uint32_t IdNameRecordsEqual(uint32_t record, uint32_t other);
// The free forms: the id, then the name's string field. The writer answers the name's write,
// the reader the name's read (ReadIdNameRecord); a reader that finds no id reads no name and
// answers false.
bool WriteIdNameRecordField(uint32_t stream, uint32_t record);
bool ReadIdNameRecordField(uint32_t stream, uint32_t record);
inline bool ReadIdNameRecord(uint32_t stream, uint32_t record) {
  return ReadIdNameRecordField(stream, record);
}
// Slots 5 and 6: the free forms.
uint32_t IdNameRecordWriteTo(uint32_t record, uint32_t message);
uint32_t IdNameRecordReadFrom(uint32_t record, uint32_t message);
uint32_t IdNameRecordTypeName(uint32_t out, uint32_t record);
// Slot 7: exactly this type; slot 8 (IsKindOfIdNameRecord): this type, else IdRecord's test.
uint32_t IdNameRecordIsType(uint32_t record, uint32_t name);
uint32_t IsKindOfIdNameRecord(uint32_t record, uint32_t name);

}  // namespace tavo::online::protocol_types
