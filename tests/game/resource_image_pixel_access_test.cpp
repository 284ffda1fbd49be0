// Single pixels in the five layouts and the colour arithmetic: sums, division by a weight, and the
// conversion to Y, I, Q and back.
#include <bit>

#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

class PixelAccessTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    // The conversions' constants: the YIQ transform with 8-bit channels.
    PlantDouble(0x82014D80, 1.0 / 255.0);
    PlantDouble(0x82010230, 0.299), PlantDouble(0x82010238, 0.587), PlantDouble(0x82010218, 0.114);
    PlantDouble(0x82010200, 0.596), PlantDouble(0x82010220, 0.274), PlantDouble(0x82010210, 0.322);
    PlantDouble(0x82010208, 0.211), PlantDouble(0x82010228, 0.523), PlantDouble(0x820101F8, 0.312);
    PlantDouble(0x82014D78, 255.0);
    PlantDouble(0x820091B8, 0.0);
    PlantFloat(0x82016668, 0.956f), PlantDouble(0x82016660, 0.621);
    PlantFloat(0x82016658, 0.272f), PlantDouble(0x82016650, 0.647);
    PlantFloat(0x82016648, 1.106f), PlantDouble(0x82016640, 1.703);
    PlantFloat(0x82005DB8, 255.0f);
  }
  // A 2 x 2 image of the format over planted bytes.
  ImagePtr Image(uint32_t format, uint8_t bpp, const Bytes& bytes) {
    const ImagePtr image = NewRecord();
    PlantU32(image.address(), Block(bytes));
    PlantU8(image.address() + 9, bpp);
    PlantU32(image.address() + 12, 2);
    PlantU32(image.address() + 16, 2);
    PlantU32(image.address() + 20, format);
    return image;
  }
  ColourPtr Colour(uint32_t kind, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const ColourPtr c(Block(Bytes(20, 0)));
    PlantU32(c.address(), kind);
    PlantU32(c.address() + 4, r);
    PlantU32(c.address() + 8, g);
    PlantU32(c.address() + 12, b);
    PlantU32(c.address() + 16, a);
    return c;
  }
  std::array<uint32_t, 5> Words(ColourPtr c) const {
    const uint32_t a = c.address();
    return {ReadU32(a), ReadU32(a + 4), ReadU32(a + 8), ReadU32(a + 12), ReadU32(a + 16)};
  }
  static uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }
};

struct GetCase {
  uint32_t format;
  uint8_t bpp;
  Bytes pixel;  // pixel (1, 1)
  std::array<uint32_t, 4> rgba;
};

TEST_F(PixelAccessTest, GetPixelReadsEachLayoutIntoAnIntegerColour) {
  const GetCase cases[] = {
      {565, 2, {0x1F, 0xF8}, {0xF8, 0, 0xF8, 0}},
      {565, 2, {0xE0, 0x07}, {0, 0xFC, 0, 0}},
      {1555, 2, {0x00, 0xFC}, {0xF8, 0, 0, 255}},
      {1555, 2, {0x1F, 0x03}, {0, 0xC0, 0xF8, 0}},
      {4444, 2, {0x21, 0x43}, {0x30, 0x20, 0x10, 0x40}},
      {888, 3, {1, 2, 3}, {3, 2, 1, 0}},
      {8888, 4, {1, 2, 3, 4}, {3, 2, 1, 4}},
  };
  for (const GetCase& c : cases) {
    Bytes bytes(4 * c.bpp, 0xEE);
    std::copy(c.pixel.begin(), c.pixel.end(), bytes.begin() + 3 * c.bpp);  // (1, 1)
    const ColourPtr out = Colour(9, 9, 9, 9, 9);
    EXPECT_EQ(GetPixel(Image(c.format, c.bpp, bytes), 1, 1, out), 1u) << c.format;
    EXPECT_EQ(Words(out), (std::array<uint32_t, 5>{0, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]}))
        << c.format;
  }
  const ColourPtr untouched = Colour(9, 9, 9, 9, 9);
  EXPECT_EQ(GetPixel(Image(8, 1, Bytes(4, 0)), 0, 0, untouched), 0u);
  EXPECT_EQ(Words(untouched), (std::array<uint32_t, 5>{9, 9, 9, 9, 9}));
}

struct SetCase {
  uint32_t format;
  uint8_t bpp;
  std::array<uint32_t, 4> rgba;
  Bytes pixel;
};

TEST_F(PixelAccessTest, SetPixelWritesEachLayoutHighByteFirst) {
  const SetCase cases[] = {
      {565, 2, {255, 0, 0, 0}, {0xF8, 0x00}},
      {1555, 2, {0, 0, 255, 196}, {0x00, 0x1F}},
      {1555, 2, {0, 0, 255, 197}, {0x80, 0x1F}},
      {1555, 2, {0, 0, 0, 0x100}, {0x80, 0x00}},  // the whole alpha word is compared
      {4444, 2, {0x10, 0x20, 0x30, 0x40}, {0x41, 0x23}},
      {888, 3, {0x101, 2, 3, 4}, {3, 2, 1}},  // the low 8 bits of each channel
      {8888, 4, {1, 2, 3, 4}, {3, 2, 1, 4}},
  };
  for (const SetCase& c : cases) {
    const ImagePtr image = Image(c.format, c.bpp, Bytes(4 * c.bpp, 0xEE));
    EXPECT_EQ(SetPixel(image, 0, 1, Colour(0, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3])), 1u);
    EXPECT_EQ(ReadBytes(ReadU32(image.address()) + 2 * c.bpp, c.bpp), c.pixel) << c.format;
    EXPECT_EQ(ReadU8(ReadU32(image.address())), 0xEE);
  }
}

TEST_F(PixelAccessTest, AWritten565PixelReadsBackAsTheOtherByteOrder) {
  const ImagePtr image = Image(565, 2, Bytes(8, 0));
  SetPixel(image, 0, 0, Colour(0, 255, 0, 0, 0));
  const ColourPtr out = Colour(0, 0, 0, 0, 0);
  GetPixel(image, 0, 0, out);
  EXPECT_EQ(Words(out), (std::array<uint32_t, 5>{0, 0, 0x1C, 0xC0, 0}));
}

TEST_F(PixelAccessTest, FloatColoursAndOtherFormatsAreNotWritten) {
  const ImagePtr image = Image(888, 3, Bytes(12, 0xEE));
  EXPECT_EQ(SetPixel(image, 0, 0, Colour(1, 1, 2, 3, 4)), 1u);
  EXPECT_EQ(SetPixel(Image(8, 1, Bytes(4, 0xEE)), 0, 0, Colour(0, 1, 2, 3, 4)), 0u);
  EXPECT_EQ(ReadU8(ReadU32(image.address())), 0xEE);
}

TEST_F(PixelAccessTest, ColoursAreMadeAddedAndDivided) {
  const ColourPtr c = Colour(7, 0, 0, 0, 0);
  MakeColour(c, 10, 20, 30, 40);
  EXPECT_EQ(Words(c), (std::array<uint32_t, 5>{0, 10, 20, 30, 40}));
  AddColour(c, Colour(0, 0xFFFFFFFF, 1, 2, 3));  // wraps
  EXPECT_EQ(Words(c), (std::array<uint32_t, 5>{0, 9, 21, 32, 43}));
  AddColour(c, Colour(1, F(1.0f), 0, 0, 0));  // kinds differ: nothing
  EXPECT_EQ(Words(c), (std::array<uint32_t, 5>{0, 9, 21, 32, 43}));
  MakeColour(c, 10, 20, 30, 40);
  DivideColour(c, 4.0f);
  EXPECT_EQ(Words(c), (std::array<uint32_t, 5>{0, 2, 5, 7, 10}));
  // Multiplied by the single-precision reciprocal, not divided: 41 x single(1 / 41) and
  // 82 x single(1 / 41) lie just below 1 and 2.
  const ColourPtr g = Colour(0, 41, 82, 123, 410);
  DivideColour(g, 41.0f);
  EXPECT_EQ(Words(g), (std::array<uint32_t, 5>{0, 0, 1, 3, 10}));

  const ColourPtr f = Colour(0, 0, 0, 0, 0);
  MakeFloatColour(f, 1.5f, -2.0f, 0.25f, 8.0f);
  EXPECT_EQ(Words(f), (std::array<uint32_t, 5>{1, F(1.5f), F(-2.0f), F(0.25f), F(8.0f)}));
  AddColour(f, Colour(1, F(0.5f), F(2.0f), F(0.25f), F(-8.0f)));
  EXPECT_EQ(Words(f), (std::array<uint32_t, 5>{1, F(2.0f), F(0.0f), F(0.5f), F(0.0f)}));
  DivideColour(f, 2.0f);
  EXPECT_EQ(Words(f), (std::array<uint32_t, 5>{1, F(1.0f), F(0.0f), F(0.25f), F(0.0f)}));
  const ColourPtr other = Colour(2, 5, 5, 5, 5);
  DivideColour(other, 2.0f);
  AddColour(other, Colour(2, 1, 1, 1, 1));
  EXPECT_EQ(Words(other), (std::array<uint32_t, 5>{2, 5, 5, 5, 5}));
}

TEST_F(PixelAccessTest, IntegerChannelsDividedByZeroSaturate) {
  const ColourPtr c = Colour(0, 0, 1, 0, 0);
  DivideColour(c, 0.0f);  // 0 x infinity is NaN: the most negative 64-bit value, low word 0
  EXPECT_EQ(Words(c), (std::array<uint32_t, 5>{0, 0, 0xFFFFFFFF, 0, 0}));
}

TEST_F(PixelAccessTest, ConversionsGoToYiqAndBack) {
  // White: Y is the sum of the luma weights, I and Q are (nearly) zero, alpha 1.
  const ColourPtr white = Colour(0, 255, 255, 255, 255);
  ConvertColour(white, 1);
  const auto w = Words(white);
  EXPECT_EQ(w[0], 1u);
  EXPECT_EQ(w[1], F(static_cast<float>(0.299 + 0.587 + 0.114)));
  EXPECT_NEAR(std::bit_cast<float>(w[2]), 0.0f, 1e-6f);
  EXPECT_NEAR(std::bit_cast<float>(w[3]), 0.0f, 1e-6f);
  EXPECT_EQ(w[4], F(1.0f));
  // Red: Y = 0.299, I = 0.596, Q = 0.211.
  const ColourPtr red = Colour(0, 255, 0, 0, 0);
  ConvertColour(red, 1);
  EXPECT_EQ(Words(red)[1], F(static_cast<float>(0.299)));
  EXPECT_EQ(Words(red)[2], F(static_cast<float>(0.596)));
  EXPECT_EQ(Words(red)[3], F(static_cast<float>(0.211)));
  // Back: each channel within one unit of where it started, alpha clamped to [0, 255].
  const std::array<uint32_t, 4> colours[] = {
      {255, 0, 0, 255}, {0, 128, 255, 0}, {17, 200, 99, 128}};
  for (const auto& rgba : colours) {
    const ColourPtr c = Colour(0, rgba[0], rgba[1], rgba[2], rgba[3]);
    ConvertColour(c, 1);
    ConvertColour(c, 0);
    const auto back = Words(c);
    EXPECT_EQ(back[0], 0u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_LE(static_cast<int>(back[i + 1]), static_cast<int>(rgba[i]) + 1) << i;
      EXPECT_GE(static_cast<int>(back[i + 1]), static_cast<int>(rgba[i]) - 1) << i;
    }
  }
  // Exactly: r = s x 1 stays a double until the sums; t1 = Y + k1 x I is narrowed to single
  // before k2 x Q is added (unnarrowed, red would come back as 16).
  const ColourPtr dim = Colour(0, 1, 0, 0, 0);
  ConvertColour(dim, 1);
  EXPECT_EQ(Words(dim), (std::array<uint32_t, 5>{1, 0x3A99B037, 0x3B192CA1, 0x3A58E94C, 0}));
  const ColourPtr blue = Colour(0, 16, 45, 115, 77);
  ConvertColour(blue, 1);
  ConvertColour(blue, 0);
  EXPECT_EQ(Words(blue), (std::array<uint32_t, 5>{0, 15, 44, 115, 77}));
  const ColourPtr bright = Colour(1, F(2.0f), 0, 0, F(3.0f));
  ConvertColour(bright, 0);
  EXPECT_EQ(Words(bright), (std::array<uint32_t, 5>{0, 255, 255, 255, 255}));
  const ColourPtr dark = Colour(1, F(-1.0f), 0, 0, F(-1.0f));
  ConvertColour(dark, 0);
  EXPECT_EQ(Words(dark), (std::array<uint32_t, 5>{0, 0, 0, 0, 0}));
}

TEST_F(PixelAccessTest, ConversionsToTheKindAColourHasLeaveItUnchanged) {
  const ColourPtr f = Colour(1, F(0.5f), 1, 2, 3);
  ConvertColour(f, 1);
  EXPECT_EQ(Words(f), (std::array<uint32_t, 5>{1, F(0.5f), 1, 2, 3}));
  const ColourPtr i = Colour(0, 1, 2, 3, 4);
  ConvertColour(i, 0);
  ConvertColour(i, 5);
  EXPECT_EQ(Words(i), (std::array<uint32_t, 5>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace tavo::resource::image::test

namespace tavo::resource::image::test {
namespace {

TEST_F(PixelAccessTest, HalvingBothAxesGoesThroughATemporaryImageThatIsFreed) {
  // 2 x 2 pixels of 8888: each pass halves both pixels' bytes and adds them.
  const ImagePtr source =
      Image(8888, 4, {10, 20, 30, 40, 20, 40, 60, 80, 0, 0, 0, 0, 100, 100, 100, 100});
  const ImagePtr half = NewRecord();
  HalveImage(half, source, 8888);
  const Fields f = RecordOf(half);
  EXPECT_EQ(f.width, 1u);
  EXPECT_EQ(f.height, 1u);
  EXPECT_EQ(f.bpp, 4);
  EXPECT_EQ(f.format, 8888u);
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(ReadBytes(f.pixels, 4), (Bytes{32, 40, 47, 55}));
  // Two buffers taken (the temporary and the result), the temporary given back.
  EXPECT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(frees_.size(), 1u);
  FreeImage(half);
}

}  // namespace
}  // namespace tavo::resource::image::test
