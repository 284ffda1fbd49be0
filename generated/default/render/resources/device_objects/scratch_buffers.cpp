// The render-target scratch buffers' creation, destructors and destruction.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

// Partial tiles count as whole ones. With tiles of 80 by 16 pixels and 5120 bytes, 1000 by 500
// pixels at 4 bytes make 13 columns and 512 lines: 4 * 80 * 13 * 512 / 5120 = 416 tiles.
uint32_t RenderTargetTiles(uint32_t width, uint32_t height, uint32_t format) {
  const uint32_t low = format & 0x3F;
  // Only the low six bits choose the pixel size; the rest of the format is ignored here.
  const uint32_t bytes_per_pixel = (low == 0x15 || low == 0x20 || low == 0x25) ? 8 : 4;
  const uint32_t columns = (width + core::kEdramTileWidth - 1) / core::kEdramTileWidth;
  // Counts pixel lines, not tiles. The mask rounds up correctly only while the tile height is a
  // power of two.
  const uint32_t rows = (height + core::kEdramTileHeight - 1) & ~(core::kEdramTileHeight - 1);
  return bytes_per_pixel * core::kEdramTileWidth * columns * rows / core::kEdramTileBytes;
}

namespace {

namespace g = vdk::graphics;

void ConstructScratchBufferSet(vdk::GuestPtr<ScratchBufferSet> set, uint32_t device) {
  set->device = device;
  set->part_a_in_use = 0;
  set->part_b_in_use = 0;
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  vdk::guest::StackLocal<vdk::be_u32> back_buffer;
  // The back buffer decides the size, format and usage of the set. The get call takes a reference,
  // so it is released as soon as the description is copied.
  g::GetBackBuffer(device, 0, 0, back_buffer.address());
  g::GetSurfaceDesc(*back_buffer, description.address());
  g::Release(*back_buffer);
  const uint32_t width = description->width;
  const uint32_t height = description->height;
  const uint32_t format = description->format;
  const uint32_t usage = description->usage;
  set->texture_a = g::CreateTexture(width, height, 1, 1, usage, format, 0, g::create_type::kTexture);
  set->surface_a = core::kRenderDeviceGlobals->frame_render_target_surface;
  // Half size by whole division: a width of 1281 gives 640.
  set->texture_b =
      g::CreateTexture(width / 2, height / 2, 1, 1, usage, format, 0, g::create_type::kTexture);
  const uint32_t scaled_width = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(width) * kScratchSurfaceBScale));
  const uint32_t scaled_height = static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(
      static_cast<float>(height) * kScratchSurfaceBScale));
  vdk::guest::StackLocal<g::SurfaceParameters> parameters;
  // Surface B is placed at the cursor's tile and the cursor then moves past it, so that a surface
  // placed there later does not overlap it. RenderTargetTiles must be given the same size and
  // format as the surface.
  const uint32_t tile = core::kRenderDeviceGlobals->edram_tile_cursor;
  parameters->tile_base = tile;
  set->surface_b =
      g::CreateRenderTarget(scaled_width, scaled_height, format, 0, parameters.address());
  core::kRenderDeviceGlobals->edram_tile_cursor =
      tile + RenderTargetTiles(scaled_width, scaled_height, format);
  set->texture_c = g::CreateTexture(width, height, 1, 1, usage, format, 0, g::create_type::kTexture);
}

}  // namespace

// A failed allocation stores zero, which the lending functions take as no set.
void CreateScratchBuffers() {
  vdk::guest::Enter<"CreateScratchBuffers">();
  const vdk::GuestPtr<ScratchBufferSet> set(vdk::crt::OperatorNew(sizeof(ScratchBufferSet)));
  if (set) ConstructScratchBufferSet(set, *core::kRenderDevice);
  kRenderObjectWords->scratch_buffers = set.address();
}

void DestructScratchBufferSet(vdk::GuestPtr<ScratchBufferSet> set) {
  vdk::guest::Enter<"DestructScratchBufferSet">();
  g::Release(set->surface_a);
  g::Release(set->surface_b);
  g::Release(set->texture_a);
  g::Release(set->texture_b);
  g::Release(set->texture_c);  // made by the constructor, so released with the others
}

// Bit 0 of flags also frees the memory; the returned address is then no longer usable.
uint32_t DeleteScratchBufferSet(vdk::GuestPtr<ScratchBufferSet> set, uint32_t flags) {
  vdk::guest::Enter<"DeleteScratchBufferSet">();
  DestructScratchBufferSet(set);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(set.address());
  return set.address();
}

void DestroyScratchBuffers() {
  vdk::guest::Enter<"DestroyScratchBuffers">();
  const vdk::GuestPtr<ScratchBufferSet> set(kRenderObjectWords->scratch_buffers);
  if (set) DeleteScratchBufferSet(set, 1);
  // Cleared so that later lending finds no set and a second destroy does nothing.
  kRenderObjectWords->scratch_buffers = 0;
}

}  // namespace tavo::render::resources
