// Decoded pixels copied into a GPU texture, their bytes put in the order the device reads; and the
// channel masks of the 16- and 32-bit colour formats.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>

#include "render/resources/texture_lookup_api.h"

namespace tavo::render::resources {

namespace {

// The word of a pixel source that holds the pixels' address.
constexpr uint32_t kPixelSourceAddressWord = 2;

constexpr uint32_t kSourceFormatOpaque = 0x28280086;  // 32-bit, the top byte not alpha
constexpr uint32_t kSourceFormatAlpha = 0x18280086;   // 32-bit with alpha
constexpr uint32_t kPointFilter = 2;

uint8_t& Byte(uint32_t address) {
  return vdk::guest::At<uint8_t>(address);
}

// Three-byte pixels widened to four in place, from the last to the first: 255, then the source
// bytes in reverse order.
void WidenRgbPixels(uint32_t pixels, uint64_t count) {
  for (uint64_t k = count; k-- > 0;) {
    const uint32_t from = pixels + static_cast<uint32_t>(3 * k);
    const uint32_t to = pixels + static_cast<uint32_t>(4 * k);
    const uint8_t first = Byte(from), second = Byte(from + 1), third = Byte(from + 2);
    Byte(to) = 255;
    Byte(to + 1) = third;
    Byte(to + 2) = second;
    Byte(to + 3) = first;
  }
}

void ReverseArgbPixels(uint32_t pixels, uint64_t count) {
  for (uint64_t k = 0; k < count; ++k) {
    const uint32_t at = pixels + static_cast<uint32_t>(4 * k);
    const uint8_t b0 = Byte(at), b1 = Byte(at + 1), b2 = Byte(at + 2), b3 = Byte(at + 3);
    Byte(at) = b3;
    Byte(at + 1) = b2;
    Byte(at + 2) = b1;
    Byte(at + 3) = b0;
  }
}

struct ChannelMasks {
  uint32_t format, red, green, blue, alpha;
};
constexpr ChannelMasks kChannelMasks[] = {
    {0x18280186, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},  // A8R8G8B8
    {0x28280144, 0xF800, 0x07E0, 0x001F, 0},                       // R5G6B5
    {0x18280143, 0x7C00, 0x03E0, 0x001F, 0x8000},                  // A1R5G5B5
    {0x1828014F, 0x0F00, 0x00F0, 0x000F, 0xF000},                  // A4R4G4B4
};

}  // namespace

uint32_t UploadPixelsToTexture(uint32_t source, uint32_t texture, uint32_t format_code,
                               uint32_t level) {
  vdk::guest::Enter<"UploadPixelsToTexture">();
  const uint32_t pixels = vdk::guest::At<vdk::be_u32>(source + 4 * kPixelSourceAddressWord);
  if (pixels == 0) return 0;
  vdk::guest::StackFrame frame(sizeof(vdk::graphics::SurfaceDescription) +
                               sizeof(vdk::graphics::TexelRect));
  const uint32_t description = frame.locals();
  const uint32_t rect = description + sizeof(vdk::graphics::SurfaceDescription);
  auto& desc = vdk::guest::At<vdk::graphics::SurfaceDescription>(description);
  desc.width = 0;
  desc.height = 0;
  // A texture or level the device does not know describes nothing: no pixel is touched then.
  vdk::graphics::GetLevelDesc(texture, level, description);
  const uint32_t width = desc.width;
  const uint32_t height = desc.height;
  auto& source_rect = vdk::guest::At<vdk::graphics::TexelRect>(rect);
  source_rect.left = 0;
  source_rect.top = 0;
  source_rect.right = static_cast<int32_t>(width);
  source_rect.bottom = static_cast<int32_t>(height);
  const uint64_t count = uint64_t{width} * height;
  uint32_t source_format = kSourceFormatAlpha;
  if (format_code == 888) {
    WidenRgbPixels(pixels, count);
    source_format = kSourceFormatOpaque;
  } else if (format_code == 8888) {
    ReverseArgbPixels(pixels, count);
  }
  const uint32_t surface = vdk::graphics::GetSurfaceLevel(texture, 0);
  vdk::graphics::LoadSurfaceFromMemory(surface, 0, 0, pixels, source_format, width * 4, 0, rect, 0,
                                       0, 0, kPointFilter, 0);
  if (surface != 0) vdk::graphics::Release(surface);
  return 1;
}

void GetFormatChannelMasks(uint32_t format, vdk::GuestPtr<vdk::be_u32> red_out,
                           vdk::GuestPtr<vdk::be_u32> green_out,
                           vdk::GuestPtr<vdk::be_u32> blue_out,
                           vdk::GuestPtr<vdk::be_u32> alpha_out) {
  vdk::guest::Enter<"GetFormatChannelMasks">();
  for (const ChannelMasks& masks : kChannelMasks) {
    if (masks.format != format) continue;
    *red_out = masks.red;
    *green_out = masks.green;
    *blue_out = masks.blue;
    *alpha_out = masks.alpha;
    return;
  }
}

}  // namespace tavo::render::resources
