// SoundMemoryStream: the read-only stream over a block of memory.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/streams/memory_stream_records.h"

namespace tavo::sound::streams {

// Builds the stream in a 28-byte block over `size` bytes at `block`; with construct_base set it
// also lays down the virtual base. Returns the stream.
inline constexpr vdk::guest::Entry<0x82154078, uint32_t(uint32_t stream, uint32_t block,
                                                        uint32_t size, uint32_t construct_base)>
    kSoundMemoryStreamConstruct;
// Primary slot 1: copies whole elements from the position; the number copied.
inline constexpr vdk::guest::Entry<0x82153FD8, uint32_t(uint32_t stream, uint32_t destination,
                                                        uint32_t element_size, uint32_t count)>
    kSoundMemoryStreamRead;
// Primary slot 0: the stream cannot be written; nothing happens, 0.
inline constexpr vdk::guest::Entry<0x82154138, uint32_t(uint32_t stream, uint32_t source,
                                                        uint32_t element_size, uint32_t count)>
    kSoundMemoryStreamWrite;
// On the base part: the position.
inline constexpr vdk::guest::Entry<0x82153F50, int32_t(uint32_t base_part)> kSoundMemoryStreamTell;
// On the base part: origin 0 start, 1 end, 2 current; a target outside 0..size or an origin above
// 2 changes nothing. The position after the call.
inline constexpr vdk::guest::Entry<0x82153F58,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundMemoryStreamSeek;
// 1 when the position is at or past the size.
inline constexpr vdk::guest::Entry<0x82154060, uint32_t(uint32_t stream)> kSoundMemoryStreamAtEnd;
// Base-table slots 1, 2, 0: subtract the displacement word and go on.
inline constexpr vdk::guest::Entry<0x82154108, int32_t(uint32_t base_part)>
    kSoundMemoryStreamTellThunk;
inline constexpr vdk::guest::Entry<0x82154118,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundMemoryStreamSeekThunk;
inline constexpr vdk::guest::Entry<0x82154128, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundMemoryStreamDeleteThunk;
// Destroys the base part; the block is not freed.
inline constexpr vdk::guest::Entry<0x82154140, void(uint32_t stream)> kSoundMemoryStreamDestruct;
// On the base part: destroys it, frees the complete object when bit 0 of the flags is set;
// returns the complete object.
inline constexpr vdk::guest::Entry<0x82154148, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundMemoryStreamDelete;

// ---- The memory stream without the calls through its tables. Each applies only when the object
// is a memory stream whose tables hold this file's functions and the function table still serves
// them (no other function registered over them); it then does exactly what the table calls would
// (results, position, entries) and returns true. Otherwise it does nothing and returns false, and
// the caller makes the table calls.

// Primary slot 1 on the complete object; the elements read in `delivered`.
bool MemoryStreamReadDirect(uint32_t stream, uint32_t destination, uint32_t element_size,
                            uint32_t count, uint32_t& delivered);
// The position a tell gives and the length a seek to the end gives, with the position put back
// as a seek to where it was would (SoundStreamLength's three calls), on the complete object.
bool MemoryStreamMeasureDirect(uint32_t stream, int32_t& position, int64_t& length);

}  // namespace tavo::sound::streams
