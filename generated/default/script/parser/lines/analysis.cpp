// The per-line step of every parse: the next line of the level's file, read in its text or
// binary form, counted and analysed (directives, the high-water mark, section records).
#include "script/parser/lines/analysis.h"

#include <string>

#include <fmt/format.h>

#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>

#include "engine/game/game_api.h"
#include "script/parser/file_tables_records.h"
#include "script/parser/lines/arguments.h"
#include "script/parser/lines/binary_directives.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/lines/errors.h"
#include "script/parser/lines/line_records.h"
#include "script/parser/lines/tokenizer.h"
#include "script/parser/parser_records.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/file_sections.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::script::parser {

namespace {

// Source lines of the raising statements.
constexpr uint32_t kLineCommentOpen = 685;
constexpr uint32_t kLineCommentClose = 701;
constexpr uint32_t kLineForceOpen = 717;
constexpr uint32_t kLineForceClose = 733;
constexpr uint32_t kLineNotStoredOpen = 749;
constexpr uint32_t kLineNotStoredClose = 765;
constexpr uint32_t kLineUnknownDirective = 779;
constexpr uint32_t kLineCloseWithoutSection = 1049;
// The setting index bound this port adds.
constexpr uint32_t kLineSettingIndex = 800;

// Characters collected from a line inside a comment block: the dollar sign and the four after it.
constexpr uint32_t kCommentLookBytes = 5;

constexpr uint32_t kIntSettingCount = 4;
constexpr uint32_t kFloatSettingCount = 3;

// The integer SetC directive has "Long" as its characters 15 to 18.
constexpr uint32_t kLongSuffixOffset = 14;
constexpr uint32_t kLongSuffixEnd = 18;

constexpr bool IsBlank(int32_t c) {
  return c == ' ' || c == '\t' || c == '\r';
}

vdk::GuestPtr<ScriptStream> StreamOf(vdk::GuestPtr<ParseLevel> level) {
  return vdk::GuestPtr<ScriptFile>(level->file).Field(&ScriptFile::stream);
}

// The directive name or section type word of the level's line.
std::string LineWordText(vdk::GuestPtr<ParseLevel> level) {
  return vdk::guest::ReadString(level.Field(&ParseLevel::line).Field(&LineParts::word).address(),
                                kLineWordSize);
}

// A line inside a comment block: read to its end without tokenizing; a line whose first
// non-blank character is '$' ends the block unless the four characters after it are the
// exception word. Returns the character that ended the line.
int32_t SkipCommentLine(vdk::GuestPtr<ParseLevel> level, vdk::GuestPtr<ScriptFile> file,
                        uint32_t& byte_count) {
  const vdk::GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
  uint8_t collected[kCommentLookBytes] = {};
  uint32_t kept = 0;
  *kLineByteCount = 0;
  int32_t c;
  do {
    *kLineByteCount += 1;
    c = ReadScriptChar(stream);
    if (c != '\n' && c != kEndOfInput && !IsBlank(c) && kept < kCommentLookBytes) {
      collected[kept++] = static_cast<uint8_t>(c);
    }
  } while (c != '\n' && c != kEndOfInput);
  byte_count = *kLineByteCount;
  const uint32_t after_dollar = (uint32_t{collected[1]} << 24) | (uint32_t{collected[2]} << 16) |
                                (uint32_t{collected[3]} << 8) | collected[4];
  if (collected[0] == '$' && after_dollar != kCommentEndException) {
    file->flags = static_cast<uint16_t>(file->flags & ~kFileCommentBlock);
  }
  level->line_kind = kLineNone;
  level->line.word[0] = 0;
  return c;
}

// A binary line token; a token of kind None is followed by a length and that many bytes.
int32_t ReadBinaryLine(vdk::GuestPtr<ParseLevel> level, uint32_t& byte_count) {
  const vdk::GuestPtr<ScriptStream> stream = StreamOf(level);
  const vdk::GuestPtr<LineParts> line = level.Field(&ParseLevel::line);
  const BinaryLine token = ReadBinaryLineToken(
      stream, line.Field(&LineParts::word).address(), line.Field(&LineParts::qualifier).address(),
      line.Field(&LineParts::arguments).address(), kLineWordSize);
  level->line_kind = token.kind;
  byte_count = token.byte_count;
  if (token.kind == kLineNone && token.end != kEndOfInput) {
    const int16_t length = ReadStreamInt16(stream);
    SkipStreamBytes(stream, length);
    byte_count += static_cast<uint32_t>(length) + 2;
  }
  return token.end;
}

// Whether the four characters of the directive name are the keyword.
bool Keyword(uint32_t name_word, const char (&keyword)[5]) {
  return name_word == FourCharacterWord(keyword);
}

// A block directive: sets or clears one file flag, or warns when it is already so.
void SetBlockFlag(vdk::GuestPtr<ParseLevel> level, uint16_t flag, bool set, uint32_t source_line) {
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const bool is_set = (file->flags & flag) != 0;
  if (is_set == set) {
    WarnAtLine(kBlockDirectiveRepeated, source_line, LineWordText(level));
    return;
  }
  file->flags = static_cast<uint16_t>(set ? (file->flags | flag) : (file->flags & ~flag));
}

// A decimal conversion of an argument that may be missing (a null text gives 0).
int32_t DecimalArgument(uint32_t text) {
  return text == 0 ? 0 : vdk::crt::Strtol(text, 0, 10);
}

// The warning's context, read after the location: the directive and its index.
std::string SettingIndexContext(const std::string& name, int32_t index) {
  return fmt::format(" {} index {}", name, index);
}

// SetC: argument 1 the setting's index, argument 2 its value; an integer setting when the name's
// characters 15 to 18 are "Long", otherwise a floating one. An index that names no setting is
// reported as a warning and nothing is written: the analysis goes on with the next line, as
// stored scripts with such a line expect.
void SetSetting(vdk::GuestPtr<ParseLevel> level) {
  vdk::guest::StackLocal<vdk::be_u32[kArgumentBlockWords]> texts;
  SplitArguments(level.Field(&ParseLevel::line).Field(&LineParts::arguments).address(),
                 texts.address());
  const uint32_t index_text = (*texts)[0];
  const uint32_t value_text = index_text == 0 ? 0 : uint32_t{(*texts)[1]};
  const std::string name = LineWordText(level);
  const bool integer = name.size() >= kLongSuffixEnd &&
                       std::string_view(name).substr(kLongSuffixOffset,
                                                     kLongSuffixEnd - kLongSuffixOffset) == "Long";
  const int32_t index = DecimalArgument(index_text);
  const vdk::GuestPtr<ScriptFile> file = level->file;
  if (integer) {
    const int32_t value = DecimalArgument(value_text);
    ReleaseArgumentPool(texts.address());
    if (index < 0 || static_cast<uint32_t>(index) >= kIntSettingCount) {
      WarnAtLine(kBadSettingIndex, kLineSettingIndex, SettingIndexContext(name, index));
      return;
    }
    file->settings.int_settings[index] = value;
    level->settings.int_settings[index] = value;
  } else {
    const float value = engine::game::kParseFloat(value_text);
    ReleaseArgumentPool(texts.address());
    if (index < 0 || static_cast<uint32_t>(index) >= kFloatSettingCount) {
      WarnAtLine(kBadSettingIndex, kLineSettingIndex, SettingIndexContext(name, index));
      return;
    }
    file->settings.float_settings[index] = static_cast<double>(value);
    level->settings.float_settings[index] = static_cast<double>(value);
  }
}

}  // namespace

std::string StandardLocationText() {
  if (ParseLevelCount() == 0) return {};
  const vdk::GuestPtr<ParseLevel> level = GetParseLevel(0);
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const std::string name =
      file
          ? vdk::guest::ReadString(
                file.Field(&ScriptFile::stream).Field(&ScriptStream::name).address(), kFileNameSize)
          : std::string();
  return fmt::format("file {}, line {}", name, uint32_t{level->line_number});
}

std::string DescribeCharacter(int32_t c) {
  if (c >= 0x20 && c < 0x7F) return fmt::format("'{}'", static_cast<char>(c));
  if (c == kEndOfInput) return "end of input";
  return fmt::format("character {}", c);
}

int32_t ReadNextLine(vdk::GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"ReadNextLine">();
  level->line_number += 1;
  level->line.section_name[0] = 0;
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const vdk::GuestPtr<ScriptStream> stream = file.Field(&ScriptFile::stream);
  uint32_t byte_count = 0;
  int32_t end;
  if (stream->binary != 0) {
    end = ReadBinaryLine(level, byte_count);
  } else if ((file->flags & kFileCommentBlock) == 0) {
    const vdk::GuestPtr<LineParts> line = level.Field(&ParseLevel::line);
    end = TokenizeLine(
        stream, line.Field(&LineParts::word).address(), line.Field(&LineParts::qualifier).address(),
        line.Field(&LineParts::header).address(), line.Field(&LineParts::arguments).address(),
        level.Field(&ParseLevel::line_kind), byte_count);
  } else {
    end = SkipCommentLine(level, file, byte_count);
  }
  level->byte_position += byte_count;
  AnalyseLine(level);
  return end;
}

void AnalyseLine(vdk::GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"AnalyseLine">();
  const vdk::GuestPtr<ScriptFile> file = level->file;
  const uint32_t kind = level->line_kind;
  if (kind == kLineDirective) {
    if (file->stream.binary == 0) {
      AnalyseDirective(level);
    } else {
      level->byte_position += static_cast<uint32_t>(ExecuteBinaryDirective(level));
    }
  }
  const bool new_line = level->line_number > file->high_water_line;
  if (new_line) {
    const uint8_t mode = level->mode;
    const uint32_t count = file->sections.count;
    if (count != 0 && (mode == kLevelNamedSection || mode == kLevelNamedSectionBinary)) {
      level->section =
          vdk::GuestPtr<SectionRecord>(SlotAt(file.Field(&ScriptFile::sections), count - 1)->item);
    }
    file->high_water_line = level->line_number;
    file->high_water_position = level->byte_position;
    file->high_water_depth = level->section_depth;
  }
  if (kind == kLineSectionOpen) {
    if (new_line) file->high_water_depth += 1;
    level->section_depth += 1;
    const vdk::GuestPtr<SectionRecord> parent = BuildSectionPath(level, new_line);
    level->section =
        new_line
            ? RegisterSection(level, parent)
            : FindSectionRecord(
                  file, level.Field(&ParseLevel::line).Field(&LineParts::section_name).address(),
                  level->line_number, 0);
  } else if (kind == kLineSectionClose) {
    if (level->section_depth == 0) RaiseAtLine(kCloseWithoutSection, kLineCloseWithoutSection);
    if (new_line) {
      CloseSectionRecord(level);
      file->high_water_depth -= 1;
    }
    level->section_depth -= 1;
  }
}

void AnalyseDirective(vdk::GuestPtr<ParseLevel> level) {
  vdk::guest::Enter<"AnalyseDirective">();
  const uint32_t name = vdk::mem::Load32(
      vdk::guest::Base(), level.Field(&ParseLevel::line).Field(&LineParts::word).address());
  if (Keyword(name, "Comm")) {
    SetBlockFlag(level, kFileCommentBlock, true, kLineCommentOpen);
  } else if (Keyword(name, "EndC")) {
    SetBlockFlag(level, kFileCommentBlock, false, kLineCommentClose);
  } else if (Keyword(name, "Forc")) {
    SetBlockFlag(level, kFileForce, true, kLineForceOpen);
  } else if (Keyword(name, "EndF")) {
    SetBlockFlag(level, kFileForce, false, kLineForceClose);
  } else if (Keyword(name, "NotS")) {
    SetBlockFlag(level, kFileNotStored, true, kLineNotStoredOpen);
  } else if (Keyword(name, "EndN")) {
    SetBlockFlag(level, kFileNotStored, false, kLineNotStoredClose);
  } else if (Keyword(name, "Brea") || Keyword(name, "Upda")) {
    // Markers the section walk looks for; nothing to do here.
  } else if (Keyword(name, "SetC")) {
    SetSetting(level);
  } else {
    RaiseAtLine(kUnknownDirective, kLineUnknownDirective, LineWordText(level));
  }
}

}  // namespace tavo::script::parser
