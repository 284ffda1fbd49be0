// DDS texture files: the header checked and turned into a description of the levels, and the
// texel blocks of a level copied into texture memory in the console's byte order.
//
// Accepted: 2D textures of DXT1 or DXT5 blocks (four-character codes), and 32-bit uncompressed
// colour with the masks 0x00FF0000, 0x0000FF00, 0x000000FF (and 0xFF000000 for alpha), sizes 1 to
// kMaxTextureSize, a level count up to the whole chain (no count flag or a count of 0: one
// level). Refused: cube maps, volumes, the extended header, every other pixel format, and a file
// shorter than its levels. Bytes after the last level are ignored. Everything here works on host
// bytes, so it is fuzzed as it is.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vdkruntime/graphics/texture_layout.h"

namespace vdk::graphics {

inline constexpr uint32_t kDdsHeaderBytes = 128;  // magic and the 124-byte header

enum class DdsKind : uint8_t {
  kDxt1,
  kDxt5,
  kArgb8,  // 32-bit with alpha
  kXrgb8,  // 32-bit, the fourth byte unused
};

enum class DdsError : uint8_t {
  kNone,
  kTooShort,     // fewer than kDdsHeaderBytes bytes
  kBadMagic,     // not "DDS "
  kBadHeader,    // header or pixel-format sizes wrong
  kUnsupported,  // a cube map, volume, extended header or other pixel format
  kBadSize,      // a side of 0 or above kMaxTextureSize
  kBadLevels,    // more levels than the chain down to 1 x 1 has
  kTruncated,    // the file ends before its last level
};

struct DdsLevel {
  uint32_t width;      // texels
  uint32_t height;     // texels
  uint32_t row_bytes;  // bytes of one row of blocks in the file
  uint32_t rows;       // rows of blocks
  uint32_t offset;     // in the file
  uint32_t size;       // row_bytes x rows
};

struct DdsImage {
  DdsKind kind = DdsKind::kDxt1;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t levels = 0;
  std::array<DdsLevel, kMaxLevels> level{};
};

std::optional<DdsImage> ParseDds(std::span<const uint8_t> file, DdsError* error = nullptr);

// The linear texture format a file's levels are loaded as (kFormatDxt1Linear, kFormatDxt5Linear,
// kFormatArgb8Linear, kFormatXrgb8Linear).
uint32_t DdsTextureFormat(DdsKind kind);

// Copies level `level` of a parsed file into destination, rows of blocks `pitch` bytes apart,
// turning the file's little-endian words into the format's memory order (16-bit words of DXT
// blocks and 32-bit texels byte-swapped). False, with nothing written, for a level the image does
// not have, a pitch below the level's row or a destination too small for its rows.
bool CopyDdsLevel(const DdsImage& image, uint32_t level, std::span<const uint8_t> file,
                  std::span<uint8_t> destination, uint32_t pitch);

}  // namespace vdk::graphics
