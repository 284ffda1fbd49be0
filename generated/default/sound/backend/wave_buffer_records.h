// The wave buffer: one loaded wave's sample data in physical memory with its size, loop bit,
// wave format and playback settings, shared by its back end and every voice made from it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>

namespace tavo::sound::backend {

// 32 bytes from kSoundAlloc, no method table.
// also: SoundWave (the wave playback's name; not the wave data object of the same name)
struct SoundWaveBuffer {
  vdk::be_u32 start_mode;  // the start mode of the player about to start a voice (the encoding
                           // kind handed to the voice creation)
  vdk::be_u32 unused_04;
  vdk::be_s32 holders;        // holders minus one, changed only atomically; below 0: destroyed
  vdk::be_u32 data;           // physical block of the samples, 0 until allocated
  vdk::be_u32 size_and_loop;  // byte size << 1 | loop bit
  vdk::be_u8 flag;            // copied into each new voice's not-pausable byte
  vdk::Pad<3> unused_21;
  vdk::be_u32 format;           // the 18-byte wave format from kSoundFormatLookup
  vdk::be_u32 reusable_voices;  // first owned voice object (links +4 next, +8 previous), or 0
};
VDK_RECORD_SIZE(SoundWaveBuffer, 32);
VDK_RECORD_OFFSET(SoundWaveBuffer, holders, 8);
VDK_RECORD_OFFSET(SoundWaveBuffer, data, 12);
VDK_RECORD_OFFSET(SoundWaveBuffer, size_and_loop, 16);
VDK_RECORD_OFFSET(SoundWaveBuffer, flag, 20);
VDK_RECORD_OFFSET(SoundWaveBuffer, format, 24);
VDK_RECORD_OFFSET(SoundWaveBuffer, reusable_voices, 28);

inline constexpr vdk::Lsb0Bit<uint32_t, 0> kWaveBufferLoopBit;
inline constexpr vdk::Lsb0Bits<uint32_t, 1, 31> kWaveBufferByteSize;
static_assert(kWaveBufferByteSize.kMask == 0xFFFFFFFE);

// The largest byte size the size word can hold (size << 1 must not lose the top bit).
inline constexpr uint32_t kWaveBufferMaxBytes = 0x7FFFFFFF;

// The physical block of the samples: any physical address, 2 KB aligned, read-write.
inline constexpr uint32_t kWaveDataHighestAddress = 0xFFFFFFFF;
inline constexpr uint32_t kWaveDataAlignment = 0x800;
inline constexpr uint32_t kWaveDataProtect = 4;

// The short format info of a buffer's wave format, 16 bytes.
struct SoundWaveFormatInfo {
  vdk::be_u32 codec;  // the image's PCM or XMA2 codec word, 0 for other format tags
  vdk::be_u32 channels;
  vdk::be_u32 samples_per_second;
  vdk::be_u8 bits_per_sample;
  vdk::Pad<1> unused_13;
  vdk::be_u16 block_align;
};
VDK_RECORD_SIZE(SoundWaveFormatInfo, 16);
VDK_RECORD_OFFSET(SoundWaveFormatInfo, bits_per_sample, 12);
VDK_RECORD_OFFSET(SoundWaveFormatInfo, block_align, 14);

// A node of the buffer's list of reusable voices: an object with a method table whose slot 0
// deletes it and slot 1 answers whether it is still playing.
struct SoundReusableVoiceLinks {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 previous;
};
VDK_RECORD_SIZE(SoundReusableVoiceLinks, 12);

}  // namespace tavo::sound::backend
