// The pixel operations: the bilinear resize to 5-6-5 pixels, unpacking to and packing from
// working floats, the 16-bit row copy and the three nearest-neighbour rescales, with extents the
// tables cannot hold refused.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace tavo::render::geometry::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSource = 0x38000000;
constexpr uint32_t kDestination = 0x38100000;
constexpr uint32_t kFormat = 0x38200000;
constexpr uint32_t kRegion = 0x300000;
constexpr uint32_t kCacheParameters = 0x82B77000 + 2 * 2048 * 4;  // source width first

class PixelConversionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kSource, kRegion);
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 4096; ++i)
      PlantU8(kDestination + i, 0xEE);
  }
  Bytes Out(size_t n) const { return ReadBytes(kDestination, n); }
  uint16_t Pixel16(uint32_t i) const { return ReadU16(kDestination + 2 * i); }
};

TEST_F(PixelConversionTest, TheBilinearResizeFiltersBetweenTheFourSamples) {
  // 2 x 2 to 2 x 2: steps of 1/2, so the second column and row sample halfway.
  PlantBytes(kSource, Bytes{0, 0, 0, 200, 100, 40, 80, 40, 16, 255, 255, 255});
  ResizeRgb24ToRgb565(kDestination, 2, 2, kSource, 2, 2);
  // (100, 50, 20), (40, 20, 8) and (133.75, 98.75, 77.75) truncated, then packed.
  EXPECT_EQ(Pixel16(0), 0x0000);
  EXPECT_EQ(Pixel16(1), (12 << 11) | (12 << 5) | 2);
  EXPECT_EQ(Pixel16(2), (5 << 11) | (5 << 5) | 1);
  EXPECT_EQ(Pixel16(3), (16 << 11) | (24 << 5) | 9);
}

TEST_F(PixelConversionTest, TheResizeFractionsAreSinglePrecisionAlongEitherAxis) {
  // Three pixels to three: a step of 2/3 in single precision (0.6666667, just above 2/3), so the
  // second sample lands on 64 (96 x 0.6666667 = 64.000002), where a step below 2/3 gives 63; the
  // third at x = 1.3333334 (fraction 0.33333337): 128.000004, 144.000006 and 66.67 truncated.
  const Bytes pixels{0, 0, 0, 96, 96, 96, 192, 240, 8};
  const uint16_t expected[3] = {0x0000, (8 << 11) | (16 << 5) | 8, (16 << 11) | (36 << 5) | 8};
  struct Case {
    const char* what;
    int32_t width, height;
  };
  for (const Case& c : {Case{"across a row", 3, 1}, Case{"down a column", 1, 3}}) {
    SCOPED_TRACE(c.what);
    PlantBytes(kSource, pixels);
    ResizeRgb24ToRgb565(kDestination, c.width, c.height, kSource, c.width, c.height);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(Pixel16(i), expected[i]) << i;
  }
}

TEST_F(PixelConversionTest, TheResizeWritesNothingForAnEmptyDestination) {
  PlantBytes(kSource, Bytes(12, 0x55));
  ResizeRgb24ToRgb565(kDestination, 0, 4, kSource, 2, 2);
  ResizeRgb24ToRgb565(kDestination, 4, -1, kSource, 2, 2);
  ResizeRgb24ToRgb565(kDestination, 4, 4, kSource, 0, 2);
  EXPECT_EQ(Out(64), Bytes(64, 0xEE));
}

TEST_F(PixelConversionTest, AOnePixelSourceIsSampledInsideItself) {
  // The source's last three bytes end the committed memory: a sample past it would fault.
  const uint32_t source = kSource + kRegion - 3;
  PlantBytes(source, Bytes{10, 20, 30});
  ResizeRgb24ToRgb565(kDestination, 3, 2, source, 1, 1);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Pixel16(i), (1 << 11) | (5 << 5) | 3) << i;
}

TEST_F(PixelConversionTest, UnpackExpandsEachChannelToTheTopOfAByteAndRepeatsTheLast) {
  // Channels 0, 1, 2: 5 bits at 11, 6 bits at 5, 5 bits at 0 (red at +16, green +28, blue +40).
  const uint32_t layout[3][2] = {{5, 11}, {6, 5}, {5, 0}};
  for (uint32_t k = 0; k < 3; ++k) {
    PlantU32(kFormat + 16 + 12 * k, layout[k][0]);
    PlantU32(kFormat + 20 + 12 * k, layout[k][1]);
  }
  PlantU16(kSource, 0xF800);
  PlantU16(kSource + 2, 0x07FF);
  UnpackPixels16ToFloat(kFormat, kSource, kDestination, 2, 0.5f);
  const uint32_t first_word = ReadU32(kDestination);
  EXPECT_EQ(first_word, 0xEEEEEEEEu) << "float 0 is not written";
  const float expected[3][3] = {
      {124.0f, 0.0f, 0.0f}, {0.0f, 126.0f, 124.0f}, {0.0f, 126.0f, 124.0f}};
  for (uint32_t e = 0; e < 3; ++e) {
    for (uint32_t k = 0; k < 3; ++k) {
      const uint32_t bits = ReadU32(kDestination + 16 * e + 4 * (k + 1));
      float value;
      std::memcpy(&value, &bits, 4);
      EXPECT_EQ(value, expected[e][k]) << e << " " << k;
    }
  }
  EXPECT_EQ(ReadU32(kDestination + 32), 0xEEEEEEEEu) << "entry 1's float 0 is repeated as it is";
}

TEST_F(PixelConversionTest, UnpackOfNoPixelsWritesNothing) {
  // The entry before the destination is not repeated into it.
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kDestination + i, 0x11);
  UnpackPixels16ToFloat(kFormat, kSource, kDestination + 16, 0, 1.0f);
  Bytes expected(64, 0xEE);
  std::fill(expected.begin(), expected.begin() + 16, 0x11);
  EXPECT_EQ(Out(64), expected);
}

TEST_F(PixelConversionTest, PackTruncatesEachFloatToItsLowByte) {
  PlantFloat(kSource + 4, 10.7f);
  PlantFloat(kSource + 8, 300.0f);
  PlantFloat(kSource + 12, -1.0f);
  PlantFloat(kSource + 20, 1.0e30f);   // saturates: the low byte of the largest value
  PlantU32(kSource + 24, 0x7FC00000);  // NaN: the smallest value
  PlantFloat(kSource + 28, 255.9f);
  PackFloatPixelsToBgr24(kSource, kDestination, 2);
  EXPECT_EQ(Out(7), (Bytes{255, 44, 10, 255, 0, 0xFF, 0xEE}));
}

TEST_F(PixelConversionTest, CopyPixels16MovesRowsIntoAPitchedDestination) {
  for (uint16_t i = 0; i < 6; ++i)
    PlantU16(kSource + 2 * i, static_cast<uint16_t>(0x100 + i));
  CopyPixels16(3, 2, kDestination, 5, kSource);
  const uint16_t expected[10] = {0x100, 0x101, 0x102, 0xEEEE, 0xEEEE,
                                 0x103, 0x104, 0x105, 0xEEEE, 0xEEEE};
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(Pixel16(i), expected[i]) << i;
  CopyPixels16(3, 0, kDestination, 5, kSource + 2);
  EXPECT_EQ(Pixel16(0), 0x100);
}

TEST_F(PixelConversionTest, RescalePixels16DoublesEachPixelAcross) {
  PlantU16(kSource, 0xAAAA);
  PlantU16(kSource + 2, 0xBBBB);
  RescalePixels16(4, 1, kDestination, 4, 2, 1, kSource);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Pixel16(i), i < 2 ? 0xAAAA : 0xBBBB) << i;
}

TEST_F(PixelConversionTest, RescaleRgb24OfEqualSizesCopiesAndSkipsTheFourthByte) {
  PlantBytes(kSource, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  RescaleRgb24ToRgbx32(2, 2, kDestination, 8, 2, 2, kSource);
  EXPECT_EQ(Out(16), (Bytes{1, 2, 3, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9, 0xEE, 10, 11, 12, 0xEE}));
}

TEST_F(PixelConversionTest, Rescale565ExpandsIntoTheRectangleAndReusesItsTables) {
  PlantU16(kSource, 0xF800);
  PlantU16(kSource + 2, 0x07E0);
  PlantU16(kSource + 4, 0x001F);
  // Three pixels into x 1..4 of row 1 of an 8-pixel-wide (32-byte pitch) destination.
  RescaleRgb565ToBgrx32(kSource, 3, 1, kDestination, 1, 1, 4, 2, 32);
  EXPECT_EQ(ReadBytes(kDestination + 32, 20),
            (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0x00, 0x00, 0xF8, 0xEE, 0x00, 0xFC,
                   0x00, 0xEE, 0xF8, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(ReadU32(kCacheParameters), 3u);
  EXPECT_EQ(ReadU32(kCacheParameters + 16), 4u);
  PlantU16(kSource, 0x001F);
  PlantU16(kSource + 4, 0xF800);
  RescaleRgb565ToBgrx32(kSource, 3, 1, kDestination, 1, 1, 4, 2, 32);
  EXPECT_EQ(ReadBytes(kDestination + 36, 12),
            (Bytes{0xF8, 0x00, 0x00, 0xEE, 0x00, 0xFC, 0x00, 0xEE, 0x00, 0x00, 0xF8, 0xEE}));
}

TEST_F(PixelConversionTest, Rescale565RebuildsItsTablesWhenAnyOfItsSixParametersChanges) {
  // Each call differs from the one before in one parameter: stale tables would read other pixels.
  struct Case {
    const char* what;
    int32_t sw, sh, x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"first", 4, 2, 0, 0, 4, 2},
      {"x0", 4, 2, 1, 0, 4, 2},
      {"y0", 4, 2, 1, 1, 4, 2},
      {"x1", 4, 2, 1, 1, 6, 2},
      {"y1", 4, 2, 1, 1, 6, 4},
      {"source width", 3, 2, 1, 1, 6, 4},
      {"source height", 3, 1, 1, 1, 6, 4},
  };
  constexpr int32_t kPitch = 64;
  for (uint32_t i = 0; i < 8; ++i)
    PlantU16(kSource + 2 * i, static_cast<uint16_t>(0x0841 * (i + 1)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RescaleRgb565ToBgrx32(kSource, c.sw, c.sh, kDestination, c.x0, c.y0, c.x1, c.y1, kPitch);
    for (int32_t y = c.y0; y < c.y1; ++y) {
      for (int32_t x = c.x0; x < c.x1; ++x) {
        // Nearest neighbour: row (y - y0) x sh / (y1 - y0), column (x - x0) x sw / (x1 - x0).
        const int32_t row = (y - c.y0) * c.sh / (c.y1 - c.y0);
        const int32_t column = (x - c.x0) * c.sw / (c.x1 - c.x0);
        const uint32_t p = 0x0841u * static_cast<uint32_t>(row * c.sw + column + 1);
        const Bytes want{static_cast<uint8_t>((p << 3) & 0xFF),
                         static_cast<uint8_t>((p >> 3) & 0xFC),
                         static_cast<uint8_t>((p >> 8) & 0xF8)};
        EXPECT_EQ(ReadBytes(kDestination + static_cast<uint32_t>(y * kPitch + 4 * x), 3), want)
            << x << " " << y;
      }
    }
  }
}

TEST_F(PixelConversionTest, ExtentsTheTablesCannotHoldAreRefused) {
  struct Case {
    const char* what;
    void (*run)();
  };
  const Case cases[] = {
      {"16-bit width", [] { RescalePixels16(2049, 1, kDestination, 2049, 1, 1, kSource); }},
      {"16-bit height", [] { RescalePixels16(1, 2049, kDestination, 1, 1, 1, kSource); }},
      {"24-bit width", [] { RescaleRgb24ToRgbx32(2049, 1, kDestination, 9000, 1, 1, kSource); }},
      {"24-bit height", [] { RescaleRgb24ToRgbx32(1, 2049, kDestination, 4, 1, 1, kSource); }},
      {"5-6-5 x1", [] { RescaleRgb565ToBgrx32(kSource, 1, 1, kDestination, 2040, 0, 2049, 1, 0); }},
      {"5-6-5 y1", [] { RescaleRgb565ToBgrx32(kSource, 1, 1, kDestination, 0, 2048, 1, 2049, 4); }},
      {"5-6-5 x0 below 0",
       [] { RescaleRgb565ToBgrx32(kSource, 1, 1, kDestination, -1, 0, 1, 1, 8); }},
      {"an empty source", [] { RescalePixels16(2, 2, kDestination, 2, 0, 2, kSource); }},
  };
  const Bytes cache = ReadBytes(0x82B77000, 2 * 2048 * 4 + 24);
  for (const Case& c : cases) {
    c.run();
    EXPECT_EQ(Out(4096), Bytes(4096, 0xEE)) << c.what;
  }
  EXPECT_EQ(ReadBytes(0x82B77000, 2 * 2048 * 4 + 24), cache);
  // 2048 is the last extent the tables hold.
  PlantU16(kSource, 0x1234);
  RescalePixels16(2048, 1, kDestination, 2048, 1, 1, kSource);
  EXPECT_EQ(Pixel16(2047), 0x1234);
}

}  // namespace
}  // namespace tavo::render::geometry::test
