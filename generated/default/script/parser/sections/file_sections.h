// Section records of a script file: their full names, creation, lookup by full name and the
// filling of their ends.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/sections/section_records.h"

namespace tavo::script::parser {

struct ParseLevel;
struct ScriptFile;

// Fills the level's sectionName with the full name of the section its line opens (the level's
// sectionDepth already counts it) and returns the parent record, or null. new_line: the line is
// read for the first time. A full name that does not fit the field is refused with an error.
vdk::GuestPtr<SectionRecord> BuildSectionPath(vdk::GuestPtr<ParseLevel> level, bool new_line);
// A new record for the section the level's line opens, listed and hashed in the level's file.
vdk::GuestPtr<SectionRecord> RegisterSection(vdk::GuestPtr<ParseLevel> level,
                                             vdk::GuestPtr<SectionRecord> parent);
// The record of the full name (a guest text) in the file, comparing names ignoring the case of
// A to Z; line 0 matches any start line; skip live slots of the name's bucket are passed over
// first. Null when there is none.
vdk::GuestPtr<SectionRecord> FindSectionRecord(vdk::GuestPtr<ScriptFile> file, uint32_t name,
                                               uint32_t line, uint32_t skip);
// Fills the end of the innermost open section of the level's depth (before the depth drops).
void CloseSectionRecord(vdk::GuestPtr<ParseLevel> level);

}  // namespace tavo::script::parser
