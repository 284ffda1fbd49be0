// The parser's small public operations for the game: the error callback, the
// error record, the level value blocks and counting a zero-ended list.
#include "script/parser/recovery/interface_entries.h"

#include <vdkruntime/crt/memory_string.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/parser_records.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/recovery/level_stack.h"
#include "script/parser/sections/walk.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// The three blocks of a level: its own, its file's settings and its section
// entry's values.
struct LevelBlocks {
  uint32_t level;
  uint32_t settings;
  uint32_t section;
};

// Level n's blocks; 0 for the settings of a level without a file and the values of one without
// a section entry, whose blocks are then not copied (rather than copied at an address near 0).
LevelBlocks BlocksOf(GuestPtr<ParseLevel> level) {
  LevelBlocks blocks{level.Field(&ParseLevel::caller_values).address(), 0, 0};
  if (level->file) blocks.settings = level->file.get().Field(&ScriptFile::settings).address();
  if (level->section_entry)
    blocks.section = level->section_entry.get().Field(&SectionEntry::values).address();
  return blocks;
}

// Copies one 40-byte block when both sides exist.
void CopyBlock(uint32_t to, uint32_t from) {
  if (to != 0 && from != 0) vdk::crt::Memcpy(to, from, kValueBlockSize);
}

}  // namespace

uint32_t SetParseErrorCallback(uint32_t callback, uint16_t flags) {
  vdk::guest::Enter<"SetParseErrorCallback">();
  return RunRecoverable(uint32_t{0}, [&] {
    kParseErrorState->flags = flags;
    const uint32_t previous = kParseErrorState->callback;
    kParseErrorState->callback = callback;
    return previous;
  });
}

uint32_t GetParseError() {
  vdk::guest::Enter<"GetParseError">();
  return RunRecoverable(
      uint32_t{0}, [&] { return kParseError->code != 0 ? kParseError.address() : uint32_t{0}; });
}

uint32_t SetLevelValueBlocks(int32_t n, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"SetLevelValueBlocks">();
  return RunRecoverable(uint32_t{0}, [&] {
    const GuestPtr<ParseLevel> level = GetParseLevel(n);
    const LevelBlocks blocks = BlocksOf(level);
    CopyBlock(blocks.level, a);
    CopyBlock(blocks.settings, b);
    CopyBlock(blocks.section, c);
    return level.address();
  });
}

uint32_t GetLevelValueBlocks(int32_t n, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"GetLevelValueBlocks">();
  return RunRecoverable(uint32_t{0}, [&] {
    const GuestPtr<ParseLevel> level = GetParseLevel(n);
    const LevelBlocks blocks = BlocksOf(level);
    CopyBlock(a, blocks.level);
    CopyBlock(b, blocks.settings);
    CopyBlock(c, blocks.section);
    return level.address();
  });
}

uint8_t CountListEntries(uint32_t list) {
  vdk::guest::Enter<"CountListEntries">();
  return RunRecoverable(uint8_t{0}, [&] {
    const GuestPtr<vdk::be_u32> words(list);
    if (words[0] == 0) return uint8_t{0};
    // The count is 8 bits wide: a list longer than 255 words counts 255 and is
    // read no further.
    uint8_t k = 1;
    while (k < 255 && words[k] != 0)
      ++k;
    return k;
  });
}

}  // namespace tavo::script::parser
