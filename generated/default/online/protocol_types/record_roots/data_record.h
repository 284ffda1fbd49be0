// The root of the framework's marshalled records (RecordRootRecord,
// protocol_types_record_root_records.h): `DataRecord`, also `RecordInterface` over its data-less
// base `RecordRoot`. It has no field besides its class identity; every record class derives from
// it and overrides the operations of its one slot order (RecordSlot). The root's own operations
// copy nothing, compare equal, write and read nothing, and test names against the root's type
// name. Record destructors end with RecordRootDestroy, so a destroyed record holds the bare root's
// class. Addresses are guest addresses; a `name` is the address of a FrameworkString.
#pragma once

#include <array>
#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/record_roots/record_methods.h"

namespace tavo::online::protocol_types {

// The root's type name (our own text) and its place in the records' family.
inline constexpr const char* kDataRecordTypeName = "framework data record";
extern const ClassKind kDataRecordKind;

// The slots of a record class whose nine entries are `Entries` (record_methods.h's
// RecordClassEntries), then the root's second write and read pair.
template <class Entries>
constexpr std::array<uint32_t, kRecordSlotCount> RecordClassSlots() {
  return {Entries::kDelete.kAddress, Entries::kClone.kAddress,  Entries::kTypeName.kAddress,
          Entries::kAssign.kAddress, Entries::kEquals.kAddress, Entries::kWrite.kAddress,
          Entries::kRead.kAddress,   Entries::kIsType.kAddress, Entries::kIsKindOf.kAddress,
          RecordInterfaceEntries::kWrite.kAddress, RecordInterfaceEntries::kRead.kAddress};
}
// The interface root's slots with `destroy` in slot 0: a record class whose other operations
// are still the root's.
constexpr std::array<uint32_t, kRecordSlotCount> RootSlotsWithDelete(uint32_t destroy) {
  auto slots = RecordClassSlots<RecordInterfaceEntries>();
  slots[kRecordDeleteSlot] = destroy;
  return slots;
}

// The bare root's class (slot 0 DeleteRecordRoot) and the interface root's (every RecordSlot).
uint32_t RecordRootTable();
uint32_t RecordInterfaceTable();

// The class becomes RecordInterface; nothing else. Also the DataRecord constructor.
void RecordInterfaceInit(uint32_t record);
// The class becomes RecordRoot; nothing else. Also the DataRecord destructor body's end.
void RecordRootDestroy(uint32_t record);
// RecordRootDestroy, then the record freed (FrameworkDelete) when bit 0 of `flags` is set.
// Returns the record. DeleteRecordInterface is the same for a RecordInterface and for every
// record class whose own destructor body is empty.
uint32_t DeleteRecordRoot(uint32_t record, uint32_t flags);
uint32_t DeleteRecordInterface(uint32_t record, uint32_t flags);

// The root's operations (the defaults of every record class).
// Create (clone slot): a new RecordInterface (FrameworkNew), or 0 when none can be had.
uint32_t CreateRecordInterface(uint32_t record);
// Type name: the FrameworkString at `out` built from the root's text. Returns `out`.
uint32_t RecordInterfaceTypeName(uint32_t out, uint32_t record);
// Assignment: copies nothing (also NoOpMethodA). Returns the record.
uint32_t RecordInterfaceAssign(uint32_t record, uint32_t other);
// Equality: 1 (also ReturnOne).
uint32_t RecordInterfaceEquals(uint32_t record, uint32_t other);
// The free forms of the root's write and read: nothing written or read (also NoOpMethodB and
// NoOpMethodC); the stream first. True. The method forms (record, message) call them and fill
// both of the root's write and read pairs.
bool WriteDataRecordField(uint32_t stream, uint32_t record);
bool ReadDataRecordField(uint32_t stream, uint32_t record);
uint32_t DataRecordWriteTo(uint32_t record, uint32_t message);
uint32_t DataRecordReadFrom(uint32_t record, uint32_t message);
// Type-name test: 1 when the name is the root's type name.
uint32_t RecordInterfaceIsType(uint32_t record, uint32_t name);
// Kind test: 1 when the name is the root's type name (the last step of every record's kind test).
uint32_t RecordInterfaceIsKindOf(uint32_t record, uint32_t name);

// The calls every caller makes through a record's table.
uint32_t CloneRecord(uint32_t record);
uint32_t RecordTypeName(uint32_t out, uint32_t record);
uint32_t AssignRecord(uint32_t record, uint32_t other);
bool RecordsEqual(uint32_t record, uint32_t other);
bool WriteRecord(uint32_t record, uint32_t message);
bool ReadRecord(uint32_t record, uint32_t message);
bool RecordIsType(uint32_t record, uint32_t name);
bool RecordIsKindOf(uint32_t record, uint32_t name);
// The record's slot 0 with `flags`.
uint32_t DeleteRecord(uint32_t record, uint32_t flags);

}  // namespace tavo::online::protocol_types
