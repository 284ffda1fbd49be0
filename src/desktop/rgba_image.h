// A decoded image: 8-bit red, green, blue and alpha per pixel, rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace tavo::desktop {

struct RgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

}  // namespace tavo::desktop
