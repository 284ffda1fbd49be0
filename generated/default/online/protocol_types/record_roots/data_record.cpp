// The marshalled records' root class and its default operations.
#include "online/protocol_types/record_roots/data_record.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/record_roots/record_methods.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using Root = RecordInterfaceEntries;

// The root's table has a single entry, the deleting destructor. The clone, name, assign, compare,
// wire and kind-test dispatchers below need a RecordInterface-shaped table, so they must not be
// used on an object that carries this one.
constexpr std::array<uint32_t, 1> kRecordRootSlots{kDeleteRecordRootEntry.kAddress};
constexpr auto kRecordInterfaceSlots = RecordClassSlots<Root>();
constinit const foundation::FrameworkClass kRecordRootClass{"RecordRoot", kRecordRootSlots};
constinit const foundation::FrameworkClass kRecordInterfaceClass{"RecordInterface",
                                                                 kRecordInterfaceSlots};
constinit const foundation::FrameworkConstantText kDataRecordName{kDataRecordTypeName};

}  // namespace

// The descriptor is null, so IsKindOfDescriptor never matches at this level, and the null parent
// ends every walk here. A class whose kind names this one as its parent answers to this type name
// too.
constinit const ClassKind kDataRecordKind{&kDataRecordName, 0, nullptr};

uint32_t RecordRootTable() {
  return kRecordRootClass.Table();
}

uint32_t RecordInterfaceTable() {
  return kRecordInterfaceClass.Table();
}

// Writes the table word and nothing else. A derived constructor that calls this has to store its
// own table afterwards, or calls would dispatch to the defaults below.
void RecordInterfaceInit(uint32_t record) {
  vdk::guest::Enter<"RecordInterfaceInit">();
  At<RecordRootRecord>(record).table = RecordInterfaceTable();
}

// Steps the object back from RecordInterface to the root class; the memory stays with the caller.
void RecordRootDestroy(uint32_t record) {
  vdk::guest::Enter<"RecordRootDestroy">();
  At<RecordRootRecord>(record).table = RecordRootTable();
}

uint32_t DeleteRecordRoot(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteRecordRootEntry);
  return strings::DeleteRestoringTable(record, flags, RecordRootTable());
}
VDK_GUEST_FUNCTION(kDeleteRecordRootEntry, DeleteRecordRoot);

// Hands over the root's table rather than RecordInterface's, the same class RecordRootDestroy
// leaves behind.
uint32_t DeleteRecordInterface(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(Root::kDelete);
  return strings::DeleteRestoringTable(record, flags, RecordRootTable());
}
VDK_GUEST_FUNCTION(Root::kDelete, DeleteRecordInterface);

// Nothing is taken from the argument: the result is a new plain RecordInterface, or 0 when the
// allocation gives none. A derived class that kept this slot would lose its class and fields in a
// clone, so it needs its own.
uint32_t CreateRecordInterface(uint32_t /*record*/) {
  vdk::guest::Enter(Root::kClone);
  const uint32_t created =
      core_runtime::FrameworkNew(sizeof(RecordRootRecord), core_runtime::kNoSourceFile, 0);
  if (created != 0) RecordInterfaceInit(created);
  return created;
}
VDK_GUEST_FUNCTION(Root::kClone, CreateRecordInterface);

uint32_t RecordInterfaceTypeName(uint32_t out, uint32_t /*record*/) {
  vdk::guest::Enter(Root::kTypeName);
  return strings::StringFromCString(out, kDataRecordName.Address());
}
VDK_GUEST_FUNCTION(Root::kTypeName, RecordInterfaceTypeName);

// Copies nothing and keeps the target's class; the target's address is the result.
uint32_t RecordInterfaceAssign(uint32_t record, uint32_t /*other*/) {
  vdk::guest::Enter(Root::kAssign);
  return record;
}
VDK_GUEST_FUNCTION(Root::kAssign, RecordInterfaceAssign);

// With no fields to compare, any two records are equal here, whatever their classes. A derived
// class with fields has to replace this slot.
uint32_t RecordInterfaceEquals(uint32_t /*record*/, uint32_t /*other*/) {
  vdk::guest::Enter(Root::kEquals);
  return 1;
}
VDK_GUEST_FUNCTION(Root::kEquals, RecordInterfaceEquals);

// Succeeds without touching the stream, so the base part adds nothing to a message. The stream
// comes first here, while the slot functions take the record first.
bool WriteDataRecordField(uint32_t /*stream*/, uint32_t /*record*/) {
  vdk::guest::Enter<"WriteDataRecordField">();
  return true;
}

bool ReadDataRecordField(uint32_t /*stream*/, uint32_t /*record*/) {
  vdk::guest::Enter<"ReadDataRecordField">();
  return true;
}

// Swaps the two arguments for the field function and turns its bool into the 1 or 0 that
// WriteRecord tests against 0.
uint32_t DataRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Root::kWrite);
  return WriteDataRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Root::kWrite, DataRecordWriteTo);

uint32_t DataRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Root::kRead);
  return ReadDataRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Root::kRead, DataRecordReadFrom);

// Tests against this class's own kind without looking at the record, so a derived class needs its
// own slot to answer for its name.
uint32_t RecordInterfaceIsType(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(Root::kIsType);
  return IsTypeName(kDataRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Root::kIsType, RecordInterfaceIsType);

// The kind has no parent, so the walk makes one comparison and agrees with RecordInterfaceIsType.
uint32_t RecordInterfaceIsKindOf(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(Root::kIsKindOf);
  return IsKindOfName(kDataRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Root::kIsKindOf, RecordInterfaceIsKindOf);

// From here on, calls dispatch through the table in the record's first word, so `record` must be a
// constructed object. The clone can be 0, as CreateRecordInterface shows.
uint32_t CloneRecord(uint32_t record) {
  return vdk::guest::CallMethod<RecordCloneSignature>(kRecordCloneSlot, record);
}

uint32_t RecordTypeName(uint32_t out, uint32_t record) {
  // The result's address comes first, so the table is the record's (the second argument).
  return vdk::guest::Call<RecordTypeNameSignature>(
      vdk::guest::MethodAddress(record, kRecordTypeNameSlot), out, record);
}

uint32_t AssignRecord(uint32_t record, uint32_t other) {
  return vdk::guest::CallMethod<RecordAssignSignature>(kRecordAssignSlot, record, other);
}

// The left record's class chooses the comparison, so swapping the operands may run different code.
bool RecordsEqual(uint32_t record, uint32_t other) {
  return vdk::guest::CallMethod<RecordEqualsSignature>(kRecordEqualsSlot, record, other) != 0;
}

bool WriteRecord(uint32_t record, uint32_t message) {
  return vdk::guest::CallMethod<RecordWireSignature>(kRecordWriteSlot, record, message) != 0;
}

bool ReadRecord(uint32_t record, uint32_t message) {
  return vdk::guest::CallMethod<RecordWireSignature>(kRecordReadSlot, record, message) != 0;
}

bool RecordIsType(uint32_t record, uint32_t name) {
  return vdk::guest::CallMethod<RecordNameTestSignature>(kRecordIsTypeSlot, record, name) != 0;
}

bool RecordIsKindOf(uint32_t record, uint32_t name) {
  return vdk::guest::CallMethod<RecordNameTestSignature>(kRecordIsKindOfSlot, record, name) != 0;
}

// The record's own class supplies the destructor, so a caller needs no knowledge of the derived
// type; `flags` passes through unchanged.
uint32_t DeleteRecord(uint32_t record, uint32_t flags) {
  return vdk::guest::CallMethod<RecordDeleteSignature>(kRecordDeleteSlot, record, flags);
}

}  // namespace tavo::online::protocol_types
