// SoundSubStream: a window of another stream (the stream view).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/streams/sub_stream_records.h"

namespace tavo::sound::streams {

// Builds the window of the given length over the parent (its complete object), starting at the
// parent's current position; returns the sub-stream. construct_base sets up the virtual base too.
// also: SoundWindowStreamConstruct, SoundStreamView's constructor
inline constexpr vdk::guest::Entry<0x8216A7B0, uint32_t(uint32_t stream, uint32_t parent,
                                                        uint32_t length, uint32_t construct_base)>
    kSoundSubStreamConstruct;
// Slot 1 of the primary table: whole elements inside the window, the parent positioned first;
// the count the parent delivered.
inline constexpr vdk::guest::Entry<0x8216A5B0, uint32_t(uint32_t stream, uint32_t destination,
                                                        uint32_t size, uint32_t count)>
    kSoundSubStreamRead;
// The position (base part).
inline constexpr vdk::guest::Entry<0x8216A5A8, int32_t(uint32_t base_part)> kSoundSubStreamTell;
// Slot 1 of the base table: applies the displacement word, then kSoundSubStreamTell.
inline constexpr vdk::guest::Entry<0x8216A8F8, int32_t(uint32_t base_part)>
    kSoundSubStreamTellThunk;
// Moves the position inside the window (the engine's origins; a target 0..length is accepted,
// anything else leaves the position); the position after the call.  also: SoundStreamViewSeek
inline constexpr vdk::guest::Entry<0x8216A6A8,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundSubStreamSeek;
// Slot 2 of the base table: applies the displacement word, then kSoundSubStreamSeek.
// also: SoundStreamViewSeekThunk
inline constexpr vdk::guest::Entry<0x8216A908,
                                   int32_t(uint32_t base_part, int32_t offset, uint32_t origin)>
    kSoundSubStreamSeekThunk;
// 1 when the position is at or past the length, else 0.  also: SoundStreamViewIsAtEnd
inline constexpr vdk::guest::Entry<0x8216A790, uint32_t(uint32_t stream)> kSoundSubStreamAtEnd;
// kSoundStreamBaseDestruct, then kSoundFree of the whole object when bit 0 of the flags is set;
// the whole object.
inline constexpr vdk::guest::Entry<0x8216A930, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundSubStreamDelete;
// Slot 0 of the base table: applies the displacement word, then kSoundSubStreamDelete.
// also: SoundStreamView's delete thunk
inline constexpr vdk::guest::Entry<0x8216A918, uint32_t(uint32_t base_part, uint32_t flags)>
    kSoundSubStreamDeleteThunk;

// ---- The seek rule of the window streams (the sub-stream and the file stream): the target is
// offset from the start (origin 0), the end (1) or the position (2), computed without wrapping;
// it is accepted when it lies in 0..length, the end included. Another origin is refused. A
// refused seek leaves the position as it was and answers it.
struct WindowTarget {
  bool accepted;
  uint32_t position;  // the target when accepted
};
WindowTarget WindowSeekTarget(uint32_t position, uint32_t length, int32_t offset, uint32_t origin);

// The elements of a request of count elements of size bytes that fit whole between the position
// and the length (computed without wrapping); 0 for an empty request.
uint32_t WindowElements(uint32_t position, uint32_t length, uint32_t size, uint32_t count);
// start + position as an offset a 32-bit seek from the start can take, or -1.
int64_t WindowOffset(uint32_t start, int64_t position);
// The base part a base-table entry works on: the one it was called with, less the displacement
// word kept just before it (0 for a complete object).
uint32_t DisplacedBasePart(uint32_t base_part);

// Frees a stream object's block with kSoundFree: the stream classes' deallocation function.
// also: SoundFileRegionStreamFree, SoundStreamViewFree
void SoundStreamFree(uint32_t block);

}  // namespace tavo::sound::streams
