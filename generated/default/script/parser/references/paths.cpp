// Script references: splitting at the caret and expanding the short form of a path that stands
// for the file being analysed.
#include "script/parser/references/paths.h"

#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/files/path_mapper.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/analysis_records.h"
#include "script/parser/sections/walk.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// A guest text of at most capacity - 1 characters; a longer one (no terminator inside capacity)
// is refused.
std::string ReadBoundedText(uint32_t address, uint32_t capacity) {
  const std::string text = vdk::guest::ReadString(address, capacity);
  if (text.size() >= capacity) {
    RaiseParse(kReferenceTooLong, StandardLocationText(), text.substr(0, 64));
  }
  return text;
}

void WriteBoundedText(uint32_t address, const std::string& text, uint32_t capacity) {
  if (text.size() >= capacity) {
    RaiseParse(kReferenceTooLong, StandardLocationText(), text.substr(0, 64));
  }
  vdk::guest::WriteString(address, text, capacity);
}

// The parts of a path as the C runtime's path splitter gives them.
struct PathParts {
  std::string_view drive;
  std::string_view directory;
  std::string_view name;
  std::string_view extension;  // from the last dot of the last component on, dot included
};

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const size_t separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    parts.directory = path.substr(0, separator + 1);
    path.remove_prefix(separator + 1);
  }
  const size_t dot = path.rfind('.');
  parts.name = path.substr(0, dot);
  if (dot != std::string_view::npos) parts.extension = path.substr(dot);
  return parts;
}

// The name the innermost level's file was asked for; empty when no file is being analysed.
std::string CurrentFileName() {
  if (ParseLevelCount() == 0) return {};
  const GuestPtr<ScriptFile> file = GetParseLevel(0)->file;
  if (!file) return {};
  return vdk::guest::ReadString(StreamOfFile(file).Field(&ScriptStream::name).address(),
                                kFileNameSize - 1);
}

}  // namespace

void ExpandScriptPath(uint32_t path, uint32_t capacity) {
  vdk::guest::Enter<"ExpandScriptPath">();
  const std::string text = ReadBoundedText(path, capacity);
  const PathParts parts = SplitPath(text);
  if (parts.name.empty() || parts.name.front() != '*') return;
  std::string expanded = CurrentFileName();
  if (expanded.empty()) return;  // no file is being analysed: the path stays
  if (!vdk::files::EqualsIgnoreCase(parts.name, kKeepExtensionMarker) && !parts.extension.empty()) {
    const size_t dot = expanded.rfind('.');
    if (dot != std::string::npos) expanded.erase(dot);
    expanded += parts.extension;
  }
  WriteBoundedText(path, expanded, capacity);
}

void SplitScriptReference(uint32_t reference, uint32_t path, uint32_t full) {
  vdk::guest::Enter<"SplitScriptReference">();
  const std::string text = ReadBoundedText(reference, kPathTextSize);
  const size_t caret = text.find('^');
  WriteBoundedText(path, text.substr(0, caret), kPathTextSize);
  ExpandScriptPath(path, kPathTextSize);
  *vdk::guest::HostOf(full) = 0;
  if (caret == std::string::npos) return;
  WriteBoundedText(full, vdk::guest::ReadString(path, kPathTextSize) + text.substr(caret),
                   kPathTextSize);
}

}  // namespace tavo::script::parser
