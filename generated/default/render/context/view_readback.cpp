// Reading a view's drawn image back into a caller's buffer as 3-byte pixels (screenshots and
// thumbnails), and the two trivial view operations beside it. Every copy reads only inside the
// locked surface (its rows times its pitch) and writes only a caller's buffer that lies in
// committed memory.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/guest_memory.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/views/view_records.h"
#include "render/geometry/geometry_api.h"
#include "resource/image/image_api.h"

namespace tavo::render::context {

namespace {

namespace g = vdk::graphics;
using Bytes = vdk::GuestPtr<vdk::be_u8>;

// The locked surface's pixel memory: from its start, pitch x rows bytes.
struct LockedPixels {
  uint32_t bits = 0;
  uint64_t pitch = 0;
  uint64_t limit = 0;  // bytes readable from bits
};

// The view copy's surface as the lock left it: its rows from the frame target's description.
LockedPixels PixelsOf(const RenderView& view) {
  LockedPixels pixels;
  pixels.bits = view.pass_address;
  const int32_t pitch = view.pass_pitch;
  const uint32_t surface = core::kRenderDeviceGlobals->frame_render_target_surface;
  if (pixels.bits == 0 || pitch <= 0 || surface == 0) return pixels;
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  if (g::GetSurfaceDesc(surface, description.address()) != 0) return pixels;
  pixels.pitch = static_cast<uint32_t>(pitch);
  pixels.limit = pixels.pitch * description->height;
  return pixels;
}

// Pixels of bytes_per_pixel bytes that row_start .. row_start + wanted pixels keeps inside the
// locked memory.
uint32_t PixelsInside(const LockedPixels& pixels, uint64_t row_start, uint32_t wanted,
                      uint32_t bytes_per_pixel) {
  if (row_start >= pixels.limit) return 0;
  const uint64_t room = (pixels.limit - row_start) / bytes_per_pixel;
  return room < wanted ? static_cast<uint32_t>(room) : wanted;
}

// The destination of width x height 3-byte pixels lies in committed memory.
bool DestinationFits(uint32_t destination, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  const uint64_t bytes = 3ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  return vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), destination, bytes);
}

// Bytes 0, 1 and 2 of count 4-byte pixels from source to destination.
void CopyRgbOf32(uint32_t source, uint32_t destination, uint32_t count) {
  const Bytes from(source);
  const Bytes to(destination);
  for (uint32_t x = 0; x < count; ++x) {
    const int32_t i = static_cast<int32_t>(x);
    to[3 * i] = from[4 * i].get();
    to[3 * i + 1] = from[4 * i + 1].get();
    to[3 * i + 2] = from[4 * i + 2].get();
  }
}

}  // namespace

void ReadViewPixels24(uint32_t /*group*/, int16_t id, int32_t width, int32_t height,
                      uint32_t destination) {
  vdk::guest::Enter<"ReadViewPixels24">();
  vdk::guest::StackLocal<RenderView> copy;
  vdk::guest::StackLocal<vdk::be_u32> status;
  if (core::LockRenderViewSurface(id, copy.address(), status.address()) == 0) return;
  if (static_cast<int32_t>(copy->height.get()) == height && DestinationFits(destination, width,
                                                                           height)) {
    const LockedPixels pixels = PixelsOf(*copy);
    const uint32_t w = static_cast<uint32_t>(width);
    for (uint32_t row = 0; row < static_cast<uint32_t>(height); ++row) {
      const uint64_t start = pixels.pitch * row;
      const uint32_t count = PixelsInside(pixels, start, w, 4);
      if (count == 0) break;
      CopyRgbOf32(pixels.bits + static_cast<uint32_t>(start), destination + 3 * w * row, count);
    }
  }
  core::UnlockRenderViewSurface(id);
}

void CaptureViewImage(uint32_t group, int16_t id, uint32_t destination) {
  vdk::guest::Enter<"CaptureViewImage">();
  vdk::guest::StackLocal<resource::image::PixelFormatDesc> format;
  resource::image::GetDisplayPixelFormat(resource::image::FormatPtr(format.address()), group);
  vdk::guest::StackLocal<RenderView> copy;
  vdk::guest::StackLocal<vdk::be_u32> status;
  if (core::LockRenderViewSurface(id, copy.address(), status.address()) == 0) return;
  const int32_t w = static_cast<int32_t>(copy->width.get());
  const int32_t h = static_cast<int32_t>(copy->height.get());
  const uint32_t bits_per_pixel = format->bits_per_pixel;
  if ((bits_per_pixel == 32 || bits_per_pixel == 16) && DestinationFits(destination, w, h)) {
    const LockedPixels pixels = PixelsOf(*copy);
    const uint32_t width = static_cast<uint32_t>(w);
    const uint32_t height = static_cast<uint32_t>(h);
    // 32-bit rows follow each other 4 x width bytes apart; 16-bit rows a pitch (made even) apart.
    const uint64_t stride = bits_per_pixel == 32 ? 4ull * width : pixels.pitch & ~1ull;
    const uint32_t bytes_per_pixel = bits_per_pixel / 8;
    for (uint32_t row = 0; row < height; ++row) {
      const uint64_t start = stride * row;
      const uint32_t count = PixelsInside(pixels, start, width, bytes_per_pixel);
      if (count == 0) break;
      const uint32_t source = pixels.bits + static_cast<uint32_t>(start);
      const uint32_t to = destination + 3 * width * (height - 1 - row);
      if (bits_per_pixel == 32) {
        CopyRgbOf32(source, to, count);
        continue;
      }
      const vdk::GuestPtr<vdk::be_u16> from(source);
      const Bytes out(to);
      const auto& red = format->red;
      const auto& green = format->green;
      const auto& blue = format->blue;
      for (uint32_t x = 0; x < count; ++x) {
        const uint32_t p = from[static_cast<int32_t>(x)];
        const int32_t i = static_cast<int32_t>(x);
        out[3 * i] = static_cast<uint8_t>(geometry::ExpandPixelChannel(p, blue.bits, blue.shift));
        out[3 * i + 1] =
            static_cast<uint8_t>(geometry::ExpandPixelChannel(p, green.bits, green.shift));
        out[3 * i + 2] = static_cast<uint8_t>(geometry::ExpandPixelChannel(p, red.bits, red.shift));
      }
    }
  }
  core::UnlockRenderViewSurface(id);
}

uint32_t PresentFrameOperation() {
  vdk::guest::Enter<"PresentFrameOperation">();
  core::kEndFrameAndPresent();
  return 1;
}

uint32_t ViewOperationSucceeds(uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"ViewOperationSucceeds">();
  return 1;
}

}  // namespace tavo::render::context
