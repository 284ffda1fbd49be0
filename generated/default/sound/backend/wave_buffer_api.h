// The wave buffer: construction, the shared holder count, teardown and the accessors.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/backend/wave_buffer_records.h"

namespace tavo::sound::backend {

// Builds the buffer in 32 bytes: no holders beyond its builder, the data block, the byte size
// with the loop bit, the wave format looked up for the format description. Returns the buffer.
inline constexpr vdk::guest::Entry<0x82161790,
                                   uint32_t(uint32_t buffer, uint32_t data, uint32_t size,
                                            uint32_t format_desc, uint8_t loop)>
    kSoundWaveBufferConstruct;
// One holder more.
inline constexpr vdk::guest::Entry<0x82161890, void(uint32_t buffer)> kSoundWaveBufferAddRef;
// One holder fewer; the last one tears the buffer down and frees it.
inline constexpr vdk::guest::Entry<0x821622F8, void(uint32_t buffer)> kSoundWaveBufferRelease;
// Deletes the owned reusable voices, frees the data block and releases the wave format.
inline constexpr vdk::guest::Entry<0x82161800, void(uint32_t buffer)> kSoundWaveBufferTeardown;
inline constexpr vdk::guest::Entry<0x82161918, uint32_t(uint32_t buffer)> kSoundWaveBufferGetSize;
inline constexpr vdk::guest::Entry<0x82161950, uint8_t(uint32_t buffer)> kSoundWaveBufferGetFlag;
// Fills the 16-byte format info from the buffer's wave format.
inline constexpr vdk::guest::Entry<0x82161958, void(uint32_t info, uint32_t buffer)>
    kSoundWaveBufferGetFormatInfo;

// The wave loader's accessors, taking the buffer itself.
// also: SoundWaveGetByteSize
inline constexpr vdk::guest::Entry<0x82161908, uint32_t(uint32_t buffer)> kSoundWaveBufferByteSize;
// also: SoundWaveSetLooping
inline constexpr vdk::guest::Entry<0x82161928, void(uint32_t buffer, uint8_t loop)>
    kSoundWaveBufferSetLoop;
// also: SoundWaveSetByte20
inline constexpr vdk::guest::Entry<0x82161948, void(uint32_t buffer, uint8_t flag)>
    kSoundWaveBufferSetFlag;
// The data block, allocated and zeroed on first use; 0 when physical memory is refused.
// also: SoundWaveGetAudioData
inline constexpr vdk::guest::Entry<0x82162368, uint32_t(uint32_t buffer)> kSoundWaveBufferGetData;

// Bit 0 of the size word.
uint32_t SoundWaveIsLooping(vdk::GuestPtr<SoundWaveBuffer> buffer);
// The wave format's address.
uint32_t SoundWaveGetFormat(vdk::GuestPtr<SoundWaveBuffer> buffer);
// Unlinks and returns the first reusable voice that answers playing, or 0 (list unchanged).
uint32_t SoundWaveTakeReusableVoice(vdk::GuestPtr<SoundWaveBuffer> buffer);

// The distinct nodes of a guest list from first through the link word at link_offset of each
// node, at most limit: a list that loops back counts each of its nodes once.
uint32_t GuestListNodes(uint32_t first, uint32_t link_offset, uint32_t limit);
// The most voices a back end lists or a buffer owns that a walk visits.
inline constexpr uint32_t kMaxListedVoices = 1u << 16;

// The data block as kSoundWaveBufferGetData makes it (host callers).
uint32_t SoundWaveBufferEnsureData(vdk::GuestPtr<SoundWaveBuffer> buffer);

}  // namespace tavo::sound::backend
