/*
 * Draws a two-colour test pattern, encodes it as a PNG through libpng or as a bitmap by hand, and
 * wraps the results in an icon container, all in byte vectors. Pixels flow from IconPattern
 * through one of the encoders into BuildIco, and SampleIco runs that whole chain. Multi-byte
 * fields go out low byte first through the Put helpers, whatever the host's byte order. The
 * drawing code and the bitmap palette share the two colours, so a bitmap below 24 bits is right
 * only for images drawn with them.
 */
#include "desktop_ico_builder.h"

#include <fstream>
#include <stdexcept>

#include <png.h>

namespace tavo::test {
namespace {

// The red bytes of the two colours must differ, because EncodeBitmap picks the palette index by
// red alone.
constexpr uint8_t kColourA[3] = {200, 30, 40};
constexpr uint8_t kColourB[3] = {10, 220, 90};

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Rows are padded to whole 32-bit units: 13 pixels at 24 bits are 312 bits, which round up to 10
// units, or 40 bytes.
uint32_t RowBytes(uint32_t width, uint32_t bits) {
  return (width * bits + 31) / 32 * 4;
}

}  // namespace

desktop::RgbaImage IconPattern(uint32_t width, uint32_t height, bool half_alpha) {
  desktop::RgbaImage image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(size_t{y} * width + x) * 4];
      const uint8_t* colour = (x / 2 + y) % 2 == 0 ? kColourA : kColourB;
      p[0] = colour[0];
      p[1] = colour[1];
      p[2] = colour[2];
      const uint32_t n = y * width + x;
      // Full transparency wins where both rules meet, so pixel 35 gets 0 and not 128; transparent
      // pixels still keep their colour.
      p[3] = n % 5 == 0 ? 0 : (half_alpha && n % 7 == 0 ? 128 : 255);
    }
  }
  return image;
}

std::vector<uint8_t> EncodePng(const desktop::RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed; the second call writes the bytes and
  // updates the size.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    throw std::runtime_error("PNG size");
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    throw std::runtime_error("PNG write");
  }
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> EncodeBitmap(const desktop::RgbaImage& image, uint16_t bits) {
  const uint32_t w = image.width;
  const uint32_t h = image.height;
  const uint32_t palette = bits <= 8 ? 2 : 0;
  std::vector<uint8_t> out;
  Put32(out, 40);
  Put32(out, w);
  // The stored height counts colour rows and mask rows together, so a 16-row image says 32.
  Put32(out, 2 * h);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // no compression
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, palette);
  Put32(out, 0);
  for (const uint8_t* colour : {kColourA, kColourB}) {
    if (palette == 0) break;
    out.insert(out.end(), {colour[2], colour[1], colour[0], 0});
  }
  const auto pixel = [&](uint32_t x, uint32_t y) { return &image.pixels[(size_t{y} * w + x) * 4]; };
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t y = h - 1 - row;
    std::vector<uint8_t> line(RowBytes(w, bits));
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixel(x, y);
      if (bits >= 24) {
        uint8_t* q = &line[size_t{x} * (bits / 8)];
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
        if (bits == 32) q[3] = p[3];
        continue;
      }
      const unsigned index = p[0] == kColourA[0] ? 0 : 1;
      const size_t bit = size_t{x} * bits;
      // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 shifts by 4 and pixel 1 by
      // 0.
      line[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  for (uint32_t row = 0; row < h; ++row) {
    const uint32_t y = h - 1 - row;
    std::vector<uint8_t> line(RowBytes(w, 1));
    for (uint32_t x = 0; x < w; ++x) {
      // A set mask bit means transparent; alpha 128 leaves it clear.
      if (pixel(x, y)[3] == 0) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

std::vector<uint8_t> BuildIco(const std::vector<IcoTestImage>& images) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  // Image data starts after the 6-byte header and 16 bytes per entry, at 38 for two images.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const IcoTestImage& image : images) {
    out.push_back(static_cast<uint8_t>(image.width == 256 ? 0 : image.width));
    out.push_back(static_cast<uint8_t>(image.height == 256 ? 0 : image.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, image.bit_count);
    Put32(out, static_cast<uint32_t>(image.data.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const IcoTestImage& image : images) {
    out.insert(out.end(), image.data.begin(), image.data.end());
  }
  return out;
}

std::vector<uint8_t> SampleIco() {
  return BuildIco({{16, 16, 32, EncodeBitmap(IconPattern(16, 16), 32)},
                   {48, 48, 32, EncodePng(IconPattern(48, 48, true))}});
}

void WriteBinaryFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tavo::test
