// Render targets and depth-stencil surfaces in the tile memory, surface descriptions and locks.
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/graphics/tile_memory.h>
#include <vdkruntime/heap/console_memory.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

constexpr uint32_t kMaxMultisample = 2;  // 0 none, 1 two samples, 2 four samples
constexpr uint32_t kTilePixelBytes = 4;

std::atomic<TileMemory*> g_lock_tiles{nullptr};

bool IsDepth(uint32_t format) {
  const auto kind = static_cast<TexelKind>(kFormatKind.Get(format));
  return kind == TexelKind::kDepth24Stencil8 || kind == TexelKind::kDepth24FloatStencil8;
}

// The rows a lock of a tile-memory surface hands out, kept for the surface's life so that every
// lock gives the same address.
struct Shadow {
  uint32_t data = 0;
  uint32_t pitch = 0;
  uint32_t width = 0, height = 0;  // the surface's size the rows were made for
  bool write_back = false;
};
std::mutex g_shadows_mutex;
std::map<uint32_t, Shadow> g_shadows;

uint32_t TileBaseOf(uint32_t parameters) {
  return parameters != 0 ? uint32_t{GuestPtr<SurfaceParameters>(parameters)->tile_base} : 0;
}

// The shadow rows of a tile-memory surface, made at its first lock; 0 when memory runs out or
// the surface's header (guest memory) gives a size no surface is made with or another size than
// the rows were made for.
uint32_t ShadowOf(uint32_t surface, uint32_t width, uint32_t height, uint32_t* pitch) {
  *pitch = 0;
  if (width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize) return 0;
  std::lock_guard lock(g_shadows_mutex);
  Shadow& shadow = g_shadows[surface];
  if (shadow.data == 0) {
    shadow.pitch = (width + kTileBlocks - 1) / kTileBlocks * kTileBlocks * kTilePixelBytes;
    shadow.width = width;
    shadow.height = height;
    shadow.data = detail::AllocateData(shadow.pitch * height, "surface lock");
    if (shadow.data == 0) {
      g_shadows.erase(surface);  // and with it the entry `shadow` names
      return 0;
    }
  }
  if (shadow.width != width || shadow.height != height) return 0;
  *pitch = shadow.pitch;
  return shadow.data;
}

// Copies between the tile memory and a surface's shadow rows of width x height pixels.
void CopyTiles(const SurfaceHeader& header, uint32_t width, uint32_t height, uint32_t data,
               uint32_t pitch, bool out) {
  TileMemory* tiles = g_lock_tiles.load();
  if (tiles == nullptr) return;
  const uint32_t base = header.tile_base;
  std::vector<uint32_t> row(width);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t at = data + y * pitch;
    if (out) {
      tiles->ReadRow(base, width, height, 0, y, width, row.data());
      for (uint32_t x = 0; x < width; ++x)
        guest::At<be_u32>(at + 4 * x) = row[x];
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t value = guest::At<be_u32>(at + 4 * x);
        tiles->Fill(base, width, height, x, y, x + 1, y + 1, value);
      }
    }
  }
}

}  // namespace

void SetSurfaceLockTileMemory(TileMemory* memory) {
  g_lock_tiles.store(memory);
}

namespace detail {
// Frees the shadow rows of a tile-memory surface whose count reached zero.
void DropSurfaceShadow(uint32_t surface) {
  uint32_t data = 0;
  {
    std::lock_guard lock(g_shadows_mutex);
    const auto found = g_shadows.find(surface);
    if (found == g_shadows.end()) return;
    data = found->second.data;
    g_shadows.erase(found);
  }
  heap::FreePhysical(data, 0);
}
}  // namespace detail

uint32_t CreateTileSurface(bool depth, uint32_t width, uint32_t height, uint32_t format,
                           uint32_t multisample, uint32_t tile_base) {
  const char* what = depth ? "depth-stencil surface" : "render target";
  const std::optional<TexelBlock> block = BlockOf(format);
  if (!block || block->width != 1 || block->bytes > kTilePixelBytes || IsDepth(format) != depth ||
      width == 0 || height == 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      multisample > kMaxMultisample || tile_base >= kTileCount) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "Create {} refused: {}x{}, format {:08X}, multisample {}, tile base {}", what,
                  width, height, format, multisample, tile_base);
    return 0;
  }
  detail::RegisterTextureDestroyers();
  const uint32_t surface = detail::AllocateHeader(sizeof(SurfaceHeader), what);
  if (surface == 0) return 0;
  InitResourceHeader(surface, ResourceType::kSurface, true, false);
  const GuestPtr<SurfaceHeader> header(surface);
  header->format = format;
  header->width = width;
  header->height = height;
  header->tile_base = tile_base;
  header->multisample = multisample;
  return surface;
}

uint32_t CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                            uint32_t parameters) {
  return CreateTileSurface(false, width, height, format, multisample, TileBaseOf(parameters));
}

uint32_t CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                   uint32_t multisample, uint32_t parameters) {
  return CreateTileSurface(true, width, height, format, multisample, TileBaseOf(parameters));
}

uint32_t GetSurfaceDesc(uint32_t surface, uint32_t description_out) {
  if (!detail::IsType(surface, ResourceType::kSurface) || description_out == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "GetSurfaceDesc refused: surface {:08X}", surface);
    return status::kInvalidCall;
  }
  const GuestPtr<SurfaceHeader> header(surface);
  const uint32_t parent = header->parent;
  const GuestPtr<SurfaceDescription> out(description_out);
  out->format = uint32_t{header->format};
  out->type = static_cast<uint32_t>(ResourceType::kSurface);
  // A level keeps its texture's usage; the tile-memory surfaces are render targets or
  // depth-stencil surfaces (usage::kRenderTarget, usage::kDepthStencil).
  out->usage = parent != 0               ? uint32_t{GuestPtr<TextureHeader>(parent)->usage}
               : IsDepth(header->format) ? usage::kDepthStencil
                                         : usage::kRenderTarget;
  out->pool = parent != 0 ? uint32_t{GuestPtr<TextureHeader>(parent)->pool} : 0;
  out->multisample = uint32_t{header->multisample};
  out->multisample_quality = 0;
  out->width = uint32_t{header->width};
  out->height = uint32_t{header->height};
  return status::kOk;
}

uint32_t LockSurfaceRect(uint32_t surface, uint32_t locked_out, uint32_t rect, uint32_t flags) {
  uint32_t result = status::kInvalidCall;
  if (detail::IsType(surface, ResourceType::kSurface)) {
    const GuestPtr<SurfaceHeader> header(surface);
    const uint32_t parent = header->parent;
    if (parent != 0) {
      const auto layout = LayoutOf(parent);
      if (layout) {
        result = detail::LockLevel(surface, *layout, header->level,
                                   LevelAddress(parent, header->level), locked_out, rect);
      }
    } else {
      // A tile-memory surface: rows of 32-bit pixels, one block a pixel.
      TextureLayout layout;
      layout.format = kFormatArgb8Linear;
      layout.block = {1, 1, kTilePixelBytes};
      layout.levels = 1;
      uint32_t pitch = 0;
      const bool first_lock = header->header.lock_count == 0;
      const uint32_t width = header->width, height = header->height;
      const uint32_t data = ShadowOf(surface, width, height, &pitch);
      layout.level[0] = {width, height, width, height, pitch, height, 0, pitch * height};
      result = detail::LockLevel(surface, layout, 0, data, locked_out, rect);
      if (result == status::kOk) {
        if (first_lock) CopyTiles(*header, width, height, data, pitch, true);
        std::lock_guard lock(g_shadows_mutex);
        Shadow& shadow = g_shadows[surface];
        shadow.write_back = shadow.write_back || (flags & lock_flag::kReadOnly) == 0;
      }
    }
  }
  if (result != status::kOk) {
    VDK_LOG_ERROR(GraphicsLog(), "LockSurfaceRect refused: surface {:08X} flags {:X}", surface,
                  flags);
  }
  return result;
}

uint32_t UnlockSurfaceRect(uint32_t surface) {
  if (!detail::IsType(surface, ResourceType::kSurface)) return status::kInvalidCall;
  const GuestPtr<SurfaceHeader> header(surface);
  if (header->parent == 0 && header->header.lock_count != 0) {
    Shadow shadow;
    {
      std::lock_guard lock(g_shadows_mutex);
      const auto found = g_shadows.find(surface);
      if (found != g_shadows.end()) {
        shadow = found->second;
        found->second.write_back = false;
      }
    }
    // The rows' own size: the header may have been written since the lock.
    if (shadow.write_back)
      CopyTiles(*header, shadow.width, shadow.height, shadow.data, shadow.pitch, false);
  }
  detail::NoteUnlock(surface);
  return status::kOk;
}

}  // namespace vdk::graphics
