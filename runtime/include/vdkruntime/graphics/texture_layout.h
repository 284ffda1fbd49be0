// Texture format codes and the layout of texture memory: the texel block of each format the game
// uses, the size, pitch and place of every level, and where each block of a tiled level lies.
//
// A format code is the GPU's texture format word: bits 0 to 5 the texel kind, bits 6 and 7 the
// byte-swap mode, bit 8 set for the tiled layout, the higher bits the channel signs and swizzle
// (carried through untouched). Memory is laid out in texel blocks (1 x 1 texels for plain kinds,
// 4 x 4 for the compressed ones):
//   - a row of blocks is padded to a multiple of 32 blocks (the pitch the fetch constant holds in
//     units of 32 texels); the default pitch is that padded row, a caller may give a wider one;
//   - a tiled level also pads its height to 32 blocks, and its blocks lie in 32 x 32 block tiles
//     in the GPU's order within a tile (TiledBlockOffset); a linear level holds its rows one
//     after the other;
//   - level 0 lies at the base address; levels 1 and up lie one after the other from the mip
//     address, each starting on a 4 KB boundary. A tiled level's size is rounded up to 4 KB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <vdk/guest/bits.h>

namespace vdk::graphics {

inline constexpr Lsb0Bits<uint32_t, 0, 5> kFormatKind;
inline constexpr Lsb0Bits<uint32_t, 6, 7> kFormatEndian;
inline constexpr Lsb0Bit<uint32_t, 8> kFormatTiled;

// Texel kinds (bits 0 to 5 of a format code) the game's format codes use.
enum class TexelKind : uint8_t {
  k8 = 0x02,
  k1555 = 0x03,
  k565 = 0x04,
  k8888 = 0x06,
  k88 = 0x0A,
  k4444 = 0x0F,
  kDxt1 = 0x12,
  kDxt5 = 0x14,
  kDepth24Stencil8 = 0x16,
  kDepth24FloatStencil8 = 0x18,
};

// Format codes named by the calling code.
inline constexpr uint32_t kFormatArgb8 = 0x18280186;             // 32-bit ARGB, tiled
inline constexpr uint32_t kFormatArgb8Linear = 0x18280086;       // 32-bit ARGB, linear
inline constexpr uint32_t kFormatXrgb8 = 0x28280186;             // 32-bit XRGB, tiled
inline constexpr uint32_t kFormatXrgb8Linear = 0x28280086;       // 32-bit XRGB, linear
inline constexpr uint32_t kFormatAbgr8Linear = 0x1A200086;       // 32-bit ABGR, linear
inline constexpr uint32_t kFormatRgb565 = 0x28280144;            // 16-bit 5-6-5, tiled
inline constexpr uint32_t kFormatArgb1555 = 0x28280143;          // 16-bit 1-5-5-5, tiled
inline constexpr uint32_t kFormatDxt1 = 0x1A200152;              // 4 bits a texel, tiled
inline constexpr uint32_t kFormatDxt1Linear = 0x1A200052;        // 4 bits a texel, linear
inline constexpr uint32_t kFormatDxt5Linear = 0x1A200054;        // 8 bits a texel, linear
inline constexpr uint32_t kFormatL8Linear = 0x28000002;          // one 8-bit channel, linear
inline constexpr uint32_t kFormatSignedV8U8Linear = 0x2D20AA4A;  // two signed 8-bit channels
inline constexpr uint32_t kFormatDepth24Stencil8 = 0x2D200196;
inline constexpr uint32_t kFormatDepth24FloatStencil8 = 0x1A220158;

struct TexelBlock {
  uint32_t width;   // texels
  uint32_t height;  // texels
  uint32_t bytes;   // per block
};

// The block of the format's texel kind; nothing for a kind this layer does not know.
std::optional<TexelBlock> BlockOf(uint32_t format);

inline constexpr uint32_t kMaxTextureSize = 8192;  // texels in either direction
inline constexpr uint32_t kMaxLevels = 14;         // 8192 down to 1
inline constexpr uint32_t kTileBlocks = 32;        // blocks a tile is wide and high
inline constexpr uint32_t kPageSize = 0x1000;
// Blocks per row of blocks at most: the fetch constant keeps the pitch in 9 bits of 32 blocks.
inline constexpr uint32_t kMaxPitchBlocks = 511 * kTileBlocks;

struct LevelLayout {
  uint32_t width;        // texels
  uint32_t height;       // texels
  uint32_t blocks_wide;  // blocks that hold texels
  uint32_t blocks_high;
  uint32_t pitch;   // bytes from a row of blocks to the next (tiled: of the padded tile rows)
  uint32_t rows;    // rows of blocks in memory (the padded height of a tiled level)
  uint32_t offset;  // level 0 from the base address, the others from the mip address
  uint32_t size;    // bytes in memory
};

struct TextureLayout {
  uint32_t format = 0;
  TexelBlock block{};
  bool tiled = false;
  uint32_t levels = 0;
  uint32_t base_size = 0;  // level 0, to the next 4 KB boundary when mips follow
  uint32_t mip_size = 0;   // levels 1 and up together, 0 for one level
  std::array<LevelLayout, kMaxLevels> level{};
};

struct LayoutRequest {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 1;  // 0: the whole chain down to 1 x 1
  uint32_t format = 0;
  uint32_t pitch = 0;  // bytes per row of blocks of level 0; 0: the default pitch
};

// Why a layout was refused.
enum class LayoutError : uint8_t {
  kNone,
  kUnknownFormat,
  kBadSize,    // a side of 0 or above kMaxTextureSize
  kBadLevels,  // more levels than the chain down to 1 x 1 has
  kBadPitch,   // below the row's bytes, not a multiple of 32 blocks, or above kMaxPitchBlocks
};

// Levels of the whole chain of a width x height texture (1 for 1 x 1).
uint32_t FullChainLevels(uint32_t width, uint32_t height);

// The layout of a texture; nothing (and the reason in error, when given) for a refused request.
std::optional<TextureLayout> ComputeTextureLayout(const LayoutRequest& request,
                                                  LayoutError* error = nullptr);

// Byte offset of block (x, y) in a tiled level whose rows of blocks are pitch_blocks wide (padded
// to 32), for blocks of bytes_per_block bytes (1, 2, 4, 8 or 16): 32 x 32 block tiles in row
// order, and within a tile the GPU's interleave of 16-byte groups.
uint32_t TiledBlockOffset(uint32_t x, uint32_t y, uint32_t pitch_blocks, uint32_t bytes_per_block);

// Byte offset of block (x, y) in a level: the tiled order or plain rows at the level's pitch.
uint32_t BlockOffset(const TextureLayout& layout, uint32_t level, uint32_t x, uint32_t y);

}  // namespace vdk::graphics
