// The section walk: places a parse level at the start of a whole file or of one named section,
// reads the section's lines, walks nested sections on levels of their own and reports what it meets
// to the handler of the section's type, whose verdicts can skip the rest of one or several
// sections.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/sections/analysis_records.h"

namespace tavo::script::parser {

// The stream a script file is read through.
inline vdk::GuestPtr<ScriptStream> StreamOfFile(vdk::GuestPtr<ScriptFile> file) {
  return file.Field(&ScriptFile::stream);
}

// One running WalkSection: its level, the section's type (0 when the type word is not registered)
// and the handler's last verdict.
struct SectionWalk {
  uint32_t level = 0;
  uint32_t type = 0;
  uint32_t verdict = 0;
};

// Makes the level's whole file the section to walk and moves the stream to its first line.
void BeginWholeFile(uint32_t level);
// Places the level just after the opening line of the section with the given full name, reading
// (and registering sections) from the file's high-water mark when it is not known yet.
void BeginNamedSection(uint32_t level, uint32_t full_name);
// Walks the section that the innermost level stands at; flags are AnalysisFlags (bit value 2:
// force the walk of sections analysed before).
void WalkSection(uint16_t flags);
// Calls the type's handler with the event (not for kReEvaluate) and acts on its verdict; 1 when
// the rest of the current section was skipped.
uint32_t DispatchSectionEvent(SectionWalk& walk, SectionEvent event, uint32_t target);
// Moves the level to just after the end of its current section.
void SkipSection(uint32_t level);
// Writes a note to the parser's log on the note marker directive.
void CheckMarkerDirective(uint32_t level);

}  // namespace tavo::script::parser
