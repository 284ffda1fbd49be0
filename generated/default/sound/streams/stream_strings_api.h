// The stream string codec: a 32-bit length and that many bytes, no terminator.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::streams {

// (stream, destination SoundString): replaces the destination's text with the string read. A
// length the stream cannot hold or the allocator refuses leaves the destination empty and marks
// the stream failed.
inline constexpr vdk::guest::Entry<0x82161490, void(uint32_t stream, uint32_t destination)>
    kStreamReadString;
// (stream, zero-terminated text or 0): the length, then the bytes. Not the online framework's
// writer of the same name, whose wire form differs.
inline constexpr vdk::guest::Entry<0x82162AC0, void(uint32_t stream, uint32_t text)>
    kStreamWriteCString;
// (stream, source SoundString): the same wire form for the string's text.
inline constexpr vdk::guest::Entry<0x821657A8, void(uint32_t stream, uint32_t string)>
    kStreamWriteString;

// The longest text a stream string may carry; longer lengths are refused as corrupt.
inline constexpr uint32_t kMaxStreamStringLength = 16u << 20;

}  // namespace tavo::sound::streams
