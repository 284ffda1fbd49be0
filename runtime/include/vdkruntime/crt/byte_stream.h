// Byte streams of the console's runtime library: the buffered input and output streams that
// resource records are read from and written to, with the behaviour the record code relies on:
// read n bytes and remember how many were delivered, write n bytes, seek forward from the current
// position, and the end-of-file and failed states.
//
// A stream is a 32-byte record in guest memory (the caller provides it, as the game's code keeps
// its streams in its own frames or objects). It reads from or writes to either a range of guest
// memory or a guest FILE (files/stdio.h). A read that runs out of data delivers what there is and
// sets end-of-file and failed; a failed stream delivers nothing and writes nothing until it is
// opened again. A seek to a position outside the data (before its start or past its end) fails
// the stream and leaves the position; a seek on a failed stream does nothing. A write past a
// memory stream's capacity writes what fits and sets bad.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::crt {

struct ByteStream {
  be_u32 state;     // kStream* bits
  be_u32 kind;      // kByteStreamMemory or kByteStreamFile
  be_u32 base;      // memory: the first byte; file: the guest FILE
  be_u32 size;      // memory: bytes readable (input) or the capacity (output)
  be_u32 position;  // memory: bytes read or written so far
  be_u32 mode;      // kByteStreamInput or kByteStreamOutput
  be_u64 last_count;  // bytes the last read delivered
};
VDK_RECORD_SIZE(ByteStream, 32);

inline constexpr uint32_t kByteStreamEof = 0x1;
inline constexpr uint32_t kByteStreamFail = 0x2;
inline constexpr uint32_t kByteStreamBad = 0x4;

inline constexpr uint32_t kByteStreamMemory = 1;
inline constexpr uint32_t kByteStreamFile = 2;
inline constexpr uint32_t kByteStreamInput = 1;
inline constexpr uint32_t kByteStreamOutput = 2;

// Opening sets up the record at stream and returns stream.
uint32_t OpenMemoryInputStream(uint32_t stream, uint32_t data, uint32_t size);
uint32_t OpenMemoryOutputStream(uint32_t stream, uint32_t buffer, uint32_t capacity);
// Over an open guest FILE (Fopen); the stream does not close it.
uint32_t OpenFileInputStream(uint32_t stream, uint32_t file);
uint32_t OpenFileOutputStream(uint32_t stream, uint32_t file);

// Reads up to n bytes to the guest address destination; returns the bytes delivered, which
// StreamLastCount also gives afterwards.
uint32_t StreamRead(uint32_t stream, uint32_t destination, uint32_t n);
// The same into host memory.
uint32_t StreamReadToHost(uint32_t stream, void* destination, uint32_t n);
uint64_t StreamLastCount(uint32_t stream);
// Moves the position by offset bytes from where it is.
void StreamSeek(uint32_t stream, int64_t offset);
// Writes n bytes from the guest address source (or from host memory).
void StreamWrite(uint32_t stream, uint32_t source, uint32_t n);
void StreamWriteFromHost(uint32_t stream, const void* source, uint32_t n);

bool StreamEof(uint32_t stream);
bool StreamFailed(uint32_t stream);  // failed or bad
// Memory streams: bytes read or written so far (for an output stream, the length of what it
// holds). File streams: the file's position.
uint32_t StreamPosition(uint32_t stream);

}  // namespace vdk::crt
