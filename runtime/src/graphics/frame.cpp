// Clear, Resolve and Present on the tile memory model, each recorded in the log. Colour is kept
// as 32-bit ARGB (0xAARRGGBB); depth-stencil pixels as the depth in the top 24 bits (the depth
// 0.0 .. 1.0 scaled to 0 .. 0xFFFFFF) and the stencil in the low 8.
#include <algorithm>
#include <atomic>
#include <cmath>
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

bool ViewOf(uint32_t surface, SurfaceView* view) {
  if (surface == 0 || TypeOf(surface) != ResourceType::kSurface) return false;
  const GuestPtr<SurfaceHeader> header(surface);
  *view = {header->tile_base, header->width, header->height, header->format};
  return true;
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

// Converts an ARGB pixel into a destination block of the given texel kind; false for a kind a
// resolve cannot write.
bool EncodePixel(TexelKind kind, uint32_t argb, uint32_t* out, uint32_t* bytes) {
  switch (kind) {
    case TexelKind::k8888:
    case TexelKind::kDepth24Stencil8:  // a depth-stencil pixel as the tile memory keeps it
      *out = argb;
      *bytes = 4;
      return true;
    case TexelKind::k565:
      *out = ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
      *bytes = 2;
      return true;
    case TexelKind::k1555:
      *out = ((argb >> 16) & 0x8000) | ((argb >> 9) & 0x7C00) | ((argb >> 6) & 0x03E0) |
             ((argb >> 3) & 0x001F);
      *bytes = 2;
      return true;
    default:
      return false;
  }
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
    uint32_t probe = 0;
    uint32_t bytes = 0;
    const uint32_t level_base =
        layout && level < layout->levels ? LevelAddress(destination, level) : 0;
    if (level_base == 0 || !EncodePixel(kind, 0, &probe, &bytes)) {
      VDK_LOG_WARN(GraphicsLog(), "Resolve refused: destination {:08X} level {}", destination,
                   level);
      return status::kInvalidCall;
    }
    const LevelLayout& target = layout->level[level];
    const int64_t width =
        std::min<int64_t>(record.rect.x2 - record.rect.x1, int64_t{target.width} - record.dest_x);
    const int64_t height =
        std::min<int64_t>(record.rect.y2 - record.rect.y1, int64_t{target.height} - record.dest_y);
    std::vector<uint32_t> row(width > 0 ? static_cast<size_t>(width) : 0);
    uint64_t hash = kHashSeed;
    for (int64_t y = 0; y < height && width > 0; ++y) {
      host->tiles.ReadRow(
          view.tile_base, view.width, view.height, static_cast<uint32_t>(record.rect.x1),
          static_cast<uint32_t>(record.rect.y1 + y), static_cast<uint32_t>(width), row.data());
      for (int64_t x = 0; x < width; ++x) {
        uint32_t value = 0;
        EncodePixel(kind, row[x], &value, &bytes);
        const uint32_t offset =
            BlockOffset(*layout, level, record.dest_x + static_cast<uint32_t>(x),
                        record.dest_y + static_cast<uint32_t>(y));
        if (offset + bytes > target.size) continue;  // never outside the level
        if (bytes == 4)
          guest::At<be_u32>(level_base + offset) = value;
        else
          guest::At<be_u16>(level_base + offset) = static_cast<uint16_t>(value);
        hash = MixWord(hash, value);
      }
    }
    record.pixels_hash = hash;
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
    std::vector<uint32_t> pixels(size_t{view.width} * view.height);
    for (uint32_t y = 0; y < view.height; ++y)
      host->tiles.ReadRow(view.tile_base, view.width, view.height, 0, y, view.width,
                          pixels.data() + size_t{y} * view.width);
    present.pixels_hash = HashWords(pixels.data(), pixels.size());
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
