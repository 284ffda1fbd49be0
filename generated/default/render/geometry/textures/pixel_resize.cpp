// The bilinear resize of 3-byte RGB pixels to big-endian 16-bit 5-6-5 pixels. Source positions are
// tracked twice: as an integer index (exact integer division of a running sum) and as a running
// single-precision coordinate whose distance from the index gives the filter fractions. The four
// samples of a pixel are clamped to the source, so a source one pixel wide or high is read
// inside itself.
#include <algorithm>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/loading_screen/loading_screen_records.h"
#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {

namespace {

// The start of both coordinates.
constexpr float kCoordinateStart = core::kLoadingCornerLow;

struct Sample {
  float c[3];
};

Sample Read(uint32_t source, int32_t width, int32_t x, int32_t y) {
  const uint32_t at = source + 3u * (static_cast<uint32_t>(y) * static_cast<uint32_t>(width) +
                                     static_cast<uint32_t>(x));
  Sample s;
  for (uint32_t k = 0; k < 3; ++k)
    s.c[k] = vdk::guest::At<vdk::be_u8>(at + k).get();
  return s;
}

int32_t Filter(float p00, float p10, float p01, float p11, float fx, float fy) {
  const float top = vdk::ppc::Fmadd(p10 - p00, fx, p00);
  const float bottom = vdk::ppc::Fmadd(p11 - p01, fx, p01);
  return vdk::ppc::ConvertToInt32TowardZero(vdk::ppc::Fmadd(bottom - top, fy, top));
}

}  // namespace

void ResizeRgb24ToRgb565(uint32_t destination, int32_t destination_width,
                         int32_t destination_height, uint32_t source, int32_t source_width,
                         int32_t source_height) {
  vdk::guest::Enter<"ResizeRgb24ToRgb565">();
  if (destination_width <= 0 || destination_height <= 0) return;
  // A source without pixels has nothing to sample.
  if (source_width <= 0 || source_height <= 0) return;
  const float x_step = static_cast<float>(source_width - 1) / static_cast<float>(destination_width);
  const float y_step =
      static_cast<float>(source_height - 1) / static_cast<float>(destination_height);
  const int32_t last_x = source_width - 1;
  const int32_t last_y = source_height - 1;
  uint32_t out = destination;
  uint32_t row_sum = 0;
  float y = kCoordinateStart;
  for (int32_t row = 0; row < destination_height; ++row) {
    const int32_t sy = static_cast<int32_t>(row_sum) / destination_height;
    const float fy = y - static_cast<float>(sy);
    const int32_t y0 = std::clamp(sy, 0, last_y);
    const int32_t y1 = std::clamp(sy + (sy < last_y ? 1 : 0), 0, last_y);
    uint32_t column_sum = 0;
    float x = kCoordinateStart;
    for (int32_t column = 0; column < destination_width; ++column) {
      const int32_t sx = static_cast<int32_t>(column_sum) / destination_width;
      const float fx = x - static_cast<float>(sx);
      const int32_t x0 = std::clamp(sx, 0, last_x);
      const int32_t x1 = std::clamp(sx + (sx < last_x ? 1 : 0), 0, last_x);
      const Sample p00 = Read(source, source_width, x0, y0);
      const Sample p10 = Read(source, source_width, x1, y0);
      const Sample p01 = Read(source, source_width, x0, y1);
      const Sample p11 = Read(source, source_width, x1, y1);
      int32_t v[3];
      for (uint32_t k = 0; k < 3; ++k)
        v[k] = Filter(p00.c[k], p10.c[k], p01.c[k], p11.c[k], fx, fy);
      const uint32_t pixel = (static_cast<uint32_t>(v[0] >> 3) << 11) |
                             (static_cast<uint32_t>(v[1] >> 2) << 5) |
                             static_cast<uint32_t>(v[2] >> 3);
      vdk::guest::At<vdk::be_u16>(out) = static_cast<uint16_t>(pixel);
      out += 2;
      column_sum += static_cast<uint32_t>(source_width - 1);
      x = x + x_step;
    }
    row_sum += static_cast<uint32_t>(source_height - 1);
    y = y + y_step;
  }
}

}  // namespace tavo::render::geometry
