// SoundFileStream: the stream over a section of a file taken from the open-file cache. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::streams {

// A SoundStream over the bytes [section_start, section_start + section_length) of a cached file
// (the whole file when opened by path alone). 32 bytes; the SoundStreamBase part is at +28.
struct SoundFileStream {
  vdk::be_u32 table;           // kSoundFileStreamTable
  vdk::be_u32 offset_table;    // kSoundFileStreamOffsetTable
  vdk::be_u32 file;            // the SoundCachedFile, or 0 without a file
  vdk::be_u32 section_start;   // byte offset of the section in the file
  vdk::be_u32 section_length;  // bytes
  vdk::be_u32 position;        // from the section start, 0..section_length
  vdk::be_u32 displacement;    // subtracted from the base part by the base-table entries
  vdk::be_u32 base_table;      // the SoundStreamBase part: kSoundFileStreamBaseTable
};
VDK_RECORD_SIZE(SoundFileStream, 32);
VDK_RECORD_OFFSET(SoundFileStream, file, 8);
VDK_RECORD_OFFSET(SoundFileStream, section_start, 12);
VDK_RECORD_OFFSET(SoundFileStream, section_length, 16);
VDK_RECORD_OFFSET(SoundFileStream, position, 20);
VDK_RECORD_OFFSET(SoundFileStream, displacement, 24);
VDK_RECORD_OFFSET(SoundFileStream, base_table, 28);
inline constexpr uint32_t kSoundFileStreamBasePart = 28;

// The class's tables: primary (slot 0 write, slot 1 read), virtual-base offset table (second
// word 24, the distance from +4 to the base part) and the base part's table (slot 0 delete,
// 1 tell, 2 seek, each through its entry that applies the displacement word).
inline constexpr uint32_t kSoundFileStreamTable = 0x8200C1E4;
inline constexpr uint32_t kSoundFileStreamOffsetTable = 0x8200C1EC;
inline constexpr uint32_t kSoundFileStreamBaseTable = 0x8200C1D8;

}  // namespace tavo::sound::streams
