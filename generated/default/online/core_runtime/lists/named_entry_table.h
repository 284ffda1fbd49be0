// The named-entry table: a vector {first, last} of 24-byte entries, each starting with a pointer
// to its name (a C string) and holding its value from its second word on. Lookups compare names
// ignoring letter case, as the C runtime's case-insensitive comparison does; they take no lock.
// The count is the entries between first and last (a last below first counts as none).
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

inline constexpr uint32_t kNamedEntrySize = 24;

// The number of entries.
uint32_t NamedEntryCount(uint32_t table);
// The name pointer of entry `index`, 0 when index is not below the count.
uint32_t NamedEntryNameAt(uint32_t table, uint32_t index);
// The first entry whose name equals `name` ignoring letter case (the count re-read at every
// step), or 0. An entry without a name, or a name of 0, matches nothing.
uint32_t FindNamedEntry(uint32_t table, uint32_t name);
// 1 when FindNamedEntry finds an entry.
uint32_t HasNamedEntry(uint32_t table, uint32_t name);
// The address of the found entry's value (its second word), or 0.
uint32_t FindNamedEntryValue(uint32_t table, uint32_t name);

}  // namespace tavo::online::core_runtime
