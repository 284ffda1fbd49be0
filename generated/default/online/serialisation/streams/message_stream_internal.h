// The message stream's shared steps: the append step onto a pooled buffer and the bounded read of
// the bytes after the position. Used by the stream's topic files only.
#pragma once

#include <cstdint>
#include <span>

namespace tavo::online::serialisation::detail {

// The stream's buffer (0 for a stream without one).
uint32_t StreamBuffer(uint32_t stream);
// Sets the stream's error flag.
void FlagShortRead(uint32_t stream);

// Grows `buffer` for `count` more bytes at its size (capacity doubled from max(capacity, 1)) and
// makes the size cover them; the guest address where they go, or 0 when refused (the end past
// 2^31, no storage). The bytes themselves are the caller's to store.
uint32_t ReserveAppend(uint32_t buffer, uint32_t count);
// Appends host bytes. False when refused.
bool AppendHostBytes(uint32_t buffer, std::span<const uint8_t> bytes);
// Appends `count` guest bytes at `source` (which may lie in the buffer's own storage). False when
// refused (the source outside guest memory included).
bool AppendGuestBytes(uint32_t buffer, uint32_t source, uint32_t count);

// Copies min(count, bytes left) bytes from the position to `destination`, advancing the
// position; short reads flag the stream. True for a full read.
bool ReadBytes(uint32_t stream, uint32_t destination, uint32_t count);
// The same into host memory.
bool ReadHostBytes(uint32_t stream, std::span<uint8_t> destination);
// Moves the position over up to `count` bytes without copying them; a short skip flags the
// stream. True when all were there.
bool SkipBytes(uint32_t stream, uint32_t count);

}  // namespace tavo::online::serialisation::detail
