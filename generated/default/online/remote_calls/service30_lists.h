// The thirty-method service's list of u32 values (U32List, also NumberList: method 10's request
// parameter): a framework linked list (strings/strings_container_records.h: head node and count;
// nodes {next, prev, element}, category 7) whose elements are big-endian u32 words, in wire
// order.
//
// Wire form: a u32 count (little-endian), then each value as a u32. A list is written with the
// count of the elements its walk meets, so count and values always agree. A list read from a
// message is emptied first; its count is then checked against the bytes left (4 per value)
// before anything is read: a count the message cannot hold sets the stream's error flag and reads
// no value (a missing count reads as none). Reading stops at the first value that does not go in,
// the values before it kept. Addresses are guest addresses; `stream` is a message stream.
#pragma once

#include <cstdint>
#include <vector>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kU32ListElementWireSize = 4;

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

}  // namespace tavo::online::remote_calls
