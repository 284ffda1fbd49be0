// The halving passes: each format's pair average from its literal words, the 1555 target's alpha
// rule, copies for short axes, odd widths pairing across row ends, the dropped last row of an odd
// height, and records whose pixel size is not their format's.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

class HalvingTest : public CodecTest {
 protected:
  void SetUp() override {
    CodecTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
  }
  ImagePtr Record(uint32_t width, uint32_t height, uint8_t bpp, uint32_t format,
                  const Bytes& pixels) {
    const ImagePtr image = NewRecord();
    const uint32_t buffer =
        vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(pixels.size()));
    PlantBytes(buffer, pixels);
    PlantU32(image.address(), buffer);
    PlantU8(image.address() + 9, bpp);
    PlantU32(image.address() + 12, width);
    PlantU32(image.address() + 16, height);
    PlantU32(image.address() + 20, format);
    return image;
  }
  void Release(ImagePtr image) { vdk::heap::ProcessHeap()->Free(ReadU32(image.address())); }
};

struct PairCase {
  const char* name;
  uint32_t format;
  uint8_t bpp;
  uint32_t target;
  Bytes a, b, expected;
};

TEST_F(HalvingTest, EachFormatAveragesAPairInItsWords) {
  const std::vector<PairCase> cases = {
      {"8888",
       8888,
       4,
       0,
       {0x10, 0x20, 0x30, 0x40},
       {0x30, 0x40, 0x50, 0x60},
       {0x20, 0x30, 0x40, 0x50}},
      {"8888 low bits lost", 8888, 4, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}},
      {"8888 to 1555, both opaque",
       8888,
       4,
       1555,
       {0xFF, 0x20, 0x40, 0x60},
       {0xFF, 0x40, 0x60, 0x80},
       {0xFF, 0x30, 0x50, 0x70}},
      {"8888 to 1555, one not",
       8888,
       4,
       1555,
       {0xFF, 0x20, 0x40, 0x60},
       {0x80, 0x40, 0x60, 0x80},
       {0x00, 0x30, 0x50, 0x70}},
      {"888 exact mean", 888, 3, 0, {1, 255, 10}, {2, 255, 21}, {1, 255, 15}},
      {"565 white", 565, 2, 0, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xF7, 0xDE}},
      {"4444", 4444, 2, 0, {0xF0, 0x0F}, {0x10, 0x01}, {0x70, 0x07}},
      {"1555 coverage of one", 1555, 2, 0, {0x80, 0x00}, {0x00, 0x00}, {0x00, 0x00}},
      {"1555 white", 1555, 2, 0, {0xFF, 0xFF}, {0xFF, 0xFF}, {0xFB, 0xDE}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes row = c.a;
    row.insert(row.end(), c.b.begin(), c.b.end());
    const ImagePtr wide = Record(2, 1, c.bpp, c.format, row);
    const ImagePtr half = NewRecord();
    HalveImageWidth(half, wide, c.target);
    const Fields f = RecordOf(half);
    EXPECT_EQ(std::vector<uint32_t>({f.width, f.height, f.bpp, f.format}),
              std::vector<uint32_t>({1, 1, c.bpp, c.format}));
    EXPECT_EQ(PixelsOf(half, c.bpp), c.expected);
    FreeImage(half);
    // The same pair stacked vertically.
    const ImagePtr tall = Record(1, 2, c.bpp, c.format, row);
    HalveImageHeight(half, tall, c.target);
    EXPECT_EQ(RecordOf(half).height, 1u);
    EXPECT_EQ(PixelsOf(half, c.bpp), c.expected);
    FreeImage(half);
    Release(wide);
    Release(tall);
  }
}

TEST_F(HalvingTest, ShortAxesCopyAndOddSizesPairInBufferOrder) {
  const ImagePtr column = Record(1, 3, 2, 565, {1, 2, 3, 4, 5, 6});
  const ImagePtr copy = NewRecord();
  HalveImageWidth(copy, column, 0);
  EXPECT_EQ(std::vector<uint32_t>({RecordOf(copy).width, RecordOf(copy).height}),
            std::vector<uint32_t>({1, 3}));
  EXPECT_EQ(PixelsOf(copy, 6), (Bytes{1, 2, 3, 4, 5, 6}));
  FreeImage(copy);

  // Three rows: rows 0 and 1 averaged, row 2 dropped.
  const ImagePtr three = Record(1, 3, 4, 8888, {2, 2, 2, 2, 4, 4, 4, 4, 9, 9, 9, 9});
  const ImagePtr halved = NewRecord();
  HalveImageHeight(halved, three, 0);
  EXPECT_EQ(RecordOf(halved).height, 1u);
  EXPECT_EQ(PixelsOf(halved, 4), (Bytes{3, 3, 3, 3}));
  FreeImage(halved);

  // 3 x 2: the second pixel averages source pixels 2 and 3 (end of row 0, start of row 1).
  const ImagePtr odd =
      Record(3, 2, 4, 8888, {0,    0,    0,    0,    8, 8, 8, 8, 0x20, 0x20, 0x20, 0x20,
                             0x40, 0x40, 0x40, 0x40, 1, 1, 1, 1, 1,    1,    1,    1});
  const ImagePtr narrow = NewRecord();
  HalveImageWidth(narrow, odd, 0);
  EXPECT_EQ(std::vector<uint32_t>({RecordOf(narrow).width, RecordOf(narrow).height}),
            std::vector<uint32_t>({1, 2}));
  EXPECT_EQ(PixelsOf(narrow, 8), (Bytes{4, 4, 4, 4, 0x30, 0x30, 0x30, 0x30}));
  FreeImage(narrow);
  for (const ImagePtr image : {column, three, odd})
    Release(image);
}

TEST_F(HalvingTest, HeightPairsTakeRowsTwoAtATime) {
  // 2 x 4, every byte of row r column c is 0x10 << r, plus 2 in column 1: destination row 1
  // comes from rows 2 and 3, not 1 and 2.
  Bytes pixels;
  for (uint32_t r = 0; r < 4; ++r) {
    pixels.insert(pixels.end(), 4, static_cast<uint8_t>(0x10 << r));
    pixels.insert(pixels.end(), 4, static_cast<uint8_t>((0x10 << r) + 2));
  }
  const ImagePtr tall = Record(2, 4, 4, 8888, pixels);
  const ImagePtr half = NewRecord();
  HalveImageHeight(half, tall, 0);
  EXPECT_EQ(std::vector<uint32_t>({RecordOf(half).width, RecordOf(half).height}),
            std::vector<uint32_t>({2, 2}));
  Bytes expected;
  for (const uint8_t v : {0x18, 0x1A, 0x60, 0x62})
    expected.insert(expected.end(), 4, v);
  EXPECT_EQ(PixelsOf(half, 16), expected);
  FreeImage(half);
  Release(tall);
}

TEST_F(HalvingTest, PixelSizesThatAreNotTheFormatsWriteNoPixel) {
  // A grey JPEG record: 1 byte per pixel, format 888. Read as 3-byte pixels it would write past
  // the 2-byte buffer of its half (the heap's red zones would say so at tear-down).
  const ImagePtr grey = Record(4, 1, 1, 888, {10, 20, 30, 40});
  const ImagePtr half = NewRecord();
  HalveImageWidth(half, grey, 0);
  EXPECT_EQ(
      std::vector<uint32_t>({RecordOf(half).width, RecordOf(half).bpp, RecordOf(half).format}),
      std::vector<uint32_t>({2, 1, 888}));
  EXPECT_NE(RecordOf(half).pixels, 0u);
  FreeImage(half);
  const ImagePtr palette = Record(2, 2, 1, 8, {1, 2, 3, 4});
  HalveImageHeight(half, palette, 0);
  EXPECT_EQ(RecordOf(half).height, 1u);
  FreeImage(half);
  fail_allocs_ = true;
  HalveImageHeight(half, palette, 0);
  EXPECT_EQ(RecordOf(half).pixels, 0u);
  Release(grey);
  Release(palette);
}

}  // namespace
}  // namespace tavo::resource::image::test
