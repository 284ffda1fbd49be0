// The image record's whole-image operations: freeing, the two row reversals, the red-blue
// exchange, the pixel count, the error module and the readers' shared steps.
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

using RecordTest = ImageTest;

// A record planted at its literal offsets over a buffer of the given bytes.
struct Planted {
  ImagePtr image;
  // Kept apart from the record because FreeImage zeroes the address stored there, and the tests
  // still need it to check the free and read the bytes.
  uint32_t pixels;
};

class RecordOps : public ImageTest {
 protected:
  // The byte vector must cover every level, and for one-byte pixels the palette in front of them,
  // since nothing here checks its size against the other arguments.
  Planted Plant(uint8_t levels, uint8_t bpp, uint32_t width, uint32_t height, const Bytes& bytes) {
    // Taken straight from the process heap, so FreeImage can return it. This allocation does not
    // enter allocs_: the flip test finds its own row buffer at index 0.
    const uint32_t pixels = vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(bytes.size()));
    PlantBytes(pixels, bytes);
    const ImagePtr image = NewRecord();
    const uint32_t a = image.address();
    PlantU32(a, pixels);
    PlantU32(a + 4, 0x11223344);
    PlantU8(a + 8, levels);
    PlantU8(a + 9, bpp);
    PlantU8(a + 10, 1);
    PlantU32(a + 12, width);
    PlantU32(a + 16, height);
    // The format is 888 even for records with 4 bytes per pixel. SwapRedBlue leaves such a record
    // alone, so it goes by the byte count and not by this field.
    PlantU32(a + 20, 888);
    return {image, pixels};
  }
};

TEST_F(RecordOps, FreeImageReturnsTheBufferOnTheSecondChannelAndClearsTheFields) {
  // Two levels of 3-byte pixels: 2 x 2 and 1 x 1 make 5 pixels, or 15 bytes.
  const Planted p = Plant(2, 3, 2, 2, Bytes(15, 7));
  FreeImage(p.image);
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{p.pixels, 1}}));
  const Fields f = RecordOf(p.image);
  EXPECT_EQ(f.pixels, 0u);
  EXPECT_EQ(f.word4, 0x11223344u);  // not the front end's
  EXPECT_EQ(f.levels, 0);
  EXPECT_EQ(f.bpp, 0);
  EXPECT_EQ(f.top_down, 1);  // left as it was
  EXPECT_EQ(f.width, 0u);
  EXPECT_EQ(f.height, 0u);
  EXPECT_EQ(f.format, 0u);
  // The address is already zero, so the second call has no buffer to return and the free list
  // stays at one entry.
  FreeImage(p.image);  // twice: only the fields again
  EXPECT_EQ(frees_.size(), 1u);
}

TEST_F(RecordOps, FreeImageIsReachedAtItsGuestAddress) {
  const Planted p = Plant(0, 4, 1, 1, Bytes(4, 1));
  kFreeImage(p.image);
  EXPECT_EQ(ReadU32(p.image.address()), 0u);
  EXPECT_EQ(frees_.size(), 1u);
}

TEST_F(RecordOps, FlipReversesRowsAndLeavesAnOddMiddleRow) {
  // 2 x 3 pixels of 2 bytes: rows AAAA BBBB CCCC.
  const Planted p = Plant(0, 2, 2, 3, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
  // Three rows need one exchange, of the first and the last, made through a temporary buffer of
  // one row: 2 pixels x 2 bytes = 4 bytes.
  FlipImageRows(p.image);
  EXPECT_EQ(ReadBytes(p.pixels, 12), (Bytes{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
  ASSERT_FALSE(allocs_.empty());
  EXPECT_EQ(allocs_[0], (std::pair<uint32_t, uint32_t>{4, 1}));  // one row, second channel
  // The one free is the temporary row; the image keeps its own buffer.
  EXPECT_EQ(frees_.size(), 1u);
}

TEST_F(RecordOps, OneRowAndOnePixelImagesStay) {
  const Planted row = Plant(0, 3, 2, 1, {1, 2, 3, 4, 5, 6});
  FlipImageRows(row.image);
  EXPECT_EQ(ReadBytes(row.pixels, 6), (Bytes{1, 2, 3, 4, 5, 6}));
  const Planted dot = Plant(0, 4, 1, 1, {9, 8, 7, 6});
  FlipImageRowsExpanded(dot.image);
  EXPECT_EQ(ReadBytes(dot.pixels, 4), (Bytes{9, 8, 7, 6}));
}

TEST_F(RecordOps, APaletteStaysAndOnlyTheIndexRowsTurn) {
  // With one byte per pixel the buffer starts with 1024 palette bytes, followed here by 2 x 2
  // indices. A flip that began at offset 0 would move palette bytes and fail the comparison.
  Bytes bytes(1024 + 4);
  for (int i = 0; i < 1024; ++i)
    bytes[i] = static_cast<uint8_t>(i * 7);
  bytes[1024] = 10, bytes[1025] = 11, bytes[1026] = 20, bytes[1027] = 21;
  const Planted p = Plant(0, 1, 2, 2, bytes);
  FlipImageRows(p.image);
  Bytes expected = bytes;
  expected[1024] = 20, expected[1025] = 21, expected[1026] = 10, expected[1027] = 11;
  EXPECT_EQ(ReadBytes(p.pixels, 1028), expected);
}

TEST_F(RecordOps, ThreeLevelsOfFourByTwoTurnEachLevelAndCountElevenPixels) {
  // Levels 4x2, 2x1, 1x1 of 1-byte... use 2 bytes per pixel: 16 + 4 + 2 bytes.
  Bytes bytes;
  for (uint8_t v : {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2})
    bytes.push_back(v);
  for (uint8_t v : {5, 6, 7, 8, 9, 9})
    bytes.push_back(v);
  const Planted p = Plant(3, 2, 4, 2, bytes);
  // 8 + 2 + 1 pixels: a side that has reached 1 stays 1 when the next level is halved. The two
  // smaller levels have a single row each, so the flip changes only the first 16 bytes.
  EXPECT_EQ(CountImagePixels(p.image), 11u);
  FlipImageRows(p.image);
  EXPECT_EQ(ReadBytes(p.pixels, 22),
            (Bytes{2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 5, 6, 7, 8, 9, 9}));
}

TEST_F(RecordOps, EachLevelTurnsWithItsOwnHalvedRowLength) {
  // Levels 4x4, 2x2 and 1x1 of 2-byte pixels (32 + 8 + 2 bytes), then 6 bytes past the last level.
  Bytes bytes;
  // Each byte holds its own offset, so the expected values below can be read as source positions.
  for (uint8_t v = 0; v < 48; ++v)
    bytes.push_back(v);
  const Planted p = Plant(3, 2, 4, 4, bytes);
  EXPECT_EQ(CountImagePixels(p.image), 21u);
  FlipImageRows(p.image);
  Bytes expected;
  // Each number is the offset where a row starts. 24 to 0 are the four 8-byte rows of the first
  // level reversed, 36 and 32 the two 4-byte rows of the second, and 40 the single pixel of the
  // third. 42, 44 and 46 are the bytes past the last level, which must stay in place.
  for (const int first : {24, 16, 8, 0, 36, 32, 40, 42, 44, 46}) {
    const int length = first < 32 ? 8 : (first < 40 ? 4 : 2);
    for (int i = 0; i < length; ++i)
      expected.push_back(static_cast<uint8_t>(first + i));
  }
  EXPECT_EQ(ReadBytes(p.pixels, 48), expected);
}

TEST_F(RecordOps, CountImagePixelsTakesNoLevelsAsOne) {
  for (uint8_t levels : {0, 1}) {
    const Planted p = Plant(levels, 4, 5, 3, Bytes(60, 0));
    EXPECT_EQ(CountImagePixels(p.image), 15u) << int{levels};
  }
  const Planted tall = Plant(4, 4, 1, 8, Bytes(4 * 15, 0));  // 8 + 4 + 2 + 1
  EXPECT_EQ(CountImagePixels(tall.image), 15u);
}

TEST_F(RecordOps, TheExpandedFlipTakesThreeBytesAsFour) {
  // 1 x 2 pixels held in 4 bytes each while bytes_per_pixel says 3.
  const Planted p = Plant(0, 3, 1, 2, {1, 2, 3, 255, 4, 5, 6, 255});
  // The row length is 1 x 4 bytes. With 3-byte rows the result would be 255, 4, 5, 1, 2, 3, 6,
  // 255. The record does not show the wider pixels, so the caller has to know that the buffer
  // really holds 4 bytes for each.
  FlipImageRowsExpanded(p.image);
  EXPECT_EQ(ReadBytes(p.pixels, 8), (Bytes{4, 5, 6, 255, 1, 2, 3, 255}));
  const Planted plain = Plant(0, 3, 1, 2, {1, 2, 3, 4, 5, 6});
  FlipImageRows(plain.image);
  EXPECT_EQ(ReadBytes(plain.pixels, 6), (Bytes{4, 5, 6, 1, 2, 3}));
}

TEST_F(RecordOps, SwapRedBlueExchangesBytesZeroAndTwoOfThreeBytePixelsOnly) {
  const Planted three = Plant(0, 3, 2, 1, {1, 2, 3, 4, 5, 6});
  SwapRedBlue(three.image);
  EXPECT_EQ(ReadBytes(three.pixels, 6), (Bytes{3, 2, 1, 6, 5, 4}));
  const Planted four = Plant(0, 4, 1, 1, {1, 2, 3, 4});
  SwapRedBlue(four.image);
  EXPECT_EQ(ReadBytes(four.pixels, 4), (Bytes{1, 2, 3, 4}));
}

TEST_F(RecordTest, TheErrorModuleIsRegisteredOnceAndReportingTurnedOn) {
  uint8_t next = 5;
  // Another call would return 6, so the 5 still found after the second registration shows that its
  // result was not stored again.
  RegisterDouble(script::errors::kInitErrorRecords, [&] { return next++; });
  PlantU8(kErrorModuleByte, 0xFF);
  PlantU8(kReportingSwitch, 0);
  RegisterImageErrorModule();
  EXPECT_EQ(ReadU8(kErrorModuleByte), 5);
  EXPECT_EQ(ReadU8(kReportingSwitch), 0xFF);
  PlantU8(kReportingSwitch, 0);
  RegisterImageErrorModule();
  EXPECT_EQ(ReadU8(kErrorModuleByte), 5);
  EXPECT_EQ(ReadU8(kReportingSwitch), 0xFF);
  SetImageErrorReporting(0);
  EXPECT_EQ(ReadU8(kReportingSwitch), 0);
  SetImageErrorReporting(7);
  // The switch is stored as 0 or 0xFF; the 7 passed in is not kept as it is.
  EXPECT_EQ(ReadU8(kReportingSwitch), 0xFF);
}

TEST_F(RecordTest, AReportIsRaisedUnderThresholdSixAndClearedAtOnce) {
  ReportImageError(9, Str("z:\\a.tga"));
  EXPECT_EQ(raised_,
            (std::vector<RaisedError>{{6, 0x2A, 0, 9, 0xFFFFFFFFu, 0xFF, 0, "z:\\a.tga"}}));
  // One raise is followed by one clear, so the error does not stay set after the report.
  EXPECT_EQ(cleared_, (std::vector<uint32_t>{0}));
}

// An expected size of 0 means the dimensions are refused. The extra bytes are added once, after
// the product: 256 x 256 x 1 + 1024 = 66560.
struct SizeCase {
  uint64_t width, height;
  uint32_t bpp, extra, bytes;
};

TEST_F(RecordTest, BufferSizesAreComputedInSixtyFourBitsAndCapped) {
  const SizeCase cases[] = {
      {4, 2, 3, 0, 24},
      {256, 256, 1, 1024, 66560},
      {4096, 4096, 4, 1024, 67109888},  // the largest accepted
      {4096, 4097, 4, 0, 0},            // past the cap
      {0x10000, 0x10000, 1, 0, 0},      // wraps to 0 in 32 bits
      {0xFFFFFFFF, 0xFFFFFFFF, 4, 0, 0},
      {0x55555556, 3, 1, 0, 0},  // 3 x 0x55555556 wraps to 2
  };
  for (const SizeCase& c : cases) {
    // The factors are 64 bits wide, so 3 x 0x55555556 stays 0x100000002 and is refused as too
    // large; cut to 32 bits it would pass as a buffer of 2 bytes.
    EXPECT_EQ(ImageBufferBytes(c.width, c.height, c.bpp, c.extra), c.bytes)
        << c.width << " x " << c.height << " x " << c.bpp;
  }
}

}  // namespace
}  // namespace tavo::resource::image::test
