// Software pixel operations on big-endian pixels in memory: halving in 16-bit and 32-bit formats
// without carries between channels, a 2 x 2 reduction of paletted images to the nearest palette
// entry, and widening and flipping of 32-bit images in place.
#include <array>
#include <cfloat>
#include <cstring>
#include <type_traits>

#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/textures/texture_records.h"
#include "resource/image/image_records.h"

namespace tavo::render::core {

namespace {

namespace image = resource::image;

// The mean of a 2 x 2 block's four colours, and the distance every palette entry beats first
// (the image's own values are not known; a quarter averages four, and no colour is farther).
constexpr float kBlockAveragingFactor = 0.25f;
constexpr float kInitialBestDistance = FLT_MAX;

// The image's average of two pixels: each channel the sum of the two halves, no carries.
struct Average565 {
  using Pixel = vdk::be_u16;
  static uint32_t Of(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF); }
};
struct Average4444 {
  using Pixel = vdk::be_u16;
  static uint32_t Of(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7777) + ((b >> 1) & 0x7777); }
};
struct Average1555 {
  using Pixel = vdk::be_u16;
  static uint32_t Of(uint32_t a, uint32_t b) {
    return (((a >> 1) & 0x3DEF) + ((b >> 1) & 0x3DEF)) | (a & b & 0x8000);
  }
};
struct Average8888 {
  using Pixel = vdk::be_u32;
  // Each byte is halved and summed on its own, so the result's bytes do not depend on the order
  // of a word's bytes: pixels in one host run are averaged as they lie, without byte swaps.
  static constexpr bool kByteWise = true;
  static uint32_t Of(uint32_t a, uint32_t b) {
    return ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F);
  }
};

// Runs body with the averaging of the format; other formats do nothing.
template <typename Body>
void WithFormat(uint32_t format, Body&& body) {
  switch (format) {
    case kTextureFormat565: body(Average565{}); break;
    case kTextureFormat4444: body(Average4444{}); break;
    case kTextureFormat1555: body(Average1555{}); break;
    case kTextureFormat888:
    case kTextureFormat8888: body(Average8888{}); break;
    default: break;
  }
}

// Pixels indexed from a guest address, each read and written at its own address.
template <typename Pixel>
struct GuestPixels {
  uint32_t base;
  Pixel& operator[](uint32_t i) const {
    return vdk::guest::At<Pixel>(base + i * static_cast<uint32_t>(sizeof(Pixel)));
  }
};

// Host memory of bytes from address when they lie in one run of it (not across the start of the
// physical view, not past the end of the address space).
template <typename Pixel>
Pixel* HostRun(uint32_t address, uint64_t bytes) {
  constexpr uint64_t kPhysicalView = 0xE0000000;
  const uint64_t end = uint64_t{address} + bytes;
  const bool one_run = address >= kPhysicalView ? end <= (uint64_t{1} << 32) : end <= kPhysicalView;
  return one_run ? reinterpret_cast<Pixel*>(vdk::guest::HostOf(address)) : nullptr;
}

template <typename Average, typename In, typename Out>
void HalvePairs(In in, Out out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    out[i] = static_cast<typename Average::Pixel::value_type>(Average::Of(in[2 * i], in[2 * i + 1]));
}

template <typename Average, typename In, typename Out>
void HalveRows(In in, Out out, uint32_t pairs, uint32_t length) {
  for (uint32_t k = 0; k < pairs; ++k) {
    for (uint32_t x = 0; x < length; ++x)
      out[k * length + x] = static_cast<typename Average::Pixel::value_type>(
          Average::Of(in[2 * k * length + x], in[(2 * k + 1) * length + x]));
  }
}

// A 32-bit pixel as it lies in memory (its bytes in guest order), at any alignment: an averaging
// that works byte by byte takes the word without swapping it.
struct StoredWord {
  using value_type = uint32_t;
  unsigned char bytes[4];
  operator uint32_t() const {  // NOLINT: reads as the word it holds
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
  }
  StoredWord& operator=(uint32_t word) {
    std::memcpy(bytes, &word, sizeof word);
    return *this;
  }
};

// Runs pass on host pointers when both buffers lie in one run of host memory (on their words as
// stored for an averaging that works byte by byte), else on guest pointers, which take each pixel
// at its own guest address.
template <typename Average, typename Pass>
void OnBuffers(uint32_t source, uint64_t source_pixels, uint32_t destination,
               uint64_t destination_pixels, Pass&& pass) {
  using Pixel = typename Average::Pixel;
  using Stored = std::conditional_t<requires { Average::kByteWise; }, StoredWord, Pixel>;
  static_assert(sizeof(Stored) == sizeof(Pixel) && alignof(Stored) == 1);
  const Stored* in = HostRun<const Stored>(source, source_pixels * sizeof(Pixel));
  Stored* out = HostRun<Stored>(destination, destination_pixels * sizeof(Pixel));
  if (in != nullptr && out != nullptr) {
    pass(in, out);
  } else {
    pass(GuestPixels<Pixel>{source}, GuestPixels<Pixel>{destination});
  }
}

// The bytes of width x height 32-bit pixels; 0 for an empty or oversized image.
uint32_t ImageBytes(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
  return bytes > 0x7FFFFFFF ? 0 : static_cast<uint32_t>(bytes);
}

using MatchColour = std::array<float, 3>;

// The three colour bytes in the matching colour space, computed in double precision.
MatchColour ToMatchColour(uint32_t colour_bytes) {
  const double x0 = vdk::guest::At<vdk::be_u8>(colour_bytes);
  const double x1 = vdk::guest::At<vdk::be_u8>(colour_bytes + 1);
  const double x2 = vdk::guest::At<vdk::be_u8>(colour_bytes + 2);
  // The nine constants in the image's order: k0 ... k8.
  const double k0 = *image::kYiqQ3, k1 = *image::kYiqI1, k2 = *image::kYiqQ1;
  const double k3 = *image::kYiqI3, k4 = *image::kYiqY3, k5 = *image::kYiqI2;
  const double k6 = *image::kYiqQ2, k7 = *image::kYiqY1, k8 = *image::kYiqY2;
  return {static_cast<float>(k4 * x0 + k8 * x1 + k7 * x2),
          static_cast<float>(-(k3 * x0 + k5 * x1 - k1 * x2)),
          static_cast<float>(k0 * x0 - k6 * x1 + k2 * x2)};
}

}  // namespace

void HalvePixelPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format) {
  vdk::guest::Enter<"HalvePixelPairs">();
  if (row_length < 4 || rows <= 0) return;
  const uint64_t count = uint64_t(row_length / 2) * uint64_t(rows);
  if (count > 0x3FFFFFFF) return;
  WithFormat(format, [&](auto average) {
    using Average = decltype(average);
    OnBuffers<Average>(source, 2 * count, destination, count, [&](auto in, auto out) {
      HalvePairs<Average>(in, out, static_cast<uint32_t>(count));
    });
  });
}

void HalveRowPairs(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                   uint32_t format) {
  vdk::guest::Enter<"HalveRowPairs">();
  if (rows <= 3 || row_length <= 0) return;
  if (uint64_t(rows) * uint64_t(row_length) > 0x3FFFFFFF) return;
  const auto pairs = static_cast<uint32_t>(rows / 2);
  const auto length = static_cast<uint32_t>(row_length);
  WithFormat(format, [&](auto average) {
    using Average = decltype(average);
    OnBuffers<Average>(source, uint64_t{2} * pairs * length, destination, uint64_t{pairs} * length,
                       [&](auto in, auto out) { HalveRows<Average>(in, out, pairs, length); });
  });
}

void DownsampleImage(uint32_t source, uint32_t destination, int32_t rows, int32_t row_length,
                     uint32_t format) {
  vdk::guest::Enter<"DownsampleImage">();
  HalvePixelPairs(source, destination, rows, row_length, format);
  HalveRowPairs(source, destination, rows / 2, row_length, format);
}

void ConvertToMatchColour(uint32_t colour_bytes, vdk::GuestPtr<vdk::be_f32> out) {
  vdk::guest::Enter<"ConvertToMatchColour">();
  const MatchColour c = ToMatchColour(colour_bytes);
  for (int i = 0; i < 3; ++i)
    out[i] = c[static_cast<size_t>(i)];
}

void ReducePalettedImage(uint32_t pixels, uint32_t palette, int32_t width, int32_t height) {
  vdk::guest::Enter<"ReducePalettedImage">();
  if (width < 2 || height < 2 || uint64_t(width) * uint64_t(height) > 0x7FFFFFFF) return;
  std::array<MatchColour, 256> table;
  for (uint32_t e = 0; e < 256; ++e)
    table[e] = ToMatchColour(palette + 4 * e);
  const auto w = static_cast<uint32_t>(width);
  const auto index = [&](uint32_t x, uint32_t y) {
    return vdk::guest::At<vdk::be_u8>(pixels + y * w + x).get();
  };
  uint32_t out = pixels;
  for (uint32_t y = 0; y + 1 < static_cast<uint32_t>(height); y += 2) {
    for (uint32_t x = 0; x + 1 < w; x += 2) {
      const uint8_t block[4] = {index(x, y), index(x + 1, y), index(x, y + 1), index(x + 1, y + 1)};
      MatchColour mean = {0.0f, 0.0f, 0.0f};
      for (const uint8_t b : block) {
        for (size_t c = 0; c < 3; ++c)
          mean[c] = mean[c] + table[b][c];
      }
      for (float& m : mean)
        m = m * kBlockAveragingFactor;
      float best = kInitialBestDistance;
      uint32_t chosen = 0;
      for (uint32_t e = 0; e < 256; ++e) {
        const float d0 = table[e][0] - mean[0];
        const float d1 = table[e][1] - mean[1];
        const float d2 = table[e][2] - mean[2];
        const float distance = d0 * d0 + d1 * d1 + d2 * d2;
        if (distance < best) {
          best = distance;
          chosen = e;
        }
      }
      vdk::guest::At<vdk::be_u8>(out++) = static_cast<uint8_t>(chosen);
    }
  }
}

void MirrorWidenImage(uint32_t pixels, int32_t width, int32_t height) {
  vdk::guest::Enter<"MirrorWidenImage">();
  const uint32_t row_bytes = ImageBytes(width, 1);
  if (row_bytes == 0 || ImageBytes(width * 2, height) == 0 || width > 0x3FFFFFFF) return;
  const auto w = static_cast<uint32_t>(width);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t from = pixels + static_cast<uint32_t>(y) * row_bytes;
    const uint32_t to = pixels + static_cast<uint32_t>(y) * 2 * row_bytes;
    vdk::crt::Memmove(to, from, row_bytes);
    const vdk::GuestPtr<vdk::be_u32> row(to);
    for (uint32_t i = 0; i < w; ++i)
      row[static_cast<int32_t>(w + i)] = row[static_cast<int32_t>(w - 1 - i)];
  }
}

void FlipImageVertically(uint32_t pixels, int32_t width, int32_t height) {
  vdk::guest::Enter<"FlipImageVertically">();
  const uint32_t bytes = ImageBytes(width, height);
  if (bytes == 0) return;
  const uint32_t row_bytes = ImageBytes(width, 1);
  const uint32_t copy = pixels + bytes;
  vdk::crt::Memcpy(copy, pixels, bytes);
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y)
    vdk::crt::Memcpy(pixels + y * row_bytes,
                     copy + (static_cast<uint32_t>(height) - 1 - y) * row_bytes, row_bytes);
}

void AppendFlippedImage(uint32_t pixels, int32_t width, int32_t height) {
  vdk::guest::Enter<"AppendFlippedImage">();
  const uint32_t bytes = ImageBytes(width, height);
  if (bytes == 0) return;
  const uint32_t row_bytes = ImageBytes(width, 1);
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y)
    vdk::crt::Memcpy(pixels + bytes + y * row_bytes,
                     pixels + (static_cast<uint32_t>(height) - 1 - y) * row_bytes, row_bytes);
}

}  // namespace tavo::render::core
