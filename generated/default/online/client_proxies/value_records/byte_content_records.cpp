// The byte-content record, the opaque record and the keyed payload.
#include "online/client_proxies/value_records/byte_content_records.h"

#include <array>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

constexpr auto kByteContentSlots = ValueRecordSlots<ByteContentEntries>();
constinit const foundation::FrameworkClass kByteContentClass{"ByteContentRecord",
                                                             kByteContentSlots};
constinit const foundation::FrameworkConstantText kByteContentName{kByteContentTypeName};

// The opaque record keeps the byte-content record's wire forms and name tests.
constexpr std::array<uint32_t, protocol_types::kRecordSlotCount> kOpaqueSlots{
    kDeleteOpaqueRecordEntry.kAddress,
    kCloneValueRecordEntry.kAddress,
    kOpaqueRecordTypeNameEntry.kAddress,
    kAssignOpaqueRecordEntry.kAddress,
    kOpaqueRecordEqualsEntry.kAddress,
    ByteContentEntries::kWrite.kAddress,
    ByteContentEntries::kRead.kAddress,
    kValueRecordIsTypeEntry.kAddress,
    kValueRecordIsKindOfEntry.kAddress,
    protocol_types::RecordInterfaceEntries::kWrite.kAddress,
    protocol_types::RecordInterfaceEntries::kRead.kAddress};
constinit const foundation::FrameworkClass kOpaqueClass{"OpaqueRecord", kOpaqueSlots};

constexpr std::array<uint32_t, 3> kKeyedPayloadSlots{kDeleteKeyedPayloadEntry.kAddress,
                                                     foundation::kRefCountedAddRefEntry.kAddress,
                                                     foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kKeyedPayloadClass{"KeyedPayload", kKeyedPayloadSlots};

constexpr uint32_t kContent = offsetof(ByteContentRecord, content);
constexpr uint32_t kTypeName = offsetof(OpaqueRecord, type_name);
constexpr uint32_t kPayload = offsetof(KeyedPayloadRecord, payload);
constexpr uint32_t kKey = offsetof(KeyedPayloadRecord, key);

}  // namespace

constinit const protocol_types::ClassKind kByteContentKind{&kByteContentName, 0,
                                                           &protocol_types::kDataRecordKind};

const ValueRecordClass& ByteContentClass() {
  static constexpr ValueRecordClass kValueClass{
      &ByteContentTable, kByteContentKind, sizeof(ByteContentRecord), &ConstructByteContentRecord,
      &AssignByteContentRecord};
  return kValueClass;
}

// The opaque record's name tests are the byte-content record's (its kind).
const ValueRecordClass& OpaqueClass() {
  static constexpr ValueRecordClass kValueClass{&OpaqueTable, kByteContentKind,
                                                sizeof(OpaqueRecord), &ConstructOpaqueRecord,
                                                &AssignOpaqueRecord};
  return kValueClass;
}

// --- The byte-content record ----------------------------------------------------------------

uint32_t ByteContentTable() {
  return kByteContentClass.Table();
}

uint32_t ConstructContentBuffer(uint32_t buffer) {
  vdk::guest::Enter<"ConstructContentBuffer">();
  return shared_objects::PooledBufferCreate(buffer, kContentInitialCapacity);
}

uint32_t ConstructByteContentRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructByteContentRecord">();
  protocol_types::RecordInterfaceInit(record);
  At<ByteContentRecord>(record).root.table = ByteContentTable();
  ConstructContentBuffer(record + kContent);
  return record;
}

void DestroyByteContentRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyByteContentRecord">();
  At<ByteContentRecord>(record).root.table = ByteContentTable();
  shared_objects::PooledBufferDestroy(record + kContent);
  protocol_types::RecordRootDestroy(record);
}

uint32_t DeleteByteContentRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(ByteContentEntries::kDelete);
  DestroyByteContentRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(ByteContentEntries::kDelete, DeleteByteContentRecord);

uint32_t AssignByteContentRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(ByteContentEntries::kAssign);
  shared_objects::PooledBufferAssign(record + kContent, other + kContent);
  return record;
}
VDK_GUEST_FUNCTION(ByteContentEntries::kAssign, AssignByteContentRecord);

uint32_t ByteContentRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(ByteContentEntries::kEquals);
  return foundation::PooledBufferEquals(record + kContent, other + kContent) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(ByteContentEntries::kEquals, ByteContentRecordsEqual);

bool WriteByteContentRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteByteContentRecord">();
  if (foundation::PooledBufferSize(record + kContent) == 0) return true;
  return protocol_types::AppendBufferBytes(message, record + kContent);
}

bool ReadByteContentRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadByteContentRecord">();
  serialisation::StreamReadRemaining(message, record + kContent);
  return true;
}

uint32_t ByteContentRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(ByteContentEntries::kWrite);
  return WriteByteContentRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(ByteContentEntries::kWrite, ByteContentRecordWriteTo);

uint32_t ByteContentRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(ByteContentEntries::kRead);
  return ReadByteContentRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(ByteContentEntries::kRead, ByteContentRecordReadFrom);

// --- The opaque record ----------------------------------------------------------------------

uint32_t OpaqueTable() {
  return kOpaqueClass.Table();
}

uint32_t ConstructOpaqueRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructOpaqueRecord">();
  ConstructByteContentRecord(record);
  At<OpaqueRecord>(record).base.root.table = OpaqueTable();
  strings::StringFromCString(record + kTypeName, kByteContentName.Address());
  return record;
}

void DestroyOpaqueRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyOpaqueRecord">();
  At<OpaqueRecord>(record).base.root.table = OpaqueTable();
  strings::StringDestroy(record + kTypeName);
  DestroyByteContentRecord(record);
}

uint32_t DeleteOpaqueRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteOpaqueRecordEntry);
  DestroyOpaqueRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(kDeleteOpaqueRecordEntry, DeleteOpaqueRecord);

uint32_t OpaqueRecordTypeName(uint32_t out, uint32_t record) {
  vdk::guest::Enter(kOpaqueRecordTypeNameEntry);
  return strings::StringCopy(out, record + kTypeName);
}
VDK_GUEST_FUNCTION(kOpaqueRecordTypeNameEntry, OpaqueRecordTypeName);

uint32_t SetOpaqueRecordTypeName(uint32_t record, uint32_t name) {
  vdk::guest::Enter<"SetOpaqueRecordTypeName">();
  strings::StringAssign(record + kTypeName, name);
  return record;
}

uint32_t AssignOpaqueRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(kAssignOpaqueRecordEntry);
  if (record == other) return record;
  AssignByteContentRecord(record, other);
  strings::StringAssign(record + kTypeName, other + kTypeName);
  return record;
}
VDK_GUEST_FUNCTION(kAssignOpaqueRecordEntry, AssignOpaqueRecord);

uint32_t OpaqueRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(kOpaqueRecordEqualsEntry);
  if (ByteContentRecordsEqual(record, other) == 0) return 0;
  return foundation::StringEquals(At<vdk::be_u32>(record + kTypeName),
                                  At<vdk::be_u32>(other + kTypeName))
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kOpaqueRecordEqualsEntry, OpaqueRecordsEqual);

// --- The keyed payload ----------------------------------------------------------------------

uint32_t KeyedPayloadTable() {
  return kKeyedPayloadClass.Table();
}

uint32_t ConstructKeyedPayload(uint32_t record, uint32_t first, uint32_t second, uint32_t key) {
  vdk::guest::Enter<"ConstructKeyedPayload">();
  foundation::RefCountedInit(record);
  KeyedPayloadRecord& fields = At<KeyedPayloadRecord>(record);
  fields.base.table = KeyedPayloadTable();
  ConstructContentBuffer(record + kPayload);
  fields.first = first;
  fields.second = second;
  core_runtime::ByteArrayCopyInit(record + kKey, key);
  fields.ready = 1;
  return record;
}

void DestroyKeyedPayload(uint32_t record) {
  vdk::guest::Enter<"DestroyKeyedPayload">();
  At<KeyedPayloadRecord>(record).base.table = KeyedPayloadTable();
  core_runtime::ByteArrayDestroy(record + kKey);
  shared_objects::PooledBufferDestroy(record + kPayload);
  foundation::RefCountedDestroy(record);
}

uint32_t DeleteKeyedPayload(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteKeyedPayloadEntry);
  DestroyKeyedPayload(record);
  return strings::DeleteRestoringTable(record, flags, foundation::RefCountedTable());
}
VDK_GUEST_FUNCTION(kDeleteKeyedPayloadEntry, DeleteKeyedPayload);

}  // namespace tavo::online::client_proxies
