// Reference check and file pre-scan: whether a script reference can be analysed (its file found,
// its section present), scanning the part of a file not read yet so that every section is known,
// and leaving a file being read as it was.
#pragma once

#include <cstdint>

namespace tavo::script::parser {

// 1 when the reference's file can be opened and, with a caret, has a section of that full name.
uint8_t CheckScriptReference(uint32_t reference);
// Reads the file from its high-water mark to its end, registering every section it opens.
void ScanScriptFile(uint32_t name);

}  // namespace tavo::script::parser
