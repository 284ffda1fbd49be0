// The graphics helper library's decoder of image files (TGA, BMP, PNG, JPEG) and encoder of PNG
// and JPEG files, over the game's own readers and writers: a reader fills an image record from
// the file image in memory, and its level 0 becomes 32-bit colour rows, top row first; a picture
// to save becomes a record of 4-byte (PNG: red, green, blue, alpha) or 3-byte (JPEG: blue, green,
// red) pixels for the writer. The runtime cannot link the game, so the game installs both in the
// layer at start-up (vdkruntime/graphics/texture_files.h, surface_files.h).
#include <cstdint>

#include <vdkruntime/graphics/surface_files.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/texture_layout.h>

#include "resource/image/image_api.h"

namespace {

namespace image = tavo::resource::image;
namespace gfx = vdk::graphics;

enum class FileKind { kTga, kBmp, kPng, kJpeg };

FileKind KindOf(uint32_t data, uint32_t size) {
  const auto byte = [data](uint32_t k) { return uint32_t{vdk::guest::At<vdk::be_u8>(data + k)}; };
  if (size >= 8 && byte(0) == 0x89 && byte(1) == 'P' && byte(2) == 'N' && byte(3) == 'G') {
    return FileKind::kPng;
  }
  if (size >= 2 && byte(0) == 0xFF && byte(1) == 0xD8) return FileKind::kJpeg;
  if (size >= 2 && byte(0) == 'B' && byte(1) == 'M') return FileKind::kBmp;
  return FileKind::kTga;  // TGA files have no magic
}

uint32_t Expand(uint32_t value, uint32_t bits) {
  return bits == 0 ? 0xFF : value * 255 / ((1u << bits) - 1);
}

// One texel of level 0 as 0xAARRGGBB. 16-bit texels are big-endian words; 3- and 4-byte texels
// are blue, green, red (and alpha), 4-byte ones red first where red_first says so; 1-byte texels
// index the palette (blue, green, red, 0) or, without one (a grey JPEG), are grey.
uint32_t Texel(uint32_t pixels, uint32_t format, uint32_t bytes, uint32_t palette_bytes,
               bool red_first, uint32_t offset) {
  const uint32_t at = pixels + palette_bytes + offset;
  const auto byte = [](uint32_t a) { return uint32_t{vdk::guest::At<vdk::be_u8>(a)}; };
  const auto pack = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  };
  if (bytes == 1) {
    const uint32_t index = byte(at);
    if (format != image::kFormatIndexed8) return pack(0xFF, index, index, index);
    const uint32_t entry = pixels + 4 * index;
    return pack(0xFF, byte(entry + 2), byte(entry + 1), byte(entry));
  }
  if (bytes == 2) {
    const uint32_t w = uint32_t{vdk::guest::At<vdk::be_u16>(at)};
    switch (format) {
      case image::kFormat565:
        return pack(0xFF, Expand(w >> 11, 5), Expand((w >> 5) & 0x3F, 6), Expand(w & 0x1F, 5));
      case image::kFormat1555:
        return pack((w & 0x8000) != 0 ? 0xFF : 0, Expand((w >> 10) & 0x1F, 5),
                    Expand((w >> 5) & 0x1F, 5), Expand(w & 0x1F, 5));
      default:  // 4444
        return pack(Expand(w >> 12, 4), Expand((w >> 8) & 0xF, 4), Expand((w >> 4) & 0xF, 4),
                    Expand(w & 0xF, 4));
    }
  }
  const uint32_t alpha = bytes == 4 && format == image::kFormat8888 ? byte(at + 3) : 0xFF;
  if (red_first && bytes == 4) return pack(alpha, byte(at), byte(at + 1), byte(at + 2));
  return pack(alpha, byte(at + 2), byte(at + 1), byte(at));
}

bool DecodeImageFile(uint32_t data, uint32_t size, gfx::DecodedImage& out) {
  vdk::guest::StackLocal<image::ImageRecord> record;
  const image::ImagePtr img(record.address());
  const FileKind kind = KindOf(data, size);
  bool bottom_first = false;
  uint32_t stride = 0;
  // The PNG reader leaves 4-byte pixels red first (it turns only 3-byte ones to blue first).
  const bool red_first = kind == FileKind::kPng;
  switch (kind) {
    case FileKind::kPng:
      image::ReadPngFile(data, 0, img, size);
      break;
    case FileKind::kJpeg:
      image::ReadJpegFile(data, 0, img, size);
      break;
    case FileKind::kBmp:
      image::ReadBmpFile(data, 0, img, size);
      bottom_first = true;  // the BMP reader always ends bottom row first
      break;
    case FileKind::kTga: {
      image::ReadTgaFile(data, 0, img, size);
      bottom_first = img->top_down_source == 0;
      // A 24-bit true-colour file read with the expansion option holds 4 bytes a texel.
      const uint32_t type = size >= 3 ? uint32_t{vdk::guest::At<vdk::be_u8>(data + 2)} : 0;
      if (img->pixels != 0 && type == 2 && img->bytes_per_pixel == 3 &&
          image::ExpandTgaOptionPresent()) {
        stride = 4;
      }
      break;
    }
  }
  const uint32_t pixels = img->pixels;
  if (pixels == 0) return false;
  const uint32_t width = img->width;
  const uint32_t height = img->height;
  const uint32_t bytes = img->bytes_per_pixel;
  const uint32_t format = img->format;
  bool ok = width != 0 && height != 0 && width <= gfx::kMaxTextureSize &&
            height <= gfx::kMaxTextureSize && bytes >= 1 && bytes <= 4;
  if (ok) {
    if (stride == 0) stride = bytes;
    const uint32_t palette =
        bytes == 1 && format == image::kFormatIndexed8 ? image::kPaletteBytes : 0;
    out.width = width;
    out.height = height;
    out.argb.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
      const uint32_t source_row = bottom_first ? height - 1 - y : y;
      for (uint32_t x = 0; x < width; ++x) {
        out.argb[size_t{y} * width + x] =
            Texel(pixels, format, bytes, palette, red_first, (source_row * width + x) * stride);
      }
    }
  }
  image::FreeImage(img);
  return ok;
}

bool WriteImageFile(uint32_t path, uint32_t file_format, const gfx::DecodedImage& picture) {
  const bool png = file_format == gfx::image_file_format::kPng;
  const uint32_t bytes = png ? 4 : 3;
  const uint32_t size = image::ImageBufferBytes(picture.width, picture.height, bytes);
  if (size == 0 || picture.argb.size() != uint64_t{picture.width} * picture.height) return false;
  const uint32_t pixels = image::AllocImageBuffer(size);
  if (pixels == 0) return false;
  const auto out = vdk::GuestPtr<vdk::be_u8>(pixels);
  for (size_t i = 0; i < picture.argb.size(); ++i) {
    const uint32_t c = picture.argb[i];
    const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8),
                  b = static_cast<uint8_t>(c), a = static_cast<uint8_t>(c >> 24);
    const auto at = static_cast<int32_t>(i * bytes);
    if (png) {
      out[at] = r;
      out[at + 1] = g;
      out[at + 2] = b;
      out[at + 3] = a;
    } else {
      out[at] = b;
      out[at + 1] = g;
      out[at + 2] = r;
    }
  }
  vdk::guest::StackLocal<image::ImageRecord> record;
  const image::ImagePtr img(record.address());
  img->pixels = pixels;
  img->level_count = 1;
  img->bytes_per_pixel = static_cast<uint8_t>(bytes);
  img->width = picture.width;
  img->height = picture.height;
  img->format = png ? image::kFormat8888 : image::kFormat888;
  if (png) {
    image::SavePngFile(path, img);
  } else {
    image::SaveJpegFile(path, img);
  }
  image::FreeImage(img);
  return true;
}

[[maybe_unused]] const bool g_installed = [] {
  gfx::SetImageFileDecoder(&DecodeImageFile);
  gfx::SetImageFileEncoder(&WriteImageFile);
  return true;
}();

}  // namespace
