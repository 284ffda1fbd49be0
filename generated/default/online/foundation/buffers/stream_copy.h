// Generic routines over the framework's small stream interfaces, reached through the streams'
// method tables: copying a random-access stream onto the end of another in 4096-byte chunks,
// element-wise transfer, the string source (a read-only stream over a zero-terminated text,
// text/text_records.h) and the loop runner. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>

namespace tavo::online::foundation {

// A random-access data stream.
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t self)> kDataStreamGetSize;
inline constexpr vdk::guest::Method<2, void(uint32_t self)> kDataStreamClear;
inline constexpr vdk::guest::Method<3, bool(uint32_t self, uint32_t offset, uint32_t length,
                                            uint32_t buffer)>
    kDataStreamReadAt;
inline constexpr vdk::guest::Method<4, bool(uint32_t self, uint32_t offset, uint32_t length,
                                            uint32_t buffer)>
    kDataStreamWriteAt;
// A sequential byte stream: bytes read / written.
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t self, uint32_t buffer, uint32_t count)>
    kByteStreamReadBytes;
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t self, uint32_t buffer, uint32_t count)>
    kByteStreamWriteBytes;
// A stream that reads all or nothing.
inline constexpr vdk::guest::Method<1, bool(uint32_t self, uint32_t buffer, uint32_t count)>
    kExactStreamReadExact;
// A loop-driven object.
inline constexpr vdk::guest::Method<1, void(uint32_t self)> kLoopBegin;
inline constexpr vdk::guest::Method<2, void(uint32_t self)> kLoopEnd;
inline constexpr vdk::guest::Method<3, void(uint32_t self)> kLoopStep;

// The chunk CopyStreamContents moves at a time.
inline constexpr uint32_t kStreamCopyChunk = 4096;

// Appends all of `source` after the end of `destination`; false at the first failed read or
// write (the chunks written stay), or when the destination's end plus the source's size does not
// fit in 32 bits (nothing copied).
bool CopyStreamContents(uint32_t source, uint32_t destination);
// Clears the destination, then CopyStreamContents.
bool AssignStreamContents(uint32_t source, uint32_t destination);
// Element transfers of element_size x count bytes: the count when all were read, else 0 /
// bytes read or written / element_size. 0 for an element size of 0 or a product that does not
// fit in 32 bits (the stream is not called).
uint32_t StreamReadAllElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                               uint32_t stream);
uint32_t StreamReadElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                            uint32_t stream);
uint32_t StreamWriteElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                             uint32_t stream);

// Copies up to `maximum` bytes of the rest of the text to `destination` (no terminator) and
// advances the position; the bytes copied.
uint32_t StringSourceRead(uint32_t source, uint32_t destination, uint32_t maximum);
// The text's length (0 for a null text).
uint32_t StringSourceSize(uint32_t source);

// LoopBegin; LoopStep while the stop word is 0; LoopEnd.
void RunLoop(uint32_t runner);
uint32_t LoopStopWord(uint32_t runner);
bool LoopShouldRun(uint32_t runner);

}  // namespace tavo::online::foundation
