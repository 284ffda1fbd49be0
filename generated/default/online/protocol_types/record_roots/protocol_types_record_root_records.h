// Records of the marshalled data records' root family as they lie in guest memory (big-endian,
// 32-bit guest pointers): the root every marshalled record derives from, the two id records and
// the owning pointer.
//
// The root (RecordRoot; its interface layer RecordInterface; the framework's other name for the
// pair is DataRecord) has no field besides its class identity. A record type comes in two layers:
// the record class, which holds the fields, and a final class without fields of its own (the
// "Value" or "Object" class) that adds construction, assignment and the clone; only final classes
// are made. This root is another class than protocol_types::DataRecordTable()'s per-instance value
// (data_objects.h), which derives from the data object.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {

// The virtual operations of every record of the family, one order for all of them. Slots 0
// (deleting destructor), 1 (clone), 2 (type name), 5 (write) and 6 (read) are the ones other
// classes call by number; the rest follow the family's declaration order.
enum RecordSlot : uint32_t {
  kRecordDeleteSlot = 0,     // (record, flags) -> record
  kRecordCloneSlot = 1,      // (record) -> new record or 0; the root's makes a new root
  kRecordTypeNameSlot = 2,   // (out FrameworkString, record): a new string of the type name
  kRecordAssignSlot = 3,     // (record, other) -> record: copy-from
  kRecordEqualsSlot = 4,     // (record, other) -> bool
  kRecordWriteSlot = 5,      // (record, message) -> bool: the fields onto the message
  kRecordReadSlot = 6,       // (record, message) -> bool: the fields from the message
  kRecordIsTypeSlot = 7,     // (record, name FrameworkString*) -> bool: exactly this type
  kRecordIsKindOfSlot = 8,   // (record, name FrameworkString*) -> bool: this type or a base
  kRecordWriteAltSlot = 9,   // the root's second write and read pair: both do nothing
  kRecordReadAltSlot = 10,
  kRecordSlotCount = 11,
};

// The root: its class identity only.
struct RecordRootRecord {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(RecordRootRecord, 4);

// IdRecord (final class IdValue, also IdRecordObject): a 64-bit id, 8 bytes on the wire.
struct IdRecordFields {
  RecordRootRecord root;
  vdk::Pad<4> pad;
  vdk::be_u64 id;
};
VDK_RECORD_SIZE(IdRecordFields, 16);
VDK_RECORD_OFFSET(IdRecordFields, id, 8);

// IdNameRecord (final class IdNameValue, also IdNameRecordObject): the id, then its name (owned);
// on the wire the id's 8 bytes, then the name as a string field.
struct IdNameRecordFields {
  IdRecordFields base;
  strings::FrameworkString name;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(IdNameRecordFields, 24);
VDK_RECORD_OFFSET(IdNameRecordFields, name, 16);

// OwningPointer (and IdNameRecordHolder, also IdNameRecordPointer, which add nothing): the one
// object it owns (deleted through its slot 0 with flags 1), or 0.
struct OwningPointerRecord {
  vdk::be_u32 table;
  vdk::be_u32 pointer;
};
VDK_RECORD_SIZE(OwningPointerRecord, 8);
VDK_RECORD_OFFSET(OwningPointerRecord, pointer, 4);
inline constexpr uint32_t kOwningPointerDeleteSlot = 0;  // (holder, flags) -> holder

}  // namespace tavo::online::protocol_types
