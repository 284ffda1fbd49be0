// The subtitle table's one instance and the subtitle file's path and locals, shared by the table
// and its export.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <vdk/guest/be.h>
#include <vdkruntime/logging.h>

#include "frontend/movie/subtitle_records.h"

namespace tavo::frontend::movie {

struct SubtitleTable {
  std::vector<SubtitleRow> records;  // AddSubtitleRow's rows, in order of addition
  // Track t's map is tracks[t - 1]: movie key (unsigned order) to its spans in order of addition.
  std::array<std::map<uint32_t, std::vector<SubtitleSpan>>, kLanguageTrackCount> tracks;
  std::vector<uint32_t> texts;  // guest addresses of terminated texts, by text index
};
SubtitleTable& TheSubtitleTable();

// The subtitle code's log category ("movie").
vdk::LogCategoryId SubtitleLog();

// A path's room, terminator included.
inline constexpr uint32_t kSubtitlePathBytes = 260;

// The guest locals of the subtitle file's reader and writer.
struct SubtitleFileLocals {
  vdk::be_u8 path[kSubtitlePathBytes];  // +0
  vdk::be_u8 mode[4];                   // +260 the open mode text
  SubtitleRecord record;                // +264 one record, or a 16-bit number at its start
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(SubtitleFileLocals, 288);
VDK_RECORD_OFFSET(SubtitleFileLocals, record, 264);

// Writes the subtitle file's path (the text of path slot 0, the data folder, the file name) and
// the mode text into the locals: false, nothing to open, when the path does not fit.
bool PrepareSubtitleFile(uint32_t locals, const char* mode);

}  // namespace tavo::frontend::movie
