// DDS files for tests, built at the header's documented byte offsets (little-endian words):
// magic "DDS ", header size 124 at +4, flags +8 (0x20000: a level count), height +12, width +16,
// depth +24, level count +28, pixel-format size 32 at +76, its flags +80 (0x4: a four-character
// code, 0x40: 32-bit colour, 0x1: with alpha), code +84, bit count +88, masks +92..+104, caps2
// +112.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo::test {

inline void PutLittle32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  for (int b = 0; b < 4; ++b)
    file[offset + b] = static_cast<uint8_t>(value >> (8 * b));
}

// The 128 header bytes of a file of four-character code `code` (levels 0: no count flag).
inline std::vector<uint8_t> DdsHeader(uint32_t width, uint32_t height, const char* code,
                                      uint32_t levels = 0) {
  std::vector<uint8_t> file(128, 0);
  file[0] = 'D';
  file[1] = 'D';
  file[2] = 'S';
  file[3] = ' ';
  PutLittle32(file, 4, 124);
  PutLittle32(file, 8, 0x1007 | (levels != 0 ? 0x20000 : 0));
  PutLittle32(file, 12, height);
  PutLittle32(file, 16, width);
  PutLittle32(file, 28, levels);
  PutLittle32(file, 76, 32);
  PutLittle32(file, 80, 0x4);
  for (int b = 0; b < 4; ++b)
    file[84 + b] = static_cast<uint8_t>(code[b]);
  return file;
}

// The header of a 32-bit colour file (masks 0x00FF0000, 0x0000FF00, 0x000000FF, and 0xFF000000
// with alpha).
inline std::vector<uint8_t> DdsRgb32Header(uint32_t width, uint32_t height, bool alpha,
                                           uint32_t levels = 0) {
  std::vector<uint8_t> file = DdsHeader(width, height, "\0\0\0\0", levels);
  PutLittle32(file, 80, alpha ? 0x41 : 0x40);
  PutLittle32(file, 88, 32);
  PutLittle32(file, 92, 0x00FF0000);
  PutLittle32(file, 96, 0x0000FF00);
  PutLittle32(file, 100, 0x000000FF);
  PutLittle32(file, 104, alpha ? 0xFF000000 : 0);
  return file;
}

// Appends count bytes 0, 1, 2 ... (wrapping at 256).
inline void AppendCounting(std::vector<uint8_t>& file, size_t count) {
  for (size_t i = 0; i < count; ++i)
    file.push_back(static_cast<uint8_t>(i));
}

}  // namespace tavo::test
