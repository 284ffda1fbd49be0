// The host model of the GPU's tile memory: 2048 tiles of 80 x 16 pixels of 32 bits (10 MB).
// A surface occupies ceil(width / 80) x ceil(height / 16) tiles from its tile base, row of tiles
// after row of tiles. Clear writes a value into a surface's pixels there, Resolve reads them back:
// read-backs are deterministic. Pixels outside the memory are never touched. A fill that covers
// whole tiles only notes the tile's value (the pixels take it when first read or written apart),
// so a full-screen clear costs a word per tile.
#pragma once

#include <cstdint>
#include <vector>

namespace vdk::graphics {

inline constexpr uint32_t kTileWidth = 80;
inline constexpr uint32_t kTileHeight = 16;
inline constexpr uint32_t kTileCount = 2048;

constexpr uint32_t TilesFor(uint32_t width, uint32_t height) {
  return ((width + kTileWidth - 1) / kTileWidth) * ((height + kTileHeight - 1) / kTileHeight);
}
static_assert(TilesFor(1280, 720) == 720);

class TileMemory {
 public:
  TileMemory();

  // Fills the rectangle [x1, x2) x [y1, y2) of a surface (clipped to the surface) with value;
  // with keep_mask, only the bits of keep_mask's complement change.
  void Fill(uint32_t tile_base, uint32_t width, uint32_t height, int32_t x1, int32_t y1, int32_t x2,
            int32_t y2, uint32_t value, uint32_t keep_mask = 0);
  // The pixel at (x, y) of a surface; 0 outside the memory or the surface.
  uint32_t Read(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x, uint32_t y) const;
  // Pixels x .. x + count - 1 of row y of a surface into out (0 where outside).
  void ReadRow(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
               uint32_t count, uint32_t* out) const;
  // Writes count pixels from in to row y of a surface from x (clipped to the surface).
  void WriteRow(uint32_t tile_base, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                uint32_t count, const uint32_t* in);
  // What the tiles under the rectangle [x1, x2) x [y1, y2) of a surface (clipped to the surface)
  // hold, a word per tile into out (replacing its contents): a tile holding one value whole gives
  // that value, any other the stamp of its last write, which no other write of any tile shares.
  // Equal words, equal pixels under the rectangle, whatever surface wrote them.
  void Contents(uint32_t tile_base, uint32_t width, uint32_t height, int32_t x1, int32_t y1,
                int32_t x2, int32_t y2, std::vector<uint64_t>* out) const;

 private:
  // Index of the pixel in pixels_, or kNone when outside.
  static constexpr uint64_t kNone = ~uint64_t{0};
  static uint64_t IndexOf(uint32_t tile_base, uint32_t width, uint32_t x, uint32_t y);

  // Gives a tile whose value is only noted its pixels.
  void Materialize(uint64_t tile);
  // Readies a tile for a write of pixels apart: its pixels and a new stamp.
  void Touch(uint64_t tile);
  // Calls fn(tile, first, count) for each run of row y from x to right (exclusive) within one
  // tile, where first indexes pixels_; stops at the memory's end.
  template <typename Fn>
  static void ForEachRun(uint32_t tile_base, uint32_t width, uint32_t x, uint32_t right, uint32_t y,
                         Fn&& fn);

  std::vector<uint32_t> pixels_;
  std::vector<uint32_t> tile_value_;
  std::vector<uint8_t> tile_uniform_;  // 1: every pixel of the tile is tile_value_
  // The stamp of each tile's last write of pixels apart (stamps count up from 1).
  std::vector<uint64_t> tile_stamp_;
  uint64_t stamp_ = 0;
};

}  // namespace vdk::graphics
