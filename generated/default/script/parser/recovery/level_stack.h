// The parse level stack: one record per nesting level of a parse. Entering a level pushes,
// leaving it pops; records are never freed while the parser runs and a popped level's record is
// handed out again by the next push at its position. Every recovery context saves the count and
// an unwinding error puts it back.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// The record of the new innermost level (reused records keep their contents apart from the slot
// index and block). Nesting beyond kParseLevelLimit raises kParseLevelsExhausted.
vdk::GuestPtr<ParseLevel> PushParseLevel();
// Leaves the innermost level (nothing when none is entered).
void PopParseLevel();
// The record at position count + n - 1: n = 0 the innermost level, 1 the record the next push
// hands out, negative n the enclosing levels. Never null; a position below 0 raises
// kBadParseLevel, one at or beyond kParseLevelLimit kParseLevelsExhausted.
vdk::GuestPtr<ParseLevel> GetParseLevel(int32_t n);

void InitParseLevelStack();
// Frees every record (above the count too) and the slot array.
void ResetParseLevelStack();

}  // namespace tavo::script::parser
