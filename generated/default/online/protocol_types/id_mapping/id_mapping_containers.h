// The id-mapping service's containers (protocol_types_id_mapping_records.h) and their message
// fields: two lists (u64 and u32 values, insertion order, duplicates kept) and three maps keyed by
// an unsigned integer (ascending unsigned order, one entry per key: inserting a present key keeps
// the old value). Nodes come from the framework allocator with category 7.
//
// Wire form of a field (all integers little-endian, no tags):
//   UInt64List          u32 count, then count times u64
//   UInt32List          u32 count, then count times u32
//   UInt64ToUInt32Map   u32 count, then per entry u64 key, u32 value (12 bytes)
//   UInt32ToUInt64Map   u32 count, then per entry u32 key, u64 value (12 bytes)
//   UInt64ToBoolMap     u32 count, then per entry u64 key, one byte 1 or 0 (9 bytes)
// A writer writes the count of the entries its walk meets, then those entries in container order.
// A reader empties the container, then takes the count only when the message still holds that
// many entries of the wire size (a missing count, or one the message cannot hold, sets the
// stream's error flag and leaves the container empty); the entries are then read in order and the
// reading stops at the first one that does not read. A map whose wire repeats a key keeps the
// first value read. Readers answer true when the count and every entry were read.
//
// Names: UInt64List is also IdList, UInt32List WordList, UInt64ToUInt32Map IdWordMap,
// UInt32ToUInt64Map WordIdMap, UInt64ToBoolMap IdFlagMap; ReadUInt64ToUInt32MapField is also
// ReadIdWordMap. Addresses are guest addresses; a container is its 8-byte head record.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::protocol_types {

// --- Lists ------------------------------------------------------------------------------------

// An empty list (false, head 0, when no storage can be had) / every node given back / that and
// the head given back.
bool ConstructUInt64List(uint32_t list);
void ClearUInt64List(uint32_t list);
void DestroyUInt64List(uint32_t list);
// The value at the end; whether it went in.
bool AppendToUInt64List(uint32_t list, uint64_t value);
// visit(value) for each value in list order (at most the list's count, along intact links).
void ForEachInUInt64List(uint32_t list, const std::function<void(uint64_t)>& visit);

bool ConstructUInt32List(uint32_t list);
void ClearUInt32List(uint32_t list);
void DestroyUInt32List(uint32_t list);
bool AppendToUInt32List(uint32_t list, uint32_t value);
void ForEachInUInt32List(uint32_t list, const std::function<void(uint32_t)>& visit);

// The list's count word.
uint32_t ContainerCount(uint32_t container);

// --- Maps -------------------------------------------------------------------------------------

// An empty map (false, head 0, when no storage can be had) / every node given back / that and
// the head given back.
bool ConstructUInt64ToUInt32Map(uint32_t map);
void ClearUInt64ToUInt32Map(uint32_t map);
void DestroyUInt64ToUInt32Map(uint32_t map);
// True when the entry went in; false when the key is present (its value kept) or the map refused.
bool InsertIntoUInt64ToUInt32Map(uint32_t map, uint64_t key, uint32_t value);
// The value of `key`; false (value untouched) when absent.
bool FindInUInt64ToUInt32Map(uint32_t map, uint64_t key, uint32_t& value);
void ForEachInUInt64ToUInt32Map(uint32_t map,
                                const std::function<void(uint64_t, uint32_t)>& visit);

bool ConstructUInt32ToUInt64Map(uint32_t map);
void ClearUInt32ToUInt64Map(uint32_t map);
void DestroyUInt32ToUInt64Map(uint32_t map);
bool InsertIntoUInt32ToUInt64Map(uint32_t map, uint32_t key, uint64_t value);
bool FindInUInt32ToUInt64Map(uint32_t map, uint32_t key, uint64_t& value);
void ForEachInUInt32ToUInt64Map(uint32_t map,
                                const std::function<void(uint32_t, uint64_t)>& visit);

bool ConstructUInt64ToBoolMap(uint32_t map);
void ClearUInt64ToBoolMap(uint32_t map);
void DestroyUInt64ToBoolMap(uint32_t map);
bool InsertIntoUInt64ToBoolMap(uint32_t map, uint64_t key, bool value);
bool FindInUInt64ToBoolMap(uint32_t map, uint64_t key, bool& value);
void ForEachInUInt64ToBoolMap(uint32_t map, const std::function<void(uint64_t, bool)>& visit);

// --- Fields -----------------------------------------------------------------------------------

// Writers answer true when every byte was written.
bool WriteUInt64ListField(uint32_t stream, uint32_t list);
bool ReadUInt64ListField(uint32_t stream, uint32_t list);
// Also the remote-call handlers' UInt32List field (WriteUInt32ListField / ReadUInt32ListField).
bool WriteUInt32ListField(uint32_t stream, uint32_t list);
bool ReadUInt32ListField(uint32_t stream, uint32_t list);
bool WriteUInt64ToUInt32MapField(uint32_t stream, uint32_t map);
bool ReadUInt64ToUInt32MapField(uint32_t stream, uint32_t map);
inline bool ReadIdWordMap(uint32_t stream, uint32_t map) {
  return ReadUInt64ToUInt32MapField(stream, map);
}
bool WriteUInt32ToUInt64MapField(uint32_t stream, uint32_t map);
bool ReadUInt32ToUInt64MapField(uint32_t stream, uint32_t map);
// The bool as one byte 1 or 0; any non-zero byte reads as true.
bool WriteUInt64ToBoolMapField(uint32_t stream, uint32_t map);
bool ReadUInt64ToBoolMapField(uint32_t stream, uint32_t map);

// --- The containers of each method -------------------------------------------------------------

// One container type's operations (a list's or a map's construct, destroy, field writer and
// field reader).
struct IdMappingContainerKind {
  bool (*construct)(uint32_t container);
  void (*destroy)(uint32_t container);
  bool (*write)(uint32_t stream, uint32_t container);
  bool (*read)(uint32_t stream, uint32_t container);
};
// The parameter and result containers of method `method` (1 to 4) of the id-mapping service:
// UInt64List -> UInt64ToUInt32Map, UInt32List -> UInt32ToUInt64Map, UInt64List ->
// UInt64ToBoolMap twice.
const IdMappingContainerKind& IdMappingParameterKind(uint32_t method);
const IdMappingContainerKind& IdMappingResultKind(uint32_t method);

}  // namespace tavo::online::protocol_types
