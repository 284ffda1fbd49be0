// The id records' final classes: construction, copies, clone, equality, wire forms, type names.
#include "online/protocol_types/record_roots/id_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/record_roots/record_methods.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using Id = IdRecordEntries;
using IdName = IdNameRecordEntries;

// Slots 0 to 8 take the class's own nine entries in order and slots 9 and 10 the root's write and
// read, so the second wire pair does nothing for either class. IdRecord's entries start at 10, so
// slot 3 holds entry 13 (AssignIdRecord); IdNameRecord's start at 19, so its slot 3 holds entry
// 22.
constexpr auto kIdValueSlots = RecordClassSlots<Id>();
constexpr auto kIdNameValueSlots = RecordClassSlots<IdName>();
constinit const foundation::FrameworkClass kIdValueClass{"IdValue", kIdValueSlots};
constinit const foundation::FrameworkClass kIdNameValueClass{"IdNameValue", kIdNameValueSlots};
constinit const foundation::FrameworkConstantText kIdRecordName{kIdRecordTypeName};
constinit const foundation::FrameworkConstantText kIdNameRecordName{kIdNameRecordTypeName};

// Byte offsets for the stream and string calls, which take a field's guest address rather than a
// reference. The id lies at 8, after the 4-byte table and 4 bytes of padding, and the name at 16.
constexpr uint32_t kIdOffset = offsetof(IdRecordFields, id);
constexpr uint32_t kNameOffset = offsetof(IdNameRecordFields, name);

// Only an address sum, nothing is loaded: a record at 0x1000 has its name at 0x1010. It can
// therefore be used before the name has been constructed.
uint32_t NameOf(uint32_t record) {
  return record + kNameOffset;
}

// A new final record built by `construct` and assigned from `source` by `assign`; 0 when the
// allocation fails.
uint32_t CloneInto(uint32_t size, uint32_t source, uint32_t (*construct)(uint32_t),
                   uint32_t (*assign)(uint32_t, uint32_t)) {
  const uint32_t created = core_runtime::FrameworkNew(size, core_runtime::kNoSourceFile, 0);
  // The constructor would otherwise write its table through address 0.
  if (created == 0) return 0;
  // Construction has to come first: it sets the table, which the assignment leaves alone, and it
  // makes the name a valid empty string for StringAssign to replace.
  construct(created);
  assign(created, source);
  return created;
}

}  // namespace

// The last member links to the parent kind, and the kind test follows that link. Only addresses
// are stored, so the constant does not depend on the order in which source files are initialised.
constinit const ClassKind kIdRecordKind{&kIdRecordName, 0, &kDataRecordKind};
// With this link an IdNameRecord asked about "framework id record" answers 0 to the exact type
// test and 1 to the kind test.
constinit const ClassKind kIdNameRecordKind{&kIdNameRecordName, 0, &kIdRecordKind};

// --- IdRecord -------------------------------------------------------------------------------

uint32_t IdValueTable() {
  return kIdValueClass.Table();
}

uint32_t ConstructIdValue(uint32_t record) {
  vdk::guest::Enter<"ConstructIdValue">();
  RecordInterfaceInit(record);
  // Written after the root's constructor, which stores its own class in the same field. The id is
  // not touched and holds whatever the memory held until someone sets it.
  At<IdRecordFields>(record).root.table = IdValueTable();
  return record;
}

// Takes the id but not the other's table, so the result is an IdValue even when `other` is an
// IdNameValue.
uint32_t CopyConstructIdValue(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"CopyConstructIdValue">();
  ConstructIdValue(record);
  At<IdRecordFields>(record).id = static_cast<uint64_t>(At<IdRecordFields>(other).id);
  return record;
}

void DestroyIdRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyIdRecord">();
  RecordRootDestroy(record);
}

// DeleteRecordInterface ends the record at the root's class a second time, which changes nothing,
// and then looks at bit 0: flags 1 frees the block, flags 0 leaves the memory to the caller.
uint32_t DeleteIdValue(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(Id::kDelete);
  DestroyIdRecord(record);
  return DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(Id::kDelete, DeleteIdValue);

uint32_t AssignIdRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Id::kAssign);
  RecordInterfaceAssign(record, other);
  // The table stays as it is: assignment changes a record's value, never its class.
  // AssignIdNameRecord relies on this when it calls here for its base part.
  At<IdRecordFields>(record).id = static_cast<uint64_t>(At<IdRecordFields>(other).id);
  return record;
}
VDK_GUEST_FUNCTION(Id::kAssign, AssignIdRecord);

uint32_t CloneIdRecord(uint32_t record) {
  vdk::guest::Enter(Id::kClone);
  return CloneInto(sizeof(IdRecordFields), record, &ConstructIdValue, &AssignIdRecord);
}
VDK_GUEST_FUNCTION(Id::kClone, CloneIdRecord);

// The class of `other` is not checked, so the caller must pass a record that has at least
// IdRecord's layout. IdNameRecordsEqual uses this as its first step.
uint32_t IdRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Id::kEquals);
  if (RecordInterfaceEquals(record, other) == 0) return 0;
  return static_cast<uint64_t>(At<IdRecordFields>(record).id) ==
                 static_cast<uint64_t>(At<IdRecordFields>(other).id)
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(Id::kEquals, IdRecordsEqual);

bool WriteIdRecordField(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"WriteIdRecordField">();
  WriteDataRecordField(stream, record);
  // One element of eight bytes. The field is big-endian in guest memory and little-endian on the
  // wire, so id 1 is stored with its 01 byte last and sent with it first.
  return serialisation::StreamWrite(stream, record + kIdOffset, 8, 1);
}

bool ReadIdRecordField(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"ReadIdRecordField">();
  ReadDataRecordField(stream, record);
  // The result matters to ReadIdNameRecordField, which goes on to the name only when this is true.
  return ReadU64(stream, record + kIdOffset);
}

// The slot takes the record first and the free form the stream first, so the arguments swap places
// here. Both are plain uint32_t, and the compiler would not notice a wrong order.
uint32_t IdRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Id::kWrite);
  return WriteIdRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Id::kWrite, IdRecordWriteTo);

uint32_t IdRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Id::kRead);
  return ReadIdRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Id::kRead, IdRecordReadFrom);

// The record is not read because the name belongs to the class. The text is passed by its guest
// address, as StringFromCString expects.
uint32_t IdRecordTypeName(uint32_t out, uint32_t /*record*/) {
  vdk::guest::Enter(Id::kTypeName);
  return strings::StringFromCString(out, kIdRecordName.Address());
}
VDK_GUEST_FUNCTION(Id::kTypeName, IdRecordTypeName);

// The answer comes from this class's kind alone; the table slot through which the call arrived has
// already chosen the class.
uint32_t IdRecordIsType(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(Id::kIsType);
  return IsTypeName(kIdRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Id::kIsType, IdRecordIsType);

uint32_t IdRecordIsKindOf(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(Id::kIsKindOf);
  return IsKindOfName(kIdRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Id::kIsKindOf, IdRecordIsKindOf);

// --- IdNameRecord ---------------------------------------------------------------------------

uint32_t IdNameValueTable() {
  return kIdNameValueClass.Table();
}

uint32_t ConstructIdNameValue(uint32_t record) {
  vdk::guest::Enter<"ConstructIdNameValue">();
  ConstructIdValue(record);
  strings::StringInitEmpty(NameOf(record));
  // Has to follow ConstructIdValue, which leaves IdValue's table in place. With that table the
  // record would be deleted through DeleteIdValue, and its name would never be destroyed.
  At<IdNameRecordFields>(record).base.root.table = IdNameValueTable();
  return record;
}

uint32_t CopyConstructIdNameValue(uint32_t record, uint32_t other) {
  vdk::guest::Enter<"CopyConstructIdNameValue">();
  CopyConstructIdValue(record, other);
  // The name is still raw memory here, so it is copy-constructed. StringAssign would treat the old
  // bytes as a string to replace.
  strings::StringCopy(NameOf(record), NameOf(other));
  At<IdNameRecordFields>(record).base.root.table = IdNameValueTable();
  return record;
}

void DestroyIdNameRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyIdNameRecord">();
  // The name goes before the base part, the reverse of construction.
  strings::StringDestroy(NameOf(record));
  // The field no longer refers to the text it held, so the ended record carries no stale address.
  At<IdNameRecordFields>(record).name.chars = 0;
  DestroyIdRecord(record);
}

uint32_t DeleteIdNameValue(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(IdName::kDelete);
  // Has to run before DeleteRecordInterface, which knows nothing of the name and may free the
  // block that contains it.
  DestroyIdNameRecord(record);
  return DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(IdName::kDelete, DeleteIdNameValue);

uint32_t AssignIdNameRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(IdName::kAssign);
  AssignIdRecord(record, other);
  strings::StringAssign(NameOf(record), NameOf(other));
  return record;
}
VDK_GUEST_FUNCTION(IdName::kAssign, AssignIdNameRecord);

uint32_t CloneIdNameRecord(uint32_t record) {
  vdk::guest::Enter(IdName::kClone);
  // The size is the whole 24 bytes: 16 for the base, 4 for the name and 4 of padding.
  return CloneInto(sizeof(IdNameRecordFields), record, &ConstructIdNameValue,
                   &AssignIdNameRecord);
}
VDK_GUEST_FUNCTION(IdName::kClone, CloneIdNameRecord);

uint32_t IdNameRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(IdName::kEquals);
  // Different ids settle the answer without reading the names. With equal ids the texts decide: id
  // 7 with "Ann" and id 7 with "ann" are not equal.
  if (IdRecordsEqual(record, other) == 0) return 0;
  return foundation::StringEquals(At<IdNameRecordFields>(record).name.chars,
                                  At<IdNameRecordFields>(other).name.chars)
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(IdName::kEquals, IdNameRecordsEqual);

// The id must go out before the name, because ReadIdNameRecordField takes them in that order and
// no tag marks either field.
bool WriteIdNameRecordField(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"WriteIdNameRecordField">();
  WriteIdRecordField(stream, record);
  return WriteStringField(stream, NameOf(record));
}

bool ReadIdNameRecordField(uint32_t stream, uint32_t record) {
  vdk::guest::Enter<"ReadIdNameRecordField">();
  // A message without the id's eight bytes holds no name after them either: the bytes left are
  // not read as one, and the record does not read.
  if (!ReadIdRecordField(stream, record)) return false;
  // The id has already been stored by now, so a false answer from here can leave the record with
  // the new id and its old name.
  return ReadStringField(stream, NameOf(record));
}

uint32_t IdNameRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(IdName::kWrite);
  return WriteIdNameRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(IdName::kWrite, IdNameRecordWriteTo);

uint32_t IdNameRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(IdName::kRead);
  return ReadIdNameRecordField(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(IdName::kRead, IdNameRecordReadFrom);

uint32_t IdNameRecordTypeName(uint32_t out, uint32_t /*record*/) {
  vdk::guest::Enter(IdName::kTypeName);
  return strings::StringFromCString(out, kIdNameRecordName.Address());
}
VDK_GUEST_FUNCTION(IdName::kTypeName, IdNameRecordTypeName);

uint32_t IdNameRecordIsType(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(IdName::kIsType);
  return IsTypeName(kIdNameRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(IdName::kIsType, IdNameRecordIsType);

// Answers 1 for three names: this type's, IdRecord's and the root's.
uint32_t IsKindOfIdNameRecord(uint32_t /*record*/, uint32_t name) {
  vdk::guest::Enter(IdName::kIsKindOf);
  return IsKindOfName(kIdNameRecordKind, name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(IdName::kIsKindOf, IsKindOfIdNameRecord);

}  // namespace tavo::online::protocol_types
