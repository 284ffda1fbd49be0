// The 32-bit value word: a u32 with wrapping arithmetic, addressed by its guest address.
// ValueHalfword (value_halfword.h) is its 16-bit counterpart.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void ValueWordClear(uint32_t word);
void ValueWordSet(uint32_t word, uint32_t value);
void ValueWordCopy(uint32_t word, uint32_t other);
uint32_t ValueWordGet(uint32_t word);
uint32_t ValueWordAdd(uint32_t word, uint32_t value);
uint32_t ValueWordSubtract(uint32_t word, uint32_t value);
// The result word gets a + v / a - v (a is a word's address, v a value).
void ValueWordSum(uint32_t result, uint32_t a, uint32_t value);
void ValueWordDifference(uint32_t result, uint32_t a, uint32_t value);
// The words' difference a - b and their comparisons (a and b are words' addresses).
uint32_t ValueWordDistance(uint32_t a, uint32_t b);
bool ValueWordEquals(uint32_t a, uint32_t b);
bool ValueWordDiffers(uint32_t a, uint32_t b);

}  // namespace tavo::online::foundation
