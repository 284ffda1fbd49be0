// TokenList (strings_text_records.h): a text split at delimiter characters into at most 32
// strings of their own (category 9, count = length + 1). A run of delimiters of any length
// separates like one; leading and trailing delimiters give no empty tokens. A token past the
// 32nd is refused (logged) and the split ends there, so the list never writes beyond its slots.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// count = 0, then TokenListSplit(list, text, delimiters). Returns the list.
uint32_t TokenListInit(uint32_t list, uint32_t text, uint32_t delimiters);
// The same with the one-character set {delimiter}.
uint32_t TokenListInitChar(uint32_t list, uint32_t text, uint8_t delimiter);
// Appends the tokens of `text` (a null text or set is taken as empty).
void TokenListSplit(uint32_t list, uint32_t text, uint32_t delimiters);
// Appends a copy of the `length` characters at `first` as the next token; false (nothing
// changed) when the list is full, when its count is already past its slots, or when no block
// can be had.
bool TokenListAppend(uint32_t list, uint32_t first, uint32_t length);
// Releases the tokens below count (bounded by the slots) and sets count to 0.
void TokenListDestroy(uint32_t list);

}  // namespace tavo::online::strings
