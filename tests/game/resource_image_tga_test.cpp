// The TGA reader: the four image types from files and from memory, the header reader, the load
// forms' row orders, the expansion option, and files that are refused or cut.
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

// Address of the planted command line. A test changes the reader's option by planting another
// string here.
inline constexpr uint32_t kCommandLine = 0x82CA7780;

// An 18-byte header: type, colour-map length and entry size, width, height, depth, descriptor.
Bytes Header(uint8_t type, uint16_t map_length, uint8_t map_bits, uint16_t width, uint16_t height,
             uint8_t depth, uint8_t descriptor, uint8_t id_length = 0) {
  // Two-byte fields are stored low byte first: a map length of 300 becomes 0x2C, 0x01. The
  // colour-map flag follows from the length, and the first map index and the image origin stay
  // zero. The descriptor is byte 17, which a test may overwrite in a finished file.
  return {id_length,
          static_cast<uint8_t>(map_length != 0),
          type,
          0,
          0,
          static_cast<uint8_t>(map_length),
          static_cast<uint8_t>(map_length >> 8),
          map_bits,
          0,
          0,
          0,
          0,
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          depth,
          descriptor};
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A 2 x 2 24-bit file: bottom row (file order first) 1,2,3 4,5,6; top row 7,8,9 10,11,12.
const Bytes kTrue24 =
    Join({Header(2, 0, 0, 2, 2, 24, 0x00), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}});

// Fixture for the reader tests. Read loads the same bytes through both kinds of source, so a test
// that uses it checks the two paths against each other as well as its own expectations.
class TgaTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PlantString(kCommandLine, "game.exe -windowed");
    // The double returns the address and not a copy of the text, so planting a new string at that
    // address is enough and nothing has to be registered again.
    RegisterDouble<uint32_t()>(0x828067B8, [] { return kCommandLine; });
  }
  // Reads the bytes as a file of the utility drive and as a memory image; both must agree.
  ImagePtr Read(const Bytes& file) {
    WriteFile("t.tga", file);
    const ImagePtr from_file = NewRecord();
    ReadTgaFile(Str("z:"), Str("t.tga"), from_file);
    const ImagePtr from_memory = NewRecord();
    // The exact length is passed, so the memory reader has the same end of data as the file
    // reader.
    ReadTgaFile(Block(file), 0, from_memory, static_cast<uint32_t>(file.size()));
    const Fields a = RecordOf(from_file), b = RecordOf(from_memory);
    EXPECT_EQ(a.bpp, b.bpp);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.format, b.format);
    EXPECT_EQ(a.top_down, b.top_down);
    // The two buffers have different addresses, so only their presence is compared here; their
    // contents follow below.
    EXPECT_EQ(a.pixels != 0, b.pixels != 0);
    if (a.pixels != 0 && b.pixels != 0) {
      // A 1-byte image has its 1,024-byte palette before the indices, so a 2 x 1 image compares
      // 1,026 bytes. Widened 24-bit images still report 3 bytes per pixel, so for them this covers
      // only the first part of the buffer: 12 of 16 bytes for a 2 x 2 image.
      const size_t n =
          size_t{a.width} * a.height * (a.bpp == 1 ? 1 : a.bpp) + (a.bpp == 1 ? 1024 : 0);
      EXPECT_EQ(ReadBytes(a.pixels, n), ReadBytes(b.pixels, n));
    }
    // The file's record is returned, but the memory image was loaded last, so the end of allocs_
    // belongs to the memory load.
    return from_file;
  }
};

TEST_F(TgaTest, TrueColourTwentyFourBitsKeepsTheFilesRowsAndByteOrder) {
  const ImagePtr image = Read(kTrue24);
  const Fields f = RecordOf(image);
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.levels, 0);
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.top_down, 0);
  EXPECT_EQ(f.width, 2u);
  EXPECT_EQ(f.height, 2u);
  EXPECT_EQ(f.format, 888u);
  EXPECT_EQ(ReadBytes(f.pixels, 12), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // 2 x 2 pixels of 3 bytes need 12 bytes, with no padding between rows.
  EXPECT_EQ(allocs_.back(), (std::pair<uint32_t, uint32_t>{12, 1}));
}

TEST_F(TgaTest, LoadImageFileEndsTopRowFirst) {
  WriteFile("t.tga", kTrue24);
  const ImagePtr image = NewRecord();
  kLoadImageFile(Str("z:"), Str("t.tga"), image);
  EXPECT_EQ(PixelsOf(image, 12), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

TEST_F(TgaTest, TheLoadFormsOrientRowsByTheDescriptor) {
  Bytes top = kTrue24;
  // Byte 17 is the descriptor, and 0x20 marks the top row as first in the file.
  top[17] = 0x20;
  WriteFile("top.tga", top);
  const Bytes file_order{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes turned{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
  const ImagePtr a = NewRecord(), b = NewRecord(), c = NewRecord();
  // LoadImageFile turns the rows although the descriptor says top-down; the test above shows the
  // same turn for descriptor 0. The two forms that follow do look at the descriptor: for 0x20 the
  // bottom-up form turns the rows and the top-down form keeps them.
  LoadImageFile(Str("z:"), Str("top.tga"), a);
  EXPECT_EQ(ReadU8(a.address() + 10), 1);
  EXPECT_EQ(PixelsOf(a, 12), turned);
  LoadTgaBottomUp(0, Str("z:"), Str("top.tga"), b);
  EXPECT_EQ(PixelsOf(b, 12), turned);
  LoadTgaTopDown(0, Str("z:"), Str("top.tga"), c);
  EXPECT_EQ(PixelsOf(c, 12), file_order);
  // Descriptor 0: the bottom-up form leaves the file's order.
  WriteFile("bottom.tga", kTrue24);
  const ImagePtr d = NewRecord();
  LoadTgaBottomUp(0, Str("z:"), Str("bottom.tga"), d);
  EXPECT_EQ(PixelsOf(d, 12), file_order);
}

TEST_F(TgaTest, OnlyTheExactTopDownDescriptorCounts) {
  // 0x28 has the 0x20 bit set together with 0x08. The flag stays 0, so the descriptor is compared
  // as a whole value and the bit is not tested alone.
  const Bytes file = Join({Header(2, 0, 0, 1, 1, 32, 0x28), {1, 2, 3, 4}});
  const Fields f = RecordOf(Read(file));
  EXPECT_EQ(f.top_down, 0);
  EXPECT_EQ(f.format, 8888u);
  EXPECT_EQ(f.bpp, 4);
  EXPECT_EQ(ReadBytes(f.pixels, 4), (Bytes{1, 2, 3, 4}));
}

TEST_F(TgaTest, TheExpansionOptionWidensTwentyFourBitPixelsToFourBytes) {
  PlantString(kCommandLine, "game.exe -expandtga -x");
  const Fields f = RecordOf(Read(kTrue24));
  // The record still says 3 bytes per pixel and 888 although the buffer holds 4 per pixel. The
  // buffer size therefore cannot be worked out from the record: 2 x 2 pixels take 16 bytes, not
  // 12.
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.format, 888u);
  EXPECT_EQ(ReadBytes(f.pixels, 16),
            (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));
  WriteFile("t.tga", kTrue24);
  const ImagePtr loaded = NewRecord();
  // The turn has to move rows of 8 bytes here. With the 6-byte rows that the record suggests,
  // pixels would be split.
  LoadImageFile(Str("z:"), Str("t.tga"), loaded);  // the expanded flip
  EXPECT_EQ(PixelsOf(loaded, 16),
            (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST_F(TgaTest, WithTheOptionOnlyWidenedImagesAreTurnedAsFourBytePixels) {
  // Grey and run-length images keep 3-byte pixels, and their rows are turned as such (as 4-byte
  // pixels the turn would run past their buffers).
  PlantString(kCommandLine, "game.exe -expandtga");
  WriteFile("g.tga", Join({Header(3, 0, 0, 1, 2, 8, 0), {10, 20}}));
  const ImagePtr grey = NewRecord();
  LoadImageFile(Str("z:"), Str("g.tga"), grey);
  // Two rows of one 3-byte pixel fill the 6-byte buffer exactly; rows of 4 bytes would reach to
  // byte 8.
  EXPECT_EQ(PixelsOf(grey, 6), (Bytes{20, 20, 20, 10, 10, 10}));
  // 0x81 repeats one pixel twice, so both rows are equal and their order cannot be seen.
  // Descriptor 0x20 makes the bottom-up form turn them and the top-down form leave them.
  WriteFile("r.tga", Join({Header(10, 0, 0, 1, 2, 24, 0x20), {0x81, 1, 2, 3}}));
  const ImagePtr runs = NewRecord();
  LoadTgaTopDown(0, Str("z:"), Str("r.tga"), runs);
  EXPECT_EQ(PixelsOf(runs, 6), (Bytes{1, 2, 3, 1, 2, 3}));
  const ImagePtr bottom_up = NewRecord();
  LoadTgaBottomUp(0, Str("z:"), Str("r.tga"), bottom_up);
  EXPECT_EQ(ReadU8(bottom_up.address() + 9), 3);
}

TEST_F(TgaTest, EightBitTrueColourPixelsGetAGreyPaletteBeforeThem) {
  // A 1-byte image always starts with its palette; the file has none, so a grey ramp is made, and
  // the row turn skips it as it skips every palette (it would otherwise run 1,024 bytes past).
  Bytes ramp(1024);
  // Entry i is i, i, i, 0; the fourth byte keeps the zero it was created with.
  for (int i = 0; i < 256; ++i)
    ramp[4 * i] = ramp[4 * i + 1] = ramp[4 * i + 2] = uint8_t(i);
  const Bytes plain = Join({Header(2, 0, 0, 2, 2, 8, 0), {1, 2, 3, 4}});
  // Each 0x81 packet gives two equal pixels, so the file rows are 1, 1 and 3, 3, and the turn
  // makes them 3, 3, 1, 1 behind an unmoved palette.
  const Bytes runs = Join({Header(10, 0, 0, 2, 2, 8, 0), {0x81, 1, 0x81, 3}});
  for (const Bytes& file : {plain, runs}) {
    WriteFile("e.tga", file);
    const ImagePtr image = NewRecord();
    LoadImageFile(Str("z:"), Str("e.tga"), image);
    EXPECT_EQ(RecordOf(image).bpp, 1);
    EXPECT_EQ(RecordOf(image).format, 0u);
    const Bytes expected = Join({ramp, file == plain ? Bytes{3, 4, 1, 2} : Bytes{3, 3, 1, 1}});
    EXPECT_EQ(PixelsOf(image, 1028), expected);
  }
}

TEST_F(TgaTest, SixteenBitPixelsKeepTheFilesBytesWithNoFormat) {
  const Bytes file = Join({Header(2, 0, 0, 2, 1, 16, 0), {0x1F, 0x7C, 0xE0, 0x03}});
  const Fields f = RecordOf(Read(file));
  EXPECT_EQ(f.bpp, 2);
  EXPECT_EQ(f.format, 0u);
  EXPECT_EQ(ReadBytes(f.pixels, 4), (Bytes{0x1F, 0x7C, 0xE0, 0x03}));
}

TEST_F(TgaTest, TheImageIdAndAColourMapAreSkippedBeforeTrueColourPixels) {
  // An ID of 3 bytes and a 2-entry 24-bit colour map before the pixels.
  const Bytes file =
      Join({Header(2, 2, 24, 1, 1, 24, 0, 3), {0xAA, 0xAA, 0xAA}, Bytes(6, 0xBB), {4, 5, 6}});
  // The pixels start at offset 27: 18 header bytes, 3 of ID and 2 x 3 of colour map. A true-colour
  // image has no use for the map, but its length still has to be counted.
  EXPECT_EQ(PixelsOf(Read(file), 3), (Bytes{4, 5, 6}));
}

TEST_F(TgaTest, GreyPixelsBecomeThreeEqualBytesWithNoFormat) {
  const Bytes file = Join({Header(3, 0, 0, 3, 1, 8, 0), {0x10, 0x80, 0xFF}});
  const Fields f = RecordOf(Read(file));
  // The file has 8 bits per pixel but the record reports the 3 bytes that are stored, so sizes
  // must come from the record and not from the file's depth.
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.format, 0u);
  EXPECT_EQ(ReadBytes(f.pixels, 9), (Bytes{0x10, 0x10, 0x10, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF}));
}

TEST_F(TgaTest, ColourMappedImagesGetAFullPaletteOfBlueGreenRedZero) {
  // Three 24-bit entries, 2 x 1 indices.
  const Bytes file = Join({Header(1, 3, 24, 2, 1, 8, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 0}});
  const Fields f = RecordOf(Read(file));
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 1);
  Bytes expected(1024 + 2, 0);
  const Bytes entries{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  std::copy(entries.begin(), entries.end(), expected.begin());
  // The indices follow the palette unchanged, so the first one, 2, lies at offset 1024. The file
  // has three entries, and the other 253 must be zero.
  expected[1024] = 2;
  EXPECT_EQ(ReadBytes(f.pixels, 1026), expected);
  // The palette is always 1024 bytes: the buffer is 1024 + width x height.
  EXPECT_EQ(allocs_[allocs_.size() - 2].first, 1026u);
  // An image ID of 2 bytes between the header and the colour map is skipped.
  const Bytes with_id =
      Join({Header(1, 2, 24, 1, 1, 8, 0, 2), {0xEE, 0xEE}, {1, 2, 3, 4, 5, 6}, {1}});
  const Fields g = RecordOf(Read(with_id));
  ASSERT_NE(g.pixels, 0u);
  EXPECT_EQ(ReadBytes(g.pixels, 8), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(ReadBytes(g.pixels + 1024, 1), (Bytes{1}));
}

TEST_F(TgaTest, APaletteLongerThanTwoHundredFiftySixEntriesKeepsTheFirstAndFindsThePixels) {
  Bytes map;
  for (int i = 0; i < 300; ++i)
    map.insert(map.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  // The map takes 900 bytes, of which the first 768 fill the palette. Entries 256 to 299 wrap to
  // the values 0 to 43, so 255 in the last palette entry shows that they overwrote nothing. The
  // index 255 is found only if the remaining 132 bytes are skipped too.
  const Bytes file = Join({Header(1, 300, 24, 1, 1, 8, 0), map, {255}});
  const Fields f = RecordOf(Read(file));
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(ReadBytes(f.pixels + 1020, 5), (Bytes{255, 255, 255, 0, 255}));
}

TEST_F(TgaTest, AColourMapOfSixteenBitEntriesReportsErrorNineAndLeavesTheRecordEmpty) {
  const Bytes file = Join({Header(1, 2, 16, 1, 1, 8, 0), {1, 2, 3, 4}, {0}});
  WriteFile("m.tga", file);
  const ImagePtr image = NewRecord();
  // The reader is called once and directly, because the error lists below are compared in full and
  // Read would load the image twice.
  ReadTgaFile(Str("z:"), Str("m.tga"), image);
  const Fields f = RecordOf(image);
  EXPECT_EQ(f.pixels, 0u);
  // The header had given a depth and a size, so the zeros show that the whole record is cleared on
  // this error and not just the pixel address.
  EXPECT_EQ(f.bpp, 0);
  EXPECT_EQ(f.width, 0u);
  EXPECT_EQ(raised_,
            (std::vector<RaisedError>{{6, 0x2A, 0, 9, 0xFFFFFFFFu, 0xFF, 0, "z:\\m.tga"}}));
  EXPECT_EQ(cleared_, (std::vector<uint32_t>{0}));
}

TEST_F(TgaTest, RunLengthPacketsRepeatOrCopyPixels) {
  // 0x83: one pixel four times; 0x01: two literal pixels (6 pixels, 2 x 3).
  const Bytes file =
      Join({Header(10, 0, 0, 2, 3, 24, 0), {0x83, 1, 2, 3}, {0x01, 4, 5, 6, 7, 8, 9}});
  // The low seven bits of a packet byte are the pixel count less one, and the high bit marks a
  // repeat: 0x83 gives 4 pixels and 0x01 gives 2. The first packet runs across the end of a row,
  // since the rows hold only 2 pixels.
  const Fields f = RecordOf(Read(file));
  EXPECT_EQ(ReadBytes(f.pixels, 18), (Bytes{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TgaTest, ARunLengthPacketPastTheLastPixelIsCutThere) {
  // 2 pixels of 4 bytes; a repeat packet of 128 and a literal packet of 4 would run far past.
  const Bytes repeat = Join({Header(10, 0, 0, 2, 1, 32, 0), {0xFF, 1, 2, 3, 4}});
  // 0xFF asks for 128 copies, but the image has room for 2, so 8 bytes are written and not 512.
  EXPECT_EQ(PixelsOf(Read(repeat), 8), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
  const Bytes literal =
      Join({Header(10, 0, 0, 1, 1, 32, 0), {0x03, 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7}});
  EXPECT_EQ(PixelsOf(Read(literal), 4), (Bytes{9, 9, 9, 9}));
}

TEST_F(TgaTest, RunLengthDataThatEndsEarlyStopsTheImage) {
  const Bytes file = Join({Header(10, 0, 0, 4, 1, 24, 0), {0x81, 1, 2, 3}});
  const Fields f = RecordOf(Read(file));
  ASSERT_NE(f.pixels, 0u);
  // The packet gives 2 of the 4 pixels. The image is kept, not refused, and only the 6 bytes that
  // came from the file are checked here.
  EXPECT_EQ(ReadBytes(f.pixels, 6), (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST_F(TgaTest, DepthsOtherThanEightSixteenTwentyFourAndThirtyTwoAreRefused) {
  // The list has zero, a depth that is no whole number of bytes (15), and whole-byte depths above
  // the largest accepted one (40 and 64). The 64 data bytes would hold one pixel of any of them,
  // so the refusal is not caused by short data.
  for (uint8_t depth : {0, 15, 40, 64, 255}) {
    for (uint8_t type : {2, 10}) {
      const Bytes file = Join({Header(type, 0, 0, 1, 1, depth, 0), Bytes(64, 0x11)});
      const Fields f = RecordOf(Read(file));
      EXPECT_EQ(f.pixels, 0u) << int{depth} << " " << int{type};
      EXPECT_EQ(f.bpp, 0);
    }
  }
}

// Unlike a refused depth, an unknown type leaves size, depth and format filled in. Whether an
// image was loaded must therefore be judged by the pixel address and not by the width or height.
TEST_F(TgaTest, AnUnknownTypeKeepsTheHeadersFieldsWithoutPixels) {
  const Bytes file = Join({Header(9, 0, 0, 5, 7, 32, 0x20), Bytes(8, 0)});
  const Fields f = RecordOf(Read(file));
  EXPECT_EQ(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 4);
  EXPECT_EQ(f.width, 5u);
  EXPECT_EQ(f.height, 7u);
  EXPECT_EQ(f.format, 8888u);
  EXPECT_EQ(f.top_down, 1);
}

TEST_F(TgaTest, ImagesLargerThanTheCapAreRefusedBeforeAnyAllocation) {
  // 65535 x 65535 pixels of 4 bytes: 16 GB.
  const Bytes file = Join({Header(2, 0, 0, 0xFFFF, 0xFFFF, 32, 0), Bytes(16, 0)});
  const Fields f = RecordOf(Read(file));
  EXPECT_EQ(f.pixels, 0u);
  // The size is 17,179,344,900 bytes, which does not fit in 32 bits, so the limit has to be
  // checked on a wider product. The empty list covers both the file and the memory load.
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(TgaTest, AShortMemoryImageIsReadOnlyAsFarAsItsLength) {
  // The header promises 2 x 2 pixels; the block holds one, and guard bytes follow it.
  Bytes file = Join({Header(2, 0, 0, 2, 2, 24, 0), {1, 2, 3}});
  const uint32_t block = Block(Join({file, Bytes(9, 0xEE)}));
  const ImagePtr image = NewRecord();
  // The length passed is 21 bytes, the header and one pixel, so the guard bytes lie directly
  // behind the readable data.
  ReadTgaFile(block, 0, image, static_cast<uint32_t>(file.size()));
  ASSERT_NE(ReadU32(image.address()), 0u);
  const Bytes pixels = PixelsOf(image, 12);
  EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 3), (Bytes{1, 2, 3}));
  // The header asks for 12 bytes of pixels. A reader that trusted it would have copied the nine
  // guard bytes, so none of them may appear.
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xEE), 0);
}

TEST_F(TgaTest, AMemoryImageWithoutALengthReachesToTheEndOfItsLoadedBlock) {
  const uint32_t block = Block(Join({kTrue24, Bytes(4, 0xEE)}));
  // Two tables with one 4-byte entry per slot hold the start and the end of each loaded block;
  // slot 3 is at byte 12 of both. The end is planted right after the image, before the guard
  // bytes, and takes the place of the length that this call does not pass.
  PlantU32(0x82C5FE80 + 4 * 3, block);  // data module slot 3
  PlantU32(0x82C60280 + 4 * 3, block + static_cast<uint32_t>(kTrue24.size()));
  const ImagePtr image = NewRecord();
  kLoadImageFile(block, 0, image);
  EXPECT_EQ(PixelsOf(image, 12), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  // Not in any loaded block: nothing to read.
  const ImagePtr other = NewRecord();
  kLoadImageFile(Block(kTrue24), 0, other);
  EXPECT_EQ(ReadU32(other.address()), 0u);
}

TEST_F(TgaTest, AMissingFileLeavesTheRecordClearedWithoutAReport) {
  const ImagePtr image = NewRecord();
  // Old values are planted in the pixel address and the width so that the zeros below prove the
  // record was cleared.
  PlantU32(image.address(), 0x1234);
  PlantU32(image.address() + 12, 9);
  ReadTgaFile(Str("z:"), Str("none.tga"), image);
  EXPECT_EQ(RecordOf(image).pixels, 0u);
  EXPECT_EQ(RecordOf(image).width, 0u);
  EXPECT_TRUE(raised_.empty());
}

// One header and the layout expected from it. The size is 4 x 2 in each case and is checked in the
// loop.
struct InfoCase {
  const char* name;
  Bytes header;
  uint8_t bpp;
  uint32_t format;
};

TEST_F(TgaTest, TheHeaderReaderFillsTheLayoutWithoutPixels) {
  // Mapped and grey images are described here as 3 bytes per pixel with format 8. The full reader
  // differs: it records 1 byte per pixel for a mapped image and format 0 for a grey one, so the
  // two results cannot replace each other.
  const InfoCase cases[] = {
      {"mapped", Header(1, 256, 24, 4, 2, 8, 0), 3, 8},
      {"true 24", Header(2, 0, 0, 4, 2, 24, 0), 3, 888},
      {"true 32", Header(2, 0, 0, 4, 2, 32, 0), 4, 8888},
      {"true 16", Header(2, 0, 0, 4, 2, 16, 0), 2, 0},
      {"grey", Header(3, 0, 0, 4, 2, 8, 0), 3, 8},
  };
  for (const InfoCase& c : cases) {
    const ImagePtr image = NewRecord();
    // The length is 18, the header alone, so this reader must not need a colour map or pixel data,
    // even for the mapped case that announces 256 entries.
    ReadTgaInfo(Block(c.header), 0, image, 18);
    const Fields f = RecordOf(image);
    EXPECT_EQ(f.pixels, 0u) << c.name;
    EXPECT_EQ(f.bpp, c.bpp) << c.name;
    EXPECT_EQ(f.width, 4u) << c.name;
    EXPECT_EQ(f.height, 2u) << c.name;
    EXPECT_EQ(f.format, c.format) << c.name;
  }
  // The renderer's form ignores its first argument.
  WriteFile("i.tga", Header(2, 0, 0, 3, 5, 32, 0));
  const ImagePtr image = NewRecord();
  ReadTgaInfoAt(0x5555, Str("z:"), Str("i.tga"), image);
  EXPECT_EQ(RecordOf(image).width, 3u);
  EXPECT_EQ(RecordOf(image).height, 5u);
  EXPECT_EQ(RecordOf(image).format, 8888u);
}

}  // namespace
}  // namespace tavo::resource::image::test
