// The entry ordered by a signed 64-bit key (values_records.h). Records are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// word, sort key and value 0.
void KeyedEntryClear(uint32_t entry);
void KeyedEntrySetWord(uint32_t entry, uint32_t word);
uint32_t KeyedEntryGetWord(uint32_t entry);
void KeyedEntrySetValue(uint32_t entry, uint64_t value);
// Writes the 8-byte sort key at `out`.
void KeyedEntryGetKey(uint32_t out, uint32_t entry);
// a's sort key below b's, signed.
bool KeyedEntryLess(uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
