// Vertex colour conversions: a level's 16-bit colour channels to and from a buffer of floats,
// to one 32-bit colour a vertex for the renderer, and the tone limit that keeps each unpacked
// colour's lightness at or below the image's 1.0.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/helpers_internal.h"
#include "engine/helpers/helpers_records.h"

namespace tavo::engine::helpers {

namespace {

using Channels = vdk::GuestPtr<vdk::be_s16>;
using Floats = vdk::GuestPtr<vdk::be_f32>;

// A channel product as a byte: truncated toward zero (saturating), then limited to 0..255.
uint32_t ByteOf(float value) {
  // The conversion drops the fraction before the limits apply: 254.9 gives 254, 300.7 gives 300
  // and then 255, and -3.2 gives -3 and then 0.
  const int32_t v = vdk::ppc::ConvertToInt32TowardZero(value);
  if (v < 0) return 0;
  return v > 255 ? 255u : static_cast<uint32_t>(v);
}

// Channel 3 in the top byte, then channels 0, 1 and 2.
uint32_t Argb(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  // The parts are joined without masking, so each must already lie in 0..255, as ByteOf ensures.
  // For example, 0x11, 0x22, 0x33 and 0x44 give 0x44112233.
  return b3 << 24 | b0 << 16 | b1 << 8 | b2;
}

// The intensity, at most 1.0; a NaN counts as 1.0.
float LimitedIntensity(float intensity) {
  const float one = *image::kOne;
  return intensity < one ? intensity : one;
}

// Unlike a test for less than zero, this is also true for -0.0 and for a NaN with its sign bit
// set, so the callers replace those with the image's zero too.
bool SignSet(float value) {
  return std::signbit(value);
}

// A float as a 16-bit channel: truncated toward zero, saturated, then limited to the 16-bit
// range; a NaN gives -32768. Clamping in float first gives the same for every input.
int16_t PackedChannel(float value) {
  // The NaN has to go first: both comparisons below are false for it, and converting a NaN to an
  // integer is undefined in C++.
  float v = std::isnan(value) ? -32768.0f : value;
  v = v < -32768.0f ? -32768.0f : v;
  v = v > 32767.0f ? 32767.0f : v;
  // The value now fits, so neither cast can overflow: 40000.7 has become 32767, and -1.9 gives -1.
  return static_cast<int16_t>(static_cast<int32_t>(v));
}


}  // namespace

// True when the whole range lies on one side of the physical view's start and inside the 32-bit
// address space. The end is exclusive and kept in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010 and
// is refused, where a 32-bit sum would wrap to 0x10.
bool InOneView(uint32_t address, uint64_t size) {
  const uint64_t end = uint64_t{address} + size;
  if (end > 0x1'0000'0000ull) return false;
  return address >= vdk::mem::kPhysicalViewStart || end <= vdk::mem::kPhysicalViewStart;
}

void UnpackVertexColours(uint32_t buffer, uint32_t colours, uint32_t count) {
  vdk::guest::Enter(kUnpackVertexColours);
  const float scale = *image::kColourUnpackScale;
  const Channels from(colours);
  const Floats to(buffer);
  for (uint32_t i = 0; i < 4 * count; ++i)
    to[static_cast<int32_t>(i)] = static_cast<float>(from[static_cast<int32_t>(i)]) * scale;
}
VDK_GUEST_FUNCTION(kUnpackVertexColours, UnpackVertexColours);

void PackVertexColours(uint32_t colours, uint32_t buffer, uint32_t count) {
  vdk::guest::Enter(kPackVertexColours);
  const float scale = *kColourPackScale;
  const uint32_t values = 4 * count;
  // A plain host pointer can walk an array only if it stays in one view. The sizes differ because
  // the buffer holds 4-byte floats and the colours are 2-byte channels.
  if (InOneView(buffer, 4 * uint64_t{values}) && InOneView(colours, 2 * uint64_t{values})) {
    // Both arrays in one host range: the same conversion over host words.
    const uint8_t* from = vdk::guest::HostOf(buffer);
    uint8_t* to = vdk::guest::HostOf(colours);
    for (uint32_t i = 0; i < values; ++i) {
      uint32_t bits;
      std::memcpy(&bits, from + 4 * i, 4);
      // Guest memory is big-endian, so the word is swapped before its bits are taken as a float:
      // the bytes 3F 80 00 00 load as 0x0000803F on a little-endian host and become 0x3F800000,
      // which is 1.0.
      const uint16_t packed = static_cast<uint16_t>(PackedChannel(std::bit_cast<float>(__builtin_bswap32(bits)) * scale));
      const uint16_t swapped = __builtin_bswap16(packed);
      // Value i is written at byte 2i after it was read at byte 4i, so packing a buffer onto its
      // own start never overwrites a float that is still to be read.
      std::memcpy(to + 2 * i, &swapped, 2);
    }
    return;
  }
  // An array that crosses the view boundary is addressed element by element through guest
  // pointers, with the same result for each value.
  const Floats from(buffer);
  const Channels to(colours);
  for (uint32_t i = 0; i < values; ++i)
    to[static_cast<int32_t>(i)] = PackedChannel(from[static_cast<int32_t>(i)] * scale);
}
VDK_GUEST_FUNCTION(kPackVertexColours, PackVertexColours);

void PackVertexColoursArgb(uint32_t words, uint32_t colours, uint32_t count,
                           uint32_t intensities) {
  vdk::guest::Enter(kPackVertexColoursArgb);
  const Channels from(colours);
  const Floats weight(intensities);
  const vdk::GuestPtr<vdk::be_u32> to(words);
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<int32_t>(i);
    // The square root brightens the middle range: an intensity of 0.25 gives a factor of 0.5, so a
    // channel of 200 becomes 100. The factor applies to all four channels, and the intensity array
    // is required here.
    const float f = std::sqrt(LimitedIntensity(weight[v]));
    uint32_t b[4];
    for (int k = 0; k < 4; ++k)
      b[k] = ByteOf(static_cast<float>(from[4 * v + k]) * f);
    to[v] = Argb(b[0], b[1], b[2], b[3]);
  }
}
VDK_GUEST_FUNCTION(kPackVertexColoursArgb, PackVertexColoursArgb);

void PackVertexColoursGammaArgb(uint32_t words, uint32_t colours, uint32_t count,
                                uint32_t intensities) {
  vdk::guest::Enter(kPackVertexColoursGammaArgb);
  const float gamma = *kGammaColourScale;
  const float pack = *kColourPackScale;
  const Channels from(colours);
  const Floats weight(intensities);
  const vdk::GuestPtr<vdk::be_u32> to(words);
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<int32_t>(i);
    // An address of 0 means that there are no intensities; the 0.0 is then a filler that the
    // product below leaves out.
    const float m = intensities != 0 ? LimitedIntensity(weight[v]) : 0.0f;
    uint32_t b[4];
    for (int k = 0; k < 4; ++k) {
      const float c = static_cast<float>(from[4 * v + k]) * gamma;
      // Squaring loses the sign, so channels of -20 and 20 give the same byte. Channel 3 is
      // squared as well.
      const float g = c * c;
      b[k] = ByteOf(intensities != 0 ? g * m * pack : g * pack);
    }
    to[v] = Argb(b[0], b[1], b[2], b[3]);
  }
}
VDK_GUEST_FUNCTION(kPackVertexColoursGammaArgb, PackVertexColoursGammaArgb);

// A bright colour (lightness at or above the image's 0.5) has its channels scaled by the tone
// table's entry for its lightness; channel 3 is packed as it stands.
void ToneMapVertexColoursArgb(uint32_t words, uint32_t colours, uint32_t count,
                              uint32_t tone_table) {
  vdk::guest::Enter(kToneMapVertexColoursArgb);
  const float unpack = *image::kColourUnpackScale;
  const float level_scale = *image::kImageFloatF41C;
  const float index_scale = *kToneIndexScale;
  const float floor = *image::kZero;
  const float bright = *image::kHalf;
  const Channels from(colours);
  const vdk::GuestPtr<vdk::be_u32> to(words);
  for (uint32_t i = 0; i < count; ++i) {
    const auto v = static_cast<int32_t>(i);
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(from[4 * v + k]) * unpack;
      // The floor serves only the lightness; the packing below reads the stored channels again,
      // where ByteOf turns a negative one into 0.
      if (SignSet(c[k])) c[k] = floor;
    }
    // The next four lines find the largest and smallest channel: for 0.9, 0.5 and 0.2, m1 is 0.5
    // and hi 0.9, m2 is 0.2 and lo 0.2.
    const float m1 = c[1] > c[2] ? c[1] : c[2];
    const float hi = c[0] > m1 ? c[0] : m1;
    const float m2 = c[2] > c[1] ? c[1] : c[2];
    const float lo = m2 > c[0] ? c[0] : m2;
    const float lightness = (hi + lo) * level_scale;
    float s = 1.0f;
    bool scaled = false;
    if (tone_table != 0 && lightness >= bright) {
      const int32_t j = vdk::ppc::ConvertToInt32TowardZero(lightness * index_scale);
      // The table runs downwards from the address passed in: index 0 is at tone_table itself and
      // index 3 is 12 bytes below it. The index has no upper limit here, so the table must reach
      // down far enough for the brightest colour.
      s = *Floats(tone_table - 4u * static_cast<uint32_t>(j));
      scaled = true;
    }
    uint32_t b[3];
    for (int k = 0; k < 3; ++k) {
      const float channel = static_cast<float>(from[4 * v + k]);
      b[k] = ByteOf(scaled ? channel * s : channel);
    }
    to[v] = Argb(b[0], b[1], b[2], ByteOf(static_cast<float>(from[4 * v + 3])));
  }
}
VDK_GUEST_FUNCTION(kToneMapVertexColoursArgb, ToneMapVertexColoursArgb);

void ToneLimitVertexColours(uint32_t buffer, uint32_t intensities, int16_t count) {
  vdk::guest::Enter(kToneLimitVertexColours);
  if (count <= 0) return;
  // The zero is fetched and stored as a raw word, so its bits reach the buffer unchanged.
  const uint32_t floor = image::kZero.As<vdk::be_u32>()->get();
  const float k = *image::kHalf;
  const float threshold = *image::kOne;
  const Floats out(intensities);
  for (int16_t i = 0; i < count; i = static_cast<int16_t>(i + 1)) {
    // Each vertex takes 16 bytes, four floats, of which the fourth is neither read nor changed.
    const Floats rgb(buffer + 16u * static_cast<uint16_t>(i));
    for (int c = 0; c < 3; ++c) {
      if (SignSet(rgb[c])) rgb.As<vdk::be_u32>()[c] = floor;
    }
    const float r = rgb[0];
    const float g = rgb[1];
    const float b = rgb[2];
    const float m = g > b ? g : b;
    const float hi = r > m ? r : m;
    const float m2 = b > g ? g : b;
    const float lo = m2 > r ? r : m2;
    float lightness = (hi + lo) * k;
    if (lightness > threshold) {
      // With the image's 0.5 and 1.0, the colour (2, 1, 1) has lightness 1.5, so s is 2/3 and the
      // colour becomes about (1.33, 0.67, 0.67), whose lightness is 1.0. The lightness kept for
      // the intensity is (1.5 - 1) * 0.5 + 1 = 1.25, so part of the excess survives there.
      const float s = threshold / lightness;
      rgb[0] = r * s;
      rgb[1] = g * s;
      rgb[2] = b * s;
      lightness =
          static_cast<float>(vdk::ppc::MultiplyAddSingle(lightness - threshold, k, threshold));
    }
    // Half the lightness is stored: 0.625 for the limited colour above, and 0.4 for an untouched
    // colour of lightness 0.8.
    out[i] = k * lightness;
  }
}
VDK_GUEST_FUNCTION(kToneLimitVertexColours, ToneLimitVertexColours);

}  // namespace tavo::engine::helpers
