// The input of the mesh fuzz targets read as the values a planted record needs: counts and indices
// mostly in range and sometimes past it, negative or far out, coordinates on a grid or awkward
// floats (NaN, infinities, extremes, a denormal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavo::fuzz {

// The awkward coordinates a byte of 0xF8 and above stands for.
inline constexpr uint32_t kAwkwardFloats[8] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x7F7FFFFF,
                                               0x80000000, 0x00000001, 0xFF7FFFFF, 0x3F800001};

// The input as a stream of bytes; 0 once it is used up.
class MeshInput {
 public:
  MeshInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Half() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
  // A count: mostly at most `most`, sometimes with the top bit set or all ones.
  uint16_t Count(uint16_t most) {
    const uint8_t b = Byte();
    if (b == 0xFF) return 0x8000;
    if (b == 0xFE) return 0xFFFF;
    return static_cast<uint16_t>(b % (most + 1));
  }
  // An index into count records: mostly inside, sometimes just past, negative or far out.
  uint16_t Index(int64_t count) {
    const uint8_t b = Byte();
    if (b < 0xF0) return static_cast<uint16_t>(count > 0 ? b % count : b);
    static constexpr uint16_t kOutside[] = {0, 0xFFFF, 0x7FFF, 0x8000, 0x0100, 0x00FF, 1, 0x8080};
    return b < 0xF8 ? static_cast<uint16_t>(count + (b & 7)) : kOutside[b & 7];
  }
  // A coordinate on a grid of 1/steps, or one of the awkward values.
  float Coordinate(float steps, const uint32_t (&awkward)[8] = kAwkwardFloats) {
    const uint8_t b = Byte();
    if (b >= 0xF8) {
      float f;
      std::memcpy(&f, &awkward[b & 7], 4);
      return f;
    }
    return static_cast<float>(static_cast<int8_t>(b)) / steps;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace tavo::fuzz
