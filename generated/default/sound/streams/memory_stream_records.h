// SoundMemoryStream: the read-only stream over a block of memory. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::streams {

// The stream over a block it does not own; 28 bytes from kSoundAlloc. Functions entered through
// the base table get the base part (+24) and reach the fields below it.
struct SoundMemoryStream {
  vdk::be_u32 table;         // kSoundMemoryStreamTable
  vdk::be_u32 offset_table;  // kSoundMemoryStreamOffsetTable
  vdk::be_u32 position;      // byte offset into the block, 0..size
  vdk::be_u32 size;          // bytes of the block
  vdk::be_u32 block;         // the block's first byte
  vdk::be_u32 displacement;  // subtracted from the base part by the thunks; 0 when complete
  vdk::be_u32 base_table;    // the SoundStreamBase part: kSoundMemoryStreamBasePartTable
};
VDK_RECORD_SIZE(SoundMemoryStream, 28);
VDK_RECORD_OFFSET(SoundMemoryStream, offset_table, 4);
VDK_RECORD_OFFSET(SoundMemoryStream, position, 8);
VDK_RECORD_OFFSET(SoundMemoryStream, size, 12);
VDK_RECORD_OFFSET(SoundMemoryStream, block, 16);
VDK_RECORD_OFFSET(SoundMemoryStream, displacement, 20);
VDK_RECORD_OFFSET(SoundMemoryStream, base_table, 24);

// The base part's distance from the complete object, and the distance the offset table states
// (from +4 to the base part).
inline constexpr uint32_t kSoundMemoryStreamBasePart = 24;
inline constexpr uint32_t kSoundMemoryStreamBaseDistance = 20;

// Its tables in the image: primary (slot 0 write, slot 1 read), base part (slot 0 delete, 1 tell,
// 2 seek, all thunks), virtual-base offset table (second word 20).
inline constexpr uint32_t kSoundMemoryStreamTable = 0x8200B424;
inline constexpr uint32_t kSoundMemoryStreamBasePartTable = 0x8200B418;
inline constexpr uint32_t kSoundMemoryStreamOffsetTable = 0x8200B42C;

}  // namespace tavo::sound::streams
