// SoundSubStream: a window of another stream (the stream view). Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::streams {

// A SoundStream over the parent's bytes [window_start, window_start + length), window_start
// being where the parent stood when the window was made. 32 bytes; the SoundStreamBase part is
// at +28. Holders keep it in their own frames.
struct SoundSubStream {
  vdk::be_u32 table;         // kSoundSubStreamTable
  vdk::be_u32 offset_table;  // kSoundSubStreamOffsetTable
  vdk::be_u32 parent;        // the parent's complete object (its SoundStream part)
  vdk::be_u32 length;        // window length in bytes
  vdk::be_u32 position;      // inside the window, 0..length
  vdk::be_u32 window_start;  // the parent's position at construction
  vdk::be_u32 displacement;  // subtracted from the base part by the base-table entries
  vdk::be_u32 base_table;    // the SoundStreamBase part: kSoundSubStreamBaseTable
};
VDK_RECORD_SIZE(SoundSubStream, 32);
VDK_RECORD_OFFSET(SoundSubStream, parent, 8);
VDK_RECORD_OFFSET(SoundSubStream, length, 12);
VDK_RECORD_OFFSET(SoundSubStream, position, 16);
VDK_RECORD_OFFSET(SoundSubStream, window_start, 20);
VDK_RECORD_OFFSET(SoundSubStream, displacement, 24);
VDK_RECORD_OFFSET(SoundSubStream, base_table, 28);
inline constexpr uint32_t kSoundSubStreamBasePart = 28;

// The class's tables: primary (slot 1 read), virtual-base offset table (second word 24) and the
// base part's table (slot 0 delete, 1 tell, 2 seek through their displacement entries).
inline constexpr uint32_t kSoundSubStreamTable = 0x8200CC64;
inline constexpr uint32_t kSoundSubStreamOffsetTable = 0x8200CC6C;
inline constexpr uint32_t kSoundSubStreamBaseTable = 0x8200CC58;

}  // namespace tavo::sound::streams
