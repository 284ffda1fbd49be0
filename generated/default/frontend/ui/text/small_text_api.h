// Small text routines: character search, length, byte copy, decimal parse, upper case and the
// width of a monospace text.
#pragma once

#include <cstdint>

#include "script/typed_values/typed_values_api.h"

namespace tavo::frontend::ui {

// The address of the first byte equal to the character before the terminator; 0 when none (and
// for the character 0).
uint32_t FindChar(uint32_t text, uint8_t character);
// The number of bytes before the terminating zero.
uint32_t TextLength(uint32_t text);
// Copies count bytes forward from source to destination: the script services' byte copy (whole
// words first, then the rest one by one), the same routine reached by the same address.
inline constexpr auto kCopyBytes = script::typed_values::kCopyBytes;
// Decimal value of a text: every byte up to the terminator as a signed digit, 32-bit wrapping.
int32_t ParseDecimal(uint32_t text);
// The code minus 32 for a..z, else unchanged.
uint32_t ToUpperAscii(uint32_t code);
// The width of a text drawn with a fixed advance per character.
int32_t MeasureMonospaceText(uint32_t text, int32_t advance);

}  // namespace tavo::frontend::ui
