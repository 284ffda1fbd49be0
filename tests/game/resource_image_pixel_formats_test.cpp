// Pixel-format descriptors (registration, look-ups by id and by masks) and the conversions of
// 3-byte pixels into surfaces.
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

inline constexpr uint32_t kTable = 0x828382E0;
inline constexpr uint32_t kCount = 0x82838AE0;

class PixelFormatsTest : public ImageTest {
 protected:
  // A 64-byte descriptor with the given bit counts, shifts and masks (red, green, blue, alpha).
  uint32_t Descriptor(uint16_t id, std::array<uint32_t, 12> channels) {
    Bytes bytes(64, 0);
    const uint32_t at = Block(bytes);
    PlantU16(at, id);
    PlantU32(at + 4, 16);
    PlantU32(at + 12, 2);
    for (int i = 0; i < 12; ++i)
      PlantU32(at + 16 + 4 * i, channels[i]);
    return at;
  }
  uint32_t Rgb565(uint16_t id) {
    return Descriptor(id, {5, 11, 0xF800, 6, 5, 0x07E0, 5, 0, 0x001F, 0, 0, 0});
  }
  uint32_t Rgb555(uint16_t id) {
    return Descriptor(id, {5, 10, 0x7C00, 5, 5, 0x03E0, 5, 0, 0x001F, 1, 15, 0x8000});
  }
};

TEST_F(PixelFormatsTest, RegistrationNumbersDescriptorsUntilTheTableIsFull) {
  PlantU16(kCount, 31);
  const uint32_t d = Rgb565(0x7777);
  EXPECT_EQ(RegisterPixelFormat(FormatPtr(d)), 31);
  EXPECT_EQ(ReadU16(d), 31);  // the caller's copy gets its id
  EXPECT_EQ(ReadU16(kCount), 32);
  EXPECT_EQ(ReadBytes(kTable + 31 * 64, 64), ReadBytes(d, 64));
  EXPECT_EQ(RegisterPixelFormat(FormatPtr(Rgb555(0))), -1);
  EXPECT_EQ(ReadU16(kCount), 32);
}

TEST_F(PixelFormatsTest, LookUpsByIdStopAtTheRegisteredCount) {
  PlantU16(kCount, 3);
  EXPECT_EQ(GetPixelFormatDescPtr(2), kTable + 2 * 64);
  EXPECT_EQ(GetPixelFormatDescPtr(3), 0u);
  PlantU32(kTable + 5 * 64 + 4, 0xABCD);
  const uint32_t out = Block(Bytes(64, 0));
  GetPixelFormatDesc(FormatPtr(out), 5);  // any id of the table
  EXPECT_EQ(ReadU32(out + 4), 0xABCDu);
  PlantU32(out + 4, 1);
  GetPixelFormatDesc(FormatPtr(out), 40);  // past the table: nothing copied
  EXPECT_EQ(ReadU32(out + 4), 1u);
}

TEST_F(PixelFormatsTest, TheFirstDescriptorWithTheFourMasksIsFound) {
  PlantU16(kCount, 0);
  RegisterPixelFormat(FormatPtr(Rgb555(0)));
  const uint32_t first = Rgb565(0);
  PlantU32(first + 8, 0x1111);  // told apart by the pixel mask
  RegisterPixelFormat(FormatPtr(first));
  const uint32_t second = Rgb565(0);
  PlantU32(second + 8, 0x2222);
  RegisterPixelFormat(FormatPtr(second));
  const uint32_t out = Block(Bytes(64, 0));
  EXPECT_EQ(FindPixelFormatByMasks(FormatPtr(out), 0xF800, 0x07E0, 0x001F, 0), 1u);
  EXPECT_EQ(ReadU16(out), 1);
  EXPECT_EQ(ReadU32(out + 8), 0x1111u);
  EXPECT_EQ(FindPixelFormatByMasks(FormatPtr(out), 0xF800, 0x07E0, 0x001F, 1), 0u);
}

TEST_F(PixelFormatsTest, ThreeBytePixelsFillTheFirstThreeBytesOfFourBytePixels) {
  const uint32_t source = Block({1, 2, 3, 4, 5, 6});
  const uint32_t out = Block(Bytes(8, 0xEE));
  CopyRgb24Pixels(out, source, 2, 1);
  EXPECT_EQ(ReadBytes(out, 8), (Bytes{1, 2, 3, 0xEE, 4, 5, 6, 0xEE}));
  CopyRgb24Pixels(out, Block({9, 9, 9}), -1, 1);
  EXPECT_EQ(ReadU8(out), 1);
}

TEST_F(PixelFormatsTest, ThreeBytePixelsPackIntoBigEndian565Words) {
  const uint32_t source = Block({0xFF, 0xFF, 0xFF, 0x08, 0x04, 0x08, 0x10, 0x00, 0x00, 0, 0, 0xF8});
  const uint32_t out = Block(Bytes(8, 0xEE));
  ConvertRgb24ToRgb565(out, source, 2, 2);
  EXPECT_EQ(ReadBytes(out, 8), (Bytes{0xFF, 0xFF, 0x08, 0x21, 0x10, 0x00, 0x00, 0x1F}));
  const uint32_t untouched = Block(Bytes(2, 0xEE));
  ConvertRgb24ToRgb565(untouched, source, 0, 5);
  EXPECT_EQ(ReadU16(untouched), 0xEEEE);
}

TEST_F(PixelFormatsTest, SixteenBitPixelsMoveChannelByChannelAndDropAlpha) {
  // 565 to 555: green 63 becomes 31; red 31 and blue 1 stay. An odd last byte is left.
  const uint32_t pixels = Block({0xFF, 0xE1, 0x07, 0xE0, 0xAB});
  ConvertPixels16(FormatPtr(Rgb555(2)), FormatPtr(Rgb565(1)), pixels, 5);
  EXPECT_EQ(ReadBytes(pixels, 5), (Bytes{0x7F, 0xE1, 0x03, 0xE0, 0xAB}));
  // 555 with alpha to 565: the alpha bit is dropped, green 31 widens to 62.
  const uint32_t back = Block({0xFF, 0xFF});
  ConvertPixels16(FormatPtr(Rgb565(1)), FormatPtr(Rgb555(2)), back, 2);
  EXPECT_EQ(ReadU16(back), 0xFFDF);
  // Equal ids: nothing.
  const uint32_t same = Block({0x12, 0x34});
  ConvertPixels16(FormatPtr(Rgb555(4)), FormatPtr(Rgb565(4)), same, 2);
  EXPECT_EQ(ReadU16(same), 0x1234);
}

TEST_F(PixelFormatsTest, ShiftsOfThirtyTwoOrMoreGiveZero) {
  // A source channel wider than 8 bits: 8 - 9 wraps to a huge shift.
  const uint32_t wide = Descriptor(1, {9, 0, 0x01FF, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const uint32_t to = Descriptor(2, {8, 0, 0x00FF, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const uint32_t pixels = Block({0x01, 0xFF});
  ConvertPixels16(FormatPtr(to), FormatPtr(wide), pixels, 2);
  EXPECT_EQ(ReadU16(pixels), 0);
  // A destination channel shifted by 32 lands past the word: red stays, blue is gone.
  const uint32_t past = Descriptor(3, {5, 11, 0xF800, 6, 5, 0x07E0, 5, 32, 0, 0, 0, 0});
  const uint32_t red_blue = Block({0xF8, 0x1F});
  ConvertPixels16(FormatPtr(past), FormatPtr(Rgb565(1)), red_blue, 2);
  EXPECT_EQ(ReadU16(red_blue), 0xF800);
}

TEST_F(PixelFormatsTest, AlphaIsNotCarriedEvenToAFormatWithAlpha) {
  const uint32_t argb4444 =
      Descriptor(5, {4, 8, 0x0F00, 4, 4, 0x00F0, 4, 0, 0x000F, 4, 12, 0xF000});
  const uint32_t pixels = Block({0x80, 0x00, 0xFC, 0x00});  // alpha only; alpha and all of red
  ConvertPixels16(FormatPtr(argb4444), FormatPtr(Rgb555(2)), pixels, 4);
  EXPECT_EQ(ReadBytes(pixels, 4), (Bytes{0x00, 0x00, 0x0F, 0x00}));
}

TEST_F(PixelFormatsTest, RowsOfThreeBytePixelsTurnInPlace) {
  const uint32_t pixels = Block({1, 1, 1, 2, 2, 2, 3, 3, 3});
  FlipRgb24Rows(pixels, 1, 3);
  EXPECT_EQ(ReadBytes(pixels, 9), (Bytes{3, 3, 3, 2, 2, 2, 1, 1, 1}));
  FlipRgb24Rows(pixels, 3, 1);
  EXPECT_EQ(ReadBytes(pixels, 9), (Bytes{3, 3, 3, 2, 2, 2, 1, 1, 1}));
  // 2049 pixels is more than the row buffer holds: left as it is.
  const uint32_t wide = Block(Bytes(2049 * 3 * 2, 0));
  PlantU8(wide, 7);
  FlipRgb24Rows(wide, 2049, 2);
  EXPECT_EQ(ReadU8(wide), 7);
  FlipRgb24Rows(wide, 1024, 2);  // 3072-byte rows fit
  EXPECT_EQ(ReadU8(wide), 0);
  EXPECT_EQ(ReadU8(wide + 3072), 7);
}

}  // namespace
}  // namespace tavo::resource::image::test
