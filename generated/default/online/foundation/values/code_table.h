// The framework's 13-entry tables indexed by a code, and the set of active codes.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The entry `index` (0 to 12, signed) of a 13-entry table of kEntrySize-byte entries; 0 for an
// index outside the table.
inline constexpr int32_t kTableEntryCount = 13;
template <uint32_t kEntrySize>
uint32_t TableEntry(uint32_t table, int32_t index) {
  if (index < 0 || index >= kTableEntryCount) return 0;
  return table + static_cast<uint32_t>(index) * kEntrySize;
}
// True for the codes 1, 2, 3, 4, 6 and 7.
bool CodeInActiveSet(uint32_t code);

}  // namespace tavo::online::foundation
