// The subtitle table's helpers: time texts, language codes, in-place byte swaps, the subtitle
// file's path and the export of the table as the subtitle file.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/string_tokens.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/logging.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/subtitle_api.h"
#include "frontend/movie/subtitle_file_records.h"
#include "frontend/movie/subtitle_table_internal.h"

namespace tavo::frontend::movie {

namespace {

constexpr uint32_t kTimeFieldCount = 3;

}  // namespace

vdk::LogCategoryId SubtitleLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("movie");
  return id;
}

// Splits the text into up to three numbers taken as minutes, seconds and milliseconds; a field not
// given stays 0 and a null text gives 0. Strtok cuts the text in place, so the caller's string is
// changed by the call.
uint32_t ParseSubtitleTime(uint32_t text) {
  vdk::guest::Enter<"ParseSubtitleTime">();
  uint32_t fields[kTimeFieldCount] = {0, 0, 0};
  if (text != 0) {
    vdk::guest::StackLocal<vdk::be_u8[sizeof(kTimeSeparators)]> separators;
    vdk::guest::WriteString(separators.address(), kTimeSeparators, sizeof(kTimeSeparators));
    uint32_t token = vdk::crt::Strtok(text, separators.address());
    for (uint32_t filled = 0; token != 0 && filled < kTimeFieldCount; ++filled) {
      fields[filled] = static_cast<uint32_t>(engine::game::kParseDecimalInt(token));
      // No token is fetched after the third field, so whatever follows it is ignored.
      if (filled + 1 < kTimeFieldCount) token = vdk::crt::Strtok(0, separators.address());
    }
  }
  // Fields 1, 2 and 500 give (1 * 60 + 2) * 1000 + 500 = 62500. The last field is a plain number
  // of milliseconds, so 5 means 5 ms, not half a second.
  return (fields[0] * 60 + fields[1]) * 1000 + fields[2];
}

// Codes 0 and 1 map crosswise, to tracks 2 and 1; codes 2 to 4 map to code + 1. A negative or
// larger code falls back to English, so the result is always a valid language track.
uint8_t SubtitleTrackFromCode(int16_t code) {
  vdk::guest::Enter<"SubtitleTrackFromCode">();
  constexpr uint8_t kTracks[] = {2, 1, 3, 4, 5};
  return code >= 0 && code < 5 ? kTracks[code] : kEnglishTrack;
}

// File bytes 01 00 00 00 read as 0x01000000 through the big-endian word and become 1 here. A
// second swap undoes the first, so each word must be swapped exactly once.
void SwapBytes32InPlace(uint32_t word) {
  vdk::guest::Enter<"SwapBytes32InPlace">();
  vdk::be_u32& w = vdk::guest::At<vdk::be_u32>(word);
  w = __builtin_bswap32(w);
}

void SwapBytes16InPlace(uint32_t half) {
  vdk::guest::Enter<"SwapBytes16InPlace">();
  vdk::be_u16& h = vdk::guest::At<vdk::be_u16>(half);
  h = __builtin_bswap16(h);
}

bool PrepareSubtitleFile(uint32_t locals, const char* mode) {
  const vdk::GuestPtr<SubtitleFileLocals> l{locals};
  const uint32_t folder = kGetDataPathBuffer();
  const std::string path = vdk::guest::ReadString(folder, kSubtitlePathBytes) + kSubtitleFolder +
                           kSubtitleFileName;
  // A path of exactly 260 characters is refused too, since the terminator needs the last byte.
  if (path.size() >= kSubtitlePathBytes) {
    VDK_LOG_WARN(SubtitleLog(), "subtitle file: the path is longer than {} bytes; not opened",
                 kSubtitlePathBytes - 1);
    return false;
  }
  vdk::guest::WriteString(vdk::guest::AddressOf(&l->path[0]), path, kSubtitlePathBytes);
  vdk::guest::WriteString(vdk::guest::AddressOf(&l->mode[0]), mode, sizeof(l->mode));
  return true;
}

// Writes the layout ReadSubtitleFile reads: record count, 20-byte records, text count, then each
// text as length and bytes without terminator. The records come from the rows of AddSubtitleRow,
// not from the track maps.
void ExportSubtitleTable() {
  vdk::guest::Enter<"ExportSubtitleTable">();
  const SubtitleTable& table = TheSubtitleTable();
  // A table the 16-bit counts and lengths cannot hold would not read back as itself.
  bool fits = table.records.size() <= kSubtitleFileCountLimit &&
              table.texts.size() <= kSubtitleFileCountLimit;
  // Strnlen stops one past the limit, enough to tell that a text is too long.
  for (size_t i = 0; fits && i < table.texts.size(); ++i)
    fits = vdk::crt::Strnlen(table.texts[i], kSubtitleFileCountLimit + 1) <= kSubtitleFileCountLimit;
  if (!fits) {
    VDK_LOG_WARN(SubtitleLog(), "subtitle file: the table does not fit its 16-bit counts; not exported");
    return;
  }
  vdk::guest::StackLocal<SubtitleFileLocals> locals;
  // Opening with "wb" empties an existing file, so the size checks have to come first.
  if (!PrepareSubtitleFile(locals.address(), "wb")) return;
  const uint32_t file = vdk::files::Fopen(vdk::guest::AddressOf(&locals->path[0]),
                                          vdk::guest::AddressOf(&locals->mode[0]));
  if (file == 0) return;
  const uint32_t scratch = vdk::guest::AddressOf(&locals->record);
  // Host view of the same bytes that Fwrite takes by guest address: what is stored here is what
  // gets written.
  uint8_t* const bytes = vdk::guest::HostOf(scratch);
  const auto put16 = [&](uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    vdk::files::Fwrite(scratch, 1, 2, file);
  };
  const auto put32 = [&](uint8_t* at, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i)
      at[i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put16(static_cast<uint32_t>(table.records.size()));
  for (const SubtitleRow& row : table.records) {
    bytes[0] = row.track;
    // The counts share this scratch space, so the reserved bytes are cleared to keep leftovers out
    // of the file.
    bytes[1] = bytes[2] = bytes[3] = 0;
    put32(bytes + 4, row.movie_key);
    put32(bytes + 8, row.start_ms);
    put32(bytes + 12, row.end_ms);
    put32(bytes + 16, row.text_index);
    vdk::files::Fwrite(scratch, 1, sizeof(SubtitleRecord), file);
  }
  put16(static_cast<uint32_t>(table.texts.size()));
  for (const uint32_t text : table.texts) {
    const uint32_t length = vdk::crt::Strlen(text);
    put16(length);
    // An empty text still gets its zero length, which keeps later texts at the positions the
    // records' text_index names.
    if (length != 0) vdk::files::Fwrite(text, 1, length, file);
  }
  vdk::files::Fclose(file);
}

}  // namespace tavo::frontend::movie
