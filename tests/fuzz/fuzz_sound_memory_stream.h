// The image's method tables of the sound engine's memory stream, planted for the fuzz targets
// that read sound data through one (the image is not loaded in a fuzz world).
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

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

}  // namespace tavo::fuzz
