// The parser's small public operations for the game: the error callback, reading and clearing the
// error record, the three 40-byte value blocks of a parse level, and counting a zero-ended list.
#pragma once

#include <cstdint>

namespace tavo::script::parser {

// Size of each value block (five 8-byte units).
inline constexpr uint32_t kValueBlockSize = 40;

// Installs the callback (a guest function address or 0) and its flags; returns the callback
// installed before.
uint32_t SetParseErrorCallback(uint32_t callback, uint16_t flags);
// The ParseError record's address when an error is recorded, else 0.
uint32_t GetParseError();
// Copies the blocks a (level), b (the level file's settings) and c (the level's section entry
// values) into level n; each may be 0. Returns the level, 0 on failure.
uint32_t SetLevelValueBlocks(int32_t n, uint32_t a, uint32_t b, uint32_t c);
// Copies level n's blocks out into a, b and c; each may be 0. Returns the level, 0 on failure.
uint32_t GetLevelValueBlocks(int32_t n, uint32_t a, uint32_t b, uint32_t c);
// Number of words before the first 0 word, as an 8-bit count.
uint8_t CountListEntries(uint32_t list);

}  // namespace tavo::script::parser
