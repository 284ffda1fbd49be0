// The resampler: fitting to the aspect, point sampling, the area rule's windows at the same size
// and at half size, bilinear enlargement repeating the last column, the modes past the weighted
// one, sources it cannot read, and records whose pixel size is not their format's.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

class ResamplerTest : public CodecTest {
 protected:
  void SetUp() override {
    CodecTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
  }
  // A width x height 8888 image whose pixel (x, y) has all four bytes value(x, y).
  template <typename Value>
  ImagePtr Grey8888(uint32_t width, uint32_t height, Value value) {
    Bytes pixels;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x)
        pixels.insert(pixels.end(), 4, static_cast<uint8_t>(value(x, y)));
    }
    return MakeRecord(width, height, 4, 8888, pixels);
  }
  // Colour constants under which a grey colour is luma v / 256 with no colour differences, and
  // back, so that the weighted mode's results read as plain means.
  void PlantGreyLuma() {
    PlantDouble(0x82014D80, 1.0 / 256.0);
    for (const uint32_t coefficient : {0x82010238u, 0x82010218u, 0x82010200u, 0x82010220u,
                                       0x82010210u, 0x82010208u, 0x82010228u, 0x820101F8u})
      PlantDouble(coefficient, 0.0);
    PlantDouble(0x82010230, 1.0);
    PlantDouble(0x82014D78, 256.0);
    PlantDouble(0x820091B8, 0.0);
    PlantFloat(0x82005DB8, 256.0f);
    PlantFloat(0x82005390, 0.0f);
  }
  // The first byte of each pixel of a 4-byte image, row by row.
  std::vector<int> FirstBytes(ImagePtr image) const {
    const Fields f = RecordOf(image);
    std::vector<int> values;
    for (uint32_t i = 0; i < f.width * f.height; ++i)
      values.push_back(ReadU8(f.pixels + 4 * i));
    return values;
  }
};

TEST_F(ResamplerTest, KeepingTheAspectFitsInsideTheBox) {
  const ImagePtr source = Grey8888(20, 10, [](uint32_t, uint32_t) { return 7; });
  struct Case {
    uint32_t width, height, fitted_width, fitted_height;
  };
  for (const Case& c : std::vector<Case>{{10, 10, 10, 5}, {30, 10, 20, 10}, {6, 8, 6, 3}}) {
    const ImagePtr out = NewRecord();
    ResampleImage(out, source, c.width, c.height, 1, kResampleBlend);
    const Fields f = RecordOf(out);
    EXPECT_EQ(std::vector<uint32_t>({f.width, f.height, f.bpp, f.format, f.levels}),
              std::vector<uint32_t>({c.fitted_width, c.fitted_height, 4, 8888, 0}));
    EXPECT_EQ(FirstBytes(out), std::vector<int>(c.fitted_width * c.fitted_height, 7));
    FreeImage(out);
  }
}

TEST_F(ResamplerTest, PointHalvingTakesEveryOtherPixel) {
  const ImagePtr source = Grey8888(4, 4, [](uint32_t x, uint32_t y) { return 4 * y + x; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 2, 2, 0, kResamplePoint);
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{0, 2, 8, 10}));
  FreeImage(out);
  // Each axis by its own factor: halved across, kept down.
  ResampleImage(out, source, 2, 4, 0, kResamplePoint);
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14}));
  FreeImage(out);
}

TEST_F(ResamplerTest, BlendAtTheSameSizeAveragesTheBlockUpAndLeft) {
  const ImagePtr source = Grey8888(3, 3, [](uint32_t x, uint32_t y) { return 10 * x + 40 * y; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 3, 3, 0, kResampleBlend);
  // Row 0 and column 0 average one row or column; the rest the 2 x 2 block ending at the pixel.
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{0, 5, 15, 20, 25, 35, 60, 65, 75}));
  FreeImage(out);
}

TEST_F(ResamplerTest, BlendReductionWindowsOverlap) {
  const ImagePtr source = Grey8888(4, 4, [](uint32_t x, uint32_t) { return 4 * x; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 2, 2, 0, kResampleBlend);
  // Pixel 0 covers columns 0..1, pixel 1 columns 1..3.
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{2, 8, 2, 8}));
  FreeImage(out);
}

TEST_F(ResamplerTest, EnlargementRepeatsTheLastColumnAndLaterModesStoreZeros) {
  const ImagePtr source = Grey8888(2, 1, [](uint32_t x, uint32_t) { return 10 + 10 * x; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 4, 1, 0, kResampleBlend);
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{10, 15, 20, 20}));
  FreeImage(out);
  ResampleImage(out, source, 4, 1, 0, 3);
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{0, 0, 0, 0}));
  FreeImage(out);
  // Mode 3 reducing both axes is the blend.
  const ImagePtr wide = Grey8888(4, 4, [](uint32_t x, uint32_t) { return 4 * x; });
  ResampleImage(out, wide, 2, 2, 0, 3);
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{2, 8, 2, 8}));
  FreeImage(out);
}

TEST_F(ResamplerTest, WeightedAreaSamplesWeighByTheRootOfTheirDistanceSum) {
  PlantGreyLuma();
  struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<int> values;
    int expected;
  };
  // Weights 1 / (sqrt(d) + 1) for distance sums d of 0, 1 and 2: 1, 0.5 and 1 / 2.4142135.
  const std::vector<Case> cases = {
      {"4 x 1 to 1 x 1: columns 0, 1, 2 at distances 0, 1, 2", 4, 1, {0, 128, 255, 77}, 88},
      {"2 x 2 to 1 x 1: the far corner at distance 1 + 1", 2, 2, {0, 100, 200, 255}, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePtr source = Grey8888(
        c.width, c.height, [&](uint32_t x, uint32_t y) { return c.values[y * c.width + x]; });
    const ImagePtr out = NewRecord();
    ResampleImage(out, source, 1, 1, 0, kResampleWeightedBlend);
    const uint32_t pixel = RecordOf(out).pixels;
    ASSERT_NE(pixel, 0u);
    EXPECT_EQ(
        std::vector<int>({ReadU8(pixel), ReadU8(pixel + 1), ReadU8(pixel + 2), ReadU8(pixel + 3)}),
        std::vector<int>(4, c.expected));
    FreeImage(out);
  }
}

TEST_F(ResamplerTest, BilinearTermsAreSummedInTheirFixedOrder) {
  // 2 x 2 to 6 x 9: pixel (4, 7) is fma(S0, w00, fma(S1, w10, fma(S3, w11, S2 x w01))), 59 when
  // rounded in this order (60 with S2 and S3 exchanged).
  const int values[2][2] = {{68, 32}, {130, 60}};
  const ImagePtr source = Grey8888(2, 2, [&](uint32_t x, uint32_t y) { return values[y][x]; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 6, 9, 0, kResampleBlend);
  const std::vector<int> pixels = FirstBytes(out);
  ASSERT_EQ(pixels.size(), 54u);
  EXPECT_EQ(pixels[0], 68);
  EXPECT_EQ(pixels[7 * 6 + 4], 59);
  FreeImage(out);
}

TEST_F(ResamplerTest, ABoxAcrossAndALineDownAddTheRowsInTheirFixedOrder) {
  // 2 x 2 to 1 x 6 (halved across, enlarged down): both columns of a row averaged, then row 1 is
  // fma(R0, uy, R1 x ty) with ty = 1/3, 152 in this order (151 with the rows' terms exchanged).
  const ImagePtr source = Grey8888(2, 2, [](uint32_t, uint32_t y) { return y == 0 ? 184 : 88; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 1, 6, 0, kResampleBlend);
  const std::vector<int> pixels = FirstBytes(out);
  ASSERT_EQ(pixels.size(), 6u);
  EXPECT_EQ(pixels[0], 184);
  EXPECT_EQ(pixels[1], 152);
  FreeImage(out);
}

TEST_F(ResamplerTest, WeightedEnlargementBlendsLumaOfAllFourNeighbours) {
  PlantGreyLuma();
  // 2 x 2 to 4 x 4: pixel (1, 1) weighs each neighbour 1/4; only (1, 1) of the source is lit.
  const ImagePtr source =
      Grey8888(2, 2, [](uint32_t x, uint32_t y) { return x + y == 2 ? 200 : 0; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 4, 4, 0, kResampleWeightedBlend);
  const std::vector<int> pixels = FirstBytes(out);
  ASSERT_EQ(pixels.size(), 16u);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1 * 4 + 1], 50);
  FreeImage(out);
}

TEST_F(ResamplerTest, WeightedLineRulesWeighTheBoxByDistancePlusOne) {
  PlantGreyLuma();
  // 4 x 2 to 1 x 4 (box across, line down): columns 0, 1, 2 of row 0 at distances 0, 1, 2 weigh
  // 1, 1/2 and 1/3 (no root, unlike the area rule).
  const int row[4] = {0, 128, 255, 77};
  const ImagePtr source = Grey8888(4, 2, [&](uint32_t x, uint32_t) { return row[x]; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 1, 4, 0, kResampleWeightedBlend);
  const std::vector<int> pixels = FirstBytes(out);
  ASSERT_EQ(pixels.size(), 4u);
  EXPECT_EQ(pixels[0], 81);
  FreeImage(out);
}

TEST_F(ResamplerTest, ALineAcrossAndABoxDownMeanEachColumnThenBlendThem) {
  // 2 x 4 to 4 x 2 (enlarged across, halved down): each destination row means a window of rows
  // in the two neighbouring columns, which the line across then weighs.
  const ImagePtr source = Grey8888(2, 4, [](uint32_t x, uint32_t y) { return 10 * x + 40 * y; });
  const ImagePtr out = NewRecord();
  ResampleImage(out, source, 4, 2, 0, kResampleBlend);
  // Row 0: rows 0..1 (columns 20 and 30); row 1: rows 1..3 (columns 80 and 90).
  EXPECT_EQ(FirstBytes(out), (std::vector<int>{20, 25, 30, 30, 80, 85, 90, 90}));
  FreeImage(out);
}

TEST_F(ResamplerTest, SourcesItCannotReadGetTheHeaderAndNoPixel) {
  // A grey JPEG record (1 byte per pixel, format 888): read as 3-byte pixels it would write past
  // the destination's 1-byte pixels (the heap's red zones would say so at tear-down).
  const ImagePtr grey = MakeRecord(4, 2, 1, 888, {1, 2, 3, 4, 5, 6, 7, 8});
  const ImagePtr palette = MakeRecord(2, 2, 1, 8, Bytes(1024 + 4, 0));
  const ImagePtr empty = MakeRecord(0, 0, 4, 8888, {});
  for (const ImagePtr source : {grey, palette, empty}) {
    const ImagePtr out = NewRecord();
    ResampleImage(out, source, 2, 2, 0, kResampleBlend);
    const Fields f = RecordOf(out);
    EXPECT_EQ(std::vector<uint32_t>({f.width, f.height}), std::vector<uint32_t>({2, 2}));
    EXPECT_NE(f.pixels, 0u);
    FreeImage(out);
  }
  fail_allocs_ = true;
  const ImagePtr out = NewRecord();
  ResampleImage(out, Grey8888(2, 2, [](uint32_t, uint32_t) { return 1; }), 4, 4, 0, 0);
  EXPECT_EQ(RecordOf(out).pixels, 0u);
}

}  // namespace
}  // namespace tavo::resource::image::test
