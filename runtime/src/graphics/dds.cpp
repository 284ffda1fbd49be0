// DDS texture files (vdkruntime/graphics/dds.h).
#include <cstring>

#include <vdkruntime/graphics/dds.h>

namespace vdk::graphics {
namespace {

// Header fields, by byte offset in the file (little-endian words).
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
// Offsets count from the start of the file, so they include the four magic bytes: the 124-byte
// header runs from 4 to 127, and its 32-byte pixel format from 76 to 107.
constexpr uint32_t kOffsetHeaderSize = 4;
constexpr uint32_t kOffsetFlags = 8;
constexpr uint32_t kOffsetHeight = 12;
constexpr uint32_t kOffsetWidth = 16;
constexpr uint32_t kOffsetDepth = 24;
constexpr uint32_t kOffsetLevelCount = 28;
constexpr uint32_t kOffsetFormatSize = 76;
constexpr uint32_t kOffsetFormatFlags = 80;
constexpr uint32_t kOffsetFourCc = 84;
constexpr uint32_t kOffsetBitCount = 88;
constexpr uint32_t kOffsetRedMask = 92;
constexpr uint32_t kOffsetGreenMask = 96;
constexpr uint32_t kOffsetBlueMask = 100;
constexpr uint32_t kOffsetAlphaMask = 104;
constexpr uint32_t kOffsetCaps2 = 112;

// The two size fields must hold exactly these values, or ParseDds reports a bad header.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFormatSize = 32;
constexpr uint32_t kFlagLevelCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kFormatAlpha = 0x1;
constexpr uint32_t kFormatFourCc = 0x4;
constexpr uint32_t kFormatRgb = 0x40;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;

// The parameter takes exactly four characters and the terminator, so a literal of another length
// does not compile. The first character lands in the lowest byte, as Little32 reads it: "DXT1"
// becomes 0x31545844.
constexpr uint32_t FourCc(const char (&code)[5]) {
  return uint32_t{static_cast<uint8_t>(code[0])} | uint32_t{static_cast<uint8_t>(code[1])} << 8 |
         uint32_t{static_cast<uint8_t>(code[2])} << 16 |
         uint32_t{static_cast<uint8_t>(code[3])} << 24;
}

// Does no bounds check: ParseDds makes sure the whole header is there before the first call.
// Building the word from bytes makes it independent of the host's byte order and alignment.
uint32_t Little32(std::span<const uint8_t> file, uint32_t offset) {
  return uint32_t{file[offset]} | uint32_t{file[offset + 1]} << 8 |
         uint32_t{file[offset + 2]} << 16 | uint32_t{file[offset + 3]} << 24;
}

std::optional<DdsImage> Refuse(DdsError reason, DdsError* error) {
  if (error != nullptr) *error = reason;
  return std::nullopt;
}

// A four-character code takes precedence over the RGB fields. Without one, only 32-bit texels with
// red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7 are accepted, which lie in the file as
// blue, green, red, then alpha or filler.
std::optional<DdsKind> KindOf(std::span<const uint8_t> file) {
  const uint32_t flags = Little32(file, kOffsetFormatFlags);
  if ((flags & kFormatFourCc) != 0) {
    const uint32_t code = Little32(file, kOffsetFourCc);
    if (code == FourCc("DXT1")) return DdsKind::kDxt1;
    if (code == FourCc("DXT5")) return DdsKind::kDxt5;
    return std::nullopt;  // other codes, the extended header ("DX10") among them
  }
  if ((flags & kFormatRgb) == 0 || Little32(file, kOffsetBitCount) != 32) return std::nullopt;
  if (Little32(file, kOffsetRedMask) != 0x00FF0000 ||
      Little32(file, kOffsetGreenMask) != 0x0000FF00 ||
      Little32(file, kOffsetBlueMask) != 0x000000FF) {
    return std::nullopt;
  }
  // The alpha mask counts only when the alpha flag is set; without the flag the top byte is
  // treated as filler, whatever the mask says.
  const bool alpha = (flags & kFormatAlpha) != 0;
  if (alpha && Little32(file, kOffsetAlphaMask) != 0xFF000000) return std::nullopt;
  return alpha ? DdsKind::kArgb8 : DdsKind::kXrgb8;
}

bool Compressed(DdsKind kind) {
  return kind == DdsKind::kDxt1 || kind == DdsKind::kDxt5;
}

// Bytes of one block: 4 x 4 texels for the DXT kinds, a single texel for the others.
uint32_t BlockBytes(DdsKind kind) {
  switch (kind) {
    case DdsKind::kDxt1:
      return 8;
    case DdsKind::kDxt5:
      return 16;
    case DdsKind::kArgb8:
    case DdsKind::kXrgb8:
      return 4;
  }
  return 4;
}

}  // namespace

// Checks run from the file's length inwards, and the first failure decides the error. The result
// holds only sizes and offsets, no pixels, so the caller must keep the file's bytes for
// CopyDdsLevel.
std::optional<DdsImage> ParseDds(std::span<const uint8_t> file, DdsError* error) {
  if (error != nullptr) *error = DdsError::kNone;
  if (file.size() < kDdsHeaderBytes) return Refuse(DdsError::kTooShort, error);
  if (Little32(file, 0) != kMagic) return Refuse(DdsError::kBadMagic, error);
  if (Little32(file, kOffsetHeaderSize) != kHeaderSize ||
      Little32(file, kOffsetFormatSize) != kFormatSize) {
    return Refuse(DdsError::kBadHeader, error);
  }
  const uint32_t flags = Little32(file, kOffsetFlags);
  const uint32_t caps2 = Little32(file, kOffsetCaps2);
  // Cube maps and volumes are refused. A depth field of 0 or 1 still counts as a flat texture.
  if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) != 0 ||
      ((flags & kFlagDepth) != 0 && Little32(file, kOffsetDepth) > 1)) {
    return Refuse(DdsError::kUnsupported, error);
  }
  const std::optional<DdsKind> kind = KindOf(file);
  if (!kind) return Refuse(DdsError::kUnsupported, error);

  DdsImage image;
  image.kind = *kind;
  image.width = Little32(file, kOffsetWidth);
  image.height = Little32(file, kOffsetHeight);
  if (image.width == 0 || image.height == 0 || image.width > kMaxTextureSize ||
      image.height > kMaxTextureSize) {
    return Refuse(DdsError::kBadSize, error);
  }
  const uint32_t count = Little32(file, kOffsetLevelCount);
  // A missing flag or a count of 0 both mean a single level.
  image.levels = ((flags & kFlagLevelCount) != 0 && count != 0) ? count : 1;
  // This limit also bounds the loop below, which uses the level number as an index and as a shift.
  if (image.levels > FullChainLevels(image.width, image.height)) {
    return Refuse(DdsError::kBadLevels, error);
  }

  const uint32_t block_side = Compressed(image.kind) ? 4 : 1;
  const uint32_t block_bytes = BlockBytes(image.kind);
  // Sizes are at most 8192 x 8192 x 4 bytes a level and 14 levels: 64 bits hold every sum.
  uint64_t offset = kDdsHeaderBytes;
  // Levels lie back to back, largest first, with partial blocks rounded up. A DXT1 image of 10 x 6
  // has 3 x 2 blocks: row_bytes 24, rows 2, size 48. Its next level, 5 x 3, has 2 x 1 blocks and
  // takes 16 bytes. A side that would shift to 0 stays 1. Bytes after the last level are ignored.
  for (uint32_t k = 0; k < image.levels; ++k) {
    DdsLevel& level = image.level[k];
    level.width = image.width >> k != 0 ? image.width >> k : 1;
    level.height = image.height >> k != 0 ? image.height >> k : 1;
    level.row_bytes = (level.width + block_side - 1) / block_side * block_bytes;
    level.rows = (level.height + block_side - 1) / block_side;
    level.size = level.row_bytes * level.rows;
    if (offset + level.size > file.size()) return Refuse(DdsError::kTruncated, error);
    level.offset = static_cast<uint32_t>(offset);
    offset += level.size;
  }
  return image;
}

uint32_t DdsTextureFormat(DdsKind kind) {
  switch (kind) {
    case DdsKind::kDxt1:
      return kFormatDxt1Linear;
    case DdsKind::kDxt5:
      return kFormatDxt5Linear;
    case DdsKind::kArgb8:
      return kFormatArgb8Linear;
    case DdsKind::kXrgb8:
      return kFormatXrgb8Linear;
  }
  return kFormatArgb8Linear;
}

// Copies one level row by row, reversing the bytes of each word from little-endian to big-endian.
// It returns false before writing anything if the level, the pitch or either span does not fit.
// Bytes between row_bytes and the pitch are left as they were.
bool CopyDdsLevel(const DdsImage& image, uint32_t level, std::span<const uint8_t> file,
                  std::span<uint8_t> destination, uint32_t pitch) {
  if (level >= image.levels || level >= kMaxLevels) return false;
  const DdsLevel& source = image.level[level];
  if (pitch < source.row_bytes) return false;
  // Checked again because the span passed here need not be the one that was parsed. The size is
  // compared with what remains after the offset, so nothing wraps.
  if (source.offset > file.size() || source.size > file.size() - source.offset) return false;
  // The last row needs only its own bytes, not a whole pitch.
  const uint64_t needed = uint64_t{pitch} * (source.rows - 1) + source.row_bytes;
  if (needed > destination.size()) return false;

  // DXT blocks are 16-bit words in memory, texels 32-bit words.
  const uint32_t word = Compressed(image.kind) ? 2 : 4;
  for (uint32_t row = 0; row < source.rows; ++row) {
    const uint8_t* from = file.data() + source.offset + size_t{row} * source.row_bytes;
    uint8_t* to = destination.data() + size_t{row} * pitch;
    // Never runs past the row: row_bytes is a multiple of 8 or 16 for DXT and of 4 for texels, so
    // the word size divides it.
    for (uint32_t i = 0; i < source.row_bytes; i += word) {
      // A DXT word 00 F8 becomes F8 00; a texel stored as B G R A becomes A R G B.
      for (uint32_t b = 0; b < word; ++b)
        to[i + b] = from[i + word - 1 - b];
    }
  }
  return true;
}

}  // namespace vdk::graphics
