#include <vdkruntime/graphics/texture_layout.h>

namespace vdk::graphics {
namespace {

constexpr uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// log2 of the bytes of a block, for the block sizes the tile order knows.
constexpr uint32_t Log2Bytes(uint32_t bytes) {
  switch (bytes) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

std::optional<TexelBlock> BlockOf(uint32_t format) {
  switch (static_cast<TexelKind>(kFormatKind.Get(format))) {
    case TexelKind::k8:
      return TexelBlock{1, 1, 1};
    case TexelKind::k1555:
    case TexelKind::k565:
    case TexelKind::k88:
    case TexelKind::k4444:
      return TexelBlock{1, 1, 2};
    case TexelKind::k8888:
    case TexelKind::kDepth24Stencil8:
    case TexelKind::kDepth24FloatStencil8:
      return TexelBlock{1, 1, 4};
    case TexelKind::kDxt1:
      return TexelBlock{4, 4, 8};
    case TexelKind::kDxt5:
      return TexelBlock{4, 4, 16};
  }
  return std::nullopt;
}

uint32_t FullChainLevels(uint32_t width, uint32_t height) {
  uint32_t largest = width > height ? width : height;
  uint32_t levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

std::optional<TextureLayout> ComputeTextureLayout(const LayoutRequest& request,
                                                  LayoutError* error) {
  auto refuse = [error](LayoutError why) -> std::optional<TextureLayout> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  if (error != nullptr) *error = LayoutError::kNone;
  const std::optional<TexelBlock> block = BlockOf(request.format);
  if (!block) return refuse(LayoutError::kUnknownFormat);
  if (request.width == 0 || request.height == 0 || request.width > kMaxTextureSize ||
      request.height > kMaxTextureSize) {
    return refuse(LayoutError::kBadSize);
  }
  const uint32_t chain = FullChainLevels(request.width, request.height);
  const uint32_t levels = request.levels == 0 ? chain : request.levels;
  if (levels > chain) return refuse(LayoutError::kBadLevels);

  TextureLayout layout;
  layout.format = request.format;
  layout.block = *block;
  layout.tiled = kFormatTiled.Get(request.format);
  layout.levels = levels;
  const uint32_t row_unit = kTileBlocks * block->bytes;
  uint32_t mip_cursor = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    LevelLayout& level = layout.level[i];
    level.width = request.width >> i != 0 ? request.width >> i : 1;
    level.height = request.height >> i != 0 ? request.height >> i : 1;
    level.blocks_wide = (level.width + block->width - 1) / block->width;
    level.blocks_high = (level.height + block->height - 1) / block->height;
    level.pitch = AlignUp(level.blocks_wide, kTileBlocks) * block->bytes;
    if (i == 0 && request.pitch != 0) {
      if (request.pitch < level.pitch || request.pitch % row_unit != 0 ||
          request.pitch / block->bytes > kMaxPitchBlocks) {
        return refuse(LayoutError::kBadPitch);
      }
      level.pitch = request.pitch;
    }
    level.rows = layout.tiled ? AlignUp(level.blocks_high, kTileBlocks) : level.blocks_high;
    // Pitches up to kMaxPitchBlocks blocks of 16 bytes and 8192 rows keep sizes below 2^31.
    level.size = level.pitch * level.rows;
    if (layout.tiled) level.size = AlignUp(level.size, kPageSize);
    if (i == 0) {
      level.offset = 0;
      layout.base_size = level.size;
    } else {
      level.offset = mip_cursor;
      mip_cursor = AlignUp(mip_cursor + level.size, kPageSize);
      layout.mip_size = level.offset + level.size;
    }
  }
  // The mips start on the page after level 0 (the fetch constant keeps their address in pages),
  // so level 0 of a texture with mips takes its page's rest too: the mips follow base_size bytes
  // from the base address, as the pack files store them.
  if (levels > 1) layout.base_size = AlignUp(layout.base_size, kPageSize);
  return layout;
}

uint32_t TiledBlockOffset(uint32_t x, uint32_t y, uint32_t pitch_blocks, uint32_t bytes_per_block) {
  const uint32_t log_bytes = Log2Bytes(bytes_per_block);
  const uint32_t tiles_wide = AlignUp(pitch_blocks, kTileBlocks) / kTileBlocks;
  // The tile, then the block's place in the tile: 8-block groups of rows two at a time, halves of
  // 16 bytes spread over the tile's 512-byte lines, and the bank swizzle of rows 8 and 16.
  const uint32_t tile = ((x >> 5) + (y >> 5) * tiles_wide) << (log_bytes + 7);
  const uint32_t micro = ((x & 7) + ((y & 6) << 2)) << log_bytes;
  const uint32_t offset =
      tile + ((micro & ~15u) << 1) + (micro & 15) + ((y & 8) << (3 + log_bytes)) + ((y & 1) << 4);
  const uint32_t spread = ((offset & ~511u) << 3) + ((offset & 448) << 2) + (offset & 63) +
                          ((y & 16) << 7) + (((((y & 8) >> 2) + (x >> 3)) & 3) << 6);
  return spread;
}

uint32_t BlockOffset(const TextureLayout& layout, uint32_t level, uint32_t x, uint32_t y) {
  const LevelLayout& l = layout.level[level < kMaxLevels ? level : 0];
  if (!layout.tiled) return y * l.pitch + x * layout.block.bytes;
  return TiledBlockOffset(x, y, l.pitch / layout.block.bytes, layout.block.bytes);
}

}  // namespace vdk::graphics
