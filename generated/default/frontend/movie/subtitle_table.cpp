// The subtitle table: the subtitle file's loader, the track maps' lookup per drawn movie frame, and
// the rows a subtitle text source adds for the export.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend/movie/subtitle_api.h"
#include "frontend/movie/subtitle_table_internal.h"
#include "script/parser/parser_api.h"

namespace tavo::frontend::movie {

namespace {

// Reads n bytes to the address: false on a short read.
bool ReadExactly(uint32_t file, uint32_t destination, uint32_t n) {
  return vdk::files::Fread(destination, 1, n, file) == n;
}

// A 16-bit little-endian number of the file into the half-word at the address (0 before the
// read); false on a short read.
bool ReadCount(uint32_t file, uint32_t half, uint32_t& count) {
  vdk::guest::At<vdk::be_u16>(half) = 0;
  if (!ReadExactly(file, half, 2)) return false;
  SwapBytes16InPlace(half);
  count = vdk::guest::At<vdk::be_u16>(half);
  return true;
}

// Reads the records and texts; stops at the first short read or text block that cannot be had.
void ReadSubtitleFile(uint32_t file, vdk::GuestPtr<SubtitleFileLocals> locals) {
  SubtitleTable& table = TheSubtitleTable();
  const uint32_t record = vdk::guest::AddressOf(&locals->record);
  uint32_t count = 0;
  if (!ReadCount(file, record, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadExactly(file, record, sizeof(SubtitleRecord))) return;
    AddSubtitleRecord(vdk::GuestPtr<SubtitleRecord>(record));
  }
  if (!ReadCount(file, record, count)) return;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!ReadCount(file, record, length)) return;
    const uint32_t block = engine::memory::kEngineAlloc(length + 1, 0);
    if (block == 0) return;
    if (!ReadExactly(file, block, length)) {
      vdk::guest::At<vdk::be_u32>(record) = block;
      engine::memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(record), 0);
      return;
    }
    vdk::guest::At<vdk::be_u8>(block + length) = 0;
    table.texts.push_back(block);
  }
}

}  // namespace

SubtitleTable& TheSubtitleTable() {
  static SubtitleTable table;
  return table;
}

void ForgetSubtitleTable() {
  SubtitleTable& table = TheSubtitleTable();
  table.records.clear();
  for (auto& track : table.tracks)
    track.clear();
  table.texts.clear();
}

uint32_t SubtitleTextCount() {
  return static_cast<uint32_t>(TheSubtitleTable().texts.size());
}

// Also LoadMovieDataFile.
void LoadSubtitleTable() {
  vdk::guest::Enter(kLoadMovieDataFile);
  SubtitleTable& table = TheSubtitleTable();
  table.texts.clear();  // the texts are not freed
  table.records.clear();
  vdk::guest::StackLocal<SubtitleFileLocals> locals;
  if (!PrepareSubtitleFile(locals.address(), "rb")) return;
  const uint32_t file = vdk::files::Fopen(vdk::guest::AddressOf(&locals->path[0]),
                                          vdk::guest::AddressOf(&locals->mode[0]));
  if (file == 0) return;
  ReadSubtitleFile(file, vdk::GuestPtr<SubtitleFileLocals>(locals.address()));
  vdk::files::Fclose(file);
}
VDK_GUEST_FUNCTION(kLoadMovieDataFile, LoadSubtitleTable);

void AddSubtitleRecord(vdk::GuestPtr<SubtitleRecord> record) {
  vdk::guest::Enter<"AddSubtitleRecord">();
  for (uint32_t offset : {4u, 8u, 12u, 16u})
    SwapBytes32InPlace(record.address() + offset);
  const uint32_t track = record->track;
  if (!IsLanguageTrack(track)) return;
  TheSubtitleTable().tracks[track - kFirstLanguageTrack][record->movie_key].push_back(
      {record->start_ms, record->end_ms, record->text_index});
}

uint32_t FindSubtitleText(uint32_t movie_key, uint32_t time_ms, uint32_t track) {
  vdk::guest::Enter<"FindSubtitleText">();
  if (!IsLanguageTrack(track)) return 0;
  const SubtitleTable& table = TheSubtitleTable();
  const auto& map = table.tracks[track - kFirstLanguageTrack];
  const auto spans = map.find(movie_key);
  if (spans == map.end()) return 0;
  const size_t text_count = table.texts.size();
  for (const SubtitleSpan& span : spans->second) {
    if (span.start_ms <= time_ms && time_ms <= span.end_ms && span.text_index < text_count)
      return table.texts[span.text_index];
  }
  return 0;
}

void AddSubtitleRow(int16_t language_code, uint32_t fields) {
  vdk::guest::Enter<"AddSubtitleRow">();
  const auto field = [fields](uint32_t i) { return uint32_t{vdk::guest::At<vdk::be_u32>(fields + 4 * i)}; };
  const uint32_t line = field(4);
  const uint32_t length = vdk::crt::Strnlen(line, kSubtitleFileCountLimit + 1);
  if (length == 0) return;
  // A line the subtitle file's 16-bit length cannot hold would not come back through the file.
  if (length > kSubtitleFileCountLimit) {
    VDK_LOG_WARN(SubtitleLog(), "subtitle row: a line of more than {} characters; not added",
                 kSubtitleFileCountLimit);
    return;
  }
  SubtitleRow row{};
  row.track = SubtitleTrackFromCode(language_code);
  row.movie_key = script::parser::HashEntryName(field(1));
  row.start_ms = ParseSubtitleTime(field(2));
  row.end_ms = ParseSubtitleTime(field(3));
  const uint32_t copy = engine::memory::kEngineAlloc(length + 1, 0);
  if (copy == 0) return;
  vdk::crt::Memcpy(copy, line, length + 1);
  SubtitleTable& table = TheSubtitleTable();
  table.texts.push_back(copy);
  row.text_index = static_cast<uint32_t>(table.texts.size() - 1);
  table.records.push_back(row);
}

}  // namespace tavo::frontend::movie
