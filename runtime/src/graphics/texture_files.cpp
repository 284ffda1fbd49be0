// The helper library's texture loaders (vdkruntime/graphics/texture_files.h).
#include <atomic>
#include <cstring>
#include <span>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/graphics/dds.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "device_host.h"

namespace vdk::graphics {
namespace {

// Builds guest textures from image files that lie in guest memory or on disk. The disk path reads
// the whole file into a temporary guest buffer and passes it to the memory path, which tries DDS
// first and then the installed decoder. DDS levels are copied in the file's own texel format,
// while decoded images become one-level linear 32-bit textures. The decoder pointer is the only
// state shared between calls, and it is atomic so that it can be set while loads run.
std::atomic<ImageFileDecoder> g_decoder{nullptr};

// Host bytes of a guest range inside one allocation (below the physical view's edge).
std::span<uint8_t> HostRange(uint32_t address, uint32_t size) {
  return {vdk::guest::HostOf(address), size};
}

// Written as a subtraction because address + size could wrap: at 0xFFFFFFF0 a size of 0x20 exceeds
// the 0xF left and is refused.
bool RangeInGuest(uint32_t address, uint32_t size) {
  return address != 0 && size <= 0xFFFFFFFFu - address;
}

uint32_t CreateTextureFromDds(const DdsImage& image, std::span<const uint8_t> file) {
  const uint32_t texture = CreateTexture(image.width, image.height, 1, image.levels, 0,
                                         DdsTextureFormat(image.kind), 0, create_type::kTexture);
  if (texture == 0) return 0;
  const std::optional<TextureLayout> layout = LayoutOf(texture);
  // Equal level counts keep every level[k] read below within the levels the texture really has.
  // The loop ends at the first level that fails.
  bool copied = layout.has_value() && layout->levels == image.levels;
  for (uint32_t k = 0; copied && k < image.levels; ++k) {
    const uint32_t address = LevelAddress(texture, k);
    const LevelLayout& level = layout->level[k];
    copied =
        address != 0 && CopyDdsLevel(image, k, file, HostRange(address, level.size), level.pitch);
  }
  if (!copied) {
    VDK_LOG_ERROR(GraphicsLog(), "DDS texture {:08X}: its levels do not fit the texture's layout",
                  texture);
    // The texture is still owned here, so a failed copy must release it or its memory would leak.
    Release(texture);
    return 0;
  }
  return texture;
}

}  // namespace

// With a null decoder, files that are not DDS are refused; DDS loading does not depend on it.
void SetImageFileDecoder(ImageFileDecoder decoder) {
  g_decoder.store(decoder);
}

uint32_t CreateTextureFromImage(const DecodedImage& image) {
  // The product is taken in 64 bits so it cannot wrap, and the exact match keeps the copy loop
  // within argb.
  if (image.width == 0 || image.height == 0 || image.width > kMaxTextureSize ||
      image.height > kMaxTextureSize || image.argb.size() != uint64_t{image.width} * image.height) {
    VDK_LOG_ERROR(GraphicsLog(), "Decoded image refused: {}x{} with {} texels", image.width,
                  image.height, image.argb.size());
    return 0;
  }
  const uint32_t texture = CreateTexture(image.width, image.height, 1, 1, 0, kFormatArgb8Linear, 0,
                                         create_type::kTexture);
  if (texture == 0) return 0;
  const std::optional<TextureLayout> layout = LayoutOf(texture);
  const uint32_t base = LevelAddress(texture, 0);
  if (!layout || base == 0) {
    Release(texture);
    return 0;
  }
  const uint32_t pitch = layout->level[0].pitch;
  for (uint32_t y = 0; y < image.height; ++y) {
    // Rows advance by the layout's pitch, which may be wider than the image, and be_u32 stores
    // each texel in guest byte order.
    const auto row = vdk::GuestPtr<vdk::be_u32>(base + y * pitch);
    for (uint32_t x = 0; x < image.width; ++x)
      row[x] = image.argb[size_t{y} * image.width + x];
  }
  return texture;
}

uint32_t CreateTextureFromFileInMemory(uint32_t /*device*/, uint32_t data, uint32_t size,
                                       uint32_t texture_out) {
  // These checks come before HostRange, which forms a host span without checking anything.
  if (texture_out == 0 || size == 0 || !RangeInGuest(data, size) || size > kMaxTextureFileBytes) {
    VDK_LOG_ERROR(GraphicsLog(), "Texture from memory refused: {} bytes at {:08X}, out {:08X}",
                  size, data, texture_out);
    return status::kInvalidCall;
  }
  uint32_t texture = 0;
  DdsError dds_error = DdsError::kNone;
  const std::span<const uint8_t> file = HostRange(data, size);
  if (const auto dds = ParseDds(file, &dds_error)) {
    // kTooShort and kBadMagic mean the data is not a DDS file at all and go on to the decoder. Any
    // other error means a DDS file that cannot be used, and the call ends there.
    texture = CreateTextureFromDds(*dds, file);
  } else if (dds_error != DdsError::kTooShort && dds_error != DdsError::kBadMagic) {
    VDK_LOG_ERROR(GraphicsLog(), "DDS file at {:08X} refused (reason {})", data,
                  static_cast<int>(dds_error));
    return status::kInvalidCall;
  } else {
    const ImageFileDecoder decoder = g_decoder.load();
    DecodedImage image;
    // The decoder receives the guest address and size, not the host span.
    if (decoder == nullptr || !decoder(data, size, image)) {
      VDK_LOG_ERROR(GraphicsLog(), "Image file at {:08X} ({} bytes) could not be decoded", data,
                    size);
      return status::kInvalidCall;
    }
    texture = CreateTextureFromImage(image);
  }
  if (texture == 0) return status::kOutOfMemory;
  // The output is written only on success; after a failure the caller's value is unchanged.
  vdk::guest::At<vdk::be_u32>(texture_out) = texture;
  return status::kOk;
}

uint32_t CreateTextureFromFile(uint32_t device, uint32_t path, uint32_t texture_out) {
  if (path == 0 || texture_out == 0) return status::kInvalidCall;
  const int32_t handle =
      vdk::files::Open(path, vdk::files::kOpenReadOnly | vdk::files::kOpenBinary);
  if (handle < 0) {
    VDK_LOG_ERROR(GraphicsLog(), "Texture file {} not found", vdk::guest::ReadString(path, 260));
    return status::kInvalidCall;
  }
  // Seeking to the end yields the length. A negative result (failed seek) and zero (empty file)
  // are both refused below.
  const int32_t length = vdk::files::Lseek(handle, 0, vdk::files::kSeekEnd);
  uint32_t result = status::kInvalidCall;
  // The seek back to the start is needed because Read continues from the current position.
  if (length > 0 && static_cast<uint32_t>(length) <= kMaxTextureFileBytes &&
      vdk::files::Lseek(handle, 0, vdk::files::kSeekSet) == 0) {
    const uint32_t size = static_cast<uint32_t>(length);
    // The buffer comes from the guest heap because the memory loader takes a guest address.
    const uint32_t buffer = vdk::crt::Malloc(size);
    if (buffer == 0) {
      result = status::kOutOfMemory;
    } else {
      // A short read leaves result at kInvalidCall, so a partly filled buffer is never parsed.
      if (vdk::files::Read(handle, buffer, size) == length) {
        result = CreateTextureFromFileInMemory(device, buffer, size, texture_out);
      }
      // Freed whether or not the load succeeded, as the texture holds its own copy of the texels.
      vdk::crt::Free(buffer);
    }
  }
  // Every path after a successful Open comes through here, so the handle is closed once.
  vdk::files::Close(handle);
  return result;
}

}  // namespace vdk::graphics
