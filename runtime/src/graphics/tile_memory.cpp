#include "vdkruntime/graphics/tile_memory.h"

#include <algorithm>

namespace vdk::graphics {

namespace {
constexpr uint32_t kPixelsPerTile = kTileWidth * kTileHeight;
}  // namespace

TileMemory::TileMemory() : pixels_(size_t{kTileCount} * kPixelsPerTile, 0) {}

uint64_t TileMemory::IndexOf(uint32_t tile_base, uint32_t width, uint32_t x, uint32_t y) {
  const uint64_t tiles_wide = (uint64_t{width} + kTileWidth - 1) / kTileWidth;
  const uint64_t tile = tile_base + (y / kTileHeight) * tiles_wide + x / kTileWidth;
  if (tile >= kTileCount) return kNone;
  return tile * kPixelsPerTile + (y % kTileHeight) * kTileWidth + x % kTileWidth;
}

void TileMemory::Fill(uint32_t tile_base, uint32_t width, uint32_t height, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, uint32_t value, uint32_t keep_mask) {
  const auto left = static_cast<uint32_t>(std::max<int64_t>(x1, 0));
  const auto top = static_cast<uint32_t>(std::max<int64_t>(y1, 0));
  const auto right = static_cast<uint32_t>(std::clamp<int64_t>(x2, 0, width));
  const auto bottom = static_cast<uint32_t>(std::clamp<int64_t>(y2, 0, height));
  const uint32_t change = ~keep_mask;
  for (uint32_t y = top; y < bottom; ++y) {
    // One run per tile the row crosses: the pixels of a tile row lie together.
    for (uint32_t x = left; x < right;) {
      const uint32_t run_end = std::min(right, (x / kTileWidth + 1) * kTileWidth);
      const uint64_t index = IndexOf(tile_base, width, x, y);
      if (index == kNone) break;  // the rest of the row lies in later tiles
      uint32_t* run = pixels_.data() + index;
      const uint32_t count = run_end - x;
      if (keep_mask == 0) {
        std::fill(run, run + count, value);
      } else {
        for (uint32_t i = 0; i < count; ++i)
          run[i] = (run[i] & keep_mask) | (value & change);
      }
      x = run_end;
    }
  }
}

uint32_t TileMemory::Read(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x,
                          uint32_t y) const {
  if (x >= width || y >= height) return 0;
  const uint64_t index = IndexOf(tile_base, width, x, y);
  return index == kNone ? 0 : pixels_[index];
}

void TileMemory::ReadRow(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x,
                         uint32_t y, uint32_t count, uint32_t* out) const {
  std::fill(out, out + count, 0u);
  if (y >= height || x >= width) return;
  const uint32_t right = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x} + count, width));
  for (uint32_t at = x; at < right;) {
    const uint32_t run_end = std::min(right, (at / kTileWidth + 1) * kTileWidth);
    const uint64_t index = IndexOf(tile_base, width, at, y);
    if (index == kNone) return;
    std::copy_n(pixels_.data() + index, run_end - at, out + (at - x));
    at = run_end;
  }
}

}  // namespace vdk::graphics
