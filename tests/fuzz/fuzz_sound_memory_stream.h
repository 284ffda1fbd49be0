// What the fuzz targets that read sound data through the engine's streams plant of the image (the
// image is not loaded in a fuzz world): the stream classes' tables (the memory stream's; the file
// stream's and the sub-stream's for targets that open them) and, for targets that make strings,
// the shared empty string buffer.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/strings/sound_string_records.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/file_stream_records.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/memory_stream_records.h"
#include "sound/streams/sub_stream_api.h"
#include "sound/streams/sub_stream_records.h"

namespace tavo::fuzz {

// A stream class's tables: the read slot (1) of its own table, its base part's table (delete,
// tell and seek thunks) and the offset table's word 1, the distance to the base part.
struct StreamClassTables {
  uint32_t table;
  uint32_t read;
  uint32_t base_table;
  uint32_t delete_thunk;
  uint32_t tell_thunk;
  uint32_t seek_thunk;
  uint32_t offset_table;
  uint32_t base_distance;
};

inline void PlantStreamClassTables(const StreamClassTables& c) {
  const auto put = [](uint32_t address, uint32_t value) {
    vdk::guest::At<vdk::be_u32>(address) = value;
  };
  put(c.table + 4, c.read);
  put(c.base_table, c.delete_thunk);
  put(c.base_table + 4, c.tell_thunk);
  put(c.base_table + 8, c.seek_thunk);
  put(c.offset_table + 4, c.base_distance);
}

// The memory stream's tables, with the write slot (0) of its own table.
inline void PlantSoundMemoryStreamTables() {
  namespace s = sound::streams;
  vdk::guest::At<vdk::be_u32>(s::kSoundMemoryStreamTable) = s::kSoundMemoryStreamWrite.kAddress;
  PlantStreamClassTables(
      {s::kSoundMemoryStreamTable, s::kSoundMemoryStreamRead.kAddress,
       s::kSoundMemoryStreamBasePartTable, s::kSoundMemoryStreamDeleteThunk.kAddress,
       s::kSoundMemoryStreamTellThunk.kAddress, s::kSoundMemoryStreamSeekThunk.kAddress,
       s::kSoundMemoryStreamOffsetTable, s::kSoundMemoryStreamBaseDistance});
}

inline void PlantSoundFileStreamTables() {
  namespace s = sound::streams;
  PlantStreamClassTables({s::kSoundFileStreamTable, s::kSoundFileStreamRead.kAddress,
                          s::kSoundFileStreamBaseTable, s::kSoundFileStreamDeleteThunk.kAddress,
                          s::kSoundFileStreamTellThunk.kAddress,
                          s::kSoundFileStreamSeekThunk.kAddress, s::kSoundFileStreamOffsetTable,
                          s::kSoundFileStreamBasePart - 4});
}

inline void PlantSoundSubStreamTables() {
  namespace s = sound::streams;
  PlantStreamClassTables({s::kSoundSubStreamTable, s::kSoundSubStreamRead.kAddress,
                          s::kSoundSubStreamBaseTable, s::kSoundSubStreamDeleteThunk.kAddress,
                          s::kSoundSubStreamTellThunk.kAddress,
                          s::kSoundSubStreamSeekThunk.kAddress, s::kSoundSubStreamOffsetTable,
                          s::kSoundSubStreamBasePart - 4});
}

// The memory stream's tables, then the shared empty string: a zero byte at the given address,
// which the engine's empty-string word then points at.
inline void InstallFuzzSoundMemoryStream(uint32_t empty_text) {
  PlantSoundMemoryStreamTables();
  vdk::guest::At<uint8_t>(empty_text) = 0;
  vdk::guest::At<vdk::be_u32>(sound::framework::kSoundEmptyStringWord.address()) = empty_text;
}

}  // namespace tavo::fuzz
