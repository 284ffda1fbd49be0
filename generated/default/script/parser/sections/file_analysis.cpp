// Script file analysis: the parser's top-level public operation.
#include "script/parser/sections/file_analysis.h"

#include <string>

#include <vdkruntime/crt/memory_string.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/files/opening.h"
#include "script/parser/files/script_files.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/references/check.h"
#include "script/parser/references/paths.h"
#include "script/parser/sections/walk.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/text_match.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;
using vdk::guest::ReadString;

// Counts an analysis for its lifetime; an error unwinding through the analysis
// counts it out.
struct RunningAnalysis {
  RunningAnalysis() { *kRunningAnalyses += 1; }
  ~RunningAnalysis() { *kRunningAnalyses -= 1; }
  RunningAnalysis(const RunningAnalysis&) = delete;
  RunningAnalysis& operator=(const RunningAnalysis&) = delete;
};

// An analysis nested beyond the bound is refused: as an include cycle when an
// enclosing level reads the same file, otherwise as nesting too deep.
void CheckAnalysisBound(uint32_t path) {
  if (*kRunningAnalyses <= kMaxNestedAnalyses && ParseLevelCount() < kMaxNestedLevels) return;
  const std::string name = ReadString(path, kPathTextSize);
  const uint32_t count = ParseLevelCount();
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<ParseLevel> level = GetParseLevel(-static_cast<int32_t>(i));
    if (level->file &&
        NamesEqualIgnoringCase(StreamOfFile(level->file.get()).Field(&ScriptStream::name).address(),
                               path))
      RaiseParse(kIncludeCycle, StandardLocationText(), name);
  }
  RaiseParse(kNestingTooDeep, StandardLocationText(), name);
}

}  // namespace

uint32_t AnalyseScriptFile(uint32_t reference, uint16_t flags) {
  vdk::guest::Enter<"AnalyseScriptFile">();
  return RunRecoverable(uint32_t{0}, [&]() -> uint32_t {
    const RunningAnalysis running;
    vdk::guest::StackLocal<PathText> path_text;
    vdk::guest::StackLocal<PathText> full_text;
    const uint32_t path = path_text.address();
    const uint32_t full = full_text.address();
    SplitScriptReference(reference, path, full);
    const bool whole_file = vdk::guest::At<vdk::be_u8>(full) == 0;
    if ((flags & kAnalysisCheckReference) != 0) {
      const uint32_t checked = whole_file ? path : full;
      if (CheckScriptReference(checked) == 0) {
        const std::string message =
            "script reference cannot be analysed: " + ReadString(checked, kPathTextSize);
        vdk::guest::WriteString(vdk::guest::AddressOf(kParseError->message), message,
                                kParseMessageSize);
        LogParseMessage();
        return 0;
      }
    }
    // No skip is pending when an outermost analysis starts, whatever an earlier
    // failure left.
    if (ParseLevelCount() == 0) *kSectionEventTarget = kNoSkipTarget;
    CheckAnalysisBound(path);
    const GuestPtr<ParseLevel> level = PushParseLevel();
    *kWholeFileRequested = whole_file ? 1 : 0;
    level->file = OpenScriptFile(path);
    const GuestPtr<ScriptFile> file = level->file.get();
    if (level->settings_changed != 0) {
      file->settings = level->settings;
      level->settings_changed = 0;
    } else {
      level->settings = file->settings;
    }
    if (whole_file) {
      BeginWholeFile(level.address());
    } else {
      BeginNamedSection(level.address(), full);
    }
    WalkSection(flags);
    PopParseLevel();
    if (ParseLevelCount() == 0) {
      CloseAllScriptFiles();
    } else {
      // The enclosing walk goes on from the byte where its next line begins.
      const GuestPtr<ParseLevel> outer = GetParseLevel(0);
      EnsureScriptFileOpen(outer->file.get());
      if (!MoveStreamTo(StreamOfFile(outer->file.get()), outer->byte_position))
        RaiseParse(kSeekFailed, SourceLine(997), StandardLocationText(),
                   FileNameText(StreamOfFile(outer->file.get())));
    }
    *kSectionEventTarget = kNoSkipTarget;
    const GuestPtr<ParseLevel> done = GetParseLevel(1);
    return done->section_entry ? vdk::guest::AddressOf(done->section_entry->values) : 0;
  });
}

}  // namespace tavo::script::parser
