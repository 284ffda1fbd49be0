// The parser's named record lists: the text macro list and the named triple list (their items
// found by name, ignoring the case of A to Z), the routines the table registry and the memory
// block release run on them, and the public text macro operations.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/named/named_lists_records.h"

namespace tavo::script::parser {

// ---- Text macros --------------------------------------------------------------------------------
void InitTextMacroList();
void ResetTextMacroList();
void ReleaseTextMacroBlocks(MemoryBlockId first, MemoryBlockId last);
void CompactTextMacroList();
// A new macro in the record block (no search for one of that name). A name or text longer than
// its field is refused (kLinePartTooLong) before anything is allocated.
vdk::GuestPtr<TextMacro> CreateTextMacro(uint32_t name, uint32_t text);
vdk::GuestPtr<TextMacro> FindTextMacro(uint32_t name);
void DeleteTextMacro(vdk::GuestPtr<TextMacro> macro);

// Public: the macro of that name with its text replaced, or a new one; 1 when an error was raised.
uint32_t SetTextMacro(uint32_t name, uint32_t text);
// Public: FindTextMacro; null when an error was raised.
vdk::GuestPtr<TextMacro> LookupTextMacro(uint32_t name);
// Public: deletes every macro whose name mode selects for pattern (tables/text_match.h).
void DeleteTextMacros(uint32_t pattern, uint8_t mode);

// ---- Named triples ------------------------------------------------------------------------------
void InitNamedTripleList();
void ResetNamedTripleList();
void ReleaseNamedTripleBlocks(MemoryBlockId first, MemoryBlockId last);
void CompactNamedTripleList();
// A new triple, always in block 0 (the record block reads as before afterwards). A name longer
// than its field is refused (kLinePartTooLong).
vdk::GuestPtr<NamedTriple> CreateNamedTriple(uint32_t name, uint32_t value0, uint32_t value1,
                                             uint32_t value2);
vdk::GuestPtr<NamedTriple> FindNamedTriple(uint32_t name);
void DeleteNamedTriple(vdk::GuestPtr<NamedTriple> triple);

}  // namespace tavo::script::parser
