// Textures from image files: the description read into the record, and the pixels loaded into a
// buffer the caller sized from that description (a one-row ramp made a square on the way).
#include <vdk/guest/frame.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/textures/texture_internal.h"
#include "render/passes/passes_api.h"
#include "resource/image/image_api.h"

namespace tavo::render::core {

namespace {

using resource::image::ImagePtr;
using resource::image::ImageRecord;
using resources::TextureRecord;

constexpr uint32_t kRampPixelBytes = 4;

// The descriptor copied into a local name: the image code may not write the caller's text.
uint32_t LocalName(vdk::guest::StackFrame& frame, uint32_t name) {
  const uint32_t local = frame.locals() + sizeof(ImageRecord);
  vdk::guest::WriteString(local, vdk::guest::ReadString(name, resources::kTextureNameBytes - 1),
                          resources::kTextureNameBytes);
  return local;
}

ImagePtr LocalImage(vdk::guest::StackFrame& frame) {
  const ImagePtr image(frame.locals());
  *image = ImageRecord{};
  return image;
}

// Rows 1 to width - 1 of the ramp in row 0, each pixel 255, v, v, v with v = a(x) - a(0) + a(y)
// (255 outside 0..255), as far as whole rows fit in the buffer's bytes.
void FillRampSquare(uint32_t destination, uint32_t width, uint64_t buffer_bytes) {
  const uint64_t row_bytes = uint64_t{width} * kRampPixelBytes;
  const auto alpha = [&](uint32_t i) {
    return int32_t{vdk::guest::At<vdk::be_u8>(destination + i * kRampPixelBytes + 3)};
  };
  const int32_t a0 = alpha(0);
  for (uint32_t y = 1; y < width && (uint64_t{y} + 1) * row_bytes <= buffer_bytes; ++y) {
    const int32_t ay = alpha(y);
    for (uint32_t x = 0; x < width; ++x) {
      int32_t v = alpha(x) - a0 + ay;
      if (v < 0 || v > 255) v = 255;
      const uint32_t pixel = destination + static_cast<uint32_t>(y * row_bytes) + x * 4;
      vdk::guest::At<vdk::be_u32>(pixel) = 0xFF000000u | static_cast<uint32_t>(v) * 0x010101u;
    }
  }
}

}  // namespace

uint32_t ReadImageTextureInfo(vdk::GuestPtr<TextureRecord> record, uint32_t descriptor,
                              uint32_t flags) {
  vdk::guest::Enter<"ReadImageTextureInfo">();
  record->flags = flags;
  vdk::guest::StackFrame frame(sizeof(ImageRecord) + resources::kTextureNameBytes);
  const ImagePtr image = LocalImage(frame);
  const uint32_t name = LocalName(frame, descriptor);
  resource::image::ReadPackedBmpInfo(*kTextureArchive, passes::kGetRenderScratchBuffer(), name,
                                     image);
  if (image->bytes_per_pixel == 0) return 0;
  record->format = image->format;
  if (!StoreTextureSizes(*record, image->height, image->width)) return 0;
  vdk::guest::WriteString(record.Field(&TextureRecord::name).address(),
                          vdk::guest::ReadString(descriptor, resources::kTextureNameBytes - 1),
                          resources::kTextureNameBytes);
  CheckTextureSizePow2(record);
  AddSourceFormatFlags(*record);
  return 1;
}

void LoadImageTexturePixels(vdk::GuestPtr<TextureRecord> record, uint32_t name,
                            uint32_t destination) {
  vdk::guest::Enter<"LoadImageTexturePixels">();
  // The description the caller sized the buffer from.
  const uint32_t described_width = record->full_width;
  const uint32_t described_height = record->full_height;
  const uint32_t described_format = record->format;
  const bool ramp = (record->flags & resources::kTextureFlagSquareRamp) != 0;
  if (ramp) {
    record->height = 1;
    record->full_height = 1;
  }
  vdk::guest::StackFrame frame(sizeof(ImageRecord) + resources::kTextureNameBytes);
  const ImagePtr image = LocalImage(frame);
  const uint32_t local = LocalName(frame, name);
  resource::image::ReadPackedBmpFile(*kTextureArchive, passes::kGetRenderScratchBuffer(), local,
                                     image);
  const uint32_t bytes_per_pixel = image->bytes_per_pixel;
  if (bytes_per_pixel == 0) return;
  const uint32_t width = image->width;
  const uint32_t height = image->height;
  const uint64_t buffer_bytes = uint64_t{described_width} * described_height * bytes_per_pixel;
  const uint64_t image_bytes = uint64_t{width} * height * bytes_per_pixel;
  // Pixels go only into a buffer of the image they were described as: the same width and format,
  // and no more rows.
  const bool matches = width == described_width && height <= described_height &&
                       image->format == described_format && image_bytes <= buffer_bytes;
  if (matches) {
    StoreTextureSizes(*record, height, width);
    vdk::crt::Memcpy(destination, image->pixels, static_cast<uint32_t>(image_bytes));
    if (!ramp) {
      if (record->level_count != 0 && image->level_count != 0)
        record->level_count = image->level_count;
    } else {
      record->height = static_cast<uint16_t>(width);
      record->full_height = static_cast<uint16_t>(width);
      const uint32_t format = image->format;
      if ((format == kTextureFormat888 || format == kTextureFormat8888) && width >= 2)
        FillRampSquare(destination, width, buffer_bytes);
    }
    const uint32_t format = image->format;
    if (format == kTextureFormat1555) {
      record->flags = record->flags | resources::kTextureFlagOneBitAlpha;
    } else if ((format == kTextureFormat4444 || format == kTextureFormat8888) &&
               (record->flags & resources::kTextureFlagOneBitAlpha) == 0) {
      record->flags = record->flags | resources::kTextureFlagAlpha;
    }
  }
  resource::image::FreeImage(image);
}

uint32_t LoadTexturePixels(vdk::GuestPtr<TextureRecord> record, uint32_t destination) {
  vdk::guest::Enter<"LoadTexturePixels">();
  if (record.address() == 0) return 0;
  kTextureCacheWords->load_count = kTextureCacheWords->load_count + 1;
  if ((record->flags & resources::kTextureFlagImageFile) == 0) return 0;
  LoadImageTexturePixels(record, record.Field(&TextureRecord::name).address(), destination);
  record->pixel_data = destination;
  return 1;
}

}  // namespace tavo::render::core
