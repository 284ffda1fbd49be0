// The byte-keyed sorted table: an 8-bit key to a 32-bit value in one contiguous vector ascending
// by the key (unsigned), each key once. It is the connection layer's byte id table
// (online/collections/id_tables.h, entries collections::ByteIdEntry {key, value}); these are
// its names there.
#pragma once

#include <cstdint>
#include <utility>

#include "online/collections/id_tables.h"

namespace tavo::online::containers {

// The entry with the key, or the end of the used entries.
inline uint32_t FindByteKeyedEntry(uint32_t table, uint8_t key) {
  return collections::ByteIdTableFind(table, key);
}
// {the new entry, true}, or {the entry already holding the key, false} with the table unchanged.
inline std::pair<uint32_t, bool> InsertByteKeyedEntry(uint32_t table, uint32_t entry) {
  return collections::ByteIdTableInsertUnique(table, entry);
}
// 1 when the key's entry was removed (later entries one place forward, storage kept), else 0.
inline uint32_t RemoveByteKeyedEntry(uint32_t table, uint8_t key) {
  return collections::ByteIdTableErase(table, key);
}

}  // namespace tavo::online::containers
