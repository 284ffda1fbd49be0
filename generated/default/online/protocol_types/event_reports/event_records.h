// The event-reporting records (protocol_types_event_records.h): the reported event (ReportedEventRecord,
// also ReportedEventRecord), the queued event (QueuedEventRecord, also QueuedEntry), the user record
// (UserRecord, also IdentityRecord) and the console's local address record (LocalAddressRecord,
// also LocalIdentity): construction, copies, assignment, destruction, accessors and wire forms.
//
// Wire forms (numbers little-endian, texts as string fields, no count or length in front):
//  - event: u32 kind, name, value, u32 time, extra;
//  - user: u32 address, user id text, machine id text, info text 1, info text 2.
// The queued event's call id and tag never go on the wire. A reader stores a field only when all
// of its bytes are there (a string field of count 0 leaves its string as it was), goes on to the
// next field either way and answers whether every field was read; the stream's error flag records
// a shortfall.
//
// Every record's strings are its own (category 9); numbers a default construction leaves are 0.
// Each class has one slot, its deleting destructor (event_report_methods.h): the destruction, then
// the storage freed with FrameworkDelete when bit 0 of the flags is set (the local address record,
// which lives inside its owner, with the C runtime's free). Destructors end by setting the common
// record base's class. Addresses are guest addresses; `stream` is a message stream.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The least bytes an event and a user take on the wire (every text empty and of count 0).
inline constexpr uint32_t kEventRecordLeastWireSize = 4 + 2 + 2 + 4 + 2;
inline constexpr uint32_t kUserRecordLeastWireSize = 4 + 2 + 2 + 2 + 2;

uint32_t EventRecordBaseTable();
uint32_t EventRecordTable();
uint32_t QueuedEventRecordTable();
uint32_t UserRecordTable();
uint32_t LocalAddressRecordTable();

// --- Events -------------------------------------------------------------------------------------

// kind and time 0, the three strings empty. Returns the record.
uint32_t ConstructEventRecord(uint32_t record);
// kind, then name and value copied, time, extra copied. Returns the record.
uint32_t CopyEventRecord(uint32_t record, uint32_t other);
// kind, name and value assigned, time, extra assigned (a record assigned from itself keeps its
// strings' blocks). Returns the record. Also ReportedEventRecord's assignment.
uint32_t AssignEventRecord(uint32_t record, uint32_t other);
// extra, value, name destroyed; the common base's class.
void DestroyEventRecord(uint32_t record);
uint32_t DeleteEventRecord(uint32_t record, uint32_t flags);
// Kind, the texts (a null text equal to the empty one), time and extra, in this order, stopping at
// the first difference. Also EventRecordsEqual, EntryRecordEquals.
bool EventRecordsEqual(uint32_t a, uint32_t b);
inline bool EntryRecordEquals(uint32_t a, uint32_t b) { return EventRecordsEqual(a, b); }
// The wire form. Also WriteEntryRecord / ReadEntryRecord.
bool WriteEventRecord(uint32_t stream, uint32_t record);
bool ReadEventRecord(uint32_t stream, uint32_t record);
inline bool WriteEntryRecord(uint32_t stream, uint32_t record) {
  return WriteEventRecord(stream, record);
}
inline bool ReadEntryRecord(uint32_t stream, uint32_t record) {
  return ReadEventRecord(stream, record);
}

// --- Queued events ------------------------------------------------------------------------------

// The event's default construction, call id and tag 0.
uint32_t ConstructQueuedEventRecord(uint32_t record);
// The value construction: empty strings, then call id, tag, name and value assigned, time; extra
// empty, kind 0. Returns the record. Also the QueuedEntry constructor (entry, callId, key, text,
// elapsedMs, timeoutMs: its timeoutMs is the tag).
uint32_t ConstructQueuedEventRecordWith(uint32_t record, uint32_t call_id, uint32_t name,
                                        uint32_t value, uint32_t time, uint32_t tag);
// The event copied, then call id and tag. Returns the record.
uint32_t CopyQueuedEventRecord(uint32_t record, uint32_t other);
// The event's destruction.
void DestroyQueuedEventRecord(uint32_t record);
uint32_t DeleteQueuedEventRecord(uint32_t record, uint32_t flags);
// The list elements' two storage operations: a copy built in `storage` (nothing for 0), and the
// record held in an element destroyed without the element being freed.
void CopyQueuedEventRecordInto(uint32_t storage, uint32_t other);
void DestroyListedEventRecord(uint32_t element);
// Accessors.
bool HasCallId(uint32_t record);
uint32_t GetCallId(uint32_t record);
void ClearCallId(uint32_t record);
uint32_t GetTag(uint32_t record);
// The name's FrameworkString word itself (by reference).
uint32_t GetName(uint32_t record);

// --- Users --------------------------------------------------------------------------------------

// Address 0, the four strings empty. Returns the record. Also the IdentityRecord constructor.
uint32_t ConstructUserRecord(uint32_t record);
// address, then the four texts assigned in field order. Returns the record.
uint32_t AssignUserRecord(uint32_t record, uint32_t other);
// info text 2, info text 1, machine id text, user id text destroyed; the common base's class.
void DestroyUserRecord(uint32_t record);
uint32_t DeleteUserRecord(uint32_t record, uint32_t flags);
// Address, then the four texts in field order, stopping at the first difference. Also
// IdentityRecordEquals.
bool UserRecordsEqual(uint32_t a, uint32_t b);
inline bool IdentityRecordEquals(uint32_t a, uint32_t b) { return UserRecordsEqual(a, b); }
// The wire form. Also WriteIdentityRecord / ReadIdentityRecord.
bool WriteUserRecord(uint32_t stream, uint32_t record);
bool ReadUserRecord(uint32_t stream, uint32_t record);
inline bool WriteIdentityRecord(uint32_t stream, uint32_t record) {
  return WriteUserRecord(stream, record);
}
inline bool ReadIdentityRecord(uint32_t stream, uint32_t record) {
  return ReadUserRecord(stream, record);
}

// --- The local address record -------------------------------------------------------------------

// Address 0, an empty machine id text. Returns the record. Also the LocalIdentity constructor.
uint32_t ConstructLocalAddressRecord(uint32_t record);
// The machine id text destroyed; the class identity stays the record's own.
void DestroyLocalAddressRecord(uint32_t record);
uint32_t DeleteLocalAddressRecord(uint32_t record, uint32_t flags);

}  // namespace tavo::online::protocol_types
