// The posted record (PostedRecord, client_proxies_small_protocol_records.h: the record-post
// service's parameter) and the word-kind record.
//
// PostedRecord's wire form (also the request parameter of the record-post service): first,
// second, third, fourth (u32 each), the text (a string field), fifth (u32). Its class is one of
// the value records' (value_record_classes.h: clone, type name and name tests found by its class
// identity), with the type-name text "posted record".
//
// The word-kind record (value, kind) has the two-word records' layout, operations and wire form
// (word_records.h: TwoWordRecordFields, value = first, kind = second): AssignWordKindRecord =
// AssignTwoWordRecord, WriteWordKindRecord = WriteTwoWordRecord, ReadWordKindRecord =
// ReadTwoWordRecord. Only its text form is its own: kinds 1 and 2 print as labels.
//
// Addresses are guest addresses; `message` is a message stream; `builder` a text builder.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/value_records/word_records.h"
#include "online/online_methods.h"
#include "online/protocol_types/record_roots/class_kinds.h"
#include "online/protocol_types/record_roots/record_methods.h"

namespace tavo::online::client_proxies {

// The posted record's own operations (slots 0, 3, 4, 5 and 6): the run of subsystem 52 that the
// time-and-numbers group takes (online_methods.h). Entries 48 to 63 are left to test doubles.
inline constexpr vdk::own::Block kPostedRecordMethods =
    MethodRun(52, MethodGroup::kTimeAndNumbers);
struct PostedRecordEntries {
  template <uint32_t kIndex, typename Signature>
  using Entry = vdk::guest::Entry<kPostedRecordMethods.Address(kIndex), Signature>;
  static constexpr Entry<0, protocol_types::RecordDeleteSignature> kDelete{};
  static constexpr Entry<1, protocol_types::RecordAssignSignature> kAssign{};
  static constexpr Entry<2, protocol_types::RecordEqualsSignature> kEquals{};
  static constexpr Entry<3, protocol_types::RecordWireSignature> kWrite{};
  static constexpr Entry<4, protocol_types::RecordWireSignature> kRead{};
};

// --- The posted record ----------------------------------------------------------------------

inline constexpr const char* kPostedRecordTypeName = "posted record";
extern const protocol_types::ClassKind kPostedRecordKind;
uint32_t PostedRecordTable();

// Its table, every number 0, an empty text. Returns the record.
uint32_t ConstructPostedRecord(uint32_t record);
// Its table, the text freed, the records' root's table back.
void DestroyPostedRecord(uint32_t record);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`.
uint32_t DeletePostedRecord(uint32_t record, uint32_t flags);
// Slot 3: first to fourth copied, the text a copy of its own, fifth copied. Returns the record.
uint32_t AssignPostedRecord(uint32_t record, uint32_t other);
// Slot 4 (PostedRecordEquals): first, second, third, fourth, the texts (by their characters, a
// null text as the empty one), fifth; the first difference answers 0.
uint32_t PostedRecordsEqual(uint32_t record, uint32_t other);
inline uint32_t PostedRecordEquals(uint32_t record, uint32_t other) {
  return PostedRecordsEqual(record, other);
}
// The free forms (WritePostedRecord also the record-post request's writer): true when every field
// was written / read; a field whose bytes are not there keeps its value.
bool WritePostedRecord(uint32_t message, uint32_t record);
bool ReadPostedRecord(uint32_t message, uint32_t record);
// The method forms (slots 5 and 6).
uint32_t PostedRecordWriteTo(uint32_t record, uint32_t message);
uint32_t PostedRecordReadFrom(uint32_t record, uint32_t message);
// The text form: an opening label, a label and the decimal value of first, second, third, fourth
// and fifth in that order, a label and the text, the closing label. Returns the builder.
uint32_t PostedRecordText(uint32_t builder, uint32_t record);

// --- The word-kind record -------------------------------------------------------------------

inline constexpr auto AssignWordKindRecord = &AssignTwoWordRecord;
inline constexpr auto WriteWordKindRecord = &WriteTwoWordRecord;
inline constexpr auto ReadWordKindRecord = &ReadTwoWordRecord;
// The kinds with a label of their own.
inline constexpr uint32_t kWordKindFirstLabelled = 1;
inline constexpr uint32_t kWordKindSecondLabelled = 2;
// An opening label, a label and the value in decimal; then kind 1's or kind 2's label, or for
// any other kind a label and the kind in decimal; the closing label. Returns the builder.
uint32_t WordKindRecordText(uint32_t builder, uint32_t record);

}  // namespace tavo::online::client_proxies
