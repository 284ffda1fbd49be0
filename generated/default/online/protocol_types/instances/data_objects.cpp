// The data object and its plain per-instance value.
#include "online/protocol_types/instances/data_objects.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/protocol_types/instances/protocol_types_instance_records.h"
#include "online/protocol_types/instances/protocol_types_instance_methods.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Both classes use the same slot array, so they behave alike; what differs is the table address an
// object carries.
constinit const foundation::FrameworkClass kDataObjectBaseClass{"DataObjectBase",
                                                                kDataObjectSlots};
constinit const foundation::FrameworkClass kDataRecordClass{"DataRecord", kDataObjectSlots};

// The table is left out on purpose: assignment keeps the target's class, while copy construction
// sets it separately. The registration fields travel along, so a copy of a listed object also
// counts as registered and RegisterDataObject passes it by.
void CopyFields(DataObjectRecord& to, const DataObjectRecord& from) {
  to.word = static_cast<uint32_t>(from.word);
  to.registered = static_cast<uint8_t>(from.registered);
  to.next = static_cast<uint32_t>(from.next);
  to.flag = static_cast<uint8_t>(from.flag);
}

}  // namespace

uint32_t DataObjectBaseTable() {
  return kDataObjectBaseClass.Table();
}

uint32_t DataRecordTable() {
  return kDataRecordClass.Table();
}

// Word 0 makes the first AcquireDataObject run the set-up, and registered 0 lets
// RegisterDataObject link the object. The flag is cut to its low byte, so 0x101 is stored as 1 and
// 0x100 as 0.
void ConstructDataObjectBase(uint32_t object, uint32_t flag) {
  vdk::guest::Enter<"ConstructDataObjectBase">();
  DataObjectRecord& record = At<DataObjectRecord>(object);
  record.table = DataObjectBaseTable();
  record.word = 0;
  record.registered = 0;
  record.next = 0;
  record.flag = static_cast<uint8_t>(flag);
}

// The base constructor writes its own table, so the derived one must follow it. Flag 1 makes the
// first acquisition copy the set-up value.
void ConstructDataRecord(uint32_t object) {
  vdk::guest::Enter<"ConstructDataRecord">();
  ConstructDataObjectBase(object, 1);
  At<DataObjectRecord>(object).table = DataRecordTable();
}

void ResetDataObjectBase(uint32_t object) {
  vdk::guest::Enter<"ResetDataObjectBase">();
  At<DataObjectRecord>(object).table = DataObjectBaseTable();
}

// Reached through slot 0. Per-instance variables call it with flags 0 for records inside their own
// storage, which must not be freed one by one.
uint32_t DeleteDataObjectBase(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeleteDataObjectBase">();
  return strings::DeleteRestoringTable(object, flags, DataObjectBaseTable());
}
VDK_GUEST_FUNCTION(kDataObjectDeleteEntry, DeleteDataObjectBase);

uint32_t AssignDataObjectBase(uint32_t object, uint32_t other) {
  vdk::guest::Enter<"AssignDataObjectBase">();
  if (object != other) CopyFields(At<DataObjectRecord>(object), At<DataObjectRecord>(other));
  return object;
}

// Suits raw storage, since nothing in the target is read first. Copying the table makes virtual
// calls on the copy reach the class of the source.
uint32_t CopyConstructDataObject(uint32_t object, uint32_t other) {
  vdk::guest::Enter<"CopyConstructDataObject">();
  DataObjectRecord& to = At<DataObjectRecord>(object);
  const DataObjectRecord& from = At<DataObjectRecord>(other);
  to.table = static_cast<uint32_t>(from.table);
  CopyFields(to, from);
  return object;
}

}  // namespace tavo::online::protocol_types
