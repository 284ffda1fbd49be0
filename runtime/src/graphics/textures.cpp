// Textures: creation, layout from the header, level descriptions, level surfaces and locks.
#include <map>
#include <mutex>
#include <utility>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/gpu_address.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"
#include "resource_memory.h"

namespace vdk::graphics {
namespace {

using detail::HasPhysicalData;
using detail::IsType;

// Level surfaces by (texture, level), so that a level has one surface while it lives.
std::mutex g_levels_mutex;
// Maps to a bare surface address and holds no reference on it, so an entry doesn't keep its
// surface alive. Every lookup, insert and erase happens under g_levels_mutex.
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_level_surfaces;

// The data address is worked out from the texture's header, so it has to be taken before
// FreeOwnedMemory runs. A texture without physical data passes 0.
void DestroyTexture(uint32_t texture) {
  detail::FreeOwnedMemory(texture, HasPhysicalData(texture) ? LevelAddress(texture, 0) : 0);
}

void DestroySurface(uint32_t surface) {
  const GuestPtr<SurfaceHeader> header(surface);
  // Copied out now because it is still needed after the surface's memory is given back.
  const uint32_t parent = header->parent;
  if (parent != 0) {
    // Only its own entry: a request that met the surface on its way out made a new one.
    std::lock_guard lock(g_levels_mutex);
    const auto found = g_level_surfaces.find({parent, uint32_t{header->level}});
    if (found != g_level_surfaces.end() && found->second == surface) g_level_surfaces.erase(found);
  }
  if (parent == 0) detail::DropSurfaceShadow(surface);
  detail::FreeOwnedMemory(surface, 0);
  // Gives back the reference GetSurfaceLevel took on the texture. It comes last and outside
  // g_levels_mutex, since nothing here needs the parent any more.
  if (parent != 0) Release(parent);
}

}  // namespace

namespace detail {
// CreateTexture and GetSurfaceLevel both call this before they make a header, so the destroyers
// are set before the first resource they make can be released. Repeated calls do nothing.
void RegisterTextureDestroyers() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetResourceDestroyer(ResourceType::kTexture, DestroyTexture);
    SetResourceDestroyer(ResourceType::kSurface, DestroySurface);
  });
}
}  // namespace detail

// Checks all arguments before allocating, then takes the header, then the data, and returns 0 on
// failure with nothing left allocated.
uint32_t CreateTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t pool, uint32_t type) {
  LayoutError error = LayoutError::kNone;
  const auto layout = ComputeTextureLayout({width, height, levels, format, 0}, &error);
  // When the layout is fine and another argument is at fault, error is still kNone, which tells
  // the two cases apart in the log.
  if (!layout || type != create_type::kTexture || depth != 1 || usage > 0xFFFF || pool > 0xFFFF) {
    VDK_LOG_ERROR(GraphicsLog(),
                  "CreateTexture refused: {}x{}x{}, {} levels, format {:08X}, type {}, usage {:X}, "
                  "pool {} (layout error {})",
                  width, height, depth, levels, format, type, usage, pool, static_cast<int>(error));
    return 0;
  }
  detail::RegisterTextureDestroyers();
  // With mips, base_size is already a multiple of the page, so this changes nothing. With one
  // level, mip_size is 0 and total takes base_size as it is, without the rounding.
  const uint32_t mip_start = (layout->base_size + kPageSize - 1) / kPageSize * kPageSize;
  const uint32_t total = layout->mip_size != 0 ? mip_start + layout->mip_size : layout->base_size;
  const uint32_t texture = detail::AllocateHeader(sizeof(TextureHeader), "texture");
  if (texture == 0) return 0;
  const uint32_t data = detail::AllocateData(total, "texture");
  if (data == 0) {
    // The header has no reference count yet, as InitResourceHeader runs further down, so it goes
    // straight back to the heap instead of through Release.
    heap::ProcessHeap()->Free(texture);
    return 0;
  }
  const uint32_t gpu = *CpuToGpu(data);
  InitResourceHeader(texture, ResourceType::kTexture, true, true);
  detail::FillTextureHeader(texture, *layout, usage, pool, gpu, gpu + mip_start);
  // LevelAddress returns 0 for a texture without this mark, so locks would be refused and
  // DestroyTexture would pass on no data address.
  detail::MarkPhysicalData(texture, true);
  return texture;
}

// Rebuilds the layout from the header at each call instead of keeping a copy, so a changed header
// takes effect at once. Gives nullopt for a resource that is no texture and for fields
// ComputeTextureLayout refuses.
std::optional<TextureLayout> LayoutOf(uint32_t texture) {
  if (!IsType(texture, ResourceType::kTexture)) return std::nullopt;
  const GuestPtr<TextureHeader> header(texture);
  const uint32_t size = header->fetch.words[2];
  LayoutRequest request;
  // The fetch words hold sizes less one and the index of the last level: a stored 255 is a width
  // of 256, and a last level of 0 is one level. The level count is therefore at least 1 and
  // doesn't ask for the full chain by being 0.
  request.width = fetch::kWidthMinusOne.Get(size) + 1;
  request.height = fetch::kHeightMinusOne.Get(size) + 1;
  request.levels = fetch::kLastLevel.Get(header->fetch.words[5]) + 1;
  request.format = header->format;
  request.pitch = header->pitch;
  return ComputeTextureLayout(request);
}

// Returns 0 when there is no layout, no such level or no physical data.
uint32_t LevelAddress(uint32_t texture, uint32_t level) {
  const auto layout = LayoutOf(texture);
  if (!layout || level >= layout->levels || !HasPhysicalData(texture)) return 0;
  const GuestPtr<TextureHeader> header(texture);
  if (level == 0) return GpuToCpu(header->fetch.words[1] & detail::kPageMask);
  // Word 5 also carries the last level that LayoutOf reads, so the mask keeps just the page
  // address. Offsets of the mips count from the start of the mips, not from level 0: level 1 has
  // offset 0.
  return GpuToCpu(header->fetch.words[5] & detail::kPageMask) + layout->level[level].offset;
}

// 0 stands for an address that is no texture or a header that gives no valid layout.
uint32_t GetLevelCount(uint32_t texture) {
  const auto layout = LayoutOf(texture);
  return layout ? layout->levels : 0;
}

// Writes the description only after all checks have passed, so a refused call leaves it as it was.
// The type is that of a surface because a level is described, not the texture.
uint32_t GetLevelDesc(uint32_t texture, uint32_t level, uint32_t description_out) {
  const auto layout = LayoutOf(texture);
  if (!layout || level >= layout->levels || description_out == 0) {
    VDK_LOG_ERROR(GraphicsLog(), "GetLevelDesc refused: texture {:08X} level {}", texture, level);
    return status::kInvalidCall;
  }
  const GuestPtr<TextureHeader> header(texture);
  const GuestPtr<SurfaceDescription> out(description_out);
  out->format = layout->format;
  out->type = static_cast<uint32_t>(ResourceType::kSurface);
  out->usage = uint32_t{header->usage};
  out->pool = uint32_t{header->pool};
  out->multisample = 0;
  out->multisample_quality = 0;
  out->width = layout->level[level].width;
  out->height = layout->level[level].height;
  return status::kOk;
}

// Reuses the level's surface while it lives, adding a reference for the caller, and otherwise
// makes one.
uint32_t GetSurfaceLevel(uint32_t texture, uint32_t level) {
  const auto layout = LayoutOf(texture);
  if (!layout || level >= layout->levels) {
    VDK_LOG_ERROR(GraphicsLog(), "GetSurfaceLevel refused: texture {:08X} level {}", texture,
                  level);
    return 0;
  }
  detail::RegisterTextureDestroyers();
  uint32_t surface = 0;
  {
    // The lock covers both the lookup and AddRef. DestroySurface erases its entry under the same
    // lock before it frees the header, so a surface found here still has its memory.
    std::lock_guard lock(g_levels_mutex);
    const auto found = g_level_surfaces.find({texture, level});
    // A count already at 0 is a surface being destroyed by another thread: make a new one.
    if (found != g_level_surfaces.end() && AddRef(found->second) != 0) surface = found->second;
  }
  if (surface == 0) {
    surface = detail::AllocateHeader(sizeof(SurfaceHeader), "level surface");
    if (surface == 0) return 0;
    InitResourceHeader(surface, ResourceType::kSurface, true, false);
    GuestPtr<SurfaceHeader>(surface)->parent = texture;
    GuestPtr<SurfaceHeader>(surface)->level = level;
    // The surface keeps its texture alive; DestroySurface releases this reference.
    AddRef(texture);
    std::lock_guard lock(g_levels_mutex);
    g_level_surfaces[{texture, level}] = surface;
  }
  // Taken from the texture at every call: a header the game refilled in place keeps its surface.
  const GuestPtr<SurfaceHeader> header(surface);
  const LevelLayout& l = layout->level[level];
  header->format = layout->format;
  header->width = l.width;
  header->height = l.height;
  header->data = LevelAddress(texture, level);
  header->pitch = l.pitch;
  return surface;
}

namespace detail {

// The lock of a level's memory: the rectangle's first block and the pitch into locked_out.
uint32_t LockLevel(uint32_t resource, const TextureLayout& layout, uint32_t level, uint32_t data,
                   uint32_t locked_out, uint32_t rect) {
  if (data == 0 || locked_out == 0 || level >= layout.levels) return status::kInvalidCall;
  const LevelLayout& l = layout.level[level];
  // With no rectangle the lock starts at the level's first block.
  uint32_t offset = 0;
  if (rect != 0) {
    const GuestPtr<TexelRect> r(rect);
    const int32_t left = r->left, top = r->top, right = r->right, bottom = r->bottom;
    const bool inside = left >= 0 && top >= 0 && left < right && top < bottom &&
                        static_cast<uint32_t>(right) <= l.width &&
                        static_cast<uint32_t>(bottom) <= l.height;
    // Left and top must fall on a block, while right and bottom need not. A tiled level can only
    // be locked from its corner, since its blocks don't follow each other by pitch from any other
    // point.
    if (!inside || left % layout.block.width != 0 || top % layout.block.height != 0 ||
        (layout.tiled && (left != 0 || top != 0))) {
      return status::kInvalidCall;
    }
    // For 4x4 blocks of 8 bytes in a linear level, left 8 and top 4 give block (2, 1), so the
    // offset is one pitch plus 16 bytes.
    offset = BlockOffset(layout, level, left / layout.block.width, top / layout.block.height);
  }
  const GuestPtr<LockedRect> out(locked_out);
  out->pitch = static_cast<int32_t>(l.pitch);
  out->bits = data + offset;
  // Reached only by a lock that succeeds, so a refused one needs no unlock.
  NoteLock(resource);
  return status::kOk;
}

}  // namespace detail

// The flags have no effect on the lock and only appear in the log.
uint32_t LockRect(uint32_t texture, uint32_t level, uint32_t locked_out, uint32_t rect,
                  uint32_t flags) {
  const auto layout = LayoutOf(texture);
  const uint32_t result = layout ? detail::LockLevel(texture, *layout, level,
                                                     LevelAddress(texture, level), locked_out, rect)
                                 : status::kInvalidCall;
  if (result != status::kOk) {
    VDK_LOG_ERROR(GraphicsLog(), "LockRect refused: texture {:08X} level {} flags {:X}", texture,
                  level, flags);
  }
  return result;
}

uint32_t UnlockRect(uint32_t texture, uint32_t level) {
  const auto layout = LayoutOf(texture);
  if (!layout || level >= layout->levels) return status::kInvalidCall;
  // Noted on the texture, as LockLevel does, and not on the level: the level is only checked for
  // its range.
  detail::NoteUnlock(texture);
  return status::kOk;
}

}  // namespace vdk::graphics
