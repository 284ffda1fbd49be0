// The console's texture and surface format codes the game uses, and what the layer knows of each:
// the low six bits name the pixel layout, bit 8 marks the tiled form of the same layout (the layer
// keeps the data of both forms as rows, so tiling changes nothing it computes).
#pragma once

#include <cstdint>

namespace vdk::graphics {

namespace format {
inline constexpr uint32_t kArgb8 = 0x18280186;
inline constexpr uint32_t kArgb8Linear = 0x18280086;
inline constexpr uint32_t kXrgb8 = 0x28280186;
inline constexpr uint32_t kXrgb8Linear = 0x28280086;
inline constexpr uint32_t kAbgr8Linear = 0x1A200086;
inline constexpr uint32_t kRgb565 = 0x28280144;
inline constexpr uint32_t kXrgb1555 = 0x28280143;
inline constexpr uint32_t kDxt1 = 0x1A200052;
inline constexpr uint32_t kDxt1Tiled = 0x1A200152;
inline constexpr uint32_t kDxt5 = 0x1A200054;
inline constexpr uint32_t kL8Linear = 0x28000002;
inline constexpr uint32_t kD24S8 = 0x2D200196;
inline constexpr uint32_t kD24FS8 = 0x1A220158;
}  // namespace format

struct FormatInfo {
  uint32_t layout;       // the low six bits of the code
  uint32_t block_width;  // pixels a block spans (4 for the compressed forms, else 1)
  uint32_t block_height;
  uint32_t block_bytes;  // bytes per block (per pixel when the block is one pixel)
  bool depth;            // a depth-stencil format
};

// What the layer knows of a format code; false for a code it does not serve (no texture or
// surface is made of it, and the device's format check refuses it).
bool DescribeFormat(uint32_t code, FormatInfo* info);

// Bytes of one row of blocks of a level `width` pixels wide, and the number of block rows of a
// level `height` pixels high; false when the format is unknown or the size overflows 32 bits.
bool LevelRowBytes(uint32_t code, uint32_t width, uint32_t* bytes);
bool LevelBlockRows(uint32_t code, uint32_t height, uint32_t* rows);

}  // namespace vdk::graphics
