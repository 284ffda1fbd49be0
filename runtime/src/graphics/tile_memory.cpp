/*
 * Keeps a memory of 32-bit pixels split into tiles, where a surface is a first tile and a width. A
 * tile is either uniform, with its one value in tile_value_ and its entries in pixels_ possibly
 * out of date, or held pixel by pixel with a stamp from a rising counter. Fill sets whole tiles by
 * value where it can, and other writes go through Touch first. Readers check the uniform flag
 * before they use pixels_, and Contents condenses an area to one word per tile.
 */
#include "vdkruntime/graphics/tile_memory.h"

#include <algorithm>

namespace vdk::graphics {

namespace {
constexpr uint32_t kPixelsPerTile = kTileWidth * kTileHeight;
}  // namespace

// Tiles start out held pixel by pixel, all zero and with stamp 0.
TileMemory::TileMemory()
    : pixels_(size_t{kTileCount} * kPixelsPerTile, 0),
      tile_value_(kTileCount, 0),
      tile_uniform_(kTileCount, 0),
      tile_stamp_(kTileCount, 0) {}

// A surface's width is rounded up to whole tiles, and the pixels of one tile lie together: x =
// kTileWidth + 3 in row 0 is pixel 3 of tile tile_base + 1. The tile number is formed in 64 bits,
// so a large base ends in kNone instead of wrapping. x is not checked against the width; callers
// do that.
uint64_t TileMemory::IndexOf(uint32_t tile_base, uint32_t width, uint32_t x, uint32_t y) {
  const uint64_t tiles_wide = (uint64_t{width} + kTileWidth - 1) / kTileWidth;
  const uint64_t tile = tile_base + (y / kTileHeight) * tiles_wide + x / kTileWidth;
  if (tile >= kTileCount) return kNone;
  return tile * kPixelsPerTile + (y % kTileHeight) * kTileWidth + x % kTileWidth;
}

// Cuts a row at tile borders, because pixels are consecutive in pixels_ only within a tile. From x
// = kTileWidth - 2 to right = kTileWidth + 3, fn gets runs of 2 and 3 pixels. Each call passes the
// tile, the index of the run's first pixel, its length and its x.
template <typename Fn>
void TileMemory::ForEachRun(uint32_t tile_base, uint32_t width, uint32_t x, uint32_t right,
                            uint32_t y, Fn&& fn) {
  while (x < right) {
    const uint32_t run_end = std::min(right, (x / kTileWidth + 1) * kTileWidth);
    const uint64_t index = IndexOf(tile_base, width, x, y);
    if (index == kNone) return;  // the rest of the row lies in later tiles
    fn(index / kPixelsPerTile, index, run_end - x, x);
    x = run_end;
  }
}

// Spreads a uniform tile's value over its pixels, which must happen before a part of them changes.
void TileMemory::Materialize(uint64_t tile) {
  if (tile_uniform_[tile] == 0) return;
  std::fill_n(pixels_.data() + tile * kPixelsPerTile, kPixelsPerTile, tile_value_[tile]);
  tile_uniform_[tile] = 0;
}

// Must come before any write to a tile's pixels: a flag left set would hide the new pixels behind
// the old value. Each call gives a new stamp, even if the pixels end up the same.
void TileMemory::Touch(uint64_t tile) {
  Materialize(tile);
  tile_stamp_[tile] = ++stamp_;
}

void TileMemory::Fill(uint32_t tile_base, uint32_t width, uint32_t height, int32_t x1, int32_t y1,
                      int32_t x2, int32_t y2, uint32_t value, uint32_t keep_mask) {
  // Clamping to the surface also turns negative or reversed corners into an empty area, for which
  // the loops do nothing.
  const auto left = static_cast<uint32_t>(std::clamp<int64_t>(x1, 0, width));
  const auto top = static_cast<uint32_t>(std::clamp<int64_t>(y1, 0, height));
  const auto right = static_cast<uint32_t>(std::clamp<int64_t>(x2, 0, width));
  const auto bottom = static_cast<uint32_t>(std::clamp<int64_t>(y2, 0, height));
  const uint32_t change = ~keep_mask;
  // Bits set in keep_mask survive. With keep_mask 0xFF, value 0x11223344 over 0xAABBCCDD gives
  // 0x112233DD.
  const auto merge = [&](uint32_t old) { return (old & keep_mask) | (value & change); };
  uint32_t y = top;
  while (y < bottom) {
    // Rows of tiles the fill covers from their first to their last row take the value whole.
    if (y % kTileHeight == 0 && bottom - y >= kTileHeight) {
      ForEachRun(tile_base, width, left, right, y,
                 [&](uint64_t tile, uint64_t first, uint32_t count, uint32_t) {
                   if (count == kTileWidth) {
                     // A whole tile ends up with one value if it had one before, or if nothing of
                     // its old pixels is kept. In the second case the old value drops out of the
                     // merge, so 0 can stand in for it.
                     const bool uniform = tile_uniform_[tile] != 0 || keep_mask == 0;
                     if (uniform) {
                       const uint32_t merged =
                           merge(tile_uniform_[tile] != 0 ? tile_value_[tile] : 0);
                       tile_value_[tile] = merged;
                       tile_uniform_[tile] = 1;
                       return;
                     }
                   }
                   // Taken for a run narrower than a tile, and for a full tile of mixed pixels of
                   // which some bits are kept.
                   Touch(tile);
                   for (uint32_t row = 0; row < kTileHeight; ++row) {
                     uint32_t* run = pixels_.data() + first + row * kTileWidth;
                     for (uint32_t i = 0; i < count; ++i)
                       run[i] = merge(run[i]);
                   }
                 });
      y += kTileHeight;
      continue;
    }
    // Rows of a band of tiles that is covered only in part go one at a time.
    ForEachRun(tile_base, width, left, right, y,
               [&](uint64_t tile, uint64_t first, uint32_t count, uint32_t) {
                 Touch(tile);
                 uint32_t* run = pixels_.data() + first;
                 for (uint32_t i = 0; i < count; ++i)
                   run[i] = merge(run[i]);
               });
    ++y;
  }
}

// Works in whole tiles, so a write elsewhere in a tile the area touches changes its word too.
void TileMemory::Contents(uint32_t tile_base, uint32_t width, uint32_t height, int32_t x1,
                          int32_t y1, int32_t x2, int32_t y2, std::vector<uint64_t>* out) const {
  out->clear();
  const auto left = static_cast<uint32_t>(std::clamp<int64_t>(x1, 0, width));
  const auto top = static_cast<uint32_t>(std::clamp<int64_t>(y1, 0, height));
  const auto right = static_cast<uint32_t>(std::clamp<int64_t>(x2, 0, width));
  const auto bottom = static_cast<uint32_t>(std::clamp<int64_t>(y2, 0, height));
  // Also keeps right - 1 and bottom - 1 below from wrapping at 0.
  if (left >= right || top >= bottom) return;
  const uint64_t tiles_wide = (uint64_t{width} + kTileWidth - 1) / kTileWidth;
  const uint32_t first_column = left / kTileWidth;
  const uint32_t last_column = (right - 1) / kTileWidth;
  for (uint32_t row = top / kTileHeight; row <= (bottom - 1) / kTileHeight; ++row) {
    for (uint32_t column = first_column; column <= last_column; ++column) {
      const uint64_t tile = tile_base + row * tiles_wide + column;
      if (tile >= kTileCount) return;  // the rest lies past the memory's end and reads 0
      // A stamp never reaches bit 63, which marks a tile's whole value.
      out->push_back(tile_uniform_[tile] != 0 ? (uint64_t{1} << 63) | tile_value_[tile]
                                              : tile_stamp_[tile]);
    }
  }
}

uint32_t TileMemory::Read(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x,
                          uint32_t y) const {
  if (x >= width || y >= height) return 0;
  const uint64_t index = IndexOf(tile_base, width, x, y);
  if (index == kNone) return 0;
  const uint64_t tile = index / kPixelsPerTile;
  return tile_uniform_[tile] != 0 ? tile_value_[tile] : pixels_[index];
}

// Fills all count entries of out, with 0 for pixels outside the surface or the memory.
void TileMemory::ReadRow(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x,
                         uint32_t y, uint32_t count, uint32_t* out) const {
  if (y >= height || x >= width) {
    std::fill(out, out + count, 0u);
    return;
  }
  // Added in 64 bits, since x + count can pass 2^32.
  const uint32_t right = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x} + count, width));
  uint32_t filled = x;  // pixels before this one are written
  ForEachRun(tile_base, width, x, right, y,
             [&](uint64_t tile, uint64_t first, uint32_t run, uint32_t at) {
               uint32_t* target = out + (at - x);
               if (tile_uniform_[tile] != 0)
                 std::fill_n(target, run, tile_value_[tile]);
               else
                 std::copy_n(pixels_.data() + first, run, target);
               filled = at + run;
             });
  // Past the surface's right edge or the memory's end.
  std::fill(out + (filled - x), out + count, 0u);
}

void TileMemory::WriteRow(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x,
                          uint32_t y, uint32_t count, const uint32_t* in) {
  if (y >= height || x >= width) return;
  const uint32_t right = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{x} + count, width));
  ForEachRun(tile_base, width, x, right, y,
             [&](uint64_t tile, uint64_t first, uint32_t run, uint32_t at) {
               // A run may cover only part of the tile, so the other pixels need their uniform
               // value written out first.
               Touch(tile);
               std::copy_n(in + (at - x), run, pixels_.data() + first);
             });
}

}  // namespace vdk::graphics
