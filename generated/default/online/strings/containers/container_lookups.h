// Lookups and small operations on the containers inside the framework's objects: each one search
// of its container under the key orders of key_orderings.h, then a copy or a test. An absent key
// gives null, 0 or false; no lookup inserts or allocates, none takes a lock (callers hold the
// owning object's lock where it is shared). Container layouts: strings_container_records.h.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The pointer a map of 32-bit keys (unsigned order) holds for `key`; 0 when absent.
uint32_t MapLookupPointer(uint32_t tree, uint32_t key);

// 0 at the map's end position, else the value of the entry at `position`.
uint32_t MapValueOrNull(uint32_t tree, uint32_t position);

// The owner holds a list of element pointers after its first word: the element at `index`
// (0 = front) when index is below the list's count (unsigned), else 0.
uint32_t ListElementAt(uint32_t owner, uint32_t index);

// When `id` is in the id address map: copies the first 32 bytes of its address block to `out`
// and returns true; otherwise false, `out` untouched.
bool AddressForId(uint32_t tree, uint16_t id, uint32_t out);

// When the socket address at `address` is a key of the translation table's map: that entry's
// stamp = the table's current stamp, the first 32 bytes of its mapped address copied to `out`,
// true; otherwise false, nothing changed.
bool TranslateAddress(uint32_t table, uint32_t address, uint32_t out);

// Removes `id` from a sorted id table ({first, last}): the following entries move down one place
// and last drops by one entry (the storage is kept); false when the id is absent.
bool SortedIdTableErase(uint32_t table, uint16_t id);

// Two byte arrays hold the same bytes in the same order (two empty arrays are equal).
bool ByteArrayEquals(uint32_t a, uint32_t b);

}  // namespace tavo::online::strings
