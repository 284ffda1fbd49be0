// Script file analysis, the parser's top-level public operation: runs the section walk over a
// whole file or one named section on a parse level of its own and returns the five values kept for
// the section the walk ended on.
#pragma once

#include <cstdint>

#include "script/parser/sections/analysis_records.h"

namespace tavo::script::parser {

// reference: a writable text, a file path optionally followed by a caret and a section part;
// flags: AnalysisFlags. Returns the address of the walked section entry's values (five doubles),
// or 0 (no entry, a failed reference check, or an error at the outermost level).
uint32_t AnalyseScriptFile(uint32_t reference, uint16_t flags);

}  // namespace tavo::script::parser
