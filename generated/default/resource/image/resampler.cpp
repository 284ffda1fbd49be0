// The resampler: every destination pixel sampled from scratch through the colour operations, by
// the nearest pixel, the mean of a window (reduction), bilinear weights (enlargement) or a box on
// one axis and a line on the other; the weighted mode filters Y, I, Q with distance weights.
// Arithmetic in single precision, conversions toward zero keeping the low 32 bits.
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "resource/image/image_api.h"

namespace tavo::resource::image {

namespace {

using Local = vdk::guest::StackLocal<PixelColour>;

// Truncation goes toward zero on both sides, so -0.5 becomes 0 and -1.5 becomes -1. Window edges
// can thus be negative, and the loops over them must check.
int32_t Trunc(float value) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(static_cast<double>(value))));
}

float Flt(int32_t value) {
  return static_cast<float>(value);
}

vdk::be_u32& Channel(const Local& colour, int c) {
  // Indexes 0 to 3 are red, green, blue and alpha, which lie as consecutive words from red on. The
  // reference points into the colour itself, so assigning to it changes the record.
  return vdk::guest::At<vdk::be_u32>(colour.address() + offsetof(PixelColour, red) + 4 * c);
}
float FloatChannel(const Local& colour, int c) {
  return std::bit_cast<float>(static_cast<uint32_t>(Channel(colour, c)));
}
float IntegerChannel(const Local& colour, int c) {
  return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(Channel(colour, c))));
}

// The sampling of one destination pixel.
class Sampler {
 public:
  // Only the weighted mode works on float colours; weighted_ therefore decides both the kind of
  // every accumulator and how its words are read. The sizes are kept signed so they compare
  // correctly with negative window positions.
  Sampler(ImagePtr source, uint8_t mode, float scale_x, float scale_y)
      : source_(source),
        mode_(mode),
        weighted_(mode == kResampleWeightedBlend),
        scale_x_(scale_x),
        scale_y_(scale_y),
        width_(static_cast<int32_t>(static_cast<uint32_t>(source->width))),
        height_(static_cast<int32_t>(static_cast<uint32_t>(source->height))),
        one_(*tavo::image::kOne),
        two_(*tavo::image::kTwo) {}

  // Samples pixel (x, y) into accumulator(); false when a fetch the rule relies on failed.
  bool Sample(int32_t x, int32_t y) {
    // The colours outlive one pixel, so sums left by the previous one must be cleared. They also
    // need the right kind here, because AddColour ignores a source whose kind differs.
    for (const Local* colour : {&a_, &s0_, &s1_, &s2_, &s3_}) {
      if (weighted_) {
        MakeFloatColour(colour->ptr(), 0.0f, 0.0f, 0.0f, 0.0f);
      } else {
        MakeColour(colour->ptr(), 0, 0, 0, 0);
      }
    }
    if (mode_ == kResamplePoint) {
      // Dividing by the scale maps back to the source: at scale 2, destination column 5 reads
      // source column 2.
      return GetPixel(source_, Trunc(Flt(x) / scale_x_), Trunc(Flt(y) / scale_y_), a_.ptr()) != 0;
    }
    // Neither axis enlarging means a window mean, neither reducing means bilinear. At scale 1 on
    // both axes both tests hold and Area is taken. Past these two lines one axis reduces and the
    // other enlarges.
    if (!(scale_x_ > one_) && !(scale_y_ > one_)) return Area(x, y);
    if (!(scale_x_ < one_) && !(scale_y_ < one_)) return Bilinear(x, y);
    if (!(scale_x_ > one_)) return BoxAcrossLineDown(x, y);
    return LineAcrossBoxDown(x, y);
  }
  const Local& accumulator() const { return a_; }

 private:
  struct Window {
    float centre;
    int32_t first;
    int32_t last;
  };
  Window BoxOf(int32_t i, float scale) const {
    // The window reaches half a destination pixel, measured in source pixels, to each side. At
    // scale 0.5, half is 1, so position 3 has its centre at 6 and covers 5 to 7, both ends
    // included.
    const float half = one_ / (scale * two_);
    const float centre = Flt(i) / scale;
    return {centre, Trunc(centre - half), Trunc(centre + half)};
  }
  struct Line {
    int32_t first;
    int32_t next;
    float t;
    float u;
  };
  Line LineOf(int32_t i, float scale, int32_t size) const {
    const float f = Flt(i) / scale;
    const int32_t first = Trunc(f);
    const float t = f - Flt(first);
    // On the last source pixel next repeats first, so nothing past the edge is read. At scale 2,
    // position 5 maps to 2.5: first 2, next 3, and t and u both 0.5.
    return {first, first < size - 1 ? first + 1 : first, t, one_ - t};
  }
  // The weighted mode's weight for a distance: sqrt in single precision, 1.0 added in double.
  float Weight(float distance) const {
    // The added 1.0 keeps the weight of a pixel at the centre at 1, so dividing by it is always
    // defined.
    return static_cast<float>(static_cast<double>(std::sqrt(distance)) + static_cast<double>(one_));
  }
  float LineWeight(float distance) const {
    // Here the distance is used without a square root: a distance of 4 weighs 5, where Weight
    // gives 3.
    return static_cast<float>(static_cast<double>(distance) + static_cast<double>(one_));
  }

  bool Area(int32_t x, int32_t y) {
    const Window rows = BoxOf(y, scale_y_);
    const Window columns = BoxOf(x, scale_x_);
    bool fetched = true;
    float sum = 0.0f;
    for (int32_t sy = rows.first; sy <= rows.last; ++sy) {
      for (int32_t sx = columns.first; sx <= columns.last; ++sx) {
        // Pixels outside the source are left out of both the colour and the weight sum, so the
        // mean at a border covers real pixels only.
        if (sy < 0 || sy >= height_ || sx < 0 || sx >= width_) continue;
        // The last fetch can speak for all of them, because GetPixel fails only on the format,
        // which is the same for every pixel.
        fetched = GetPixel(source_, sx, sy, s0_.ptr()) != 0;
        float weight = one_;
        if (weighted_) {
          ConvertColour(s0_.ptr(), kColourFloat);
          const float distance =
              std::fabs(Flt(sy) - rows.centre) + std::fabs(Flt(sx) - columns.centre);
          weight = Weight(distance);
          // A larger weight means less influence: each colour is divided by its weight and the
          // total by the sum of reciprocals. Values 10 and 4 with weights 1 and 2 give (10 + 2) /
          // 1.5 = 8.
          DivideColour(s0_.ptr(), weight);
        }
        AddColour(a_.ptr(), s0_.ptr());
        // Outside the weighted mode this simply counts pixels, which makes the result a plain
        // mean.
        sum = sum + one_ / weight;
      }
    }
    DivideColour(a_.ptr(), sum);
    return fetched;
  }

  bool Bilinear(int32_t x, int32_t y) {
    const Line across = LineOf(x, scale_x_, width_);
    const Line down = LineOf(y, scale_y_, height_);
    // The four weights add up to 1, since u is 1 - t on each axis. With t 0.25 across and 0.5 down
    // they are 0.375, 0.125, 0.375 and 0.125.
    const float w00 = across.u * down.u;
    const float w10 = across.t * down.u;
    const float w01 = across.u * down.t;
    const float w11 = across.t * down.t;
    bool fetched = GetPixel(source_, across.first, down.first, s0_.ptr()) != 0;
    // The fetch stands left of the || so that it runs even after an earlier success; the other way
    // round, the sample would stay at zero.
    fetched = (GetPixel(source_, across.next, down.first, s1_.ptr()) != 0) || fetched;
    fetched = (GetPixel(source_, across.first, down.next, s2_.ptr()) != 0) || fetched;
    fetched = (GetPixel(source_, across.next, down.next, s3_.ptr()) != 0) || fetched;
    // Modes above the weighted one are not blended: the accumulator keeps the zeros set by Sample,
    // and those are what gets written.
    if (mode_ > kResampleWeightedBlend) return fetched;
    if (weighted_) {
      for (const Local* colour : {&s0_, &s1_, &s2_, &s3_})
        ConvertColour(colour->ptr(), kColourFloat);
    }
    for (int c = 0; c < 4; ++c) {
      const auto value = [&](const Local& colour) {
        return weighted_ ? FloatChannel(colour, c) : IntegerChannel(colour, c);
      };
      namespace ppc = vdk::ppc;
      // The products are accumulated from s2_ to s3_, s1_ and s0_; another order would round
      // differently.
      const float inner = value(s2_) * w01;
      const float third = static_cast<float>(ppc::MultiplyAddSingle(value(s3_), w11, inner));
      const float second = static_cast<float>(ppc::MultiplyAddSingle(value(s1_), w10, third));
      Store(c, static_cast<float>(ppc::MultiplyAddSingle(value(s0_), w00, second)));
    }
    return fetched;
  }

  // Accumulates the two lines of a box on one axis into R0 (s2) and R1 (s3).
  template <typename Fetch>
  bool TwoLines(const Window& box, int32_t size, Fetch fetch) {
    bool fetched = true;
    float sum = 0.0f;
    for (int32_t i = box.first; i <= box.last; ++i) {
      if (i < 0 || i >= size) continue;
      // The callback must refill both s0_ and s1_, one for each line, because they are divided in
      // place below.
      fetched = fetch(i);
      float weight = one_;
      if (weighted_) {
        weight = LineWeight(std::fabs(Flt(i) - box.centre));
        // Both samples have to be float before they are added, as s2_ and s3_ start as float in
        // this mode.
        ConvertColour(s0_.ptr(), kColourFloat);
        ConvertColour(s1_.ptr(), kColourFloat);
        DivideColour(s0_.ptr(), weight);
        DivideColour(s1_.ptr(), weight);
      }
      AddColour(s2_.ptr(), s0_.ptr());
      AddColour(s3_.ptr(), s1_.ptr());
      sum = sum + one_ / weight;
    }
    // Both lines used the same positions and weights, so one sum serves for both.
    DivideColour(s2_.ptr(), sum);
    DivideColour(s3_.ptr(), sum);
    return fetched;
  }
  // A = R0 u + R1 t, channel by channel.
  void Blend(float u, float t) {
    if (mode_ > kResampleWeightedBlend) return;
    for (int c = 0; c < 4; ++c) {
      const float r0 = weighted_ ? FloatChannel(s2_, c) : IntegerChannel(s2_, c);
      const float r1 = weighted_ ? FloatChannel(s3_, c) : IntegerChannel(s3_, c);
      Store(c, static_cast<float>(vdk::ppc::MultiplyAddSingle(r0, u, r1 * t)));
    }
  }

  bool BoxAcrossLineDown(int32_t x, int32_t y) {
    const Window columns = BoxOf(x, scale_x_);
    const Line down = LineOf(y, scale_y_, height_);
    // The row pair is fixed and the window runs over columns: s0_ follows the upper row and s1_
    // the lower, so s2_ and s3_ end as two row means that Blend mixes by the vertical position.
    const bool fetched = TwoLines(columns, width_, [&](int32_t sx) {
      const bool first = GetPixel(source_, sx, down.first, s0_.ptr()) != 0;
      return (GetPixel(source_, sx, down.next, s1_.ptr()) != 0) || first;
    });
    Blend(down.u, down.t);
    return fetched;
  }

  bool LineAcrossBoxDown(int32_t x, int32_t y) {
    const Window rows = BoxOf(y, scale_y_);
    const Line across = LineOf(x, scale_x_, width_);
    // The same scheme with the axes exchanged: two fixed columns, each averaged over the window of
    // rows, then mixed by the horizontal position.
    const bool fetched = TwoLines(rows, height_, [&](int32_t sy) {
      const bool first = GetPixel(source_, across.first, sy, s0_.ptr()) != 0;
      return (GetPixel(source_, across.next, sy, s1_.ptr()) != 0) || first;
    });
    Blend(across.u, across.t);
    return fetched;
  }

  void Store(int c, float value) {
    // The word must match the kind Sample gave a_: float bits in the weighted mode, otherwise an
    // integer with its fraction dropped, so 2.9 becomes 2.
    Channel(a_, c) =
        weighted_ ? std::bit_cast<uint32_t>(value) : static_cast<uint32_t>(Trunc(value));
  }

  ImagePtr source_;
  uint8_t mode_;
  bool weighted_;
  float scale_x_;
  float scale_y_;
  int32_t width_;
  int32_t height_;
  float one_;
  float two_;
  // a_ holds the result. s0_ to s3_ are the four samples of Bilinear, while in TwoLines s2_ and
  // s3_ serve as the running sums.
  Local a_, s0_, s1_, s2_, s3_;
};

}  // namespace

void ResampleImage(ImagePtr destination, ImagePtr source, uint32_t width, uint32_t height,
                   uint8_t keep_aspect, uint8_t mode) {
  vdk::guest::Enter<"ResampleImage">();
  // Clearing this first means an early return leaves no stale buffer address. Destination and
  // source must be different records, or the source would lose its pixels here.
  destination->pixels = 0;
  destination->level_count = 0;
  const uint32_t bytes_per_pixel = source->bytes_per_pixel;
  destination->bytes_per_pixel = static_cast<uint8_t>(bytes_per_pixel);
  destination->format = source->format;
  const uint32_t source_width = source->width;
  const uint32_t source_height = source->height;
  if (keep_aspect != 0) {
    const float aspect = static_cast<float>(source_width) / static_cast<float>(source_height);
    const float fitted_width = static_cast<float>(height) * aspect;
    // The image is fitted inside the requested box. A 200 by 100 source asked for at 100 by 100
    // has aspect 2 and a fitted width of 200, too wide, so the height becomes 50 instead.
    if (fitted_width > static_cast<float>(width)) {
      height = static_cast<uint32_t>(Trunc(static_cast<float>(width) / aspect));
    } else {
      width = static_cast<uint32_t>(Trunc(fitted_width));
    }
  }
  destination->width = width;
  destination->height = height;
  const uint32_t bytes = ImageBufferBytes(width, height, bytes_per_pixel);
  // From here on a failed call still leaves the computed size in the record, with pixels at 0.
  if (bytes == 0) return;
  destination->pixels = AllocImageBuffer(bytes);
  if (destination->pixels == 0) return;
  // No pixel of an empty source, nor of one whose pixel size is not its format's, is read.
  if (source_width == 0 || source_height == 0 ||
      FormatPixelBytes(source->format) != bytes_per_pixel) {
    // The destination keeps its new buffer, with no pixel written to it.
    return;
  }
  // Scales are destination over source: below 1 reduces the axis, above 1 enlarges it.
  const float scale_x = static_cast<float>(width) / static_cast<float>(source_width);
  const float scale_y = static_cast<float>(height) / static_cast<float>(source_height);
  Sampler sampler(source, mode, scale_x, scale_y);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      bool ok = sampler.Sample(static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (ok) {
        // SetPixel stores integer colours only, so the weighted result is converted back here; for
        // the other modes this call changes nothing.
        ConvertColour(sampler.accumulator().ptr(), kColourInteger);
        ok = SetPixel(destination, static_cast<int32_t>(x), static_cast<int32_t>(y),
                      sampler.accumulator().ptr()) != 0;
      }
      // The first failure ends the whole image, and the pixels already written stay.
      if (!ok) return;
    }
  }
}

}  // namespace tavo::resource::image
