// The hashes a recorded draw carries (RecordedDraw::vertex_hash and index_hash), computed from
// host bytes, so that a tool that wrote a mesh's data can name the draws that will read it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vdk::graphics {

// The hash of size bytes in guest byte order, as a draw records the index bytes it reads (and
// each bound stream's vertex bytes before they are combined); 0 for no bytes.
uint64_t HashDrawBytes(const uint8_t* bytes, uint32_t size);

// A draw's vertex hash from the hashes of its bound streams' bytes, in stream order.
uint64_t CombineStreamHashes(const uint64_t* stream_hashes, size_t streams);

}  // namespace vdk::graphics
