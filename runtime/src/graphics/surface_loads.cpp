// The helper library's surface loads (vdkruntime/graphics/surface_loads.h).
#include <cmath>
#include <optional>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/texel_codec.h>
#include <vdkruntime/graphics/textures.h>

#include "device_host.h"

namespace vdk::graphics {
namespace {

// Texel bounds with right and bottom exclusive. width() and height() rely on right >= left and
// bottom >= top, which ReadRect checks for records it reads.
struct Rect {
  uint32_t left, top, right, bottom;
  uint32_t width() const { return right - left; }
  uint32_t height() const { return bottom - top; }
};

// Texel memory: blocks of a format at a base address, in rows `pitch` bytes apart or tiled.
struct Plane {
  uint32_t format = 0;
  TexelBlock block{};
  bool tiled = false;
  uint32_t base = 0;
  uint32_t pitch = 0;
  uint32_t width = 0;  // texels
  uint32_t height = 0;

  // Takes block coordinates, not texels. For linear memory at 0x1000 with a pitch of 256 and
  // 4-byte blocks, block (3, 2) is at 0x1000 + 512 + 12 = 0x120C. The tiled formula wants the
  // pitch in blocks, hence the division.
  uint32_t BlockAddress(uint32_t bx, uint32_t by) const {
    if (tiled) return base + TiledBlockOffset(bx, by, pitch / block.bytes, block.bytes);
    return base + by * pitch + bx * block.bytes;
  }
};

// A rectangle record (or the whole width x height for 0), inside width x height.
std::optional<Rect> ReadRect(uint32_t address, uint32_t width, uint32_t height) {
  if (address == 0) return Rect{0, 0, width, height};
  const GuestPtr<TexelRect> r(address);
  // Read as signed so that negative edges are caught before the casts to unsigned below.
  const int32_t left = r->left, top = r->top, right = r->right, bottom = r->bottom;
  // Empty and inverted rectangles are refused too. Since right is exclusive, right equal to width
  // is still inside.
  if (left < 0 || top < 0 || right <= left || bottom <= top ||
      static_cast<uint32_t>(right) > width || static_cast<uint32_t>(bottom) > height) {
    return std::nullopt;
  }
  return Rect{static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right),
              static_cast<uint32_t>(bottom)};
}

// The rectangle's texels, row by row, with the colour key applied.
std::vector<uint32_t> ReadTexels(const Plane& plane, const Rect& rect, uint32_t colour_key) {
  std::vector<uint32_t> texels(size_t{rect.width()} * rect.height());
  const uint32_t bw = plane.block.width, bh = plane.block.height;
  TexelBlockColours block{};
  // Visits each block the rectangle touches, even in part. With 4-texel blocks and columns 3 to 9,
  // bx runs over 0, 1 and 2, whose blocks start at 0, 4 and 8.
  for (uint32_t by = rect.top / bh; by * bh < rect.bottom; ++by) {
    for (uint32_t bx = rect.left / bw; bx * bw < rect.right; ++bx) {
      DecodeTexelBlock(plane.format, vdk::guest::HostOf(plane.BlockAddress(bx, by)), block);
      for (uint32_t j = 0; j < bh; ++j) {
        for (uint32_t i = 0; i < bw; ++i) {
          const uint32_t x = bx * bw + i, y = by * bh + j;
          // Edge blocks are decoded whole, so their texels outside the rectangle are skipped here;
          // otherwise the index into texels would be wrong.
          if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
          const uint32_t c = block[j * bw + i];
          // The key must match all 32 bits, alpha included, and a match becomes transparent black.
          // A key of 0 turns keying off.
          texels[size_t{y - rect.top} * rect.width() + (x - rect.left)] =
              colour_key != 0 && c == colour_key ? 0 : c;
        }
      }
    }
  }
  return texels;
}

uint32_t Channel(uint32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

// Source texels (sw x sh) to dw x dh: nearest for point filters, else linear between centres.
std::vector<uint32_t> Resample(const std::vector<uint32_t>& source, uint32_t sw, uint32_t sh,
                               uint32_t dw, uint32_t dh, uint32_t filter) {
  std::vector<uint32_t> out(size_t{dw} * dh);
  const uint32_t kind = filter & 0xFF;
  // Only the low byte of the filter picks the kind; higher bits have no effect here. Kinds other
  // than these two are treated as linear.
  const bool point = kind == load_filter::kNone || kind == load_filter::kPoint;
  for (uint32_t y = 0; y < dh; ++y) {
    for (uint32_t x = 0; x < dw; ++x) {
      // Equal sizes are copied exactly whatever the filter, as the mapping below then gives sx = x
      // and sy = y.
      if (point || (sw == dw && sh == dh)) {
        // Rounds down to a source texel: going from 4 to 8 wide, x = 5 reads 5 * 4 / 8 = 2. The
        // products are 64-bit to avoid overflow.
        const uint64_t sx = uint64_t{x} * sw / dw, sy = uint64_t{y} * sh / dh;
        out[size_t{y} * dw + x] = source[sy * sw + sx];
        continue;
      }
      // Maps the centre of the target texel into the source. Going from 2 to 4 wide, x = 1 gives
      // 1.5 * 2 / 4 - 0.5 = 0.25, a mix of 75% texel 0 and 25% texel 1. x = 0 gives -0.25, which
      // is clamped to 0 so the edge colour is used.
      const double fx = (x + 0.5) * sw / dw - 0.5, fy = (y + 0.5) * sh / dh - 0.5;
      const double cx = fx < 0 ? 0 : fx, cy = fy < 0 ? 0 : fy;
      // Needs sw and sh of at least 1, since sw - 1 is unsigned.
      const uint32_t x0 = static_cast<uint32_t>(cx) < sw - 1 ? static_cast<uint32_t>(cx) : sw - 1;
      const uint32_t y0 = static_cast<uint32_t>(cy) < sh - 1 ? static_cast<uint32_t>(cy) : sh - 1;
      // In the last column or row the neighbour is the texel itself, so nothing is read past the
      // source.
      const uint32_t x1 = x0 + 1 < sw ? x0 + 1 : x0, y1 = y0 + 1 < sh ? y0 + 1 : y0;
      const double wx = cx - x0 > 1 ? 1 : cx - x0, wy = cy - y0 > 1 ? 1 : cy - y0;
      const uint32_t c00 = source[size_t{y0} * sw + x0], c10 = source[size_t{y0} * sw + x1];
      const uint32_t c01 = source[size_t{y1} * sw + x0], c11 = source[size_t{y1} * sw + x1];
      uint32_t c = 0;
      // Alpha is blended like the colour channels. The weights add up to 1, so a rounded channel
      // stays within 0 to 255 and cannot spill into the next one.
      for (int shift = 0; shift < 32; shift += 8) {
        const double v = (Channel(c00, shift) * (1 - wx) + Channel(c10, shift) * wx) * (1 - wy) +
                         (Channel(c01, shift) * (1 - wx) + Channel(c11, shift) * wx) * wy;
        c |= static_cast<uint32_t>(std::lround(v)) << shift;
      }
      out[size_t{y} * dw + x] = c;
    }
  }
  return out;
}

// Writes dw x dh texels into the rectangle; blocks it covers in part keep their other texels.
void WriteTexels(const Plane& plane, const Rect& rect, const std::vector<uint32_t>& texels) {
  const uint32_t bw = plane.block.width, bh = plane.block.height;
  TexelBlockColours block{};
  for (uint32_t by = rect.top / bh; by * bh < rect.bottom; ++by) {
    for (uint32_t bx = rect.left / bw; bx * bw < rect.right; ++bx) {
      uint8_t* bytes = vdk::guest::HostOf(plane.BlockAddress(bx, by));
      // True when the rectangle covers the block completely. With 4-texel blocks and right = 6,
      // the block over columns 4 to 7 is partial.
      const bool whole = bx * bw >= rect.left && (bx + 1) * bw <= rect.right &&
                         by * bh >= rect.top && (by + 1) * bh <= rect.bottom;
      // A partial block is decoded first so that its uncovered texels are encoded back. Without
      // this they would take on what the previous block left in the shared buffer. A whole block
      // has every texel replaced, so decoding it would be wasted work.
      if (!whole) DecodeTexelBlock(plane.format, bytes, block);
      for (uint32_t j = 0; j < bh; ++j) {
        for (uint32_t i = 0; i < bw; ++i) {
          const uint32_t x = bx * bw + i, y = by * bh + j;
          if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) continue;
          block[j * bw + i] = texels[size_t{y - rect.top} * rect.width() + (x - rect.left)];
        }
      }
      EncodeTexelBlock(plane.format, block, bytes);
    }
  }
}

// A surface's texel memory while it is locked (the lock is the caller's to end).
std::optional<Plane> LockPlane(uint32_t surface, bool read_only) {
  // The type is checked before the address is read as a surface header.
  if (TypeOf(surface) != ResourceType::kSurface) return std::nullopt;
  const GuestPtr<SurfaceHeader> header(surface);
  Plane plane;
  plane.width = header->width;
  plane.height = header->height;
  const uint32_t parent = header->parent;
  // A surface belonging to a texture takes its format, block size and tiling from the texture's
  // layout.
  if (parent != 0) {
    const std::optional<TextureLayout> layout = LayoutOf(parent);
    if (!layout) return std::nullopt;
    plane.format = layout->format;
    plane.block = layout->block;
    plane.tiled = layout->tiled;
  } else {
    plane.format = kFormatArgb8Linear;  // tile-memory surfaces lock as 32-bit rows
    plane.block = {1, 1, 4};
  }
  // Checked before the lock is taken, so this return has nothing to undo.
  if (!TexelFormatSupported(plane.format)) return std::nullopt;
  // The lock call writes its result to a guest address, so the record has to live on the guest
  // stack. Rectangle 0 locks the whole surface, and callers apply their own rectangle to the
  // plane.
  vdk::guest::StackLocal<LockedRect> locked;
  if (LockSurfaceRect(surface, locked.address(), 0, read_only ? lock_flag::kReadOnly : 0) !=
      status::kOk) {
    return std::nullopt;
  }
  plane.pitch = static_cast<uint32_t>(int32_t{locked->pitch});
  plane.base = locked->bits;
  // The lock has succeeded by now, so it must be ended here: callers unlock only when they get a
  // plane.
  if (plane.base == 0 || plane.pitch == 0) {
    UnlockSurfaceRect(surface);
    return std::nullopt;
  }
  return plane;
}

// Logs the reason with two values in hex and returns the error code, so a caller can refuse in one
// return statement.
uint32_t Refuse(const char* what, uint32_t a, uint32_t b) {
  VDK_LOG_ERROR(GraphicsLog(), "Surface load refused: {} ({:08X}, {:08X})", what, a, b);
  return status::kInvalidCall;
}

// Loads the texels into the destination surface's rectangle.
uint32_t Store(uint32_t dest_surface, uint32_t dest_rect, const std::vector<uint32_t>& source,
               uint32_t sw, uint32_t sh, uint32_t filter) {
  // Locked for writing. Each return after this point must unlock the surface first.
  const std::optional<Plane> dest = LockPlane(dest_surface, false);
  if (!dest) return Refuse("destination is no surface of a known format", dest_surface, 0);
  const std::optional<Rect> rect = ReadRect(dest_rect, dest->width, dest->height);
  if (!rect) {
    UnlockSurfaceRect(dest_surface);
    return Refuse("destination rectangle", dest_surface, dest_rect);
  }
  // Resampling to the rectangle's own size gives WriteTexels exactly the width x height texels it
  // indexes.
  WriteTexels(*dest, *rect, Resample(source, sw, sh, rect->width(), rect->height(), filter));
  UnlockSurfaceRect(dest_surface);
  return status::kOk;
}

// A surface's rectangle as 32-bit colour, the colour key applied.
std::optional<DecodedImage> ReadSurface(uint32_t surface, uint32_t rect_address,
                                        uint32_t colour_key) {
  const std::optional<Plane> plane = LockPlane(surface, true);
  if (!plane) return std::nullopt;
  const std::optional<Rect> rect = ReadRect(rect_address, plane->width, plane->height);
  std::optional<DecodedImage> image;
  // A bad rectangle leaves the image empty but still reaches the unlock below.
  if (rect) {
    image = DecodedImage{rect->width(), rect->height(), ReadTexels(*plane, *rect, colour_key)};
  }
  UnlockSurfaceRect(surface);
  return image;
}

}  // namespace

// Decodes the source rectangle to 32-bit colours, then lets Store scale and encode them into the
// destination. The source is plain guest memory described only by the arguments, so its size,
// pitch and extent are checked before anything is read.
uint32_t LoadSurfaceFromMemory(uint32_t dest_surface, uint32_t dest_palette, uint32_t dest_rect,
                               uint32_t source, uint32_t source_format, uint32_t source_pitch,
                               uint32_t source_palette, uint32_t source_rect, uint32_t /*packed*/,
                               uint32_t source_parent_width, uint32_t source_parent_height,
                               uint32_t filter, uint32_t colour_key) {
  if (dest_palette != 0 || source_palette != 0) return Refuse("palettes", dest_palette, 0);
  const std::optional<TexelBlock> block = BlockOf(source_format);
  if (source == 0 || source_rect == 0 || !block || !TexelFormatSupported(source_format)) {
    return Refuse("source memory, rectangle or format", source, source_format);
  }
  const GuestPtr<TexelRect> r(source_rect);
  // Without a parent size, the rectangle's right and bottom edges stand in for the image size. A
  // negative edge becomes a very large unsigned number here.
  const uint32_t extent_w =
      source_parent_width != 0 ? source_parent_width : static_cast<uint32_t>(int32_t{r->right});
  const uint32_t extent_h =
      source_parent_height != 0 ? source_parent_height : static_cast<uint32_t>(int32_t{r->bottom});
  if (extent_w == 0 || extent_h == 0 || extent_w > kMaxTextureSize || extent_h > kMaxTextureSize) {
    return Refuse("source size", extent_w, extent_h);
  }
  const std::optional<Rect> rect = ReadRect(source_rect, extent_w, extent_h);
  if (!rect) return Refuse("source rectangle", source_rect, 0);

  Plane plane;
  plane.format = source_format;
  plane.block = *block;
  plane.tiled = kFormatTiled.Get(source_format);
  plane.base = source;
  plane.pitch = source_pitch;
  plane.width = extent_w;
  plane.height = extent_h;
  // Rounded up, so a partly used block counts: 10 texels in 4-wide blocks make 3 blocks.
  const uint64_t blocks_wide = (extent_w + block->width - 1) / block->width;
  const uint64_t blocks_high = (extent_h + block->height - 1) / block->height;
  uint64_t bytes = 0;
  // Tiled memory comes in squares of kTileBlocks blocks, so the height is padded to whole tiles
  // and the pitch must span whole tiles.
  if (plane.tiled) {
    const uint64_t padded = (blocks_high + kTileBlocks - 1) / kTileBlocks * kTileBlocks;
    if (source_pitch % (block->bytes * kTileBlocks) != 0) return Refuse("tiled pitch", 0, 0);
    bytes = uint64_t{source_pitch} * padded;
  } else {
    // The last row needs only its used blocks, not a full pitch. With a pitch of 256, 3 rows and
    // 40 bytes used per row, that is 512 + 40 = 552 bytes.
    bytes = uint64_t{source_pitch} * (blocks_high - 1) + blocks_wide * block->bytes;
  }
  // The pitch must hold a full row of blocks, and the data must end within the 32-bit address
  // space. The right side of the last test is the room left from source: 0xFFFFFF00 leaves 256
  // bytes. It is worked out in 64 bits so that it cannot wrap.
  if (source_pitch == 0 || source_pitch / block->bytes > kMaxPitchBlocks ||
      source_pitch < blocks_wide * block->bytes || bytes > uint64_t{0xFFFFFFFF} - source + 1) {
    return Refuse("source pitch or extent", source_pitch, source);
  }
  const std::vector<uint32_t> texels = ReadTexels(plane, *rect, colour_key);
  return Store(dest_surface, dest_rect, texels, rect->width(), rect->height(), filter);
}

// Passes colour key 0, so the colours come back unchanged. An address of 0 for the rectangle reads
// the whole surface.
std::optional<DecodedImage> ReadSurfaceColours(uint32_t surface, uint32_t rect) {
  return ReadSurface(surface, rect, 0);
}

uint32_t LoadSurfaceFromSurface(uint32_t dest_surface, uint32_t dest_palette, uint32_t dest_rect,
                                uint32_t source_surface, uint32_t source_palette,
                                uint32_t source_rect, uint32_t filter, uint32_t colour_key) {
  if (dest_palette != 0 || source_palette != 0) return Refuse("palettes", dest_palette, 0);
  // The source is decoded into a host copy and unlocked again before Store locks the destination.
  // The two locks never overlap, so source and destination may be the same surface.
  const std::optional<DecodedImage> source = ReadSurface(source_surface, source_rect, colour_key);
  if (!source) return Refuse("source surface or rectangle", source_surface, source_rect);
  return Store(dest_surface, dest_rect, source->argb, source->width, source->height, filter);
}

}  // namespace vdk::graphics
