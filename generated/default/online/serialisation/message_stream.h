// The message stream (foundation::MessageStreamRecord): the cursor through which the framework
// writes and reads its wire messages, a pooled buffer plus a read position and a sticky error
// flag. Every element goes onto the wire least significant byte first; in guest memory it is the
// big-endian integer of its width.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Builds an empty stream at `stream` with a new buffer of capacity 1,024 from the pools (buffer 0
// when the object pool yields no block); error flag and position 0. Returns the stream.
uint32_t MessageStreamInit(uint32_t stream);
// Appends `count` elements of `element_size` bytes from guest memory at `source`, each least
// significant byte first. True when written.
bool StreamWrite(uint32_t stream, uint32_t source, uint32_t element_size, uint32_t count);
// Reads `count` elements of `element_size` bytes into guest memory at `destination`, each from
// least-significant-first wire order into the guest's integer of that width. A short read sets
// the error flag and answers false.
bool StreamRead(uint32_t stream, uint32_t destination, int32_t element_size, uint32_t count);
// Copies up to `count` bytes from the position, advancing it by what was copied; a short read
// sets the error flag and answers false.
bool StreamReadBytes(uint32_t stream, uint32_t destination, uint32_t count);

}  // namespace tavo::online::serialisation
