// Single pixels of an image as layout-free colours, and the colour arithmetic of the resampler:
// sums, division by a weight, the conversion between red, green, blue and Y, I, Q, and halving
// an image along both axes.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

// The first byte of pixel (x, y) of level 0.
vdk::GuestPtr<vdk::be_u8> PixelAt(ImagePtr image, int32_t x, int32_t y) {
  // Rows are packed without padding, and both coordinates must already lie inside the image
  // because they are turned unsigned here. With 3 bytes a pixel and a width of 10, pixel (2, 1)
  // has index 12 and starts at byte 36.
  const uint32_t index = static_cast<uint32_t>(x) + image->width * static_cast<uint32_t>(y);
  return vdk::GuestPtr<vdk::be_u8>(image->pixels + image->bytes_per_pixel * index);
}

// GetPixel and SetPixel both test this first, so their last else branch can take the format to be
// 4444. A format added here needs its own branch in both.
bool HandledFormat(uint32_t format) {
  return format == kFormat565 || format == kFormat1555 || format == kFormat4444 ||
         format == kFormat888 || format == kFormat8888;
}

float FloatOf(uint32_t bits) {
  return std::bit_cast<float>(bits);
}
uint32_t BitsOf(float value) {
  return std::bit_cast<uint32_t>(value);
}

// The low 32 bits of a conversion to a 64-bit integer toward zero.
uint32_t Low32TowardZero(double value) {
  // Negative values wrap instead of stopping at 0: -1.0 gives 0xFFFFFFFF.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}

}  // namespace

uint32_t GetPixel(ImagePtr image, int32_t x, int32_t y, ColourPtr out) {
  vdk::guest::Enter<"GetPixel">();
  const uint32_t format = image->format;
  // A refused format leaves the output colour untouched; this is the only way the function returns
  // 0.
  if (!HandledFormat(format)) return 0;
  const vdk::GuestPtr<vdk::be_u8> p = PixelAt(image, x, y);
  uint32_t r, g, b, a;
  if (format == kFormat888 || format == kFormat8888) {
    b = p[0];
    g = p[1];
    r = p[2];
    // The 3-byte format has no alpha byte, and p[3] would belong to the next pixel, so alpha is
    // reported as 0.
    a = format == kFormat8888 ? uint32_t{p[3]} : 0;
  } else {
    const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;  // the first byte is the low one
    if (format == kFormat565) {
      // Each field moves to the top of its byte and the low bits stay 0, so full red reads as 248
      // and full green as 252, not 255.
      r = (v >> 8) & 0xF8;
      g = (v >> 3) & 0xFC;
      b = (v << 3) & 0xF8;
      a = 0;
    } else if (format == kFormat1555) {
      r = (v >> 7) & 0xF8;
      g = (v >> 2) & 0xF8;
      b = (v << 3) & 0xF8;
      // The single alpha bit becomes one of the two extremes, 255 or 0.
      a = (v & 0x8000) != 0 ? 255 : 0;
    } else {
      // Each 4-bit field lands in the high half of its byte, so a full field reads as 240. Alpha
      // comes from the top four bits of v.
      r = (v >> 4) & 0xF0;
      g = v & 0xF0;
      b = (v << 4) & 0xF0;
      a = (v >> 8) & 0xF0;
    }
  }
  MakeColour(out, r, g, b, a);
  return 1;
}

uint32_t SetPixel(ImagePtr image, int32_t x, int32_t y, ColourPtr colour) {
  vdk::guest::Enter<"SetPixel">();
  const uint32_t format = image->format;
  if (!HandledFormat(format)) return 0;
  // A float colour is not stored, yet the call reports success. Callers holding one must run
  // ConvertColour to integer first, as ResampleImage does.
  if (colour->kind != kColourInteger) return 1;
  // Channels are cut to their low 8 bits, not clamped: 256 is stored as 0.
  const uint32_t r = colour->red & 0xFF, g = colour->green & 0xFF, b = colour->blue & 0xFF;
  const uint32_t a = colour->alpha & 0xFF;
  const vdk::GuestPtr<vdk::be_u8> p = PixelAt(image, x, y);
  if (format == kFormat888 || format == kFormat8888) {
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
    if (format == kFormat8888) p[3] = static_cast<uint8_t>(a);
    return 1;
  }
  uint32_t v;
  if (format == kFormat565) {
    // The lowest bits of each channel are dropped. Red 255, green 128, blue 0 gives 31 << 11 | 32
    // << 5, which is 0xFC00.
    v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
  } else if (format == kFormat1555) {
    // The threshold is tested on the whole alpha word, not on the masked copy: 196 clears the bit,
    // 197 and above set it.
    v = (colour->alpha >= 197 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
  } else {
    v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
  }
  p[0] = static_cast<uint8_t>(v >> 8);  // stored high byte first
  p[1] = static_cast<uint8_t>(v);
  return 1;
}

void MakeColour(ColourPtr colour, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  vdk::guest::Enter<"MakeColour">();
  colour->kind = kColourInteger;
  colour->red = red;
  colour->green = green;
  colour->blue = blue;
  colour->alpha = alpha;
}

void MakeFloatColour(ColourPtr colour, float red, float green, float blue, float alpha) {
  vdk::guest::Enter<"MakeFloatColour">();
  colour->kind = kColourFloat;
  // The channel words hold the bit pattern of the float, so they mean nothing without the kind
  // stored beside them.
  colour->red = BitsOf(red);
  colour->green = BitsOf(green);
  colour->blue = BitsOf(blue);
  colour->alpha = BitsOf(alpha);
}

void AddColour(ColourPtr destination, ColourPtr source) {
  vdk::guest::Enter<"AddColour">();
  PixelColour& d = *destination;
  const PixelColour& s = *source;
  // Colours of different kinds are never mixed: the destination stays as it was. An accumulator
  // must therefore start in the kind of the samples added to it.
  if (d.kind != s.kind) return;
  vdk::be_u32* to[] = {&d.red, &d.green, &d.blue, &d.alpha};
  const vdk::be_u32* from[] = {&s.red, &s.green, &s.blue, &s.alpha};
  for (int i = 0; i < 4; ++i) {
    // Integer sums may pass 255, which lets a window of pixels add up before DivideColour scales
    // it back: four reds of 200 make 800, and dividing by 4 gives 200 again.
    if (d.kind == kColourInteger) {
      *to[i] = *to[i] + *from[i];
    } else if (d.kind == kColourFloat) {
      *to[i] = BitsOf(FloatOf(*to[i]) + FloatOf(*from[i]));
    }
  }
}

void DivideColour(ColourPtr colour, float divisor) {
  vdk::guest::Enter<"DivideColour">();
  // The reciprocal is rounded to single precision once and then multiplied in, so results can
  // differ in the last bit from a true division.
  const float factor = *tavo::image::kOne / divisor;
  PixelColour& c = *colour;
  vdk::be_u32* channels[] = {&c.red, &c.green, &c.blue, &c.alpha};
  for (vdk::be_u32* channel : channels) {
    if (c.kind == kColourInteger) {
      const float value = static_cast<float>(static_cast<uint32_t>(*channel));
      *channel = Low32TowardZero(value * factor);
    } else if (c.kind == kColourFloat) {
      *channel = BitsOf(factor * FloatOf(*channel));
    }
  }
}

void ConvertColour(ColourPtr colour, uint32_t target_kind) {
  vdk::guest::Enter<"ConvertColour">();
  const PixelColour& c = *colour;
  uint32_t words[4];
  if (c.kind == kColourInteger && target_kind == kColourFloat) {
    const double s = *kYiqForwardScale;
    const double r = s * static_cast<uint32_t>(c.red);
    const double g = s * static_cast<uint32_t>(c.green);
    const double b = s * static_cast<uint32_t>(c.blue);
    words[0] = BitsOf(static_cast<float>(*kYiqY1 * r + *kYiqY2 * g + *kYiqY3 * b));
    words[1] = BitsOf(static_cast<float>(*kYiqI1 * r - *kYiqI2 * g - *kYiqI3 * b));
    words[2] = BitsOf(static_cast<float>(*kYiqQ1 * r - *kYiqQ2 * g + *kYiqQ3 * b));
    words[3] = BitsOf(static_cast<float>(s * static_cast<uint32_t>(c.alpha)));
  } else if (c.kind == kColourFloat && target_kind == kColourInteger) {
    const double y = FloatOf(c.red), i = FloatOf(c.green), q = FloatOf(c.blue);
    const double upper = *kYiqInverseScale;
    const double lower = *tavo::image::kImageDouble91B8;
    // The upper limit is also the factor applied below, so a component of 1.0 lands exactly on the
    // limit.
    const auto clamp = [&](double v) {
      if (v > upper) return upper;
      if (v < lower) return lower;
      return v;
    };
    // These partial sums are rounded to single precision before the Q term is added; merging the
    // two steps would change the low bits of the result.
    const float t1 = static_cast<float>(y + double{*kYiqK1} * i);
    const float t2 = static_cast<float>(y - double{*kYiqK3} * i);
    const float t3 = static_cast<float>(y - double{*kYiqK5} * i);
    words[0] = Low32TowardZero(clamp(upper * (t1 + *kYiqK2 * q)));
    words[1] = Low32TowardZero(clamp(upper * (t2 - *kYiqK4 * q)));
    words[2] = Low32TowardZero(clamp(upper * (t3 + *kYiqK6 * q)));
    const float scale = *tavo::image::kColourByteScale;
    float alpha = scale * FloatOf(c.alpha);
    if (alpha > scale) alpha = scale;
    if (alpha < *tavo::image::kZero) alpha = *tavo::image::kZero;
    words[3] = Low32TowardZero(alpha);
  } else {
    // A colour already of the target kind is left alone, so callers may convert without checking
    // the kind first.
    return;
  }
  // The record is written only once all four words are ready, because c refers to the same record.
  colour->kind = target_kind;
  colour->red = words[0];
  colour->green = words[1];
  colour->blue = words[2];
  colour->alpha = words[3];
}

void HalveImage(ImagePtr destination, ImagePtr source, uint32_t target_format) {
  vdk::guest::Enter<"HalveImage">();
  // The width pass fills this temporary image, the height pass reads it, and its storage is
  // released only after that.
  vdk::guest::StackLocal<ImageRecord> half;
  HalveImageWidth(half.ptr(), source, target_format);
  HalveImageHeight(destination, half.ptr(), target_format);
  FreeImage(half.ptr());
}

}  // namespace tavo::resource::image
