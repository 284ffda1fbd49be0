// The chunk helpers every geometry record reader and writer uses.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>

#include "render/resources/device_objects_api.h"
#include "resource/mesh/classes/chunk_stream_api.h"

namespace tavo::resource::mesh {

namespace crt = vdk::crt;

namespace {

// The header's fields are big-endian types, so its eight host bytes go out in file order without a
// swap. The caller must follow with exactly size payload bytes, because a reader finds the next
// header by that count alone.
void WriteHeader(uint32_t stream, uint32_t tag, uint32_t size) {
  ChunkHeader header;
  header.tag = tag;
  header.size = size;
  crt::StreamWriteFromHost(stream, &header, sizeof header);
}

}  // namespace

void WriteChunk(uint32_t stream, uint32_t tag, uint32_t payload, uint32_t size) {
  WriteHeader(stream, tag, size);
  if (size > 0) crt::StreamWrite(stream, payload, size);
}

void WriteWordChunk(uint32_t stream, uint32_t tag, uint32_t value) {
  vdk::be_u32 word;
  word = value;
  WriteHeader(stream, tag, 4);
  crt::StreamWriteFromHost(stream, &word, sizeof word);
}

void WriteClassNameChunk(uint32_t stream, const char* name) {
  // The terminator is counted, so a four-letter name is stored with size 5; ReadClassNameChunk
  // rejects a payload whose last byte is not zero.
  const uint32_t size = static_cast<uint32_t>(std::strlen(name)) + 1;
  WriteHeader(stream, kTagClassName, size);
  crt::StreamWriteFromHost(stream, name, size);
}

bool ReadChunkHeader(uint32_t stream, ChunkHeader& header) {
  return crt::StreamReadToHost(stream, &header, sizeof header) == sizeof header;
}

void SkipChunkPayload(uint32_t stream, uint32_t size) { crt::StreamSeek(stream, size); }

bool ReadWordChunk(uint32_t stream, uint32_t size, vdk::be_u32& destination) {
  const uint32_t kept = size < 4 ? size : 4;
  vdk::be_u32 word = destination;
  const uint32_t delivered = crt::StreamReadToHost(stream, &word, kept);
  // A short read changes only the bytes that arrived, as a read into the field would.
  std::memcpy(&destination, &word, delivered);
  // Leaves the stream at the next header: a size of 10 reads 4 bytes and seeks over 6.
  if (size > kept) SkipChunkPayload(stream, size - kept);
  // A 2-byte payload still changes the upper half of the big-endian field, yet the result is
  // false.
  return size == 4 && delivered == 4;
}

bool ReadClassNameChunk(uint32_t stream, uint32_t size, char (&name)[kClassNameBytes]) {
  name[0] = 0;
  if (size == 0) return false;
  // A size of 256, terminator included, still fits; 257 is skipped whole.
  if (size > kClassNameBytes) {
    SkipChunkPayload(stream, size);
    return false;
  }
  char read[kClassNameBytes];
  // Read into a local first, so that a failure leaves name empty. The size is at least 1 here,
  // which keeps size - 1 a valid index.
  if (crt::StreamReadToHost(stream, read, size) != size || read[size - 1] != 0) return false;
  std::memcpy(name, read, size);
  return true;
}

void ReadDataChunk(uint32_t stream, uint32_t size, ChunkBlock& block) {
  // Also resets whole to false, which the early return below relies on.
  FreeChunkBlock(block);
  block.size = size;
  block.address = render::resources::AllocResourceBlock(size);
  if (block.address == 0) {
    SkipChunkPayload(stream, size);
    return;
  }
  // After a short read the block stays allocated with whole false, so the caller must still free
  // it.
  block.whole = crt::StreamRead(stream, block.address, size) == size;
}

void FreeChunkBlock(ChunkBlock& block) {
  if (block.address != 0) render::resources::FreeResourceBlock(block.address);
  // The cleared address makes a second call free nothing.
  block = ChunkBlock{};
}

}  // namespace tavo::resource::mesh
