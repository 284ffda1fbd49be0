// The 2:1 halving passes: pairs of pixels (horizontal neighbours in buffer order, or vertical
// neighbours) averaged in their packed big-endian words, each channel halved before the two are
// added so that no field borrows from its neighbour; 3-byte pixels go through the colour
// operations and keep the exact truncated mean.
#include <vdkruntime/crt/memory_string.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

uint32_t Halve16(uint32_t format, uint32_t a, uint32_t b) {
  switch (format) {
    case kFormat565:
      return ((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF);
    case kFormat4444:
      return ((a >> 1) & 0x7777) + ((b >> 1) & 0x7777);
    default:  // 1555: the coverage bit only when both have it
      return (((a >> 1) & 0x3DEF) + ((b >> 1) & 0x3DEF)) | (a & b & 0x8000);
  }
}

uint32_t Halve32(uint32_t a, uint32_t b, uint32_t target_format) {
  if (target_format != kFormat1555) return ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F);
  const uint32_t low = ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
  const bool opaque = (a >> 24) == 0xFF && (b >> 24) == 0xFF;
  return low | (opaque ? 0xFF000000u : 0u);
}

// 3-byte pixels through integer colours: blue, green, red from bytes 0, 1, 2.
class ColourPair {
 public:
  void Average(uint32_t a, uint32_t b, uint32_t out) {
    Load(first_.ptr(), a);
    Load(second_.ptr(), b);
    AddColour(first_.ptr(), second_.ptr());
    DivideColour(first_.ptr(), *tavo::image::kTwo);
    vdk::guest::At<vdk::be_u8>(out) = static_cast<uint8_t>(first_->blue);
    vdk::guest::At<vdk::be_u8>(out + 1) = static_cast<uint8_t>(first_->green);
    vdk::guest::At<vdk::be_u8>(out + 2) = static_cast<uint8_t>(first_->red);
  }

 private:
  static void Load(ColourPtr colour, uint32_t pixel) {
    MakeColour(colour, vdk::guest::At<vdk::be_u8>(pixel + 2), vdk::guest::At<vdk::be_u8>(pixel + 1),
               vdk::guest::At<vdk::be_u8>(pixel), 0);
  }
  vdk::guest::StackLocal<PixelColour> first_;
  vdk::guest::StackLocal<PixelColour> second_;
};

// One pass: the header, the new buffer, then a copy (axis too short) or one average per
// destination pixel from the source pixels pair(n) gives (their byte offsets).
template <typename Pair>
void Halve(ImagePtr destination, ImagePtr source, uint32_t target_format, bool short_axis,
           uint32_t width, uint32_t height, Pair pair) {
  const uint32_t bytes_per_pixel = source->bytes_per_pixel;
  const uint32_t format = source->format;
  destination->bytes_per_pixel = static_cast<uint8_t>(bytes_per_pixel);
  destination->format = format;
  destination->width = width;
  destination->height = height;
  destination->pixels = 0;
  const uint32_t bytes = ImageBufferBytes(width, height, bytes_per_pixel);
  if (bytes == 0) return;
  const uint32_t out = AllocImageBuffer(bytes);
  destination->pixels = out;
  if (out == 0) return;
  const uint32_t in = source->pixels;
  if (short_axis) {
    vdk::crt::Memcpy(out, in, bytes);
    return;
  }
  // A record whose pixel size is not its format's is not read as that format.
  if (FormatPixelBytes(format) == 0 || FormatPixelBytes(format) != bytes_per_pixel) return;
  const uint32_t count = width * height;
  ColourPair colours;
  for (uint32_t n = 0; n < count; ++n) {
    const auto [first, second] = pair(n);
    const uint32_t a = in + first * bytes_per_pixel;
    const uint32_t b = in + second * bytes_per_pixel;
    const uint32_t o = out + n * bytes_per_pixel;
    switch (bytes_per_pixel) {
      case 4:
        vdk::guest::At<vdk::be_u32>(o) =
            Halve32(vdk::guest::At<vdk::be_u32>(a), vdk::guest::At<vdk::be_u32>(b), target_format);
        break;
      case 3:
        colours.Average(a, b, o);
        break;
      default:
        vdk::guest::At<vdk::be_u16>(o) = static_cast<uint16_t>(
            Halve16(format, vdk::guest::At<vdk::be_u16>(a), vdk::guest::At<vdk::be_u16>(b)));
        break;
    }
  }
}

struct PixelPair {
  uint32_t first;
  uint32_t second;
};

}  // namespace

uint32_t FormatPixelBytes(uint32_t format) {
  switch (format) {
    case kFormat8888:
      return 4;
    case kFormat888:
      return 3;
    case kFormat565:
    case kFormat1555:
    case kFormat4444:
      return 2;
    default:
      return 0;
  }
}

void HalveImageWidth(ImagePtr destination, ImagePtr source, uint32_t target_format) {
  vdk::guest::Enter<"HalveImageWidth">();
  const uint32_t width = source->width;
  const bool short_axis = width < 2;
  Halve(destination, source, target_format, short_axis, short_axis ? width : width >> 1,
        source->height, [](uint32_t n) {
          return PixelPair{2 * n, 2 * n + 1};
        });
}

void HalveImageHeight(ImagePtr destination, ImagePtr source, uint32_t target_format) {
  vdk::guest::Enter<"HalveImageHeight">();
  const uint32_t width = source->width;
  const uint32_t height = source->height;
  const bool short_axis = height < 2;
  Halve(destination, source, target_format, short_axis, width, short_axis ? height : height >> 1,
        [width](uint32_t n) {
          const uint32_t row = n / width;
          const uint32_t column = n % width;
          return PixelPair{2 * row * width + column, (2 * row + 1) * width + column};
        });
}

}  // namespace tavo::resource::image
