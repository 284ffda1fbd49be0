// SoundStreamBase and SoundStream: the stream interface, its tables and the sticky failure.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/streams/stream_base_records.h"

namespace tavo::sound::streams {

// Stores kSoundStreamBaseTable in the base part: the last destructor step of every stream. It
// also clears the stream's failure mark.
inline constexpr vdk::guest::Entry<0x82151C78, void(uint32_t base_part)> kSoundStreamBaseDestruct;

// ---- The sticky failure. The guest records have no room for it, so it is kept on the host,
// keyed by the stream's base part; a stream's destruction clears it.

// The base part of the stream whose complete object (the SoundStream part) is at the address.
uint32_t StreamBasePart(uint32_t stream);
// Marks the stream (complete object) failed: a short read, a refused length.
void MarkStreamFailed(uint32_t stream);
// True once a read of the stream (complete object) has failed, until the stream is destroyed or
// the mark cleared.
bool StreamFailed(uint32_t stream);
void ClearStreamFailure(uint32_t stream);

}  // namespace tavo::sound::streams
