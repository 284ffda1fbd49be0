// The section walk: positioning a level at a whole file or a named section,
// reading the section's lines, walking nested sections on levels of their own
// and telling the section type's handler what it meets; the handler's verdicts
// skip the rest of one or several sections.
#include "script/parser/sections/walk.h"

#include <string>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/lines/arguments.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/lines/line_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/entry_table.h"
#include "script/parser/sections/file_sections.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::script::parser {
namespace {

using vdk::be_u32;
using vdk::be_u8;
using vdk::GuestPtr;
using vdk::guest::At;
using vdk::guest::ReadString;

// The argument block a handler receives.
struct HandlerArguments {
  // Big-endian guest words. The nested-section events store four addresses here; for opening,
  // entry and closing lines ConvertArguments fills the block from the line's header and arguments
  // texts.
  be_u32 words[kArgumentBlockWords];
};

GuestPtr<ScriptStream> StreamOf(GuestPtr<ParseLevel> level) {
  return StreamOfFile(level->file.get());  // placeholder
}

bool IsBinary(GuestPtr<ParseLevel> level) {
  return level->file->stream.binary != 0;
}

// Copies a guest text into a field of capacity bytes; a text that does not fit
// is refused.
void CopyTextField(uint32_t destination, uint32_t capacity, uint32_t source) {
  // Strnlen stops at capacity, so a result equal to capacity means no terminator was found in
  // time. With capacity 8, a 7-character text passes and its zero lands at index 7, while an
  // 8-character text gives 8 and is refused. A source of 0 gives an empty field.
  const uint32_t length = source == 0 ? 0 : vdk::crt::Strnlen(source, capacity);
  // The copy below relies on RaiseParse not coming back; with length equal to capacity the
  // terminator would land one byte past the field. The message quotes at most 64 characters of the
  // refused text.
  if (length >= capacity)
    RaiseParse(kLinePartTooLong, StandardLocationText(), ReadString(source, 64) + "...");
  if (length != 0) vdk::crt::Memcpy(destination, source, length);
  At<be_u8>(destination + length) = 0;
}

// Moves the level's stream to position, raising error 12 with the given source
// line.
void MoveLevelStream(GuestPtr<ParseLevel> level, uint32_t position, uint32_t source_line) {
  if (!MoveStreamTo(StreamOf(level), position))
    RaiseParse(kSeekFailed, SourceLine(source_line), StandardLocationText(),
               FileNameText(StreamOfFile(level->file.get())));
}

// Reads from the first byte of saved instead of through a member, which holds as long as the full
// name lies first in LineParts.
std::string SavedFullName(GuestPtr<ParseLevel> level) {
  return ReadString(level.Field(&ParseLevel::saved).address(), kSectionNameSize);
}

// Calls the walk's handler with the event's text and argument block.
uint32_t CallHandler(const SectionWalk& walk, SectionEvent event) {
  const GuestPtr<ParseLevel> level(walk.level);
  const GuestPtr<SectionType> type(walk.type);
  const uint32_t stream = StreamOf(level).address();
  const uint32_t event_value = static_cast<uint32_t>(event);
  // The block is local to this call, so its address, and whatever ConvertArguments puts in it, is
  // good for the handler until it returns and no longer.
  vdk::guest::StackLocal<HandlerArguments> arguments;
  const uint32_t block = arguments.address();
  switch (event) {
    case SectionEvent::kNestedSectionOpens:
    case SectionEvent::kNestedSectionEnded: {
      // The nested section's type word, qualifier and full name and the values: as its line
      // opened it, or as the finished nested level saved them.
      const bool opens = event == SectionEvent::kNestedSectionOpens;
      // WalkSection pops the nested level before it sends kNestedSectionEnded, and index 1 still
      // reaches that finished level. Pushing another level between the pop and this call would
      // break that.
      const GuestPtr<ParseLevel> nested = opens ? level : GetParseLevel(1);
      // At the end of a nested section its line holds whatever was read last inside it; the
      // opening line survives in saved, copied there when its walk began.
      const LineParts& parts = opens ? nested->line : nested->saved;
      arguments->words[0] = vdk::guest::AddressOf(parts.word);
      arguments->words[1] = vdk::guest::AddressOf(parts.qualifier);
      arguments->words[2] = vdk::guest::AddressOf(parts.section_name);
      arguments->words[3] = vdk::guest::AddressOf(nested->section_values);
      // The qualifier passed is the enclosing section's own. It has to come from saved, because on
      // opening, line already describes the nested section.
      return vdk::guest::Call<SectionHandler>(
          type->handler, stream, vdk::guest::AddressOf(level->saved.qualifier), block, event_value);
    }
    case SectionEvent::kAlreadyAnalysed:
      // No words are set in the block for this event. The level has read nothing since its opening
      // line, so line still holds the section's own qualifier.
      return vdk::guest::Call<SectionHandler>(
          type->handler, stream, vdk::guest::AddressOf(level->line.qualifier), block, event_value);
    default: {
      ConvertArguments(vdk::guest::AddressOf(level->line.header),
                       vdk::guest::AddressOf(level->line.arguments), block);
      const uint32_t verdict = vdk::guest::Call<SectionHandler>(
          type->handler, stream, vdk::guest::AddressOf(level->line.qualifier), block, event_value);
      // Released after the handler has run, since the handler reads the converted arguments
      // through the block.
      if (arguments->words[0] != 0) ReleaseArgumentPool(block);
      return verdict;
    }
  }
}

// Copies a line's parts as one block move (a record assignment of this size becomes a slower
// string move).
void CopyLineParts(GuestPtr<LineParts> to, GuestPtr<LineParts> from) {
  vdk::crt::Memcpy(to.address(), from.address(), sizeof(LineParts));
}

// Refuses a nested level beyond the bound, naming the section or reference that
// would open it.
void CheckNestingBound(uint32_t name) {
  // Must run before PushParseLevel: a count already equal to kMaxNestedLevels leaves no room for
  // one more.
  if (ParseLevelCount() >= kMaxNestedLevels)
    RaiseParse(kNestingTooDeep, StandardLocationText(), ReadString(name, kSectionNameSize));
}

}  // namespace

// Gives the level an invented opening line at depth 0 with no section record, so that WalkSection
// can treat a file like a section.
void BeginWholeFile(uint32_t level_address) {
  vdk::guest::Enter<"BeginWholeFile">();
  const GuestPtr<ParseLevel> level(level_address);
  const GuestPtr<ScriptStream> stream = StreamOf(level);
  const bool binary = IsBinary(level);
  uint32_t start = 0;
  if (binary) {
    const GuestPtr<BufferedFile> file = stream->file.get();
    // The handle stands after everything buffered, so the unread bytes are taken off to get the
    // logical position. With the handle at 4096 and 4000 bytes unread, start is 96. A seek by 0
    // from the current place moves nothing.
    start = static_cast<uint32_t>(vdk::files::Lseek(file->handle, 0, vdk::files::kSeekCur)) -
            static_cast<uint32_t>(static_cast<int32_t>(file->avail));
  }
  const uint32_t name = vdk::guest::AddressOf(stream->name);
  CopyTextField(vdk::guest::AddressOf(level->line.section_name), kSectionNameSize, name);
  // The file name serves as the type word, so a whole file finds its handler by name: data.tbl
  // without an entry of its own can be served by one registered for .tbl.
  CopyTextField(vdk::guest::AddressOf(level->line.word), kLineWordSize, name);
  CopyTextField(vdk::guest::AddressOf(level->line.qualifier), kLineQualifierSize, name);
  level->line.header[0] = 0;
  level->line.arguments[0] = 0;
  level->mode = binary ? kLevelWholeFileBinary : kLevelWholeFile;
  level->line_kind = kLineSectionOpen;
  // A null record marks the whole-file case later on: WalkSection then takes the end of input as a
  // normal end, not as an unclosed section.
  level->section = GuestPtr<SectionRecord>();
  level->line_number = 0;
  level->byte_position = start;
  level->section_depth = 0;
  MoveLevelStream(level, start, 1442);
}

// Has two ways to the section: a known record gives the position directly, otherwise lines are
// read until the section opens. Both leave the level's line holding the opening line and its
// section set to the record, which WalkSection needs.
void BeginNamedSection(uint32_t level_address, uint32_t full_name) {
  vdk::guest::Enter<"BeginNamedSection">();
  const GuestPtr<ParseLevel> level(level_address);
  const GuestPtr<ScriptFile> file = level->file.get();
  const bool binary = IsBinary(level);
  level->mode = binary ? kLevelNamedSectionBinary : kLevelNamedSection;
  const GuestPtr<SectionRecord> record = FindSectionRecord(file, full_name, 0, 0);
  if (record) {
    level->line_number = record->start_line;
    level->byte_position = record->start_position;
    level->section_depth = record->start_depth;
    MoveLevelStream(level, record->start_position, 1225);
    // Rebuilds the opening line from the record, as though it had just been read; WalkSection
    // takes the name, type word and qualifier from there.
    CopyTextField(vdk::guest::AddressOf(level->line.section_name), kSectionNameSize,
                  record->full_name);
    CopyTextField(vdk::guest::AddressOf(level->line.word), kLineWordSize, record->type_text);
    CopyTextField(vdk::guest::AddressOf(level->line.qualifier), kLineQualifierSize,
                  record->qualifier);
    vdk::crt::Memcpy(vdk::guest::AddressOf(level->line.header),
                     vdk::guest::AddressOf(record->header_field), kLineHeaderSize);
    vdk::crt::Memcpy(vdk::guest::AddressOf(level->line.arguments),
                     vdk::guest::AddressOf(record->arguments), kLineArgumentsSize);
    level->section = record;
    return;
  }
  // Beyond the high-water mark: read on, registering every section met, until
  // the section opens.
  level->line_number = file->high_water_line;
  level->byte_position = file->high_water_position;
  level->section_depth = file->high_water_depth;
  MoveLevelStream(level, file->high_water_position, 1242);
  for (;;) {
    if (ReadNextLine(level) == kEndOfInput)
      RaiseParse(kSectionNotFound, SourceLine(1270), StandardLocationText(),
                 ReadString(full_name, kPathTextSize));
    if (level->line_kind != kLineSectionOpen) continue;
    const GuestPtr<SectionRecord> opened = level->section.get();
    // Names match regardless of case. Returning here leaves the stream just after the opening
    // line, the same place the known-record path reaches.
    if (opened && vdk::crt::Stricmp(opened->full_name, full_name) == 0) return;
    if (binary) {
      // Another binary section is passed over as a block. Its returned size keeps byte_position in
      // step, and block_size is cleared so that the next read does not count on the skipped block.
      level->byte_position += SkipBinarySection(level);
      StreamOf(level)->block_size = 0;
    }
  }
}

// The target is the depth at which walking resumes, shared by all nested walks. Take a skip-rest
// verdict at depth 3: the target becomes 2, the section is skipped and 1 is returned. The
// enclosing walk, back at depth 2, re-evaluates, finds target and depth equal, clears the target
// and reads on. With a target of 1 it would skip its own rest too.
uint32_t DispatchSectionEvent(SectionWalk& walk, SectionEvent event, uint32_t target_address) {
  vdk::guest::Enter<"DispatchSectionEvent">();
  const GuestPtr<ParseLevel> level(walk.level);
  vdk::be_s32& target = At<vdk::be_s32>(target_address);
  // A re-evaluation calls no handler and works with the verdict the caller left in walk.
  if (event != SectionEvent::kReEvaluate) walk.verdict = CallHandler(walk, event);
  const int32_t depth = static_cast<int32_t>(static_cast<uint32_t>(level->section_depth));
  switch (static_cast<SectionVerdict>(walk.verdict)) {
    case SectionVerdict::kStopSkipping:
      // Makes target and depth equal, so the test below cancels any skip still pending.
      target = depth;
      break;
    case SectionVerdict::kSkipRestOfSection:
      target = depth - 1;
      // At depth 0 there is no outer section to resume in: the caller is told to stop, and the
      // stream is not moved.
      if (depth - 1 < 0) return 1;
      break;
    case SectionVerdict::kSkipToTopSection:
      target = 1;
      break;
    case SectionVerdict::kSkipAll:
      target = 0;
      break;
    default:
      // No skip was asked for and none is pending from a deeper level, so the walk goes on.
      if (target < 0) return 0;
      break;
  }
  if (target == depth) {
    target = kNoSkipTarget;
    return 0;
  }
  SkipSection(walk.level);
  return 1;
}

// Works on the innermost level and calls itself for nested sections after pushing a level for
// them. An entry made by an earlier walk keeps a section from being read again unless the walk is
// forced.
void WalkSection(uint16_t flags) {
  vdk::guest::Enter<"WalkSection">();
  const GuestPtr<ParseLevel> level = GetParseLevel(0);
  const uint32_t target = kSectionEventTarget.address();
  // ReadNextLine overwrites line, so the opening line is kept in saved for the events and messages
  // that need it later.
  CopyLineParts(level.Field(&ParseLevel::saved), level.Field(&ParseLevel::line));
  level->walk_flags = 0;
  const bool binary = IsBinary(level);
  // Must precede the type lookup, which selects by mode as well as by name.
  if (binary) level->mode = level->mode | kLevelBinary;
  SectionWalk walk{level.address(), 0, 0};
  walk.type = FindSectionType(vdk::guest::AddressOf(level->line.word), level->mode).address();
  // A named section of unknown type is skipped with a warning. A whole file without a type is
  // still walked, so its nested sections can reach their own handlers.
  if (walk.type == 0 && (level->mode & kLevelNamedSection) != 0) {
    WarnParse(kUnknownSectionType, SourceLine(1690), {},
              SectionTypeText(vdk::guest::AddressOf(level->line.word)));
    SkipSection(level.address());
    return;
  }
  const bool has_type = walk.type != 0;

  // The section's entry: the record's link, or found by full name and line. The name's bucket is
  // hashed only when a lookup or a new entry needs it.
  const uint32_t name = vdk::guest::AddressOf(level->line.section_name);
  const GuestPtr<SectionRecord> section = level->section.get();
  GuestPtr<SectionEntry> entry =
      section ? GuestPtr<SectionEntry>(section->entry_link)
              : FindSectionEntry(name, level->line_number, HashEntryName(name));
  level->section_entry = entry;
  bool is_new = false;
  // A record flagged kFileNotStored gets no entry. With entry null the already-analysed branch
  // below is not taken, so such a section is walked again each time.
  if (!entry && (!section || (section->flags & kFileNotStored) == 0)) {
    entry = CreateSectionEntry(level, HashEntryName(name));
    level->section_entry = entry;
    // Lets the next walk of this record find the entry without hashing the name.
    if (section) section->entry_link = entry.address();
    is_new = true;
  }
  if (entry) {
    // Values changed on the level win and are stored in the entry; otherwise the level receives
    // the stored ones.
    if (level->section_values_changed != 0) {
      vdk::crt::Memcpy(vdk::guest::AddressOf(entry->values),
                       vdk::guest::AddressOf(level->section_values), sizeof(level->section_values));
      level->section_values_changed = 0;
    } else {
      vdk::crt::Memcpy(vdk::guest::AddressOf(level->section_values),
                       vdk::guest::AddressOf(entry->values), sizeof(level->section_values));
    }
  }
  const bool forced =
      (flags & kAnalysisForce) != 0 || (section && (section->flags & kFileForce) != 0);
  if (!is_new && entry && !forced) {
    if (has_type) DispatchSectionEvent(walk, SectionEvent::kAlreadyAnalysed, target);
    SkipSection(level.address());
    // At depth 0 no enclosing section is left to use the target, so it is cleared before it can
    // affect a later walk.
    if (level->section_depth == 0) *kSectionEventTarget = kNoSkipTarget;
    return;
  }

  uint32_t stop = has_type ? DispatchSectionEvent(walk, SectionEvent::kSectionBegins, target) : 0;
  bool closed = false;
  int32_t c = 0;
  // Ends in one of three ways: a verdict skipped the rest, the closing line was read, or the input
  // ran out.
  while (stop == 0 && !closed) {
    c = ReadNextLine(level);
    if (c == kEndOfInput) {
      if (level->section && level->line_kind != kLineSectionClose)
        WarnParse(kSectionNotClosed, SourceLine(1823), {}, SavedFullName(level));
      break;
    }
    switch (static_cast<uint32_t>(level->line_kind)) {
      case kLineSectionOpen: {
        if (has_type &&
            DispatchSectionEvent(walk, SectionEvent::kNestedSectionOpens, target) == 1) {
          stop = 1;
          break;
        }
        CheckNestingBound(vdk::guest::AddressOf(level->line.section_name));
        const GuestPtr<ParseLevel> child = PushParseLevel();
        // The child takes over the opening line and position just read; WalkSection then picks it
        // up as the innermost level.
        CopyLineParts(child.Field(&ParseLevel::line), level.Field(&ParseLevel::line));
        child->line_number = level->line_number;
        child->byte_position = level->byte_position;
        child->section_depth = level->section_depth;
        child->file = level->file;
        child->section = level->section;
        child->mode = binary ? kLevelNamedSectionBinary : kLevelNamedSection;
        WalkSection(flags);
        // The child read on in the same file, so its position is taken back before the pop;
        // otherwise this level would count from the nested opening line.
        level->line_number = child->line_number;
        level->byte_position = child->byte_position;
        level->section_depth = child->section_depth;
        // Reading the nested opening line had moved section to the nested record; this steps back
        // to the enclosing one.
        if (level->section) level->section = level->section->parent;
        PopParseLevel();
        // The stored verdict dates from before the nested walk and must not be applied a second
        // time. What counts now is a target the nested walk may have left behind.
        walk.verdict = 0;
        stop = DispatchSectionEvent(walk, SectionEvent::kReEvaluate, target);
        if (has_type && stop == 0)
          stop = DispatchSectionEvent(walk, SectionEvent::kNestedSectionEnded, target);
        break;
      }
      case kLineSectionClose:
        closed = true;
        break;
      case kLineEntry:
        if (has_type) stop = DispatchSectionEvent(walk, SectionEvent::kEntryLine, target);
        break;
      case kLineDirective:
        CheckMarkerDirective(level.address());
        break;
      default:
        break;
    }
  }
  // A walk stopped by a verdict sends no kSectionEnds; that event needs the closing line to have
  // been read here.
  if (!closed) {
    if (c == kEndOfInput && level->section)
      RaiseParse(kSectionNotClosed, SourceLine(1913), StandardLocationText());
  } else if (has_type) {
    // The lines read inside have overwritten the qualifier, and CallHandler passes the one in line
    // for this event.
    vdk::crt::Memcpy(vdk::guest::AddressOf(level->line.qualifier),
                     vdk::guest::AddressOf(level->saved.qualifier), kLineQualifierSize);
    DispatchSectionEvent(walk, SectionEvent::kSectionEnds, target);
  }
  if (level->section_depth == 0) *kSectionEventTarget = kNoSkipTarget;
}

// Takes the cheapest way that applies: a block skip for a named binary section, a jump when a text
// section's end is recorded, and otherwise reading lines until the matching close.
void SkipSection(uint32_t level_address) {
  vdk::guest::Enter<"SkipSection">();
  const GuestPtr<ParseLevel> level(level_address);
  const GuestPtr<ScriptFile> file = level->file.get();
  const bool binary = IsBinary(level);
  if (binary && level->mode == kLevelWholeFileBinary) {
    while (ReadNextLine(level) != kEndOfInput) {
    }
    return;
  }
  if (binary && level->mode == kLevelNamedSectionBinary) {
    level->byte_position += SkipBinarySection(level);
    StreamOf(level)->block_size = 0;
    return;
  }
  const GuestPtr<SectionRecord> section = level->section.get();
  // An end_line of 0 means the closing line has not been recorded yet, so there is nowhere to jump
  // to.
  if (!binary && section && section->end_line != 0) {
    level->line_number = section->end_line;
    MoveLevelStream(level, section->end_position, 1370);
    level->byte_position = section->end_position;
    // The recorded depth still counts the section itself: an end_depth of 2 leaves the level at
    // depth 1.
    level->section_depth = section->end_depth - 1;
    return;
  }
  // Must be read before section_depth is replaced by the high-water depth, as it identifies the
  // close to wait for.
  const uint32_t depth = level->section_depth;
  if (!binary) {
    // An unrecorded end is looked for from the high-water mark on, which spares reading the known
    // lines again.
    level->line_number = file->high_water_line;
    level->byte_position = file->high_water_position;
    level->section_depth = file->high_water_depth;
    MoveLevelStream(level, file->high_water_position, 1329);
  }
  for (;;) {
    if (ReadNextLine(level) == kEndOfInput) {
      // A whole file ends with its input: at depth 0 the end is the end of the
      // skip.
      if (depth == 0) return;
      RaiseParse(kSectionNotClosed, SourceLine(1358), StandardLocationText());
    }
    if (level->line_kind == kLineSectionOpen && binary) {
      level->byte_position += SkipBinarySection(level);
      // Closes of deeper sections do not match. Starting at depth 2, a nested close goes from 3 to
      // 2 and is passed, and the section's own close reaches 1. From depth 0 the subtraction wraps
      // to 4294967295, so the loop runs to the end of the input.
      StreamOf(level)->block_size = 0;
    } else if (level->line_kind == kLineSectionClose && level->section_depth == depth - 1) {
      return;
    }
  }
}

void CheckMarkerDirective(uint32_t level_address) {
  vdk::guest::Enter<"CheckMarkerDirective">();
  const GuestPtr<ParseLevel> level(level_address);
  const std::string word = ReadString(vdk::guest::AddressOf(level->line.word), kLineWordSize);
  const auto same = [&](std::string_view marker) {
    if (word.size() != marker.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      // Folds ASCII letters alone, for example 'N' (78) to 'n' (110); other characters must match
      // exactly.
      const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; };
      if (lower(word[i]) != lower(marker[i])) return false;
    }
    return true;
  };
  // The quiet marker and words that are neither marker leave without a trace.
  if (same(kQuietMarker) || !same(kNoteMarker)) return;
  const std::string note = StandardLocationText() + " note in section " + SavedFullName(level);
  // LogParseMessage takes no text, so the note goes through the shared parse error's message
  // field, replacing what was there and bounded by kParseMessageSize.
  vdk::guest::WriteString(vdk::guest::AddressOf(kParseError->message), note, kParseMessageSize);
  LogParseMessage();
}

}  // namespace tavo::script::parser
