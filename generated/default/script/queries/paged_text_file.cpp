// The paged text file: a plain text file of the game data holding sections (\c<n>), pages
// (\p<n>), tagged entries (\s<n>:text, \t<n>:text) and header values (\<n> <value>). One
// function built-in scans it once for its dimensions and allocates a table of text rows (377),
// loads one section into the rows (378) and reads one page's lines and entries (379); the texts
// it answers with are copied into localized text entries.
//
// The file is data: its dimensions are bounded before anything is allocated, the rows are
// written within their width and count, the texts copied within the room of their destination,
// and every read of the file moves on, so that any file ends the scan and the load.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/live_records.h"
#include "frontend/movie/movie_api.h"
#include "frontend/ui/ui_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/text/room.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/paged_text_records.h"

namespace tavo::script::queries {
namespace {

using engine::objects::LiveKind;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

inline constexpr Entry<0x82256A68, uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFuncPagedTextFile;

enum PagedTextIndex : uint32_t { kScanFile = 377, kLoadSection = 378, kQueryPage = 379 };

inline constexpr uint32_t kCountValue = 7;
inline constexpr uint32_t kBlockSize = 100;
inline constexpr uint32_t kScanOverlap = 10;  // bytes of each block the scan reads again
inline constexpr uint8_t kBackslash = 92;
inline constexpr uint8_t kNewline = 10;
inline constexpr uint8_t kColon = 58;
inline constexpr uint8_t kSectionLetter = 'c';
inline constexpr uint8_t kPageLetter = 'p';
inline constexpr uint8_t kPageEntryLetter = 's';
inline constexpr uint8_t kSectionEntryLetter = 't';

using Block = vdk::be_u8[kBlockSize + 4];

uint8_t Byte(uint32_t address) {
  return At<vdk::be_u8>(address);
}
int32_t Decimal(uint32_t text) {
  return engine::game::kParseDecimalInt(text);
}

// The rows the last scan allocated: T rows of W + 1 bytes after the T row pointers, in one
// block. None (count 0) when the globals do not describe a table this file made.
struct Rows {
  uint32_t table = 0;
  int32_t count = 0;
  int32_t width = 0;
  uint32_t Row(int32_t r) const { return table + 4 * count + r * (width + 1); }
  static uint32_t Size(int32_t count, int32_t width) {
    return static_cast<uint32_t>(count) * (4 + static_cast<uint32_t>(width) + 1);
  }
};

bool WithinBounds(int64_t count, int64_t width) {
  return count >= 0 && count <= kMaxPagedTextRows && width >= 0 && width <= kMaxPagedTextWidth;
}

Rows CurrentRows() {
  Rows rows;
  const int32_t count = *kPagedTextRowCount;
  const int32_t width = kPagedTextHeader->values[kPagedTextWidthValue];
  const uint32_t table = kPagedTextHeader->rows;
  if (count <= 0 || table == 0 || !WithinBounds(count, width)) return rows;
  if (!engine::objects::IsLiveRecord(LiveKind::kRecord, table, Rows::Size(count, width))) {
    return rows;
  }
  rows.table = table;
  rows.count = count;
  rows.width = width;
  return rows;
}

// Releases the table of the previous scan (one the level's memory release has not taken).
void ReleaseRows() {
  const Rows rows = CurrentRows();
  if (rows.table != 0) {
    engine::objects::RemoveLiveRecord(LiveKind::kRecord, rows.table);
    StackLocal<vdk::be_u32> block;
    *block = rows.table;
    engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(block.address()), 1);
  }
  kPagedTextHeader->rows = 0;
  *kPagedTextRowCount = 0;
}

// Opens the file at the data path; 0 when the joined path does not fit its buffer or the file
// cannot be opened (read as an empty file).
uint32_t OpenPagedTextFile() {
  const uint32_t folder = frontend::movie::kGetDataPathBuffer();
  const uint32_t folder_length = folder == 0 ? 0 : vdk::crt::Strnlen(folder, kPagedTextPathSize);
  const uint32_t name_length = vdk::crt::Strnlen(kPagedTextFileName, kPagedTextPathSize);
  if (folder_length + name_length >= kPagedTextPathSize) return 0;
  vdk::crt::Memcpy(kPagedTextPath, folder, folder_length);
  vdk::crt::Memcpy(kPagedTextPath + folder_length, kPagedTextFileName, name_length);
  At<vdk::be_u8>(kPagedTextPath + folder_length + name_length) = 0;
  return vdk::files::Fopen(kPagedTextPath, kPagedTextOpenMode);
}

// Reads up to a block at the stream's position into the buffer, zero after the bytes read.
uint32_t ReadBlock(uint32_t buffer, uint32_t file) {
  const uint32_t read = file == 0 ? 0 : vdk::files::Fread(buffer, 1, kBlockSize, file);
  At<vdk::be_u8>(buffer + read) = 0;
  return read;
}

bool IsMarker(uint32_t at, uint8_t letter) {
  return Byte(at) == kBackslash && Byte(at + 1) == letter;
}

// Copies the text after the last colon at positions 2 .. W - 1 of the row into the text.
void CopyEntryText(uint32_t row, int32_t width, const builtins::TextToWrite& text) {
  int32_t colon = -1;
  for (int32_t k = 2; k < width; ++k) {
    if (Byte(row + k) == kColon) colon = k;
  }
  if (colon >= 0) builtins::CopyScriptText(text, row + colon + 1);
}

void SetCount(uint32_t result, int32_t n) {
  ScriptValue& out = At<ScriptValue>(result);
  out.word[0] = static_cast<uint32_t>(n);
  out.type = kCountValue;
}

// 377: the section count and the header values, then the row table.
void ScanFile(uint32_t result) {
  ReleaseRows();
  PagedTextHeader& header = *kPagedTextHeader;
  header.section_count = 0;
  const uint32_t file = OpenPagedTextFile();
  StackLocal<Block> block;
  const uint32_t buffer = block.address();
  int32_t n = 1;
  // Each block moves the position on by its size less the overlap, so the scan ends.
  for (uint32_t read = ReadBlock(buffer, file); read > kScanOverlap;
       read = ReadBlock(buffer, file)) {
    for (uint32_t i = 0; i + kScanOverlap < read; ++i) {
      if (Byte(buffer + i) != kBackslash) continue;
      // Only the four values the header holds are stored.
      if (n <= 4 && Decimal(buffer + i + 1) == n) {
        header.values[n - 1] = Decimal(buffer + i + 3);
        n += 1;
      }
      if (Byte(buffer + i + 1) == kSectionLetter) header.section_count += 1;
    }
    vdk::files::Fseek(file, -static_cast<int32_t>(kScanOverlap), vdk::files::kSeekCur);
  }
  if (file != 0) vdk::files::Fclose(file);

  const int64_t count =
      int64_t{header.values[0]} * (int64_t{header.values[1]} + header.values[3] + 1) +
      header.values[3];
  const int32_t width = header.values[kPagedTextWidthValue];
  if (count > 0 && WithinBounds(count, width)) {
    const auto rows = static_cast<int32_t>(count);
    const uint32_t size = Rows::Size(rows, width);
    const uint32_t table = engine::memory::kEngineAlloc(size, 1);
    if (table != 0) {
      vdk::crt::Memset(table, 0, size);
      Rows made{table, rows, width};
      for (int32_t r = 0; r < rows; ++r)
        At<vdk::be_u32>(table + 4 * r) = made.Row(r);
      engine::objects::AddLiveRecord(LiveKind::kRecord, table, size,
                                     engine::memory::kGetSecondChannel());
      header.rows = table;
      *kPagedTextRowCount = rows;
    }
  }
  SetCount(result, header.section_count);
}

// Fills the rows with the lines of section a: a state machine over the file's blocks.
void LoadRows(const Rows& rows, int32_t section) {
  enum State { kSearching, kChecking, kInSection } state = kSearching;
  const uint32_t file = OpenPagedTextFile();
  if (file == 0) return;
  StackLocal<Block> block;
  const uint32_t buffer = block.address();
  int32_t row = 0;
  int32_t column = 0;
  uint32_t position = 0;  // of the block in the file
  bool done = false;
  while (!done) {
    const uint32_t read = ReadBlock(buffer, file);
    if (read == 0) break;
    const bool full = read == kBlockSize;
    // The last byte of a full block starts the next one.
    const uint32_t used = full ? read - 1 : read;
    uint32_t next = position + used;
    bool moved_back = false;
    for (uint32_t i = 0; i < used && !done && !moved_back; ++i) {
      const uint32_t at = buffer + i;
      const bool marker = i + 1 < read && IsMarker(at, kSectionLetter);
      if (state == kSearching && marker) {
        // Read the marker again from a block that starts 3 bytes before it, so that its number
        // lies whole in the block; where that would not move the file on, it is checked here.
        const uint32_t start = position + i < 3 ? 0 : position + i - 3;
        state = kChecking;
        if (start > position) {
          next = start;
          moved_back = true;
          continue;
        }
      }
      if (state == kChecking) {
        if (marker) state = Decimal(at + 2) == section ? kInSection : kSearching;
        continue;
      }
      if (state != kInSection) continue;
      if (marker) {
        done = true;
      } else if (Byte(at) == kNewline) {
        // Empty lines take no row; the marker's own line (row 0) ends at its newline.
        if ((column != 0 || row == 0) && row <= rows.count) {
          row += 1;
          column = 0;
        }
      } else {
        if (row >= 1 && row <= rows.count && column < rows.width) {
          At<vdk::be_u8>(rows.Row(row - 1) + column) = Byte(at);
        }
        if (column < rows.width + 1) column += 1;
      }
    }
    if (done || (!full && !moved_back)) break;
    position = next;
    vdk::files::Fseek(file, static_cast<int32_t>(position), vdk::files::kSeekSet);
  }
  vdk::files::Fclose(file);
}

// 378: the rows cleared and loaded; the count of pages numbered 1, 2, ... without a gap; t entry
// b copied into the text.
int32_t LoadSection(int32_t section, int32_t entry, const builtins::TextToWrite& text) {
  const Rows rows = CurrentRows();
  if (rows.count > 0) {
    vdk::crt::Memset(rows.Row(0), 0, static_cast<uint32_t>(rows.count) * (rows.width + 1));
  }
  LoadRows(rows, section);
  int32_t pages = 0;
  int32_t expected = 1;
  for (int32_t r = 0; r < rows.count; ++r) {
    const uint32_t line = rows.Row(r);
    if (IsMarker(line, kPageLetter) && Decimal(line + 2) == expected) {
      pages += 1;
      expected += 1;
    }
    if (IsMarker(line, kSectionEntryLetter) && Decimal(line + 2) == entry) {
      CopyEntryText(line, rows.width, text);
    }
  }
  return pages;
}

// 379: the plain lines of page a counted, line c (or, for c = 0, s entry b) copied.
int32_t QueryPage(int32_t page, int32_t entry, int32_t line_number,
                  const builtins::TextToWrite& text) {
  const Rows rows = CurrentRows();
  int32_t lines = 0;
  bool in_page = false;
  for (int32_t r = 0; r < rows.count; ++r) {
    const uint32_t line = rows.Row(r);
    if (!in_page) {
      in_page = IsMarker(line, kPageLetter) && Decimal(line + 2) == page;
      continue;
    }
    if (Byte(line) == kBackslash) {
      if (Byte(line + 1) == kPageLetter) break;
      if (Byte(line + 1) == kPageEntryLetter && line_number == 0 && Decimal(line + 2) == entry) {
        CopyEntryText(line, rows.width, text);
      }
      continue;
    }
    lines += 1;
    if (lines == line_number) builtins::CopyScriptText(text, line);
  }
  return lines;
}

}  // namespace

uint32_t FuncPagedTextFile(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncPagedTextFile);
  switch (builtins::OwnIndex(first)) {
    case kScanFile:
      ScanFile(result);
      return first;
    case kLoadSection: {
      builtins::ArgumentReader args(owner, first);
      const int32_t section = args.Integer();
      const int32_t entry = args.Integer();
      const builtins::TextToWrite text = args.LocalizedTextToWriteArgument();
      SetCount(result, LoadSection(section, entry, text));
      return args.next();
    }
    case kQueryPage: {
      builtins::ArgumentReader args(owner, first);
      const int32_t page = args.Integer();
      const int32_t entry = args.Integer();
      const int32_t line = args.Integer();
      const builtins::TextToWrite text = args.LocalizedTextToWriteArgument();
      SetCount(result, QueryPage(page, entry, line, text));
      return args.next();
    }
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kFuncPagedTextFile, FuncPagedTextFile);

}  // namespace tavo::script::queries
