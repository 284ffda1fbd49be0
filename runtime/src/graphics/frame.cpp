// Clear, Resolve and Present on the tile memory model, each recorded in the log. Colour is kept
// as 32-bit ARGB (0xAARRGGBB); depth-stencil pixels as the depth in the top 24 bits (the depth
// 0.0 .. 1.0 scaled to 0 .. 0xFFFFFF) and the stencil in the low 8.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include "device_host.h"

namespace vdk::graphics {

namespace {

constexpr uint32_t kMaxClearRects = 1024;

std::atomic<FrameSink> g_sink{nullptr};
std::atomic<void*> g_sink_user{nullptr};

struct SurfaceView {
  uint32_t tile_base = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
};

// A surface's view, refused when its header (guest memory the game can write) gives a size no
// surface can be made with: the copies and the presented frame are sized by it.
bool ViewOf(uint32_t surface, SurfaceView* view) {
  if (surface == 0 || TypeOf(surface) != ResourceType::kSurface) return false;
  const GuestPtr<SurfaceHeader> header(surface);
  *view = {header->tile_base, header->width, header->height, header->format};
  return view->width != 0 && view->height != 0 && view->width <= kMaxTextureSize &&
         view->height <= kMaxTextureSize;
}

uint32_t PackDepthStencil(float depth, uint32_t stencil) {
  const float clamped = std::clamp(std::isnan(depth) ? 0.0f : depth, 0.0f, 1.0f);
  const auto d24 = static_cast<uint32_t>(std::lround(static_cast<double>(clamped) * 0xFFFFFF));
  return (d24 << 8) | (stencil & 0xFF);
}

uint32_t ChannelByte(float value) {
  const float clamped = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
  return static_cast<uint32_t>(std::lround(static_cast<double>(clamped) * 255.0));
}

// Fills the depth-stencil surface: depth, stencil or both as the flags say.
void FillDepthStencil(TileMemory& tiles, const SurfaceView& view, const ClearRect& rect, bool depth,
                      bool stencil, uint32_t value) {
  if (!depth && !stencil) return;
  const uint32_t keep = depth ? (stencil ? 0u : 0xFFu) : 0xFFFFFF00u;
  tiles.Fill(view.tile_base, view.width, view.height, rect.x1, rect.y1, rect.x2, rect.y2, value,
             keep);
}

ClearRect Intersect(const ClearRect& a, const ClearRect& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

ClearRect ViewportRect(const Viewport& viewport) {
  const auto clip = [](uint64_t v) {
    return static_cast<int32_t>(std::min<uint64_t>(v, 0x7FFFFFFF));
  };
  return {clip(viewport.x), clip(viewport.y), clip(uint64_t{viewport.x} + viewport.width),
          clip(uint64_t{viewport.y} + viewport.height)};
}

ClearRect ReadRect(uint32_t address) {
  const auto word = [&](uint32_t i) {
    return static_cast<int32_t>(guest::At<be_u32>(address + 4 * i).get());
  };
  return {word(0), word(1), word(2), word(3)};
}

// True for the texel kinds a resolve can write, with their block's bytes.
bool ResolvableKind(TexelKind kind, uint32_t* bytes) {
  switch (kind) {
    case TexelKind::k8888:
    case TexelKind::kDepth24Stencil8:  // a depth-stencil pixel as the tile memory keeps it
      *bytes = 4;
      return true;
    case TexelKind::k565:
    case TexelKind::k1555:
      *bytes = 2;
      return true;
    default:
      return false;
  }
}

// An ARGB pixel as a destination block of the kind.
template <TexelKind Kind>
constexpr uint32_t EncodePixel(uint32_t argb) {
  if constexpr (Kind == TexelKind::k565) {
    return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
  } else if constexpr (Kind == TexelKind::k1555) {
    return ((argb >> 16) & 0x8000) | ((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x03E0) |
           ((argb >> 3) & 0x001F);
  } else {
    return argb;
  }
}

// A run of blocks of a row that lie one after the other in memory: count blocks from row index
// first, at offset.
struct BlockRun {
  uint32_t offset;
  uint32_t first;
  uint32_t count;
};

// Where the blocks of a row of a level lie, worked out a row at a time as runs: a linear row is
// one run. A tiled block's offset is the offset of its place within its tile (which depends on
// the block's x and y within the tile only) plus the tile's own (which depends on the tile's
// column and row of tiles only): the places and runs within a tile are worked out once for each
// of the 32 rows of a tile, and the tiles' offsets once for each row of tiles.
class RowPlacer {
 public:
  RowPlacer(const TextureLayout& layout, uint32_t level)
      : tiled_(layout.tiled),
        bytes_(layout.block.bytes),
        pitch_(layout.level[level].pitch),
        pitch_blocks_(layout.level[level].pitch / layout.block.bytes) {
    if (!tiled_) return;
    for (uint32_t y = 0; y < kTileBlocks; ++y) {
      Within& row = within_[y];
      for (uint32_t i = 0; i < kTileBlocks; ++i)
        row.offset[i] = TiledBlockOffset(i, y, pitch_blocks_, bytes_);
      row.run_left[kTileBlocks - 1] = 1;
      for (uint32_t i = kTileBlocks - 1; i-- > 0;)
        row.run_left[i] =
            row.offset[i + 1] == row.offset[i] + bytes_ ? row.run_left[i + 1] + 1 : 1;
    }
  }

  // Calls fn(run) for the runs of blocks x .. x + count - 1 of row y, in row order.
  template <typename Fn>
  void Place(uint32_t x, uint32_t y, uint32_t count, Fn&& fn) {
    if (!tiled_) {
      fn(BlockRun{y * pitch_ + x * bytes_, 0, count});
      return;
    }
    const uint32_t tile_row = y / kTileBlocks;
    const uint32_t first_column = x / kTileBlocks;
    const uint32_t columns = (x + count - 1) / kTileBlocks - first_column + 1;
    if (tile_row != tile_row_ || first_column != first_column_ || columns != tile_at_.size()) {
      tile_row_ = tile_row;
      first_column_ = first_column;
      tile_at_.resize(columns);
      const uint32_t row_start = tile_row * kTileBlocks;
      const uint32_t origin = TiledBlockOffset(0, row_start, pitch_blocks_, bytes_);
      for (uint32_t c = 0; c < columns; ++c)
        tile_at_[c] =
            TiledBlockOffset((first_column + c) * kTileBlocks, row_start, pitch_blocks_, bytes_) -
            origin;
    }
    const Within& within = within_[y % kTileBlocks];
    const uint32_t row_origin = TiledBlockOffset(0, y, pitch_blocks_, bytes_) - within.offset[0];
    uint32_t i = 0;
    while (i < count) {
      const uint32_t column = x / kTileBlocks - first_column;
      const uint32_t moved = row_origin + tile_at_[column];
      const uint32_t tile_end = std::min(count, i + ((column + first_column + 1) * kTileBlocks - x));
      while (i < tile_end) {
        const uint32_t at = x % kTileBlocks;
        const uint32_t length = std::min(within.run_left[at], tile_end - i);
        fn(BlockRun{within.offset[at] + moved, i, length});
        i += length;
        x += length;
      }
    }
  }

 private:
  struct Within {
    std::array<uint32_t, kTileBlocks> offset;    // the blocks' offsets in the first tile's row
    std::array<uint32_t, kTileBlocks> run_left;  // blocks from each to the end of its run
  };
  bool tiled_;
  uint32_t bytes_;
  uint32_t pitch_;
  uint32_t pitch_blocks_;
  std::array<Within, kTileBlocks> within_{};
  // The tiles' offsets from the row of tiles' first (its columns from first_column_).
  uint32_t tile_row_ = ~0u;
  uint32_t first_column_ = ~0u;
  std::vector<uint32_t> tile_at_;
};

// A resolve's copy: width x height pixels of the source from (x, y) to the destination level's
// blocks from (dest_x, dest_y).
struct ResolveCopy {
  const TileMemory* tiles;
  SurfaceView source;
  uint32_t x, y;
  uint32_t width, height;
  const TextureLayout* layout;
  uint32_t level;
  uint32_t level_base;
  uint32_t dest_x, dest_y;
};

// Copies the rows, each block stored big-endian in the level and none outside it; the hash of
// the stored blocks in row order when Hashed.
template <TexelKind Kind, bool Hashed>
uint64_t CopyResolvedRows(const ResolveCopy& copy) {
  using Block = std::conditional_t<Kind == TexelKind::k565 || Kind == TexelKind::k1555, uint16_t,
                                   uint32_t>;
  constexpr uint32_t kBytes = sizeof(Block);
  const uint32_t size = copy.layout->level[copy.level].size;
  // The level as one host range takes plain copies; one across an edge of guest memory takes
  // the guest's store for each block.
  uint8_t* const host =
      IsOneHostRange(copy.level_base, size) ? mem::Host(guest::Base(), copy.level_base) : nullptr;
  RowPlacer placer(*copy.layout, copy.level);
  std::vector<uint32_t> row(copy.width);
  std::vector<Block> blocks(copy.width);  // the row's blocks in guest byte order
  uint64_t hash = kHashSeed;
  const auto store = [&](const BlockRun& run) {
    const bool inside = uint64_t{run.offset} + uint64_t{run.count} * kBytes <= size;
    if (host != nullptr && inside) [[likely]] {
      uint8_t* const at = host + run.offset;
      const Block* const from = blocks.data() + run.first;
      if (run.count * kBytes <= 32) {
        // A tiled row's runs are 16 bytes: stores of their own, not a call of memcpy.
        for (uint32_t i = 0; i < run.count; ++i)
          std::memcpy(at + i * kBytes, from + i, kBytes);
      } else {
        std::memcpy(at, from, size_t{run.count} * kBytes);
      }
      if constexpr (Hashed) {
        for (uint32_t i = 0; i < run.count; ++i)
          hash = MixWord(hash, mem::ByteSwap(from[i]));
      }
      return;
    }
    for (uint32_t i = 0; i < run.count; ++i) {
      const uint32_t offset = run.offset + i * kBytes;
      if (uint64_t{offset} + kBytes > size) continue;  // never outside the level
      const Block block = mem::ByteSwap(blocks[run.first + i]);
      if constexpr (kBytes == 4)
        guest::At<be_u32>(copy.level_base + offset) = block;
      else
        guest::At<be_u16>(copy.level_base + offset) = block;
      if constexpr (Hashed) hash = MixWord(hash, block);
    }
  };
  for (uint32_t y = 0; y < copy.height; ++y) {
    copy.tiles->ReadRow(copy.source.tile_base, copy.source.width, copy.source.height, copy.x,
                        copy.y + y, copy.width, row.data());
    for (uint32_t x = 0; x < copy.width; ++x)
      blocks[x] = mem::ByteSwap(static_cast<Block>(EncodePixel<Kind>(row[x])));
    placer.Place(copy.dest_x, copy.dest_y + y, copy.width, store);
  }
  return hash;
}

template <bool Hashed>
uint64_t CopyResolvedRows(TexelKind kind, const ResolveCopy& copy) {
  switch (kind) {
    case TexelKind::k565:
      return CopyResolvedRows<TexelKind::k565, Hashed>(copy);
    case TexelKind::k1555:
      return CopyResolvedRows<TexelKind::k1555, Hashed>(copy);
    default:
      return CopyResolvedRows<TexelKind::k8888, Hashed>(copy);
  }
}

// The entry of the resolved copies that wrote the destination level, or the one to replace.
ResolvedCopyEntry& EntryFor(HostDevice& host, const ResolvedCopy& copy) {
  for (ResolvedCopyEntry& entry : host.resolved) {
    if (entry.copy.destination == copy.destination && entry.copy.level == copy.level)
      return entry;
  }
  ResolvedCopyEntry& entry = host.resolved[host.next_resolved];
  host.next_resolved = (host.next_resolved + 1) % host.resolved.size();
  entry = {};
  return entry;
}

// The hash the same copy of the same source pixels gave when last hashed, or null.
const uint64_t* KnownHash(const HostDevice& host, const ResolvedCopy& copy) {
  for (const ResolvedHash& known : host.resolved_hashes) {
    if (known.copy == copy) return &known.pixels_hash;
  }
  return nullptr;
}

void KeepHash(HostDevice& host, const ResolvedCopy& copy, uint64_t hash) {
  ResolvedHash& known = host.resolved_hashes[host.next_resolved_hash];
  host.next_resolved_hash = (host.next_resolved_hash + 1) % host.resolved_hashes.size();
  known.copy = copy;
  known.pixels_hash = hash;
}

// Copies the resolve's blocks unless the same copy was last worked out into the destination and
// its level still holds what that copy left there; the hash of the written blocks when the log
// is on. A copy made again over the same one digests the level afterwards (so only a copy that
// repeats pays for the digest), and the next repeat finds it. The hash of a copy of pixels
// hashed before is not worked out again.
uint64_t CopyUnlessDone(HostDevice& host, TexelKind kind, const ResolveCopy& copy,
                        ResolvedCopy&& done) {
  ResolvedCopyEntry& entry = EntryFor(host, done);
  const bool repeated = entry.copy == done;
  if (repeated && entry.digested && (entry.hashed || !host.recording) &&
      HashGuestBytes(done.level_base, done.level_size) == entry.level_digest)
    return entry.hashed ? entry.pixels_hash : kHashSeed;
  ++host.resolve_copies;
  uint64_t hash = kHashSeed;
  if (!host.recording) {
    CopyResolvedRows<false>(kind, copy);
  } else if (const uint64_t* known = KnownHash(host, done)) {
    hash = *known;
    CopyResolvedRows<false>(kind, copy);
  } else {
    // Only the log reads the hash of the written blocks.
    hash = CopyResolvedRows<true>(kind, copy);
    KeepHash(host, done, hash);
  }
  if (repeated) entry.level_digest = HashGuestBytes(done.level_base, done.level_size);
  entry.copy = std::move(done);
  entry.hashed = host.recording;
  entry.pixels_hash = hash;
  entry.digested = repeated;
  return hash;
}

}  // namespace

uint32_t Clear(uint32_t device, uint32_t count, uint32_t rects, uint32_t flags, uint32_t color,
               float depth, uint32_t stencil, uint32_t /*final_flags*/) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr || count > kMaxClearRects || (count != 0 && rects == 0)) {
    VDK_LOG_WARN(GraphicsLog(), "Clear refused: device {:08X}, {} rectangles at {:08X}", device,
                 count, rects);
    return status::kInvalidCall;
  }
  Flush(*host);
  RecordedClear clear;
  clear.flags = flags;
  clear.color = color;
  clear.depth = depth;
  clear.stencil = stencil;
  clear.render_targets = host->bound.render_targets;
  clear.depth_stencil = host->bound.depth_stencil;
  const ClearRect whole = ViewportRect(host->bound.viewport);
  std::vector<ClearRect> areas;
  for (uint32_t i = 0; i < count; ++i) {
    clear.rects.push_back(ReadRect(rects + 16 * i));
    areas.push_back(Intersect(clear.rects.back(), whole));
  }
  if (count == 0) areas.push_back(whole);
  for (uint32_t target = 0; target < kRenderTargetCount; ++target) {
    SurfaceView view;
    if ((flags & (1u << target)) == 0 || !ViewOf(host->bound.render_targets[target], &view))
      continue;
    for (const ClearRect& area : areas)
      host->tiles.Fill(view.tile_base, view.width, view.height, area.x1, area.y1, area.x2, area.y2,
                       color);
  }
  SurfaceView depth_view;
  if (ViewOf(host->bound.depth_stencil, &depth_view)) {
    const uint32_t value = PackDepthStencil(depth, stencil);
    for (const ClearRect& area : areas)
      FillDepthStencil(host->tiles, depth_view, area, (flags & clear::kDepth) != 0,
                       (flags & clear::kStencil) != 0, value);
  }
  if (host->recording) {
    host->log.clears.push_back(std::move(clear));
    AppendOrder(host->log, CommandKind::kClear, host->log.clears.size() - 1);
  }
  return status::kOk;
}

uint32_t Resolve(uint32_t device, uint32_t flags, uint32_t source_rect, uint32_t destination,
                 uint32_t dest_point, uint32_t level, uint32_t slice, uint32_t clear_color,
                 float depth, uint32_t stencil, uint32_t /*parameters*/) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr) return status::kInvalidCall;
  const uint32_t source_index = flags & resolve::kSourceMask;
  const uint32_t source = source_index == resolve::kDepthStencil ? host->bound.depth_stencil
                          : source_index < kRenderTargetCount
                              ? host->bound.render_targets[source_index]
                              : 0;
  SurfaceView view;
  if (!ViewOf(source, &view)) {
    VDK_LOG_WARN(GraphicsLog(), "Resolve refused: no source surface (flags {:X})", flags);
    return status::kInvalidCall;
  }
  Flush(*host);
  RecordedResolve record;
  record.flags = flags;
  record.source = source;
  record.destination = destination;
  record.level = level;
  record.slice = slice;
  record.rect = {0, 0, static_cast<int32_t>(view.width), static_cast<int32_t>(view.height)};
  if (source_rect != 0) record.rect = Intersect(ReadRect(source_rect), record.rect);
  if (dest_point != 0) {
    record.dest_x = guest::At<be_u32>(dest_point);
    record.dest_y = guest::At<be_u32>(dest_point + 4);
  }
  if (destination != 0) {
    const ResourceType type = TypeOf(destination);
    if (type != ResourceType::kTexture || slice != 0) {
      VDK_LOG_WARN(GraphicsLog(), "Resolve refused: destination {:08X} slice {}", destination,
                   slice);
      return status::kInvalidCall;
    }
    const std::optional<TextureLayout> layout = LayoutOf(destination);
    const auto kind =
        static_cast<TexelKind>(kFormatKind.Get(GuestPtr<TextureHeader>(destination)->format));
    uint32_t bytes = 0;
    const uint32_t level_base =
        layout && level < layout->levels ? LevelAddress(destination, level) : 0;
    if (level_base == 0 || !ResolvableKind(kind, &bytes)) {
      VDK_LOG_WARN(GraphicsLog(), "Resolve refused: destination {:08X} level {}", destination,
                   level);
      return status::kInvalidCall;
    }
    const LevelLayout& target = layout->level[level];
    const int64_t width =
        std::min<int64_t>(record.rect.x2 - record.rect.x1, int64_t{target.width} - record.dest_x);
    const int64_t height =
        std::min<int64_t>(record.rect.y2 - record.rect.y1, int64_t{target.height} - record.dest_y);
    record.pixels_hash = kHashSeed;
    if (width > 0 && height > 0) {
      const ResolveCopy copy{&host->tiles,
                             view,
                             static_cast<uint32_t>(record.rect.x1),
                             static_cast<uint32_t>(record.rect.y1),
                             static_cast<uint32_t>(width),
                             static_cast<uint32_t>(height),
                             &*layout,
                             level,
                             level_base,
                             record.dest_x,
                             record.dest_y};
      ResolvedCopy done;
      done.destination = destination;
      done.format = GuestPtr<TextureHeader>(destination)->format;
      done.level = level;
      done.level_base = level_base;
      done.level_size = target.size;
      done.level_width = target.width;
      done.level_height = target.height;
      done.level_pitch = target.pitch;
      done.tiled = layout->tiled;
      done.tile_base = view.tile_base;
      done.source_width = view.width;
      done.source_height = view.height;
      done.rect = record.rect;
      done.dest_x = record.dest_x;
      done.dest_y = record.dest_y;
      host->tiles.Contents(view.tile_base, view.width, view.height, record.rect.x1,
                           record.rect.y1, record.rect.x2, record.rect.y2, &done.source_tiles);
      record.pixels_hash = CopyUnlessDone(*host, kind, copy, std::move(done));
    }
  }
  const ClearRect area = record.rect;
  if ((flags & resolve::kClearColor) != 0 && source_index != resolve::kDepthStencil) {
    uint32_t argb = 0;
    if (clear_color != 0) {
      const auto channel = [&](uint32_t i) {
        return ChannelByte(guest::At<be_f32>(clear_color + 4 * i));
      };
      argb = (channel(3) << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
    }
    host->tiles.Fill(view.tile_base, view.width, view.height, area.x1, area.y1, area.x2, area.y2,
                     argb);
  }
  SurfaceView depth_view;
  if ((flags & resolve::kClearDepthStencil) != 0 && ViewOf(host->bound.depth_stencil, &depth_view))
    FillDepthStencil(host->tiles, depth_view, area, true, true, PackDepthStencil(depth, stencil));
  if (host->recording) {
    host->log.resolves.push_back(record);
    AppendOrder(host->log, CommandKind::kResolve, host->log.resolves.size() - 1);
  }
  return status::kOk;
}

uint32_t Present(uint32_t device) {
  HostDevice* host = FindDevice(device);
  if (host == nullptr) return status::kInvalidCall;
  DeviceRecord& record = *RecordOf(*host);
  record.frame_counter = record.frame_counter + 1;
  RecordedPresent present;
  present.frame = record.frame_counter;
  const FrameSink sink = g_sink.load();
  SurfaceView view;
  if (sink != nullptr && ViewOf(record.back_buffer, &view)) {
    std::vector<uint32_t>& pixels = host->presented;
    const std::array<uint32_t, 3> surface{view.tile_base, view.width, view.height};
    // The frame is read again only when its pixels may have changed since the last present.
    host->tiles.Contents(view.tile_base, view.width, view.height, 0, 0,
                         static_cast<int32_t>(std::min<uint32_t>(view.width, 0x7FFFFFFF)),
                         static_cast<int32_t>(std::min<uint32_t>(view.height, 0x7FFFFFFF)),
                         &host->contents);
    if (!host->presented_read || surface != host->presented_surface ||
        host->contents != host->presented_tiles) {
      pixels.resize(size_t{view.width} * view.height);
      for (uint32_t y = 0; y < view.height; ++y)
        host->tiles.ReadRow(view.tile_base, view.width, view.height, 0, y, view.width,
                            pixels.data() + size_t{y} * view.width);
      host->presented_surface = surface;
      host->presented_tiles.swap(host->contents);
      host->presented_read = true;
      host->presented_hashed = false;
    }
    // Only the log reads the frame's hash, worked out once for the frame's pixels.
    if (host->recording && !host->presented_hashed) {
      host->presented_hash = HashWords(pixels.data(), pixels.size());
      host->presented_hashed = true;
    }
    if (host->recording) present.pixels_hash = host->presented_hash;
    sink({view.width, view.height, present.frame, pixels.data()}, g_sink_user.load());
  }
  if (host->recording) {
    host->log.presents.push_back(present);
    AppendOrder(host->log, CommandKind::kPresent, host->log.presents.size() - 1);
  }
  return status::kOk;
}

void SetFrameSink(FrameSink sink, void* user) {
  g_sink_user.store(user);
  g_sink.store(sink);
}

}  // namespace vdk::graphics
