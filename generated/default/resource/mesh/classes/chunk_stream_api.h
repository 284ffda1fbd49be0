// The tagged-chunk stream that geometry resources are stored in: an 8-byte header (tag, payload
// size, both big-endian) before each payload, no alignment, count or end marker. A class's record
// is its class-name chunk, its base class's record, then its own chunks.
//
// The helpers here keep every reader inside its destinations whatever the headers say: a scalar
// chunk stores at most its 4-byte field and skips the rest, a class name longer than its buffer is
// skipped and matches nothing, and a data chunk reports whether its whole payload arrived, so a
// reader builds its level only from complete data.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::resource::mesh {

// Tags by value. A tag packs its four characters first character lowest; the word is stored
// big-endian, so the file holds the characters last first ("salc" in a file is the tag `clas`).
inline constexpr uint32_t kTagClassName = 0x73616C63;         // `clas`
inline constexpr uint32_t kTagVertexCount = 0x7876626E;       // `nbvx`
inline constexpr uint32_t kTagFaceCount = 0x6166626E;         // `nbfa`
inline constexpr uint32_t kTagVertexData = 0x66626576;        // `vebf`
inline constexpr uint32_t kTagIndexData = 0x6662696E;         // `nibf`
inline constexpr uint32_t kTagVertexCopy = 0x76626461;        // `adbv`: loaded vertices
inline constexpr uint32_t kTagSkinnedPositions = 0x64656461;  // `aded`: 12 bytes per vertex
inline constexpr uint32_t kTagTopology = 0x63736564;          // `desc`: topology chunks follow
inline constexpr uint32_t kTagFaceRecordSize = 0x61666973;    // `sifa`
inline constexpr uint32_t kTagEdgeRecordSize = 0x64656973;    // `sied`
inline constexpr uint32_t kTagEdgeRecords = 0x61646465;       // `edda`
inline constexpr uint32_t kTagFaceRecords = 0x61646166;       // `fada`
inline constexpr uint32_t kTagShadowIndexBytes = 0x62696973;  // `siib`
inline constexpr uint32_t kTagTargetCount = 0x6F6D626E;       // `nbmo`
inline constexpr uint32_t kTagTargetParameter = 0x6F6D6973;   // `simo`
inline constexpr uint32_t kTagTargetData = 0x61646F6D;        // `moda`

struct ChunkHeader {
  vdk::be_u32 tag;
  vdk::be_u32 size;  // payload bytes after the header
};
VDK_RECORD_SIZE(ChunkHeader, 8);

// The class-name buffer of every reader, terminator included.
inline constexpr uint32_t kClassNameBytes = 256;

// ---- Writing (stream errors are not reported)

// The header, then size payload bytes from the guest address payload (nothing when size is 0).
void WriteChunk(uint32_t stream, uint32_t tag, uint32_t payload, uint32_t size);
// A 4-byte chunk holding value big-endian.
void WriteWordChunk(uint32_t stream, uint32_t tag, uint32_t value);
// A class-name chunk: the name and its terminating zero.
void WriteClassNameChunk(uint32_t stream, const char* name);

// ---- Reading

// True when all 8 header bytes arrived.
bool ReadChunkHeader(uint32_t stream, ChunkHeader& header);
// Seeks forward over size payload bytes.
void SkipChunkPayload(uint32_t stream, uint32_t size);
// Reads min(size, 4) payload bytes into the 4 bytes at destination (a field of a guest record or
// a host word) and skips the rest; true when the payload was 4 bytes and all of them arrived.
bool ReadWordChunk(uint32_t stream, uint32_t size, vdk::be_u32& destination);
// Reads a class name into name (kClassNameBytes); a name that does not fit, or that arrives cut
// short or without its terminator, is skipped and leaves name empty. True when name holds it.
bool ReadClassNameChunk(uint32_t stream, uint32_t size, char (&name)[kClassNameBytes]);

// A data chunk's payload in a resource block.
struct ChunkBlock {
  uint32_t address = 0;  // resource block, 0 when none
  uint32_t size = 0;     // payload size from the header
  bool whole = false;    // every payload byte arrived
};
// Reads the payload into a new resource block; a block this one held before is freed first. When
// no block can be had the payload is skipped and the block stays empty (address 0, size kept).
void ReadDataChunk(uint32_t stream, uint32_t size, ChunkBlock& block);
// Frees the block (when it holds one) and empties it.
void FreeChunkBlock(ChunkBlock& block);

}  // namespace tavo::resource::mesh
