// The BMP reader and writer: 8- and 24-bit files from files, memory and archive files, refused
// headers, top-down files, the size cap, and files written bottom row first.
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

void Put(Bytes& b, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 54 header bytes of a file with these fields.
Bytes Headers(int32_t width, int32_t height, uint16_t bits, uint16_t planes = 1,
              uint32_t compression = 0, const char* signature = "BM") {
  Bytes h(54, 0);
  h[0] = static_cast<uint8_t>(signature[0]);
  h[1] = static_cast<uint8_t>(signature[1]);
  Put(h, 10, 54, 4);
  Put(h, 14, 40, 4);
  Put(h, 18, static_cast<uint32_t>(width), 4);
  Put(h, 22, static_cast<uint32_t>(height), 4);
  Put(h, 26, planes, 2);
  Put(h, 28, bits, 2);
  Put(h, 30, compression, 4);
  return h;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// 4 x 2 pixels of 24 bits; the bottom row (first in the file) blue, the top row red.
const Bytes kBottomBlue{255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};
const Bytes kTopRed{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255};
const Bytes kFile24 = Join({Headers(4, 2, 24), kBottomBlue, kTopRed});

Bytes Palette() {
  Bytes p(1024);
  for (int i = 0; i < 1024; ++i)
    p[i] = static_cast<uint8_t>(i * 3 + 1);
  return p;
}

class BmpTest : public ImageTest {
 protected:
  // Reads the file from the utility drive, from memory and as an archive file (no archive: the
  // disk); all three must agree.
  ImagePtr Read(const Bytes& file) {
    WriteFile("b.bmp", file);
    const ImagePtr from_file = NewRecord();
    ReadBmpFile(Str("z:"), Str("b.bmp"), from_file);
    const ImagePtr from_memory = NewRecord();
    ReadBmpFile(Block(file), 0, from_memory, static_cast<uint32_t>(file.size()));
    const ImagePtr packed = NewRecord();
    ReadPackedBmpFile(0, Str("z:"), Str("b.bmp"), packed);
    for (ImagePtr other : {from_memory, packed}) {
      const Fields a = RecordOf(from_file), b = RecordOf(other);
      EXPECT_EQ(a.bpp, b.bpp);
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.height, b.height);
      EXPECT_EQ(a.format, b.format);
      EXPECT_EQ(a.pixels != 0, b.pixels != 0);
      if (a.pixels != 0 && b.pixels != 0) {
        const size_t n = size_t{a.width} * a.height * a.bpp + (a.bpp == 1 ? 1024 : 0);
        EXPECT_EQ(ReadBytes(a.pixels, n), ReadBytes(b.pixels, n));
      }
    }
    return from_file;
  }
};

TEST_F(BmpTest, TwentyFourBitFilesKeepTheFilesRowsAndLoadEndsTopRowFirst) {
  const Fields f = RecordOf(Read(kFile24));
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.levels, 0);
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.width, 4u);
  EXPECT_EQ(f.height, 2u);
  EXPECT_EQ(f.format, 888u);
  EXPECT_EQ(ReadBytes(f.pixels, 24), Join({kBottomBlue, kTopRed}));
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{24, 1}));
  const ImagePtr loaded = NewRecord();
  LoadBmpFile(Str("z:"), Str("b.bmp"), loaded);
  EXPECT_EQ(PixelsOf(loaded, 24), Join({kTopRed, kBottomBlue}));
  const ImagePtr packed = NewRecord();
  LoadPackedBmpFile(0, Str("z:"), Str("b.bmp"), packed);
  EXPECT_EQ(PixelsOf(packed, 24), Join({kTopRed, kBottomBlue}));
}

TEST_F(BmpTest, EightBitFilesHoldThePaletteThenTheIndices) {
  const Bytes file = Join({Headers(4, 2, 8), Palette(), {1, 2, 3, 4, 5, 6, 7, 8}});
  const Fields f = RecordOf(Read(file));
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 1);
  EXPECT_EQ(f.format, 8u);
  EXPECT_EQ(ReadBytes(f.pixels, 1032), Join({Palette(), {1, 2, 3, 4, 5, 6, 7, 8}}));
  const ImagePtr loaded = NewRecord();
  LoadBmpFile(Str("z:"), Str("b.bmp"), loaded);
  EXPECT_EQ(PixelsOf(loaded, 1032), Join({Palette(), {5, 6, 7, 8, 1, 2, 3, 4}}));
}

struct RefusedCase {
  const char* name;
  Bytes headers;
};

TEST_F(BmpTest, RefusedHeadersLeaveTheRecordEmptyAndOnlyThePackedReadersReport) {
  const RefusedCase cases[] = {
      {"signature MB", Headers(1, 1, 24, 1, 0, "MB")},
      {"32 bits", Headers(1, 1, 32)},
      {"run-length", Headers(1, 1, 8, 1, 1)},
      {"two planes", Headers(1, 1, 24, 2)},
      {"no width", Headers(0, 1, 24)},
      {"negative width", Headers(-2, 1, 24)},
      {"no height", Headers(1, 0, 24)},
      {"lowest height", Headers(1, INT32_MIN, 24)},
  };
  for (const RefusedCase& c : cases) {
    raised_.clear();
    const Fields f = RecordOf(Read(Join({c.headers, Bytes(64, 0x11)})));
    EXPECT_EQ(f.pixels, 0u) << c.name;
    EXPECT_EQ(f.bpp, 0) << c.name;
    EXPECT_EQ(f.width, 0u) << c.name;
    // One report, from the packed reader, with the name as message.
    EXPECT_EQ(raised_, (std::vector<RaisedError>{{6, 0x2A, 0, 8, 0xFFFFFFFFu, 0xFF, 0, "b.bmp"}}))
        << c.name;
  }
}

TEST_F(BmpTest, AFileStoredTopRowFirstIsHonouredWithAPositiveHeight) {
  const Bytes file = Join({Headers(4, -2, 24), kTopRed, kBottomBlue});
  const Fields f = RecordOf(Read(file));
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.height, 2u);
  EXPECT_EQ(ReadBytes(f.pixels, 24), Join({kBottomBlue, kTopRed}));  // as a bottom-up file reads
  const ImagePtr loaded = NewRecord();
  LoadBmpFile(Str("z:"), Str("b.bmp"), loaded);
  EXPECT_EQ(PixelsOf(loaded, 24), Join({kTopRed, kBottomBlue}));
}

// A file as other programs write it: an info header of info_size bytes (the fields past the first
// 40 filled with 0x5A), a palette, a gap before the rows and the rows as given; the image size and
// file size fields set when asked.
struct OrdinaryPlan {
  const char* name;
  int32_t width, height;
  uint16_t bits;
  uint32_t info_size;
  uint32_t colours;  // the colours-used field
  Bytes palette;
  uint32_t gap;
  Bytes rows;
  bool image_size, file_size;
  Bytes expected;  // the record's buffer: palette section, then packed rows
};

Bytes Ordinary(const OrdinaryPlan& p) {
  Bytes file = Headers(p.width, p.height, p.bits);
  Put(file, 14, p.info_size, 4);
  Put(file, 46, p.colours, 4);
  file.resize(14 + p.info_size, 0x5A);
  file.insert(file.end(), p.palette.begin(), p.palette.end());
  file.insert(file.end(), p.gap, 0x77);
  Put(file, 10, static_cast<uint32_t>(file.size()), 4);
  file.insert(file.end(), p.rows.begin(), p.rows.end());
  if (p.image_size) Put(file, 34, static_cast<uint32_t>(p.rows.size()), 4);
  if (p.file_size) Put(file, 2, static_cast<uint32_t>(file.size()), 4);
  return file;
}

TEST_F(BmpTest, OrdinaryFilesAreReadAsTheirHeadersDescribeThem) {
  // 3 x 3 of 24 bits: rows of 9 bytes, each padded with 3 filler bytes.
  const Bytes padded = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                        11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE,
                        21, 22, 23, 24, 25, 26, 27, 28, 29, 0xEE, 0xEE, 0xEE};
  const Bytes packed = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15,
                        16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  Bytes rows24(24);
  for (int i = 0; i < 24; ++i)
    rows24[i] = static_cast<uint8_t>(i + 1);
  // 3 x 2 of 8 bits with two colours: rows of 3 indices and a filler byte.
  const Bytes palette8 = {10, 20, 30, 0, 40, 50, 60, 0};
  Bytes expected8 = palette8;
  expected8.resize(1024, 0);
  expected8.insert(expected8.end(), {0, 1, 1, 1, 0, 0});
  const Bytes rows8 = {0, 1, 1, 0xEE, 1, 0, 0, 0xEE};
  const OrdinaryPlan cases[] = {
      {"3 x 3, both sizes", 3, 3, 24, 40, 0, {}, 0, padded, true, true, packed},
      {"3 x 3, file size alone", 3, 3, 24, 40, 0, {}, 0, padded, false, true, packed},
      {"3 x 3, image size alone", 3, 3, 24, 40, 0, {}, 0, padded, true, false, packed},
      {"4 x 2, V4 header", 4, 2, 24, 108, 0, {}, 0, rows24, true, true, rows24},
      {"4 x 2, V5 header and a gap", 4, 2, 24, 124, 0, {}, 6, rows24, true, true, rows24},
      {"3 x 2 of 8 bits, two colours, V5, a gap", 3, 2, 8, 124, 2, palette8, 4, rows8, true, true,
       expected8},
  };
  for (const OrdinaryPlan& c : cases) {
    const Fields f = RecordOf(Read(Ordinary(c)));
    ASSERT_NE(f.pixels, 0u) << c.name;
    EXPECT_EQ(f.width, static_cast<uint32_t>(c.width)) << c.name;
    EXPECT_EQ(f.height, static_cast<uint32_t>(c.height)) << c.name;
    EXPECT_EQ(ReadBytes(f.pixels, c.expected.size()), c.expected) << c.name;
  }
}

TEST_F(BmpTest, TheGamesPackedFilesKeepTheirRowsWithoutFiller) {
  // 3 x 3 of 24 bits, rows of 9 bytes back to back: the sizes as the game's writer gives them, or
  // none at all.
  Bytes rows(27);
  for (int i = 0; i < 27; ++i)
    rows[i] = static_cast<uint8_t>(i + 1);
  Bytes sized = Headers(3, 3, 24);
  Put(sized, 2, 54 + 27, 4);
  Put(sized, 34, 27, 4);
  for (const Bytes& headers : {sized, Headers(3, 3, 24)}) {
    const Fields f = RecordOf(Read(Join({headers, rows, Bytes(9, 0xEE)})));
    ASSERT_NE(f.pixels, 0u);
    EXPECT_EQ(ReadBytes(f.pixels, 27), rows);
  }
}

TEST_F(BmpTest, ImagesLargerThanTheCapAreRefusedBeforeAnyAllocation) {
  const Fields f = RecordOf(Read(Join({Headers(0x10000, 0x10000, 24), Bytes(16, 0)})));
  EXPECT_EQ(f.pixels, 0u);
  for (const auto& [size, channel] : allocs_)
    EXPECT_LT(size, 0x10000u);  // only stream records
}

// The front end's third decoder, through the function table: the load form (top row first); a
// memory image outside every loaded block has no length and decodes to nothing.
TEST_F(BmpTest, TheFrontEndsThirdDecoderIsTheLoadForm) {
  WriteFile("c.bmp", kFile24);
  const ImagePtr loaded = NewRecord();
  kDecodeImageC(Str("z:"), Str("c.bmp"), loaded);
  ASSERT_NE(ReadU32(loaded.address()), 0u);
  EXPECT_EQ(RecordOf(loaded).format, 888u);
  EXPECT_EQ(PixelsOf(loaded, 24), Join({kTopRed, kBottomBlue}));
  const ImagePtr unbounded = NewRecord();
  PlantU32(unbounded.address(), 0x12345678);
  kDecodeImageC(Block(kFile24), 0, unbounded);
  EXPECT_EQ(ReadU32(unbounded.address()), 0u);
}

TEST_F(BmpTest, AShortMemoryImageIsReadOnlyAsFarAsItsLength) {
  const Bytes file = Join({Headers(4, 2, 24), kBottomBlue});
  const uint32_t block = Block(Join({file, Bytes(12, 0xEE)}));
  const ImagePtr image = NewRecord();
  ReadBmpFile(block, 0, image, static_cast<uint32_t>(file.size()));
  ASSERT_NE(ReadU32(image.address()), 0u);
  const Bytes pixels = PixelsOf(image, 24);
  EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 12), kBottomBlue);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xEE), 0);
}

TEST_F(BmpTest, TheHeaderReadersFillTheLayoutWithoutPixels) {
  WriteFile("i.bmp", Join({Headers(5, 3, 8), Palette()}));
  const ImagePtr info = NewRecord();
  ReadBmpInfo(Str("z:"), Str("i.bmp"), info);
  Fields f = RecordOf(info);
  EXPECT_EQ(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 1);
  EXPECT_EQ(f.width, 5u);
  EXPECT_EQ(f.height, 3u);
  EXPECT_EQ(f.format, 8u);
  // The packed header reader takes 24-bit files only.
  const ImagePtr packed = NewRecord();
  ReadPackedBmpInfo(0, Str("z:"), Str("i.bmp"), packed);
  EXPECT_EQ(RecordOf(packed).width, 0u);
  EXPECT_EQ(raised_.size(), 1u);
  WriteFile("j.bmp", Headers(6, 7, 24));
  ReadPackedBmpInfo(0, Str("z:"), Str("j.bmp"), packed);
  f = RecordOf(packed);
  EXPECT_EQ(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.width, 6u);
  EXPECT_EQ(f.height, 7u);
  EXPECT_EQ(f.format, 888u);
}

TEST_F(BmpTest, AMissingFileLeavesTheRecordClearedWithoutAReport) {
  const ImagePtr image = NewRecord();
  PlantU32(image.address(), 0x1234);
  ReadBmpFile(Str("z:"), Str("none.bmp"), image);
  EXPECT_EQ(RecordOf(image).pixels, 0u);
  ReadPackedBmpFile(0, Str("z:"), Str("none.bmp"), image);
  EXPECT_EQ(RecordOf(image).pixels, 0u);
  EXPECT_TRUE(raised_.empty());
}

class BmpWriteTest : public BmpTest {
 protected:
  ImagePtr Image(uint8_t bpp, uint32_t width, uint32_t height, const Bytes& pixels) {
    const uint32_t buffer =
        vdk::heap::ProcessHeap()->Allocate(static_cast<uint32_t>(pixels.size()));
    PlantBytes(buffer, pixels);
    const ImagePtr image = NewRecord();
    PlantU32(image.address(), buffer);
    PlantU8(image.address() + 9, bpp);
    PlantU32(image.address() + 12, width);
    PlantU32(image.address() + 16, height);
    PlantU32(image.address() + 20, bpp == 1 ? 8 : 888);
    return image;
  }
};

TEST_F(BmpWriteTest, ATwoByTwoImageIsWrittenBottomRowFirstInSixtySixBytes) {
  const ImagePtr image = Image(3, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  SaveBmpFile(Str("z:/out.bmp"), image);  // the slash becomes a backslash
  Bytes expected = Headers(2, 2, 24);
  Put(expected, 2, 66, 4);
  Put(expected, 34, 12, 4);
  expected.insert(expected.end(), {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(ReadFile("out.bmp"), expected);
}

TEST_F(BmpWriteTest, WrittenFilesReadBackToTheSameImage) {
  const Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  SaveBmpFile(Str("z:\\rt.bmp"), Image(3, 3, 2, pixels));
  const ImagePtr back = NewRecord();
  LoadBmpFile(Str("z:"), Str("rt.bmp"), back);
  EXPECT_EQ(PixelsOf(back, 18), pixels);
  // An 8-bit image keeps its palette in the file's palette section.
  const Bytes indexed = Join({Palette(), {1, 2, 3, 4}});
  SaveBmpFile(Str("z:\\rt8.bmp"), Image(1, 2, 2, indexed));
  const ImagePtr back8 = NewRecord();
  LoadBmpFile(Str("z:"), Str("rt8.bmp"), back8);
  EXPECT_EQ(RecordOf(back8).format, 8u);
  EXPECT_EQ(PixelsOf(back8, 1028), indexed);
  const Bytes file8 = ReadFile("rt8.bmp").value_or(Bytes{});
  ASSERT_EQ(file8.size(), 54u + 1024 + 4);
  const auto field = [&](size_t at) {
    return uint32_t{file8[at]} | uint32_t{file8[at + 1]} << 8 | uint32_t{file8[at + 2]} << 16 |
           uint32_t{file8[at + 3]} << 24;
  };
  EXPECT_EQ(field(2), 54u + 1024 + 4);  // file size
  EXPECT_EQ(field(10), 54u + 1024);     // the pixel data follows the palette
  EXPECT_EQ(field(34), 4u);             // image size: the indices
  EXPECT_EQ(file8[28], 8);              // bit count
}

TEST_F(BmpWriteTest, AnEmptyImageOrAnUnopenablePathWritesNothing) {
  SaveBmpFile(Str("z:\\empty.bmp"), NewRecord());
  EXPECT_FALSE(ReadFile("empty.bmp").has_value());
  SaveBmpFile(Str("q:\\x.bmp"), Image(3, 1, 1, {1, 2, 3}));  // no such drive: given up silently
}

}  // namespace
}  // namespace tavo::resource::image::test
