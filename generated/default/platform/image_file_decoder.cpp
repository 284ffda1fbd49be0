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

uint32_t ByteAt(uint32_t address) {
  return uint32_t{vdk::guest::At<vdk::be_u8>(address)};
}

FileKind KindOf(uint32_t data, uint32_t size) {
  const auto byte = [data](uint32_t k) { return ByteAt(data + k); };
  if (size >= 8 && byte(0) == 0x89 && byte(1) == 'P' && byte(2) == 'N' && byte(3) == 'G') {
    return FileKind::kPng;
  }
  if (size >= 2 && byte(0) == 0xFF && byte(1) == 0xD8) return FileKind::kJpeg;
  if (size >= 2 && byte(0) == 'B' && byte(1) == 'M') return FileKind::kBmp;
  return FileKind::kTga;  // TGA files have no magic
}

// Whether a JPEG file carries an Adobe segment (APP14) before its first scan: the CMYK samples of
// such files are stored inverted (255 is no ink).
bool HasAdobeSegment(uint32_t data, uint32_t size) {
  uint64_t at = 2;  // every step moves on, and never wraps
  while (at + 4 <= size) {
    const uint32_t segment = data + static_cast<uint32_t>(at);
    if (ByteAt(segment) != 0xFF) return false;
    const uint32_t marker = ByteAt(segment + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;  // the first scan, or the end
    const uint32_t length = ByteAt(segment + 2) << 8 | ByteAt(segment + 3);
    if (length < 2) return false;
    if (marker == 0xEE && length >= 7 && at + 9 <= size && ByteAt(segment + 4) == 'A' &&
        ByteAt(segment + 5) == 'd' && ByteAt(segment + 6) == 'o' && ByteAt(segment + 7) == 'b' &&
        ByteAt(segment + 8) == 'e') {
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// How the readers leave the texels of level 0.
enum class Texels {
  kIndexed,       // 1 byte: an index into the palette (blue, green, red, 0) before the texels
  kGrey,          // 1 byte
  kGreyAlpha,     // 2 bytes: grey, alpha
  kTga1555,       // 2 bytes: a little-endian word, alpha bit 15, red 10-14, green 5-9, blue 0-4
  kTga555,        // the same word without alpha (bit 15 is no attribute of the file)
  kBgr,           // 3 bytes (or 4, the fourth unused): blue, green, red
  kBgra,          // 4 bytes: blue, green, red, alpha
  kRgba,          // 4 bytes: red, green, blue, alpha
  kCmyk,          // 4 bytes: cyan, magenta, yellow, black
  kInvertedCmyk,  // the same, each stored as 255 - ink
};

// A channel of bits bits scaled to 8 bits, to the nearest value.
uint32_t Expand(uint32_t value, uint32_t bits) {
  const uint32_t top = (1u << bits) - 1;
  return (value * 255 + top / 2) / top;
}

// The product of two 8-bit fractions, to the nearest value.
uint32_t Scale(uint32_t a, uint32_t b) {
  return (a * b + 127) / 255;
}

// The texel at address at as 0xAARRGGBB; palette is the start of the pixel buffer.
uint32_t Texel(Texels layout, uint32_t palette, uint32_t at) {
  const auto pack = [](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  };
  switch (layout) {
    case Texels::kIndexed: {
      const uint32_t entry = palette + 4 * ByteAt(at);
      return pack(0xFF, ByteAt(entry + 2), ByteAt(entry + 1), ByteAt(entry));
    }
    case Texels::kGrey:
      return pack(0xFF, ByteAt(at), ByteAt(at), ByteAt(at));
    case Texels::kGreyAlpha:
      return pack(ByteAt(at + 1), ByteAt(at), ByteAt(at), ByteAt(at));
    case Texels::kTga1555:
    case Texels::kTga555: {
      const uint32_t w = ByteAt(at) | ByteAt(at + 1) << 8;
      const bool opaque = layout == Texels::kTga555 || (w & 0x8000) != 0;
      return pack(opaque ? 0xFF : 0, Expand((w >> 10) & 0x1F, 5), Expand((w >> 5) & 0x1F, 5),
                  Expand(w & 0x1F, 5));
    }
    case Texels::kBgr:
      return pack(0xFF, ByteAt(at + 2), ByteAt(at + 1), ByteAt(at));
    case Texels::kBgra:
      return pack(ByteAt(at + 3), ByteAt(at + 2), ByteAt(at + 1), ByteAt(at));
    case Texels::kRgba:
      return pack(ByteAt(at + 3), ByteAt(at), ByteAt(at + 1), ByteAt(at + 2));
    case Texels::kCmyk:
    case Texels::kInvertedCmyk: {
      // What is left of each colour once its ink and the black are applied.
      const uint32_t flip = layout == Texels::kCmyk ? 0xFF : 0;
      const uint32_t k = ByteAt(at + 3) ^ flip;
      return pack(0xFF, Scale(ByteAt(at) ^ flip, k), Scale(ByteAt(at + 1) ^ flip, k),
                  Scale(ByteAt(at + 2) ^ flip, k));
    }
  }
  return 0;
}

// What a reader left in the record: the texels' layout, their stride and the row order.
struct Level {
  bool known = false;
  Texels texels = Texels::kBgr;
  uint32_t stride = 0;
  bool bottom_first = false;
};

Level ReadLevel(FileKind kind, uint32_t data, uint32_t size, image::ImagePtr img) {
  Level level;
  switch (kind) {
    case FileKind::kPng:
      image::ReadPngFile(data, 0, img, size);
      break;
    case FileKind::kJpeg:
      image::ReadJpegFile(data, 0, img, size);
      break;
    case FileKind::kBmp:
      image::ReadBmpFile(data, 0, img, size);
      break;
    case FileKind::kTga:
      image::ReadTgaFile(data, 0, img, size);
      break;
  }
  if (img->pixels == 0) return level;
  const uint32_t bytes = img->bytes_per_pixel;
  level.stride = bytes;
  switch (kind) {
    case FileKind::kPng:  // 3-byte texels turned blue first, 4-byte ones left red first
      level.texels = bytes == 1   ? Texels::kGrey
                     : bytes == 2 ? Texels::kGreyAlpha
                     : bytes == 3 ? Texels::kBgr
                                  : Texels::kRgba;
      level.known = bytes >= 1 && bytes <= 4;
      break;
    case FileKind::kJpeg:
      level.texels = bytes == 1                    ? Texels::kGrey
                     : bytes == 3                  ? Texels::kBgr
                     : HasAdobeSegment(data, size) ? Texels::kInvertedCmyk
                                                   : Texels::kCmyk;
      level.known = bytes == 1 || bytes == 3 || bytes == 4;
      break;
    case FileKind::kBmp:  // always bottom row first
      level.texels = bytes == 1 ? Texels::kIndexed : Texels::kBgr;
      level.known = bytes == 1 || bytes == 3;
      level.bottom_first = true;
      break;
    case FileKind::kTga: {
      // Every 1-byte image of the reader holds a palette (the file's, or a grey ramp).
      const uint32_t type = size >= 3 ? ByteAt(data + 2) : 0;
      const uint32_t descriptor = size >= 18 ? ByteAt(data + 17) : 0;
      level.bottom_first = (descriptor & 0x20) == 0;
      level.texels = bytes == 1   ? Texels::kIndexed
                     : bytes == 2 ? ((descriptor & 0x0F) != 0 ? Texels::kTga1555 : Texels::kTga555)
                     : bytes == 3 ? Texels::kBgr
                                  : Texels::kBgra;
      level.known = bytes >= 1 && bytes <= 4;
      // A 24-bit true-colour file read with the expansion option holds 4 bytes a texel.
      if (type == 2 && bytes == 3 && image::ExpandTgaOptionPresent()) level.stride = 4;
      break;
    }
  }
  return level;
}

bool DecodeImageFile(uint32_t data, uint32_t size, gfx::DecodedImage& out) {
  vdk::guest::StackLocal<image::ImageRecord> record;
  const image::ImagePtr img(record.address());
  const Level level = ReadLevel(KindOf(data, size), data, size, img);
  const uint32_t pixels = img->pixels;
  if (pixels == 0) return false;
  const uint32_t width = img->width;
  const uint32_t height = img->height;
  const bool ok = level.known && width != 0 && height != 0 && width <= gfx::kMaxTextureSize &&
                  height <= gfx::kMaxTextureSize;
  if (ok) {
    const uint32_t first = pixels + (level.texels == Texels::kIndexed ? image::kPaletteBytes : 0);
    out.width = width;
    out.height = height;
    out.argb.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
      const uint32_t source_row = level.bottom_first ? height - 1 - y : y;
      for (uint32_t x = 0; x < width; ++x) {
        out.argb[size_t{y} * width + x] =
            Texel(level.texels, pixels, first + (source_row * width + x) * level.stride);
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
