// SoundStreamBase and SoundStream: the stream interface, its tables and the sticky failure.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>

#include "sound/streams/memory_stream_api.h"
#include "sound/streams/stream_base_records.h"

namespace tavo::sound::streams {

// Stores kSoundStreamBaseTable in the base part: the last destructor step of every stream. It
// also clears the stream's failure mark.
inline constexpr vdk::guest::Entry<0x82151C78, void(uint32_t base_part)> kSoundStreamBaseDestruct;

// ---- The slots' signatures. Every stream class registers its slot functions with exactly these
// signatures, so that the calls below take the typed path.

// Primary table, slots 0 and 1: (stream, buffer, element size, element count) -> whole elements.
using StreamTransferSignature = uint32_t(uint32_t stream, uint32_t buffer, uint32_t element_size,
                                         uint32_t count);
// Base table, slot 1: (base part) -> position.
using StreamTellSignature = int32_t(uint32_t base_part);
// Base table, slot 2: (base part, offset, origin) -> position after the call.
using StreamSeekSignature = int32_t(uint32_t base_part, int32_t offset, uint32_t origin);
// Base table, slot 0: (base part, flags) -> the complete object; bit 0 of the flags frees it.
using StreamDeleteSignature = uint32_t(uint32_t base_part, uint32_t flags);

// ---- Calls of a stream's slots through its tables. `stream` is the complete object (the
// SoundStream part at +0, as holders keep it); the base-part forms take the SoundStreamBase part.
// A stream 0 or an empty slot faults as the console does (logged on "cpu").

// Slot 1 of the primary table: reads element_size x count bytes into the destination.
inline uint32_t StreamRead(uint32_t stream, uint32_t destination, uint32_t element_size,
                           uint32_t count) {
  // The memory stream, the one whole files are read from, is read without the table call.
  if (uint32_t delivered;
      MemoryStreamReadDirect(stream, destination, element_size, count, delivered)) [[likely]]
    return delivered;
  return vdk::guest::CallMethod<StreamTransferSignature>(kStreamSlotRead, stream, destination,
                                                         element_size, count);
}
// Slot 0 of the primary table: writes element_size x count bytes from the source.
inline uint32_t StreamWrite(uint32_t stream, uint32_t source, uint32_t element_size,
                            uint32_t count) {
  return vdk::guest::CallMethod<StreamTransferSignature>(kStreamSlotWrite, stream, source,
                                                         element_size, count);
}
// Slots 1 and 2 of the base table, reached from the complete object.
int32_t StreamTell(uint32_t stream);
int32_t StreamSeek(uint32_t stream, int32_t offset, uint32_t origin);
// Slot 0 of the base table (the deleting destructor), reached from the complete object.
uint32_t StreamDelete(uint32_t stream, uint32_t flags);
// The same slots called on a base part.
int32_t StreamBaseTell(uint32_t base_part);
int32_t StreamBaseSeek(uint32_t base_part, int32_t offset, uint32_t origin);
uint32_t StreamBaseDelete(uint32_t base_part, uint32_t flags);

// ---- The stream's size, for readers that bound counts from data before they allocate.

// The stream's length (the position its end has, asked through a seek to the end and back), or
// -1 when the stream cannot tell; the position is left as it was.
int64_t SoundStreamLength(uint32_t stream);
// The bytes from the stream's position to its end (0 when it cannot tell); the position is left
// as it was.
uint32_t SoundStreamBytesLeft(uint32_t stream);

// StreamReadExact's failure: marks the stream failed, zeroes the destination, returns false.
bool FailShortStreamRead(uint32_t stream, uint32_t destination, uint32_t element_size,
                         uint32_t count);
// Reads element_size x count bytes with slot 1 and checks that all of them came: a short read
// marks the stream failed and zeroes the whole destination, so the value read is 0, never stale
// bytes. Returns true when every element came. element_size x count must not wrap (the callers
// pass small constants or lengths they have bounded).
inline bool StreamReadExact(uint32_t stream, uint32_t destination, uint32_t element_size,
                            uint32_t count) {
  if (StreamRead(stream, destination, element_size, count) >= count) [[likely]]
    return true;
  return FailShortStreamRead(stream, destination, element_size, count);
}

// ---- The sticky failure. The guest records have no room for it, so it is kept on the host,
// keyed by the stream's base part (and the guest memory it lives in); a stream's destruction
// clears it.

// The base part of the stream whose complete object (the SoundStream part) is at the address.
uint32_t StreamBasePart(uint32_t stream);
// Marks the stream (complete object) failed: a short read, a refused length.
void MarkStreamFailed(uint32_t stream);
// The same, and the first failure of each reason (a string literal) is logged on "sound".
void MarkStreamFailed(uint32_t stream, const char* reason);
// True once a read of the stream (complete object) has failed, until the stream is destroyed or
// the mark cleared.
bool StreamFailed(uint32_t stream);
void ClearStreamFailure(uint32_t stream);
// The same, keyed by the base part (the destructors reach only that).
bool StreamBaseFailed(uint32_t base_part);
void ClearStreamBaseFailure(uint32_t base_part);

}  // namespace tavo::sound::streams
