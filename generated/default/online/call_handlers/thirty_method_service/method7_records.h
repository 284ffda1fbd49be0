// The data record of methods 7 and 22 of the thirty-method service (call_handlers_value_records.h:
// Method7Record, also ServiceRecord; its base class ServiceRecordBase): two numbers, four owned
// texts (category 9) and three 64-bit values, with their wire form (u32, string, u32, string,
// u64, u64, string, u64, string; numbers little-endian). Each class has one slot, its deleting
// destructor. Addresses are guest addresses; `stream` is a message stream.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The fewest bytes the record takes on the wire: two numbers and three values (32 bytes) and four
// string fields of count 0.
inline constexpr uint32_t kMethod7RecordLeastWireSize = 4 + 4 + 3 * 8 + 4 * 2;

uint32_t Method7RecordBaseTable();
uint32_t Method7RecordTable();
// The base class's table, the numbers and values 0, the texts empty. Returns the record. Also
// ConstructServiceRecordBase.
uint32_t ConstructMethod7RecordBase(uint32_t record);
// The base's construction, then the record's table. Also ConstructServiceRecord.
uint32_t ConstructMethod7Record(uint32_t record);
// The base's table; the fourth, third, second and first text destroyed. Both classes' destructor.
void DestroyMethod7Record(uint32_t record);
// Slot 0 of each class: the destructor, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeleteMethod7RecordBase(uint32_t record, uint32_t flags);
uint32_t DeleteMethod7Record(uint32_t record, uint32_t flags);
// The nine fields copied (texts assigned). Returns the record.
uint32_t AssignMethod7Record(uint32_t record, uint32_t other);
// The fields compared in order, stopping at the first difference.
bool Method7RecordsEqual(uint32_t record, uint32_t other);
// The wire form. The reader stops at the first field that does not read (that field and the
// ones after it keep their values, a cut number or value included; the stream's error flag set)
// and answers whether all nine were read.
bool WriteMethod7Record(uint32_t stream, uint32_t record);
bool ReadMethod7Record(uint32_t stream, uint32_t record);

// The record under its service names.
inline uint32_t ConstructServiceRecordBase(uint32_t record) {
  return ConstructMethod7RecordBase(record);
}
inline uint32_t ConstructServiceRecord(uint32_t record) { return ConstructMethod7Record(record); }
inline void DestroyServiceRecord(uint32_t record) { DestroyMethod7Record(record); }
inline uint32_t AssignServiceRecord(uint32_t record, uint32_t other) {
  return AssignMethod7Record(record, other);
}
inline bool ServiceRecordEquals(uint32_t record, uint32_t other) {
  return Method7RecordsEqual(record, other);
}
inline bool WriteServiceRecord(uint32_t stream, uint32_t record) {
  return WriteMethod7Record(stream, record);
}
inline bool ReadServiceRecord(uint32_t stream, uint32_t record) {
  return ReadMethod7Record(stream, record);
}

}  // namespace tavo::online::call_handlers
