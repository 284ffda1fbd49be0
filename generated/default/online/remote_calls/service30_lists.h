// The thirty-method service's lists, framework linked lists (strings/strings_container_records.h:
// head node and count; nodes {next, prev, element}, category 7) holding their elements in wire
// order: the list of u32 values (U32List, also NumberList: method 10's request parameter; its
// elements big-endian words) and the id-string list (IdStringList, also the service's EntryList:
// the out-value of methods 14 and 25; its elements call_handlers/thirty_method_service/id_string_entries.h's entries,
// owned and kept in the nodes) and the holder list (HolderList, also ObjectList: method 10's
// out-value; its elements owning pointers, protocol_types/record_roots/owning_pointer.h, also ObjectHolder,
// kept in the nodes, each owning its object).
//
// Wire form: a u32 count (little-endian), then each value as a u32 / each entry as its u32 and
// string field / each object in the installed holder factory's form (its write with the object,
// null included; its read through FillHolderFromFactory). A list is written with the count of the elements its walk meets, so count and
// elements always agree. A list read from a message is emptied first; its count is then checked
// against the bytes left (4 per value, at least 6 per entry) before anything is read: a count the
// message cannot hold sets the stream's error flag and reads no element (a missing count reads as
// none); an object may take no bytes, so the holder list reads while the stream holds no error
// and stops after an object that took none (false when the count announced more). Reading stops at the first element that does not read (the
// stream's error flag set) or go in, the elements before it kept. Addresses are guest addresses; `stream` is a message stream.
#pragma once

#include <cstdint>
#include <vector>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kU32ListElementWireSize = 4;
inline constexpr uint32_t kIdStringListElementWireSize = 4 + 2;

// An empty list (false, head 0, when no storage can be had).
bool ConstructU32List(uint32_t list);
// Every node given back; the list stays usable.
void ClearU32List(uint32_t list);
// ClearU32List, then the head given back.
void DestroyU32List(uint32_t list);
// `value` at the end. Whether it went in.
bool AppendToU32List(uint32_t list, uint32_t value);
// The values its walk meets, in order.
std::vector<uint32_t> U32ListValues(uint32_t list);
// Also WriteNumberList / ReadNumberList. True when everything was written / read whole.
bool WriteU32List(uint32_t stream, uint32_t list);
bool ReadU32List(uint32_t stream, uint32_t list);
inline bool WriteNumberList(uint32_t stream, uint32_t list) { return WriteU32List(stream, list); }
inline bool ReadNumberList(uint32_t stream, uint32_t list) { return ReadU32List(stream, list); }

// --- Id-string lists ---------------------------------------------------------------------

bool ConstructIdStringList(uint32_t list);
// Every entry destroyed in place and its node given back; the list stays usable.
void ClearIdStringList(uint32_t list);
void DestroyIdStringList(uint32_t list);
// A copy of the entry at `entry` at the end. Whether it went in.
bool AppendToIdStringList(uint32_t list, uint32_t entry);
// The entries' addresses its walk meets, in order.
std::vector<uint32_t> IdStringListEntries(uint32_t list);
// Also WriteEntryList / ReadEntryList of the service (not the event list's).
bool WriteIdStringList(uint32_t stream, uint32_t list);
bool ReadIdStringList(uint32_t stream, uint32_t list);

// --- Holder lists -------------------------------------------------------------------------

bool ConstructHolderList(uint32_t list);
// Every holder destroyed in place (its object deleted) and its node given back.
void ClearHolderList(uint32_t list);
void DestroyHolderList(uint32_t list);
// A holder at the end that takes `object` (0 or an object it then owns). Whether it went in (when
// not, the object is deleted).
bool AppendToHolderList(uint32_t list, uint32_t object);
// The holders' addresses its walk meets, in order.
std::vector<uint32_t> HolderListElements(uint32_t list);
// Also WriteObjectList / ReadObjectList.
bool WriteHolderList(uint32_t stream, uint32_t list);
bool ReadHolderList(uint32_t stream, uint32_t list);
inline bool WriteObjectList(uint32_t stream, uint32_t list) { return WriteHolderList(stream, list); }
inline bool ReadObjectList(uint32_t stream, uint32_t list) { return ReadHolderList(stream, list); }

}  // namespace tavo::online::remote_calls
