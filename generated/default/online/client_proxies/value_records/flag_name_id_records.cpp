// The flag-name-id record: construction, destruction, copies, equality, wire forms.
#include "online/client_proxies/value_records/flag_name_id_records.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/value_record_fields.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using Entries = FlagNameIdEntries;
using Record = FlagNameIdRecord;

// Builds, copies, compares, frees and streams one guest-memory record made of a flag byte, a
// string, a 64-bit id and a 32-bit number. Functions take guest addresses and reach the fields
// through At<Record> or through the offsets below. The slot table and the registered functions
// share the Entries type, and FlagNameIdClass gathers table, kind, size, constructor and
// assignment for code that handles value records generically. A record must be constructed before
// the other functions use it, because assignment and destruction expect a live string in it.
constexpr auto kSlots = ValueRecordSlots<Entries>();
constinit const foundation::FrameworkClass kClass{"FlagNameIdRecord", kSlots};
constinit const foundation::FrameworkConstantText kName{kFlagNameIdTypeName};

// Field helpers take guest addresses rather than C++ references, so these offsets are added to the
// record's address. Taking them with offsetof keeps them in step with the record's layout.
constexpr uint32_t kFlag = offsetof(Record, flag);
constexpr uint32_t kText = offsetof(Record, name);
constexpr uint32_t kId = offsetof(Record, id);
constexpr uint32_t kValue = offsetof(Record, value);

}  // namespace

constinit const protocol_types::ClassKind kFlagNameIdKind{&kName, 0,
                                                          &protocol_types::kDataRecordKind};

// The descriptor is a constant local, so every call returns the same object and the reference
// stays valid for the whole run.
const ValueRecordClass& FlagNameIdClass() {
  static constexpr ValueRecordClass kValueClass{&FlagNameIdTable, kFlagNameIdKind, sizeof(Record),
                                                &ConstructFlagNameIdRecord,
                                                &AssignFlagNameIdRecord};
  return kValueClass;
}

uint32_t FlagNameIdTable() {
  return kClass.Table();
}

uint32_t ConstructFlagNameIdRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructFlagNameIdRecord">();
  // The root is set up first and this class's table is stored after it, so the finished record
  // dispatches through FlagNameIdTable.
  protocol_types::RecordInterfaceInit(record);
  Record& fields = At<Record>(record);
  fields.root.table = FlagNameIdTable();
  fields.flag = 0;
  // The string is initialised in place, not assigned, since the memory may not hold a string yet.
  strings::StringInitEmpty(record + kText);
  fields.id = 0;
  fields.value = 0;
  return record;
}

void DestroyFlagNameIdRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyFlagNameIdRecord">();
  // The table is set back to this class's own before the fields are torn down. The root goes last,
  // after the string it encloses has been released.
  At<Record>(record).root.table = FlagNameIdTable();
  strings::StringDestroy(record + kText);
  protocol_types::RecordRootDestroy(record);
}

// The fields must be torn down before DeleteRecordInterface, which may free the memory they live
// in, depending on the flags.
uint32_t DeleteFlagNameIdRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(Entries::kDelete);
  DestroyFlagNameIdRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(Entries::kDelete, DeleteFlagNameIdRecord);

uint32_t AssignFlagNameIdRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kAssign);
  // Copying a record onto itself stops here, so StringAssign is never given the same string as
  // source and target.
  if (record == other) return record;
  Record& to = At<Record>(record);
  const Record& from = At<Record>(other);
  // The casts turn guest fields into plain integers, which are then stored through the target
  // field's own type.
  to.flag = static_cast<uint8_t>(from.flag);
  strings::StringAssign(record + kText, other + kText);
  to.id = static_cast<uint64_t>(from.id);
  to.value = static_cast<uint32_t>(from.value);
  return record;
}
VDK_GUEST_FUNCTION(Entries::kAssign, AssignFlagNameIdRecord);

uint32_t FlagNameIdRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(Entries::kEquals);
  const Record& a = At<Record>(record);
  const Record& b = At<Record>(other);
  if (a.flag != b.flag) return 0;
  // The string's character address is compared by content, so two records with separate copies of
  // the same name are equal.
  if (!foundation::StringEquals(a.name.chars, b.name.chars)) return 0;
  if (a.id != b.id) return 0;
  return a.value == b.value ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kEquals, FlagNameIdRecordsEqual);

bool WriteFlagNameIdRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteFlagNameIdRecord">();
  // The results are joined with &=, which does not short-circuit: if the flag fails and the other
  // three succeed, the result is false but those three have still been written.
  bool written = WriteByteField(message, record + kFlag);
  written &= protocol_types::WriteStringField(message, record + kText);
  written &= WriteLongField(message, record + kId);
  written &= WriteWordField(message, record + kValue);
  return written;
}

bool ReadFlagNameIdRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadFlagNameIdRecord">();
  // The read order must match WriteFlagNameIdRecord exactly, as nothing in these calls names the
  // field being read. A false result can leave the record partly updated.
  bool read = ReadByteField(message, record + kFlag);
  read &= protocol_types::ReadStringField(message, record + kText);
  read &= ReadLongField(message, record + kId);
  read &= ReadWordField(message, record + kValue);
  return read;
}

// The slot form takes the record first and the message second, the reverse of the free form, and
// turns the bool into 1 or 0.
uint32_t FlagNameIdRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kWrite);
  return WriteFlagNameIdRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kWrite, FlagNameIdRecordWriteTo);

uint32_t FlagNameIdRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(Entries::kRead);
  return ReadFlagNameIdRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(Entries::kRead, FlagNameIdRecordReadFrom);

}  // namespace tavo::online::client_proxies
