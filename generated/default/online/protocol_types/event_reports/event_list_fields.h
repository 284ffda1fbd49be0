// The list fields of the event-reporting service: the string list (StringList, also KeyList) and
// the list of queued events (EventRecordList, also EntryList), both framework linked lists owning
// their elements (protocol_types_event_records.h), with their message fields.
//
// Wire forms: a u32 count (little-endian), then the elements in list order: a string list's as
// string fields, an event list's as the event's wire form (u32 kind, name, value, u32 time, extra;
// event_records.h). A list is written with the count of the elements its walk meets, so count and
// elements always agree. A list read from a message is emptied first; its count is then checked
// against the bytes left (each string takes at least 2 bytes, each event 14) before anything is
// read: a count the message cannot hold sets the stream's error flag and reads no element (a
// missing count reads as none). The elements are read in order and the reading stops at the first
// one that does not read, the elements before it kept. The queued events read from a message have
// call id and tag 0.
//
// Walks are bounded by the list's count and stop at a broken link (logged). Addresses are guest
// addresses; `stream` is a message stream.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

inline constexpr uint32_t kStringListElementWireSize = 2;

// --- String lists -------------------------------------------------------------------------------

// An empty list (false, head 0, when no storage can be had).
bool ConstructStringList(uint32_t list);
// Every string destroyed and its node given back; the list stays usable.
void ClearStringList(uint32_t list);
// ClearStringList, then the head given back.
void DestroyStringList(uint32_t list);
// A copy of the string at `string` (a FrameworkString word) at the end. Whether it went in.
bool AppendStringToList(uint32_t list, uint32_t string);
// The elements (FrameworkString words) its walk meets.
uint32_t StringListCount(uint32_t list);
// Also WriteKeyList / ReadKeyList.
bool WriteStringListField(uint32_t stream, uint32_t list);
bool ReadStringListField(uint32_t stream, uint32_t list);
inline bool WriteKeyList(uint32_t stream, uint32_t list) { return WriteStringListField(stream, list); }
inline bool ReadKeyList(uint32_t stream, uint32_t list) { return ReadStringListField(stream, list); }

// --- Event lists --------------------------------------------------------------------------------

bool ConstructEventRecordList(uint32_t list);
// Every record destroyed (in place) and its node given back; the list stays usable.
void ClearEventRecordList(uint32_t list);
void DestroyEventRecordList(uint32_t list);
// A copy of the queued event at `record` at the end (call id and tag kept). Whether it went in.
bool AppendEventRecord(uint32_t list, uint32_t record);
uint32_t EventRecordListCount(uint32_t list);
// Also WriteEntryList / ReadEntryList.
bool WriteEventListField(uint32_t stream, uint32_t list);
bool ReadEventListField(uint32_t stream, uint32_t list);
inline bool WriteEntryList(uint32_t stream, uint32_t list) { return WriteEventListField(stream, list); }
inline bool ReadEntryList(uint32_t stream, uint32_t list) { return ReadEventListField(stream, list); }

}  // namespace tavo::online::protocol_types
