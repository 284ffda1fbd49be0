// The effect image loader behind the picture built-ins: mode 2 clears an effect image slot; the
// other modes decode a file or an in-memory image, widen it to an even number of columns and ask
// for a surface to put it in. No surface layout is served in this system, so those modes release
// what they decoded and answer 0.
#include <array>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "effects/particles/screen/screen_api.h"
#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "resource/image/image_api.h"
#include "resource/image/image_codecs_api.h"

namespace tavo::engine::game {
namespace {

using resource::image::ImagePtr;
using resource::image::ImageRecord;

inline constexpr uint8_t kNoImageMode = 2;
inline constexpr uint8_t kMemoryImageMode = 1;
// The local copy of a file name (its terminator included).
inline constexpr uint32_t kNameBufferBytes = 256;
// The bytes-per-pixel field's low five bits.
inline constexpr uint8_t kBytesPerPixelMask = 0x1F;
inline constexpr uint32_t kSecondChannel = 1;

// The front end's decoders in the order they are tried; true once one leaves pixels.
bool Decode(uint32_t memory_source, uint32_t name, ImagePtr image) {
  resource::image::kReadJpegFile(memory_source, name, image);
  if (image->pixels != 0u) return true;
  resource::image::kDecodeImageB(memory_source, name, image);
  if (image->pixels != 0u) return true;
  resource::image::kDecodeImageC(memory_source, name, image);
  if (image->pixels != 0u) return true;
  resource::image::kLoadImageFile(memory_source, name, image);
  return image->pixels != 0u;
}

// Rows of width x bpp bytes copied to rows of wide x bpp bytes, the extra columns zero. The
// caller has checked that wide x height x bpp fits in 32 bits.
void WidenRows(uint32_t source, uint32_t destination, uint32_t width, uint32_t wide,
               uint32_t height, uint32_t bpp) {
  const uint32_t row_bytes = width * bpp;
  const uint32_t wide_row_bytes = wide * bpp;
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t to = destination + row * wide_row_bytes;
    vdk::crt::Memcpy(to, source + row * row_bytes, row_bytes);
    vdk::crt::Memset(to + row_bytes, 0, wide_row_bytes - row_bytes);
  }
}

}  // namespace

uint32_t LoadEffectImage(int32_t slot, uint32_t source, uint32_t mode_word, int32_t /*flag*/,
                         uint32_t first, uint32_t second) {
  vdk::guest::Enter(kLoadEffectImage);
  const auto mode = static_cast<uint8_t>(mode_word);
  if (mode == kNoImageMode) {
    effects::particles::kSetEffectImage(0, static_cast<uint32_t>(slot), first, second, 0,
                                                0, 0);
    return 1;
  }
  vdk::guest::StackLocal<ImageRecord> image;
  vdk::guest::StackLocal<std::array<uint8_t, kNameBufferBytes>> name_buffer;
  uint32_t memory_source = 0;
  uint32_t name = 0;
  if (mode == kMemoryImageMode) {
    memory_source = source;
  } else {
    if (source == 0) return 0;
    vdk::guest::WriteString(name_buffer.address(),
                            vdk::guest::ReadString(source, kNameBufferBytes - 1),
                            kNameBufferBytes);
    name = name_buffer.address();
  }
  const ImagePtr record(image.address());
  if (!Decode(memory_source, name, record)) return 0;

  const uint32_t width = record->width;
  const uint32_t height = record->height;
  const uint32_t bpp = record->bytes_per_pixel & kBytesPerPixelMask;
  const uint64_t wide = uint64_t{width} + (width & 1u);
  vdk::guest::StackLocal<vdk::be_u32> widened;  // the widened copy, 0 while the image's own
  vdk::guest::StackLocal<vdk::be_u32> surface;
  bool fits = true;
  if (wide != width) {
    // Refused when the copy's size does not fit in 32 bits or no block is left. W' x height is
    // below 2^64 and is checked before the bytes per pixel multiply it, so no product wraps.
    const uint64_t pixels = wide * height;
    const uint64_t size = pixels * bpp;
    fits = pixels <= UINT32_MAX && size <= UINT32_MAX;
    if (fits) {
      *widened = memory::kEngineAlloc(static_cast<uint32_t>(size), kSecondChannel);
      fits = *widened != 0u;
    }
    if (fits)
      WidenRows(record->pixels, *widened, width, static_cast<uint32_t>(wide), height, bpp);
  }
  if (fits) {
    resource::image::kCreateImageSurfaceStub(surface.address(), static_cast<uint32_t>(wide),
                                             height, bpp * 8);
    resource::image::kLockImageSurfaceStub(*surface);
  }
  if (*widened != 0u) memory::kEngineFree(vdk::GuestPtr<vdk::be_u32>(widened.address()),
                                          kSecondChannel);
  resource::image::kFreeImage(record);
  resource::image::kClearSurfaceHandle(vdk::GuestPtr<vdk::be_u32>(surface.address()));
  return 0;
}
VDK_GUEST_FUNCTION(kLoadEffectImage, LoadEffectImage);

}  // namespace tavo::engine::game
