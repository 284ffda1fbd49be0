// The wave loader's records: the loader that fills a wave buffer's sample data from a reader,
// and the request it hands the reader.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>

namespace tavo::sound::backend {

struct WaveLoader {
  vdk::be_u32 unused_00;
  vdk::be_u32 reader_word;  // passed on to the reader
  vdk::be_u32 reader;       // an object whose slot 0 reads
  vdk::be_u32 buffer;       // the SoundWaveBuffer filled
};
VDK_RECORD_SIZE(WaveLoader, 16);
VDK_RECORD_OFFSET(WaveLoader, reader_word, 4);
VDK_RECORD_OFFSET(WaveLoader, reader, 8);
VDK_RECORD_OFFSET(WaveLoader, buffer, 12);

// What the reader is asked for; it leaves the byte count it could not deliver in bytes.
struct WaveLoadRequest {
  vdk::be_u32 buffer;
  vdk::be_u32 bytes;
  vdk::be_u32 format_info;  // the buffer's 16-byte format information
};
VDK_RECORD_SIZE(WaveLoadRequest, 12);
VDK_RECORD_OFFSET(WaveLoadRequest, bytes, 4);
VDK_RECORD_OFFSET(WaveLoadRequest, format_info, 8);

// The reader's slot 0: (reader, request, the loader's word, address of a result word).
inline constexpr vdk::guest::Method<0, void(uint32_t reader, uint32_t request, uint32_t word,
                                            uint32_t result)>
    kWaveReaderRead;

}  // namespace tavo::sound::backend
