// The message stream (foundation::MessageStreamRecord): the cursor through which the framework
// writes and reads its wire messages, a pooled buffer plus a read position and a sticky error
// flag. Every element goes onto the wire least significant byte first; in guest memory it is the
// big-endian integer of its width.
//
// Writes append at the buffer's size and never touch the position or the error flag; reads take
// bytes from the position, never past the buffer's size cut to its capacity, and set the error
// flag when they come up short (the stream itself never clears it). A stream without a buffer
// (its construction got no buffer object) takes no write and reads as an empty stream.
//
// Appends grow the capacity by doubling from max(capacity, 1) until it covers the new end. An
// append that would take the buffer past 2^31 bytes, whose source does not lie in guest memory or
// whose storage cannot be had is refused: nothing is written and the write answers false.
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::serialisation {

// The largest buffer an append builds: 2^31 bytes.
inline constexpr uint64_t kLargestStreamBuffer = uint64_t{1} << 31;

// Builds an empty stream at `stream` with a new buffer of capacity 1,024 from the pools (buffer 0
// when the object pool yields no block); error flag and position 0. Returns the stream.
uint32_t MessageStreamInit(uint32_t stream);

// Appends `count` elements of `element_size` bytes from guest memory at `source`, each least
// significant byte first (an element of any size is taken as an integer of that many bytes;
// size 0 appends nothing). True when written (count or size 0 included); false when refused.
bool StreamWrite(uint32_t stream, uint32_t source, uint32_t element_size, uint32_t count);
// Reads `count` elements of `element_size` bytes into guest memory at `destination`, each from
// least-significant-first wire order into the guest's integer of that width. A short read sets
// the error flag and answers false: the element it ran out in holds no defined value, later
// elements are untouched and the position stands at the end. Size 0 (or below) reads nothing.
bool StreamRead(uint32_t stream, uint32_t destination, int32_t element_size, uint32_t count);
// Copies up to `count` bytes from the position, advancing it by what was copied; a short read
// copies what is left, sets the error flag and answers false. A read of 0 bytes changes nothing.
// A destination outside guest memory takes nothing (the read counts as short).
bool StreamReadBytes(uint32_t stream, uint32_t destination, uint32_t count);

// StreamReadBytes into host memory (a caller's staging bytes): the same bounds and short read,
// without a guest destination to check.
bool StreamReadHostBytes(uint32_t stream, std::span<uint8_t> destination);
// Appends host bytes unchanged, with the append's growth and bounds. True when written.
bool StreamWriteHostBytes(uint32_t stream, std::span<const uint8_t> bytes);
// Makes room for `count` more bytes at the end of the stream's buffer, with the append's growth
// and bounds, for the caller to write in place: their host bytes, the buffer's size already
// covering them. Null, the size unchanged, when refused or when the bytes would not lie contiguous
// on the host (across the physical view); the caller then appends in the ordinary way. The bytes
// are the caller's to fill before the buffer is read or grown again.
uint8_t* StreamAppendInPlace(uint32_t stream, uint32_t count);

// Appends `count` bytes unchanged (StreamWrite with element size 1). True when written.
bool StreamWriteBytes(uint32_t stream, uint32_t source, uint32_t count);
// The same append under the name its other callers use.
inline constexpr auto MessageStreamAppendBytes = &StreamWriteBytes;
// Appends one byte (read from guest memory at `source`). Returns the stream. (The one append of a
// single byte; the checksum byte's append uses the same growth.)
uint32_t StreamAppendByte(uint32_t stream, uint32_t source);

// Appends the other stream's whole buffer (offset 0 to its size cut to its capacity, whatever its
// position); the other stream is not changed. A stream appended to itself doubles its bytes.
// Returns the stream.
uint32_t StreamAppendStream(uint32_t stream, uint32_t other);
// Appends the whole content of `buffer` (its size cut to its capacity). Returns the stream.
uint32_t MessageStreamAppendBuffer(uint32_t stream, uint32_t buffer);
// Appends the unread bytes (position to the size) to the pooled buffer `destination` and moves
// the position to the size. Returns the stream.
uint32_t StreamReadRemaining(uint32_t stream, uint32_t destination);
// StreamReadRemaining into the other stream's buffer; the other stream's position is not changed.
uint32_t MessageStreamDrainTo(uint32_t stream, uint32_t other);

// The message length header: stores at offset 0 the 32-bit little-endian count of the bytes after
// the 4-byte header (size - 4) and keeps the size. A message shorter than its header, or whose
// storage guest memory does not hold, is left alone (there is no header to store).
void WriteMessageLength(uint32_t stream);

}  // namespace tavo::online::serialisation
