// Tagged-chunk streams built by hand: an 8-byte header (tag, payload size, both big-endian) before
// each payload. A tag packs its four characters first character lowest, so the file holds them
// last first: `clas` is the word 0x73616C63, stored as "salc".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::test::game_data {

// Tags of the render mesh's record.
inline constexpr uint32_t kChunkClassName = 0x73616C63;    // `clas`
inline constexpr uint32_t kChunkVertexCount = 0x7876626E;  // `nbvx`
inline constexpr uint32_t kChunkFaceCount = 0x6166626E;    // `nbfa`
inline constexpr uint32_t kChunkVertexData = 0x66626576;   // `vebf`
inline constexpr uint32_t kChunkIndexData = 0x6662696E;    // `nibf`

class ChunkBuilder {
 public:
  ChunkBuilder& Header(uint32_t tag, uint32_t size) {
    Word(tag);
    return Word(size);
  }
  ChunkBuilder& Chunk(uint32_t tag, const std::vector<uint8_t>& payload) {
    Header(tag, static_cast<uint32_t>(payload.size()));
    return Raw(payload);
  }
  ChunkBuilder& WordChunk(uint32_t tag, uint32_t value) {
    Header(tag, 4);
    return Word(value);
  }
  // A class name and its terminator.
  ChunkBuilder& Name(const std::string& name) {
    std::vector<uint8_t> payload(name.begin(), name.end());
    payload.push_back(0);
    return Chunk(kChunkClassName, payload);
  }
  ChunkBuilder& Word(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
    return *this;
  }
  ChunkBuilder& Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Big-endian 16-bit indices, as an index chunk holds them.
inline std::vector<uint8_t> Indices16(const std::vector<uint16_t>& indices) {
  std::vector<uint8_t> bytes;
  for (const uint16_t i : indices) {
    bytes.push_back(static_cast<uint8_t>(i >> 8));
    bytes.push_back(static_cast<uint8_t>(i));
  }
  return bytes;
}
// count bytes counting up from first.
inline std::vector<uint8_t> Pattern(uint32_t count, uint8_t first = 1) {
  std::vector<uint8_t> bytes(count);
  for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

}  // namespace tavo::test::game_data
