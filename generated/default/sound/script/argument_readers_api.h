// Typed argument readers: each takes the next stored argument of a run and gives its value in the
// reader's type, or the reader's default when the argument cannot be used. The read position
// always passes the argument (an argument of a kind the reader does not take counts as 8 bytes).
#pragma once

#include <cstdint>

#include "sound/script/cursor_api.h"

namespace tavo::sound::script {

// Defaults: integer 0, float 0.0, text the empty text, handle 0, byte 32, truth value 0,
// 16-bit 0, sound id the invalid id.
inline constexpr uint8_t kScriptByteDefault = 32;

int32_t ReadArgInt(CursorPtr cursor);
// The float's 32-bit pattern as found (no conversion); ReadArgFloat is the same as a float.
uint32_t ReadArgFloatBits(CursorPtr cursor);
float ReadArgFloat(CursorPtr cursor);
// A borrowed text address (string pool, a SoundString's buffer or the empty text); never 0.
uint32_t ReadArgString(CursorPtr cursor);
uint32_t ReadArgHandle(CursorPtr cursor);
uint8_t ReadArgByte(CursorPtr cursor);
// 0 or 1 from a 32-bit word; a truth parameter's byte as it is.
uint8_t ReadArgBool(CursorPtr cursor);
uint16_t ReadArgShort(CursorPtr cursor);
// The id's two words, first word in the high half.
uint64_t ReadArgId64(CursorPtr cursor);

// A writable place as base + offset: data variables (data area, operand) and stack variables
// (stack base, stack top - distance). Any other argument, or a place outside its area, gives base
// 0 and leaves offset as it was. Advances by 8.
uint32_t ReadArgPlace(CursorPtr cursor, uint32_t& offset);
// The raw word at a data, stack or locals place (codes 7, 8, 13, 14, 16); 0 for any other code or
// a place outside its area. Advances by 8.
uint32_t ReadArgWordRef(CursorPtr cursor);

}  // namespace tavo::sound::script
