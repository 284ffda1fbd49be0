// The flag-name-id record (FlagNameIdRecord, also TaggedValueRecord: flag = tag, name = text, id =
// value, value = number; records in client_proxies_value_records.h): a flag byte, a text, a
// 64-bit id and a number, on the wire in that order (1 byte, a string field, 8 bytes, u32). Its
// clone (also CloneFlagNameIdRecord), type name and name tests are value_record_classes.h's.
// Addresses are guest addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::client_proxies {

inline constexpr const char* kFlagNameIdTypeName = "flag name id record";
extern const protocol_types::ClassKind kFlagNameIdKind;
uint32_t FlagNameIdTable();

// The class's table and an empty name; flag, id and value 0 (also ConstructTaggedValueRecord).
// Returns the record.
uint32_t ConstructFlagNameIdRecord(uint32_t record);
// The class's table, the name freed, the records' root's table back.
void DestroyFlagNameIdRecord(uint32_t record);
// Slot 0 (also DeleteTaggedValueRecord): the destructor, then FrameworkDelete on bit 0 of
// `flags`. Returns the record.
uint32_t DeleteFlagNameIdRecord(uint32_t record, uint32_t flags);
// Slot 3: flag, name (a copy of its own), id, value. Returns the record.
uint32_t AssignFlagNameIdRecord(uint32_t record, uint32_t other);
// Slot 4 (also TaggedValueRecordEquals): flag, name (by characters; a null name is empty), id,
// value, in that order.
uint32_t FlagNameIdRecordsEqual(uint32_t record, uint32_t other);

// The free forms (also WriteTaggedValueRecord): true when every field was written / read; a
// field whose bytes are not there keeps its value.
bool WriteFlagNameIdRecord(uint32_t message, uint32_t record);
bool ReadFlagNameIdRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t FlagNameIdRecordWriteTo(uint32_t record, uint32_t message);
uint32_t FlagNameIdRecordReadFrom(uint32_t record, uint32_t message);

}  // namespace tavo::online::client_proxies
