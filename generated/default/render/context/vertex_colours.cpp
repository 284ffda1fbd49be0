// Vertex colour conversion: a colour set's 16-bit colours and per-vertex weights into packed
// 32-bit vertex colours, plainly or through an HSL adjustment and three per-channel tables.
#include <cmath>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "render/context/context_api.h"

namespace tavo::render::context {

namespace {

using Channels = vdk::GuestPtr<vdk::be_s16>;
using Floats = vdk::GuestPtr<vdk::be_f32>;
using Words = vdk::GuestPtr<vdk::be_u32>;
using vdk::ppc::ConvertToInt32TowardZero;
using vdk::ppc::MultiplyAddSingle;

// The conversion's constants of the image: a component to 0..1 and back, the HSL routines'
// fractions, the correction's gamma per channel and its three adjustment parameters.
constexpr float kVertexColourScale = 1.0f / 255.0f;
constexpr float kColourByteScale = 255.0f;
constexpr float kOneThirdFloat = 1.0f / 3.0f;
constexpr float kHueSixth = 1.0f / 6.0f;
constexpr float kHueHalf = 0.5f;
constexpr float kHueTwoThirds = 2.0f / 3.0f;
// Serves two purposes: the slope of HueToChannel's ramps, which cross from one level to the other
// within a sixth of the hue circle, and the divisor that turns a sector number into a hue of 0..1.
constexpr float kHueSlope = 6.0f;
constexpr float kHuePeriod = 1.0f;
constexpr float kHueOfGrey = 0.0f;
// All three at 1 select the direct path of BuildTables, where each entry equals its index.
constexpr float kColourCorrectionGamma[3] = {1.0f, 1.0f, 1.0f};
// With scales of 1 and an offset of 0, AdjustColourHsl changes a colour only by rounding and
// truncation.
constexpr float kCorrectionLightnessScale = 1.0f;
constexpr float kCorrectionLightnessOffset = 0.0f;
constexpr float kCorrectionSaturationScale = 1.0f;

// The red, green and blue cells AdjustColourHsl reads and rewrites.
struct HslCells {
  // Red, green, blue in this order, 4 bytes apart; ConvertVertexColoursCorrected addresses them as
  // cell, cell + 4 and cell + 8.
  vdk::be_s32 channel[3];
};

constexpr int32_t kTableEntries = 256;
using ChannelTable = int32_t[kTableEntries];

int32_t ClampComponent(int32_t c) {
  if (c < 0) return 0;
  return c > 255 ? 255 : c;
}

// A red, green or blue component: squared through the scale, truncated, then weighted and
// truncated again (saturating both times).
int32_t WeightedChannel(int32_t component, float weight) {
  // For component 128 and weight 0.5, 128 * 128 / 255 is 64.25, cut to 64, and the weight then
  // makes it 32. The cut before weighting affects the result, so the two steps can't be merged
  // into one product.
  const float c = static_cast<float>(component);
  const int32_t v = ConvertToInt32TowardZero(c * (c * kVertexColourScale));
  return ConvertToInt32TowardZero(static_cast<float>(v) * weight);
}

// Nothing is masked here: an argument outside 0..255 would spill into the bits of its neighbours.
uint32_t Pack(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
         static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

// The caller's three arrays lie in committed guest memory for count vertices.
bool ArraysFit(uint32_t out, uint32_t colours, int32_t count, uint32_t weights) {
  if (count <= 0) return false;
  const uint8_t* base = vdk::guest::Base();
  // Widened before multiplying, because a count of 0x20000000 times 8 would wrap to 0 in 32 bits
  // and pass as an empty range.
  const uint64_t n = static_cast<uint64_t>(count);
  return vdk::memory::IsGuestRangeCommitted(base, out, 4 * n) &&
         vdk::memory::IsGuestRangeCommitted(base, colours, 8 * n) &&
         vdk::memory::IsGuestRangeCommitted(base, weights, 4 * n);
}

// A table entry; an index outside the table (a channel that a NaN weight saturated) reads the
// nearest end.
int32_t Lookup(const ChannelTable& table, int32_t index) {
  return table[ClampComponent(index)];
}

void BuildTables(ChannelTable (&tables)[3]) {
  // One gamma other than 1 sends all three channels through the power path. A gamma of 2, for
  // instance, would map entry 64 to 127.
  const bool identity = kColourCorrectionGamma[0] == kUnitFloat &&
                        kColourCorrectionGamma[1] == kUnitFloat &&
                        kColourCorrectionGamma[2] == kUnitFloat;
  for (int32_t i = 0; i < kTableEntries; ++i) {
    const float x = static_cast<float>(i) * kVertexColourScale;
    for (int k = 0; k < 3; ++k) {
      if (identity) {
        tables[k][i] = i;
        continue;
      }
      const float exponent = kUnitFloat / kColourCorrectionGamma[k];
      const float power = static_cast<float>(std::pow(static_cast<double>(x), exponent));
      tables[k][i] = ConvertToInt32TowardZero(power * kColourByteScale);
    }
  }
}

}  // namespace

// Follows one channel around the hue circle between the low level p and the high level q: rising
// up to 1/6, q up to 1/2, falling up to 2/3, then p. With p = 0, q = 1 and t = 1/12 the result is
// 0.5. One wrap is enough, since callers pass a hue of 0..1 shifted by at most a third.
float HueToChannel(float p, float q, float t) {
  vdk::guest::Enter<"HueToChannel">();
  if (t > kHuePeriod) {
    t = t - kHuePeriod;
  } else if (t < kZeroFloat) {
    t = t + kHuePeriod;
  }
  if (t < kHueSixth) return MultiplyAddSingle((q - p) * t, kHueSlope, p);
  if (t < kHueHalf) return q;
  if (t < kHueTwoThirds) return MultiplyAddSingle((q - p) * (kHueTwoThirds - t), kHueSlope, p);
  return p;
}

// The first three arguments are guest addresses of cells that are both input and output. The
// offset is in 0..255 units, unlike the two scales.
void AdjustColourHsl(uint32_t red, uint32_t green, uint32_t blue, float lightness_scale,
                     float lightness_offset, float saturation_scale) {
  vdk::guest::Enter<"AdjustColourHsl">();
  vdk::be_s32& r_cell = vdk::guest::At<vdk::be_s32>(red);
  vdk::be_s32& g_cell = vdk::guest::At<vdk::be_s32>(green);
  vdk::be_s32& b_cell = vdk::guest::At<vdk::be_s32>(blue);
  const int32_t r = r_cell, g = g_cell, b = b_cell;
  int32_t high = r, low = r;
  if (g > high) high = g;
  if (b > high) high = b;
  if (g < low) low = g;
  if (b < low) low = b;
  const float max = static_cast<float>(high) * kVertexColourScale;
  const float min = static_cast<float>(low) * kVertexColourScale;
  const float lightness = (max + min) * kHalfFloat;
  float hue = kHueOfGrey;
  float saturation = kZeroFloat;
  // Grey has no hue, and skipping it keeps the zero range, and the zero denominators of black and
  // white, out of the divisions.
  if (!(max == min)) {
    const float range = max - min;
    saturation = lightness < kHalfFloat ? range / (max + min) : range / (kTwoFloat - max - min);
    const float rf = static_cast<float>(r) * kVertexColourScale;
    const float gf = static_cast<float>(g) * kVertexColourScale;
    const float bf = static_cast<float>(b) * kVertexColourScale;
    float sector;
    // The integers are compared, so ties resolve exactly, red before green: equal red and green
    // over zero blue give sector 1, hue 1/6.
    if (high == r) {
      sector = (gf - bf) / range;
    } else if (high == g) {
      sector = kTwoFloat + (bf - rf) / range;
    } else {
      sector = 4.0f + (rf - gf) / range;
    }
    hue = sector / kHueSlope;
    // Only the red sector can be negative: magenta gives -1, hence -1/6, which becomes 5/6.
    if (hue < kZeroFloat) hue = hue + kHuePeriod;
  }
  float l = MultiplyAddSingle(lightness, lightness_scale, lightness_offset * kVertexColourScale);
  if (l < kZeroFloat) l = kZeroFloat;
  if (l > kUnitFloat) l = kUnitFloat;
  float s = saturation * saturation_scale;
  if (s > kUnitFloat) s = kUnitFloat;
  float rr = l, gg = l, bb = l;
  if (!(s == kZeroFloat)) {
    const float q = l > kHalfFloat ? l + s - l * s : l * (kUnitFloat + s);
    // p and q lie equally far from l, so the highest and lowest channels still average to the
    // requested lightness.
    const float p = kTwoFloat * l - q;
    rr = HueToChannel(p, q, hue + kOneThirdFloat);
    gg = HueToChannel(p, q, hue);
    bb = HueToChannel(p, q, hue - kOneThirdFloat);
  }
  r_cell = ConvertToInt32TowardZero(rr * kColourByteScale);
  g_cell = ConvertToInt32TowardZero(gg * kColourByteScale);
  b_cell = ConvertToInt32TowardZero(bb * kColourByteScale);
}

void ConvertVertexColours(uint32_t out, uint32_t colours, int32_t count, uint32_t weights) {
  vdk::guest::Enter<"ConvertVertexColours">();
  if (!ArraysFit(out, colours, count, weights)) return;
  const Channels from(colours);
  const Floats weight(weights);
  const Words to(out);
  for (int32_t i = 0; i < count; ++i) {
    float w = weight[i];
    // The negated test also turns a NaN weight into 1, which a plain greater-than test would let
    // through.
    if (!(w < kUnitFloat)) w = kUnitFloat;
    const int32_t red = WeightedChannel(ClampComponent(from[4 * i]), w);
    const int32_t green = WeightedChannel(ClampComponent(from[4 * i + 1]), w);
    const int32_t blue = WeightedChannel(ClampComponent(from[4 * i + 2]), w);
    to[i] = Pack(ClampComponent(from[4 * i + 3]), red, green, blue);
  }
}

void ConvertVertexColoursCorrected(uint32_t out, uint32_t colours, int32_t count,
                                   uint32_t weights) {
  vdk::guest::Enter<"ConvertVertexColoursCorrected">();
  ChannelTable tables[3];
  BuildTables(tables);
  if (!ArraysFit(out, colours, count, weights)) return;
  const Channels from(colours);
  const Floats weight(weights);
  const Words to(out);
  // The three channels go through AdjustColourHsl's cells on the guest stack.
  vdk::guest::StackLocal<HslCells> cells;
  const uint32_t cell = cells.address();
  for (int32_t i = 0; i < count; ++i) {
    float w = weight[i];
    // A NaN weight fails this comparison and stays NaN, unlike in ConvertVertexColours.
    if (w > kUnitFloat) w = kUnitFloat;
    // All three cells are refilled for each vertex before the call, because AdjustColourHsl
    // overwrites them with its results.
    vdk::guest::At<vdk::be_s32>(cell) = WeightedChannel(ClampComponent(from[4 * i]), w);
    vdk::guest::At<vdk::be_s32>(cell + 4) = WeightedChannel(ClampComponent(from[4 * i + 1]), w);
    vdk::guest::At<vdk::be_s32>(cell + 8) = WeightedChannel(ClampComponent(from[4 * i + 2]), w);
    AdjustColourHsl(cell, cell + 4, cell + 8, kCorrectionLightnessScale,
                    kCorrectionLightnessOffset, kCorrectionSaturationScale);
    const int32_t red = Lookup(tables[0], vdk::guest::At<vdk::be_s32>(cell));
    const int32_t green = Lookup(tables[1], vdk::guest::At<vdk::be_s32>(cell + 4));
    const int32_t blue = ConvertToInt32TowardZero(
        static_cast<float>(Lookup(tables[2], vdk::guest::At<vdk::be_s32>(cell + 8))) *
        kCorrectionLightnessScale);
    // Alpha comes straight from the source, bypassing the weight, the HSL step and the tables.
    to[i] = Pack(ClampComponent(from[4 * i + 3]), red, green, blue);
  }
}

}  // namespace tavo::render::context
