// Icon files built in memory for the icon tests: PNG and bitmap images of a known pattern, and
// the .ico container around them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "desktop/rgba_image.h"

namespace tavo::test {

// Two colours on a diagonal stripe pattern, every fifth pixel fully transparent, and (with
// half_alpha) every seventh half transparent. Fits a 1-bit palette.
desktop::RgbaImage IconPattern(uint32_t width, uint32_t height, bool half_alpha = false);

std::vector<uint8_t> EncodePng(const desktop::RgbaImage& image);

// A bitmap as icons store it (info header, palette, colour rows, mask rows, bottom-up) at 1, 4,
// 8, 24 or 32 bits per pixel. Below 24 bits the image may use only the pattern's two colours;
// below 32 bits alpha comes out of the mask (0 for transparent, 255 otherwise).
std::vector<uint8_t> EncodeBitmap(const desktop::RgbaImage& image, uint16_t bits);

struct IcoTestImage {
  uint32_t width;  // the directory's value: 256 is written as 0
  uint32_t height;
  uint16_t bit_count;
  std::vector<uint8_t> data;
};

// Header, directory and the images in order right after it.
std::vector<uint8_t> BuildIco(const std::vector<IcoTestImage>& images);

// A small valid icon: a 16x16 bitmap and a 48x48 PNG.
std::vector<uint8_t> SampleIco();

void WriteBinaryFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace tavo::test
