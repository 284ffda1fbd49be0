// What the fuzz targets that read sound data through a memory stream plant of the image (the
// image is not loaded in a fuzz world): the memory stream class's three tables and, for targets
// that make strings, the shared empty string buffer.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/sound_string_records.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/memory_stream_records.h"

namespace tavo::fuzz {

inline void PlantSoundMemoryStreamTables() {
  namespace streams = sound::streams;
  const auto put = [](uint32_t address, uint32_t value) {
    vdk::guest::At<vdk::be_u32>(address) = value;
  };
  put(streams::kSoundMemoryStreamTable, streams::kSoundMemoryStreamWrite.kAddress);
  put(streams::kSoundMemoryStreamTable + 4, streams::kSoundMemoryStreamRead.kAddress);
  put(streams::kSoundMemoryStreamBasePartTable, streams::kSoundMemoryStreamDeleteThunk.kAddress);
  put(streams::kSoundMemoryStreamBasePartTable + 4, streams::kSoundMemoryStreamTellThunk.kAddress);
  put(streams::kSoundMemoryStreamBasePartTable + 8, streams::kSoundMemoryStreamSeekThunk.kAddress);
  put(streams::kSoundMemoryStreamOffsetTable + 4, streams::kSoundMemoryStreamBaseDistance);
}

// The tables, then the shared empty string: a zero byte at the given address, which the engine's
// empty-string word then points at.
inline void InstallFuzzSoundMemoryStream(uint32_t empty_text) {
  PlantSoundMemoryStreamTables();
  vdk::guest::At<uint8_t>(empty_text) = 0;
  vdk::guest::At<vdk::be_u32>(sound::framework::kSoundEmptyStringWord.address()) = empty_text;
}

}  // namespace tavo::fuzz
