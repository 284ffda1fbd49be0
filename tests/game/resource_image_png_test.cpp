// The PNG reader: every colour type, 16-bit samples, palettes with and without transparency,
// interlacing and gamma decoded to the expected records and bytes, from files and from memory
// alike; the header form, the row flip, files that are no PNG or damaged, and the read callback.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource/image/image_codecs_internal.h"
#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

// Builds PNG files from small plans and runs them through the reader's entry points, then compares
// the image record and the pixel bytes at its buffer address with literal values. ReadBothWays is
// the shared path for the layout table: it decodes one file from memory and again from disk, so a
// difference between the two sources fails there. A decoded record owns a heap buffer that the
// test must give back with FreeImage, and the fixture's lists of allocations and frees show
// whether this balances. The last tests call the stream callback and the codec allocator directly.
class PngReaderTest : public CodecTest {
 protected:
  // Reads the bytes from memory, then from a file, expects the same record both ways and returns
  // it (the memory record; the file record is freed).
  ImagePtr ReadBothWays(const Bytes& file) {
    const ImagePtr from_memory = NewRecord();
    // A zero second argument makes the first one the address of the PNG bytes, and the last
    // argument is their length. The file form below passes a drive and a name and no length.
    ReadPngFile(Block(file), 0, from_memory, static_cast<uint32_t>(file.size()));
    WriteFile("image.png", file);
    const ImagePtr from_file = NewRecord();
    ReadPngFile(Str("z:"), Str("image.png"), from_file);
    const Fields a = RecordOf(from_memory);
    const Fields b = RecordOf(from_file);
    // The byte count below comes from the memory record alone, so it describes the file record's
    // buffer only if these fields agree.
    EXPECT_EQ(std::vector<uint32_t>({a.bpp, a.width, a.height, a.format}),
              std::vector<uint32_t>({b.bpp, b.width, b.height, b.format}));
    const size_t bytes = size_t{a.width} * a.height * a.bpp;
    // A zero address has no bytes to read, so the contents are compared when both reads gave a
    // buffer. The check after this block catches the case where just one did.
    if (a.pixels != 0 && b.pixels != 0) {
      EXPECT_EQ(PixelsOf(from_memory, bytes), PixelsOf(from_file, bytes));
    }
    EXPECT_EQ(a.pixels != 0, b.pixels != 0);
    // Freed here so that the caller is left with one buffer to free; the count of live blocks at
    // the end of the decoding test depends on it.
    FreeImage(from_file);
    return from_memory;
  }
};

// One plan and the layout it must decode to. The expected width and height are taken from the plan
// itself.
struct DecodeCase {
  const char* name;
  PngPlan plan;
  uint8_t bpp;
  uint32_t format;
  Bytes pixels;
};

TEST_F(PngReaderTest, DecodesEachKindToItsRecordAndBytes) {
  // Three-byte pixels come out blue first, while four-byte pixels keep red first. In the 1-bit
  // case 0xA0 is 1010 0000, whose first three bits give 255, 0, 255. The tRNS chunk with one entry
  // covers palette index 0 only, so index 1 gets alpha 255. In the gamma case 64 becomes 255 x (64
  // / 255)^(1 / 2.2), about 136, and 128 becomes about 186.
  const std::vector<DecodeCase> cases = {
      {"8-bit RGB, red then blue: blue, green, red in memory",
       {.width = 2, .height = 1, .rows = {255, 0, 0, 0, 0, 255}},
       3,
       888,
       {0, 0, 255, 255, 0, 0}},
      {"16-bit RGBA: high bytes, red, green, blue, alpha kept",
       {.width = 1,
        .height = 1,
        .bit_depth = 16,
        .colour_type = PNG_COLOR_TYPE_RGB_ALPHA,
        .rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}},
       4,
       8888,
       {0x12, 0x56, 0x9A, 0xDE}},
      {"palette without transparency: 3 bytes",
       {.width = 2,
        .height = 1,
        .colour_type = PNG_COLOR_TYPE_PALETTE,
        .palette = {{10, 20, 30}, {40, 50, 60}},
        .rows = {0, 1}},
       3,
       888,
       {30, 20, 10, 60, 50, 40}},
      {"palette with tRNS: 4 bytes, red first",
       {.width = 2,
        .height = 1,
        .colour_type = PNG_COLOR_TYPE_PALETTE,
        .palette = {{10, 20, 30}, {40, 50, 60}},
        .trns = {128},
        .rows = {0, 1}},
       4,
       8888,
       {10, 20, 30, 128, 40, 50, 60, 255}},
      {"8-bit RGB with a tRNS colour: 4 bytes, red first, that colour transparent",
       {.width = 2, .height = 1, .trns_rgb = {4, 5, 6}, .rows = {1, 2, 3, 4, 5, 6}},
       4,
       8888,
       {1, 2, 3, 255, 4, 5, 6, 0}},
      {"8-bit grey with a tRNS grey: grey and alpha, format 0",
       {.width = 2,
        .height = 1,
        .colour_type = PNG_COLOR_TYPE_GRAY,
        .trns_rgb = {9},
        .rows = {7, 9}},
       2,
       0,
       {7, 255, 9, 0}},
      {"1-bit grey expanded to 8 bits, format 0",
       {.width = 3,
        .height = 1,
        .bit_depth = 1,
        .colour_type = PNG_COLOR_TYPE_GRAY,
        .rows = {0xA0}},
       1,
       0,
       {255, 0, 255}},
      {"grey with alpha: 2 bytes, format 0",
       {.width = 2, .height = 1, .colour_type = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = {7, 8, 9, 10}},
       2,
       0,
       {7, 8, 9, 10}},
      {"interlaced RGB: the rows as stored",
       {.width = 3,
        .height = 2,
        .interlaced = true,
        .rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
       3,
       888,
       {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}},
      {"grey of file gamma 1.0 on the screen gamma 2.2",
       {.width = 4,
        .height = 1,
        .colour_type = PNG_COLOR_TYPE_GRAY,
        .gamma = 1.0,
        .rows = {0, 64, 128, 255}},
       1,
       0,
       {0, 136, 186, 255}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = MakePng(c.plan);
    const ImagePtr image = ReadBothWays(file);
    const Fields f = RecordOf(image);
    // Stops the test here, because the pixel comparison below would otherwise read from address 0.
    ASSERT_NE(f.pixels, 0u);
    EXPECT_EQ(f.levels, 0);
    EXPECT_EQ(f.bpp, c.bpp);
    EXPECT_EQ(f.width, c.plan.width);
    EXPECT_EQ(f.height, c.plan.height);
    EXPECT_EQ(f.format, c.format);
    EXPECT_EQ(PixelsOf(image, c.pixels.size()), c.pixels);
    EXPECT_EQ(allocs_.back().second, 1u);  // the second channel
    FreeImage(image);
  }
  // Both records of each case are freed by now, so anything still live was kept by a read itself.
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(PngReaderTest, HeaderFormReadsTheLayoutWithoutPixels) {
  // The 35 bytes are 5 x 7 one-byte palette indices. The header form must still report 4 bytes per
  // pixel and 8888, the layout a full decode of a palette with tRNS gives.
  const Bytes file = MakePng({.width = 5,
                              .height = 7,
                              .colour_type = PNG_COLOR_TYPE_PALETTE,
                              .palette = {{1, 2, 3}},
                              .trns = {9},
                              .rows = Bytes(35, 0)});
  const ImagePtr image = NewRecord();
  // With a nonzero word planted, the zero expected below proves that the call wrote the field.
  PlantU32(image.address(), 0x12345678);  // a stale buffer address is cleared
  ReadPngInfo(Block(file), 0, image, static_cast<uint32_t>(file.size()));
  const Fields f = RecordOf(image);
  EXPECT_EQ(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 4);
  EXPECT_EQ(f.width, 5u);
  EXPECT_EQ(f.height, 7u);
  EXPECT_EQ(f.format, 8888u);
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(PngReaderTest, LoadFormStoresTheLastRowFirst) {
  const Bytes file = MakePng({.width = 1, .height = 3, .rows = {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  WriteFile("rows.png", file);
  const ImagePtr image = NewRecord();
  LoadPngFile(Str("z:"), Str("rows.png"), image);
  // Two reorderings meet here: the rows are reversed and each pixel is stored blue first. With one
  // pixel to a row they add up to a plain reversal of all nine bytes, which wider rows would not
  // show.
  EXPECT_EQ(PixelsOf(image, 9), (Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  FreeImage(image);
  const ImagePtr at = NewRecord();
  // The extra leading argument has no effect on the result: the first row is again 9, 8, 7.
  LoadPngFileAt(0xDEADBEEF, Str("z:"), Str("rows.png"), at);
  EXPECT_EQ(PixelsOf(at, 3), (Bytes{9, 8, 7}));
  FreeImage(at);
}

// The front end's second decoder, through the function table: the plain read (rows in file order);
// a memory image outside every loaded block has no length and decodes to nothing.
TEST_F(PngReaderTest, TheFrontEndsSecondDecoderIsThePlainRead) {
  const Bytes file = MakePng({.width = 1, .height = 3, .rows = {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  WriteFile("second.png", file);
  const ImagePtr image = NewRecord();
  kDecodeImageB(Str("z:"), Str("second.png"), image);
  EXPECT_EQ(PixelsOf(image, 9), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7}));  // blue first, top row first
  FreeImage(image);
  const ImagePtr unbounded = NewRecord();
  PlantU32(unbounded.address(), 0x12345678);
  kDecodeImageB(Block(file), 0, unbounded);
  EXPECT_EQ(ReadU32(unbounded.address()), 0u);
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(PngReaderTest, RefusedInputsLeaveTheRecordClearedAndNothingAllocated) {
  const Bytes good = MakePng({.width = 8, .height = 8, .rows = Bytes(192, 0x55)});
  Bytes damaged = good;
  // The file ends with 12 bytes of IEND, preceded by the 4-byte checksum of the image data chunk,
  // so 20 bytes back is still compressed data. The header before it stays valid.
  damaged[damaged.size() - 20] ^= 0xFF;  // inside the image data, before IEND
  const Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // The inputs fail at different depths: at the signature, in the image data, at an early end of
  // the bytes, and before the first chunk.
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 1, 2, 3, 4}},
      {"damaged image data", damaged},
      {"cut in the middle", truncated},
      {"signature only", Bytes(good.begin(), good.begin() + 8)},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const ImagePtr image = NewRecord();
    ReadPngFile(Block(bytes), 0, image, static_cast<uint32_t>(bytes.size()));
    const Fields f = RecordOf(image);
    EXPECT_EQ(f.pixels, 0u);
    // The damaged file has a valid 8 x 8 header, so zero here means the size is not left behind
    // when a later step fails.
    EXPECT_EQ(f.width, 0u);
    EXPECT_EQ(f.height, 0u);
    EXPECT_EQ(LiveBlocks(), 0u);
  }
  const ImagePtr missing = NewRecord();
  ReadPngFile(Str("z:"), Str("missing.png"), missing);
  EXPECT_EQ(RecordOf(missing).pixels, 0u);
}

TEST_F(PngReaderTest, ReadCallbackMovesTheMemoryStreamByWhatLibpngAsks) {
  const uint32_t data = Block(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const ImagePtr spare = NewRecord();  // 24 bytes of room for the stream
  const StreamPtr stream(spare.address());
  ImageStreamOpen(stream, data, kReadMode, 1, 10);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_read_fn(png, IoPointer(stream.address()), PngReadFromStream);
  uint8_t out[4] = {};
  PngReadFromStream(png, out, 3);
  // The word at offset 4 is the stream's read position, which moves by exactly the bytes asked
  // for: 3, then 4 more.
  EXPECT_EQ(ReadU32(stream.address() + 4), data + 3);
  PngReadFromStream(png, out, 4);
  EXPECT_EQ(ReadU32(stream.address() + 4), data + 7);
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{4, 5, 6, 7}));
  png_destroy_read_struct(&png, nullptr, nullptr);
  // Asked for more than is left, the callback raises a libpng error: libpng never decodes bytes
  // that were not read.
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  // The same stream carries on at data + 7 with three of its ten bytes left, so a request for four
  // cannot be met. This struct has PngError installed, and the failure arrives as a PngFailure
  // exception.
  png_set_read_fn(png, IoPointer(stream.address()), PngReadFromStream);
  EXPECT_THROW(PngReadFromStream(png, out, 4), PngFailure);
  png_destroy_read_struct(&png, nullptr, nullptr);
}

TEST_F(PngReaderTest, CodecAllocatorUsesTheSecondChannelBothWays) {
  const uint32_t block = CodecAlloc(0x1234, 64);
  ASSERT_NE(block, 0u);
  CodecFree(0x5678, block);
  ASSERT_EQ(allocs_.size(), 1u);
  ASSERT_EQ(frees_.size(), 1u);
  // The first arguments of the two calls, 0x1234 and 0x5678, appear in neither list; a pair holds
  // the size or the address, then the channel.
  EXPECT_EQ(allocs_[0], (std::pair<uint32_t, uint32_t>{64, 1}));
  EXPECT_EQ(frees_[0], (std::pair<uint32_t, uint32_t>{block, 1}));
}

}  // namespace
}  // namespace tavo::resource::image::test
