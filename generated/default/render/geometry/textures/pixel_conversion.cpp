// Pixel conversion between the renderer's image formats: 16-bit pixels of a format descriptor to
// working floats and floats to 3-byte pixels, a 16-bit row copy, and three nearest-neighbour
// rescales through row and column tables (each division once per row and once per column). The
// tables have room for kRescaleTableEntries: a larger extent is refused, as is a source without
// pixels when there is something to draw.
#include <array>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/textures/texture_pack_records.h"
#include "resource/image/image_records.h"

namespace tavo::render::geometry {

namespace {

using Table = std::array<int32_t, kRescaleTableEntries>;

// The console's shifts: the amount's low six bits, 32 and above giving 0.
uint32_t ShiftRight(uint32_t value, uint32_t amount) {
  amount &= 63;
  return amount >= 32 ? 0 : value >> amount;
}
uint32_t ShiftLeft(uint32_t value, uint32_t amount) {
  amount &= 63;
  return amount >= 32 ? 0 : value << amount;
}

uint32_t Expand(uint32_t pixel, const resource::image::PixelChannel& channel) {
  return ExpandPixelChannel(pixel, channel.bits, channel.shift);
}

// The lowest byte of the float truncated toward zero to 64 bits (saturating).
uint8_t ByteOf(float value) {
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}

bool Fits(int32_t extent) {
  return extent <= kRescaleTableEntries;
}

// Entry i of the first extent entries: (i x source) / destination, times scale.
void BuildTable(Table& table, int32_t extent, int32_t source, int32_t destination, int32_t scale) {
  int64_t sum = 0;
  for (int32_t i = 0; i < extent; ++i, sum += source)
    table[static_cast<size_t>(i)] = static_cast<int32_t>(static_cast<uint32_t>(sum / destination) *
                                                         static_cast<uint32_t>(scale));
}

uint32_t Pixels16At(uint32_t base, int32_t index) {
  return base + 2u * static_cast<uint32_t>(index);
}

// An index of the row table plus one of the column table (wrapping, as guest addresses do).
int32_t Sum(int32_t row, int32_t column) {
  return static_cast<int32_t>(static_cast<uint32_t>(row) + static_cast<uint32_t>(column));
}

// What a destination moves by after a row: pitch minus the row's units, times the unit size.
uint32_t RowSkip(int32_t pitch, int32_t units, uint32_t unit_bytes) {
  return unit_bytes * (static_cast<uint32_t>(pitch) - static_cast<uint32_t>(units));
}

}  // namespace

uint32_t ExpandPixelChannel(uint32_t pixel, uint32_t bits, uint32_t shift) {
  return ShiftLeft(ShiftRight(pixel, shift), 8 - bits) & 0xFF;
}

void UnpackPixels16ToFloat(uint32_t format, uint32_t source, uint32_t destination, int32_t count,
                           float scale) {
  vdk::guest::Enter<"UnpackPixels16ToFloat">();
  // Without a pixel there is no last entry to repeat.
  if (count <= 0) return;
  const vdk::GuestPtr<resource::image::PixelFormatDesc> desc(format);
  const resource::image::PixelChannel channels[3] = {desc->red, desc->green, desc->blue};
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t pixel = vdk::guest::At<vdk::be_u16>(Pixels16At(source, i));
    const uint32_t entry = destination + 16u * static_cast<uint32_t>(i);
    for (uint32_t k = 0; k < 3; ++k) {
      vdk::guest::At<vdk::be_f32>(entry + 4 * (k + 1)) =
          static_cast<float>(Expand(pixel, channels[k])) * scale;
    }
  }
  const uint32_t last = destination + 16u * static_cast<uint32_t>(count - 1);
  for (uint32_t k = 0; k < 4; ++k)
    vdk::guest::At<vdk::be_u32>(last + 16 + 4 * k) =
        vdk::guest::At<vdk::be_u32>(last + 4 * k).get();
}

void PackFloatPixelsToBgr24(uint32_t source, uint32_t destination, int32_t count) {
  vdk::guest::Enter<"PackFloatPixelsToBgr24">();
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t entry = source + 16u * static_cast<uint32_t>(i);
    const uint32_t out = destination + 3u * static_cast<uint32_t>(i);
    for (uint32_t k = 0; k < 3; ++k)
      vdk::guest::At<vdk::be_u8>(out + k) =
          ByteOf(vdk::guest::At<vdk::be_f32>(entry + 4 * (3 - k)));
  }
}

void CopyPixels16(int32_t width, int32_t height, uint32_t destination, int32_t pitch,
                  uint32_t source) {
  vdk::guest::Enter<"CopyPixels16">();
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t i = 0; i < width; ++i) {
      vdk::guest::At<vdk::be_u16>(destination) = vdk::guest::At<vdk::be_u16>(source).get();
      destination += 2;
      source += 2;
    }
    destination += RowSkip(pitch, width, 2);
  }
}

void RescalePixels16(int32_t destination_width, int32_t destination_height, uint32_t destination,
                     int32_t pitch, int32_t source_width, int32_t source_height, uint32_t source) {
  vdk::guest::Enter<"RescalePixels16">();
  if (destination_width <= 0 || destination_height <= 0) return;
  if (!Fits(destination_width) || !Fits(destination_height)) return;
  if (source_width <= 0 || source_height <= 0) return;
  Table columns;
  Table rows;
  BuildTable(columns, destination_width, source_width, destination_width, 1);
  BuildTable(rows, destination_height, source_height, destination_height, source_width);
  for (int32_t j = 0; j < destination_height; ++j) {
    for (int32_t i = 0; i < destination_width; ++i) {
      vdk::guest::At<vdk::be_u16>(destination) =
          vdk::guest::At<vdk::be_u16>(Pixels16At(source, Sum(rows[j], columns[i]))).get();
      destination += 2;
    }
    destination += RowSkip(pitch, destination_width, 2);
  }
}

void RescaleRgb24ToRgbx32(int32_t destination_width, int32_t destination_height,
                          uint32_t destination, int32_t pitch, int32_t source_width,
                          int32_t source_height, uint32_t source) {
  vdk::guest::Enter<"RescaleRgb24ToRgbx32">();
  if (destination_width <= 0 || destination_height <= 0) return;
  if (!Fits(destination_width) || !Fits(destination_height)) return;
  if (source_width <= 0 || source_height <= 0) return;
  Table columns;
  Table rows;
  BuildTable(columns, destination_width, source_width, destination_width, 3);
  BuildTable(rows, destination_height, source_height, destination_height, 3 * source_width);
  for (int32_t j = 0; j < destination_height; ++j) {
    for (int32_t i = 0; i < destination_width; ++i) {
      const uint32_t from = source + static_cast<uint32_t>(Sum(rows[j], columns[i]));
      for (uint32_t k = 0; k < 3; ++k)
        vdk::guest::At<vdk::be_u8>(destination + k) = vdk::guest::At<vdk::be_u8>(from + k).get();
      destination += 4;
    }
    destination += static_cast<uint32_t>(pitch) - 4u * static_cast<uint32_t>(destination_width);
  }
}

void RescaleRgb565ToBgrx32(uint32_t source, int32_t source_width, int32_t source_height,
                           uint32_t destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int32_t pitch) {
  vdk::guest::Enter<"RescaleRgb565ToBgrx32">();
  if (x0 >= x1 || y0 >= y1) return;
  // The tables are indexed by absolute destination column and row.
  if (x0 < 0 || y0 < 0 || !Fits(x1) || !Fits(y1)) return;
  if (source_width <= 0 || source_height <= 0) return;
  RescaleTableCache& cache = *kRescaleTableCache;
  if (cache.source_width != source_width || cache.source_height != source_height ||
      cache.x0 != x0 || cache.y0 != y0 || cache.x1 != x1 || cache.y1 != y1) {
    int64_t sum = 0;
    for (int32_t x = x0; x < x1; ++x, sum += source_width)
      cache.columns[x] = static_cast<int32_t>(sum / (x1 - x0));
    sum = 0;
    for (int32_t y = y0; y < y1; ++y, sum += source_height)
      cache.rows[y] = static_cast<int32_t>(static_cast<uint32_t>(sum / (y1 - y0)) *
                                           static_cast<uint32_t>(source_width));
    cache.source_width = source_width;
    cache.source_height = source_height;
    cache.x0 = x0;
    cache.y0 = y0;
    cache.x1 = x1;
    cache.y1 = y1;
  }
  uint32_t out = destination + static_cast<uint32_t>(y0) * static_cast<uint32_t>(pitch) +
                 4u * static_cast<uint32_t>(x0);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p =
          vdk::guest::At<vdk::be_u16>(Pixels16At(source, Sum(cache.rows[y], cache.columns[x])));
      vdk::guest::At<vdk::be_u8>(out) = static_cast<uint8_t>((p << 3) & 0xFF);
      vdk::guest::At<vdk::be_u8>(out + 1) = static_cast<uint8_t>((p >> 3) & 0xFC);
      vdk::guest::At<vdk::be_u8>(out + 2) = static_cast<uint8_t>((p >> 8) & 0xF8);
      out += 4;
    }
    out += static_cast<uint32_t>(pitch) - 4u * static_cast<uint32_t>(x1 - x0);
  }
}

}  // namespace tavo::render::geometry
