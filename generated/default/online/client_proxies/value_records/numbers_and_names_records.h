// The number-and-name record (NumbersAndNamesRecord, also WideRecord; records in
// client_proxies_value_records.h): five numbers, a packed date-time, two numbers and two texts,
// on the wire in that order (numbers as u32, the date-time as 8 bytes, texts as string fields).
// Its clone, type name and name tests are value_record_classes.h's. Addresses are guest
// addresses; `message` is a message stream.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/protocol_types/record_roots/class_kinds.h"

namespace tavo::online::client_proxies {

// The built-in type-name text.
inline constexpr const char* kNumbersAndNamesTypeName = "numbers and names record";
extern const protocol_types::ClassKind kNumbersAndNamesKind;
uint32_t NumbersAndNamesTable();

// Every number 0, the date-time the null date-time, both texts empty. Returns the record.
uint32_t ConstructNumbersAndNamesRecord(uint32_t record);
// The class's table, name2 then name1 freed, the records' root's table back.
void DestroyNumbersAndNamesRecord(uint32_t record);
// Slot 0: the destructor, then the record freed (FrameworkDelete) on bit 0 of `flags`. Returns
// the record.
uint32_t DeleteNumbersAndNamesRecord(uint32_t record, uint32_t flags);
// Slot 3: every field copied (the texts as copies of their own). Returns the record.
uint32_t AssignNumbersAndNamesRecord(uint32_t record, uint32_t other);
// Slot 4: 1 when every field is equal, tested in wire order (texts by their characters).
uint32_t NumbersAndNamesRecordsEqual(uint32_t record, uint32_t other);

// The free forms (message, record): true when every field was written / read. A field whose
// bytes are not there keeps its value.
bool WriteNumbersAndNamesRecord(uint32_t message, uint32_t record);
bool ReadNumbersAndNamesRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6): the free forms with the arguments exchanged; 1 when done.
uint32_t NumbersAndNamesRecordWriteTo(uint32_t record, uint32_t message);
uint32_t NumbersAndNamesRecordReadFrom(uint32_t record, uint32_t message);

// The third number (GetWideRecordThird).
inline uint32_t GetWideRecordThird(uint32_t record) {
  return vdk::guest::At<NumbersAndNamesRecord>(record).third;
}

// The text form for logs (WideRecordToText), appended to the text builder: an opening label, then
// each value after its label: first, fourth, second, third, fifth, name2, the date-time (its
// text), sixth, seventh, name1; then a closing label. Returns the builder.
uint32_t AppendNumbersAndNamesText(uint32_t builder, uint32_t record);
inline constexpr auto WideRecordToText = &AppendNumbersAndNamesText;

}  // namespace tavo::online::client_proxies
