// The per-line step of every parse: reading the next line of the level's file (text or binary
// form), directives, the file's high-water mark and the section open and close bookkeeping.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/pointer.h>

namespace tavo::script::parser {

struct ParseLevel;

// Reads, counts and analyses the next line of the file the level reads. Returns the character
// that ended the line (10, or -1 at the end of input, or the character after a section-end
// marker); always 97 in the binary form.
int32_t ReadNextLine(vdk::GuestPtr<ParseLevel> level);
// Executes a directive line, moves the file's high-water mark over a new line and creates or
// finds the record of a section open or close.
void AnalyseLine(vdk::GuestPtr<ParseLevel> level);
// Executes the text directive named in the level's lineWord.
void AnalyseDirective(vdk::GuestPtr<ParseLevel> level);

// The standard location text of errors and warnings found while reading lines: the name of the
// file the innermost level reads and that level's line number (empty with no level entered).
std::string StandardLocationText();

}  // namespace tavo::script::parser
