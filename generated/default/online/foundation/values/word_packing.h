// Packing within a word: the sum of its four bytes, two halves into one word.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The byte at `out` = the sum of x's four bytes modulo 256.
void ByteSum(uint32_t out, uint32_t x);
// (high << 16) | low; low is not masked to 16 bits.
uint32_t PackHalves(uint32_t low, uint32_t high);

}  // namespace tavo::online::foundation
