// Word scanners over a character array with an explicit length: words are separated by runs of
// spaces (the space character only) and a double-quoted run belongs to the word it stands in.
// No scanner reads at or past `length`. Addresses are guest addresses; `position` is the address
// of a u32 index.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Advances the index at `position` past spaces, up to `length`.
void SkipBlanks(uint32_t text, uint32_t length, uint32_t position);
// When the character at the index is a double quote: steps past it and appends the characters up
// to the closing quote (left at the index, not consumed) or the end to `out` (when not 0), without
// a terminator. Nothing when the index is at or past `length` or not on a quote.
void ReadQuoted(uint32_t text, uint32_t length, uint32_t position, uint32_t out);
// The number of words.
uint32_t CountWords(uint32_t text, uint32_t length);

}  // namespace tavo::online::foundation
