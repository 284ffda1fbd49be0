// The input stream of the fuzz targets that read sound data: the input past its settings bytes,
// copied into a block of the run and opened as a memory stream, and the check every reader's
// run ends with, that the reader stayed inside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "fuzz_guest_world.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_sound_memory_stream.h"
#include "fuzz_target.h"
#include "sound/streams/streams_api.h"

namespace tavo::fuzz {

// Opens `stream` over the input's bytes past the first `skip`; returns the stream's size.
inline uint32_t OpenSoundInputStream(RunBlocks& blocks, uint32_t stream, const uint8_t* input,
                                     size_t size, size_t skip) {
  const auto data_size = static_cast<uint32_t>(size - skip);
  const uint32_t data = blocks.Block(data_size);
  for (uint32_t i = 0; i < data_size; ++i)
    vdk::guest::At<uint8_t>(data + i) = input[skip + i];
  sound::streams::kSoundMemoryStreamConstruct(stream, data, data_size, 1);
  return data_size;
}

inline void CheckReaderInsideStream(uint32_t stream, uint32_t data_size) {
  const int32_t position = sound::streams::StreamTell(stream);
  FuzzCheck(position >= 0 && static_cast<uint32_t>(position) <= data_size,
            "the reader stays inside the stream");
}

// The world of a target that reads sound data from its input: the guest world with the checking
// sound allocator, the memory stream's tables and the shared empty text, the run's blocks and the
// sound blocks kept for the process.
class SoundStreamFuzzWorld {
 protected:
  explicit SoundStreamFuzzWorld(uint32_t empty_text) {
    InstallFuzzSoundAllocator(world_.base());
    InstallFuzzSoundMemoryStream(empty_text);
  }

  // One run: `read` on an input of at least `header_bytes` bytes, then the checks that every
  // sound block of the run was freed, and the run's blocks freed.
  template <typename Read>
  void RunInput(size_t size, size_t header_bytes, Read&& read) {
    blocks_.Begin();
    if (size >= header_bytes) read();
    kept_blocks_.CheckRunFreed();
    blocks_.End();
  }

  GuestFuzzWorld world_;
  RunBlocks blocks_;
  KeptSoundBlocks kept_blocks_;
};

}  // namespace tavo::fuzz
