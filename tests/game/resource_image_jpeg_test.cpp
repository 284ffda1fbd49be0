// The JPEG reader: colour, grey and progressive files decoded to the records and bytes the same
// library gives from a host buffer (red and blue exchanged for colour), from files and from
// memory alike; truncated files keeping their rows, headers with a warning refused, files that are
// no JPEG, the header form, the row flip and the guest entry.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

// The tests encode small JPEG files on the host, run them through the reader and compare the guest
// record and pixels with a host decode of the same bytes. ReadMemory covers the memory form, while
// WriteFile with a folder and a name covers the file form. Expected applies the red-blue exchange
// to the host pixels, so the comparison is byte for byte. Records that receive pixels own an
// allocated block and are released with FreeImage.
class JpegReaderTest : public CodecTest {
 protected:
  ImagePtr ReadMemory(const Bytes& file) {
    const ImagePtr image = NewRecord();
    // For a file in memory the first argument is its address, the name is 0 and the size comes
    // last; the file form passes folder and name texts and leaves the size out.
    ReadJpegFile(Block(file), 0, image, static_cast<uint32_t>(file.size()));
    return image;
  }
  // The host decode with 3-component pixels turned blue, green, red.
  static Bytes Expected(const Bytes& file) {
    uint32_t components = 0;
    Bytes pixels = DecodeJpegOnHost(file, &components);
    // Grey pixels are single bytes and have nothing to exchange. A colour pixel 10, 20, 30 becomes
    // 30, 20, 10.
    if (components == 3) {
      for (size_t i = 0; i + 2 < pixels.size(); i += 3)
        std::swap(pixels[i], pixels[i + 2]);
    }
    return pixels;
  }
};

TEST_F(JpegReaderTest, DecodesColourGreyAndProgressiveFilesFromMemoryAndFiles) {
  const std::vector<std::pair<const char*, JpegPlan>> cases = {
      {"baseline colour 16 x 8", {}},
      {"grey", {.width = 9, .height = 5, .components = 1}},
      {"progressive colour", {.width = 24, .height = 17, .progressive = true}},
  };
  for (const auto& [name, plan] : cases) {
    SCOPED_TRACE(name);
    const Bytes file = MakeJpeg(plan);
    const Bytes expected = Expected(file);
    const ImagePtr image = ReadMemory(file);
    const Fields f = RecordOf(image);
    // An assertion, since the pixel comparison reads guest memory through this address.
    ASSERT_NE(f.pixels, 0u);
    EXPECT_EQ(f.levels, 0);
    EXPECT_EQ(f.bpp, plan.components);
    EXPECT_EQ(f.width, plan.width);
    EXPECT_EQ(f.height, plan.height);
    EXPECT_EQ(f.format, 888u);  // whatever the component count
    // The host rows are packed, so this also rules out row padding: the grey case is 9 x 5 x 1 =
    // 45 bytes.
    EXPECT_EQ(PixelsOf(image, expected.size()), expected);
    WriteFile("image.jpg", file);
    const ImagePtr from_file = NewRecord();
    ReadJpegFile(Str("z:"), Str("image.jpg"), from_file);
    const Fields g = RecordOf(from_file);
    EXPECT_EQ(std::vector<uint32_t>({g.bpp, g.width, g.height, g.format}),
              std::vector<uint32_t>({f.bpp, f.width, f.height, f.format}));
    EXPECT_EQ(PixelsOf(from_file, expected.size()), expected);
    FreeImage(image);
    FreeImage(from_file);
  }
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(JpegReaderTest, LoadFormAndGuestEntryGiveTheRowsReversedAndAsDecoded) {
  const Bytes file = MakeJpeg({});
  const Bytes expected = Expected(file);
  WriteFile("load.jpg", file);
  const ImagePtr loaded = NewRecord();
  LoadJpegFile(Str("z:"), Str("load.jpg"), loaded);
  // The default plan is 16 x 8 in RGB, so a row takes 48 bytes. Loaded row 0 must equal decoded
  // row 7, bytes 336 to 383.
  const uint32_t row = 16 * 3;
  for (uint32_t r = 0; r < 8; ++r) {
    EXPECT_EQ(ReadBytes(ReadU32(loaded.address()) + r * row, row),
              Bytes(expected.begin() + (7 - r) * row, expected.begin() + (8 - r) * row));
  }
  FreeImage(loaded);
  const ImagePtr entry = NewRecord();
  kReadJpegFile(Str("z:"), Str("load.jpg"), entry);  // through the function table
  // Unlike the load form above, the reader's entry keeps the decoded row order.
  EXPECT_EQ(PixelsOf(entry, expected.size()), expected);
  FreeImage(entry);
}

TEST_F(JpegReaderTest, TruncatedImageDataKeepsTheRowsLibjpegCompletes) {
  const Bytes file = MakeJpeg({.width = 32, .height = 32, .quality = 100});
  // libjpeg only warns when the data ends early and fills in what is missing, so the host decode
  // of the same cut file supplies the expected pixels at full size.
  const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() * 2 / 3));
  const ImagePtr image = ReadMemory(cut);
  const Fields f = RecordOf(image);
  ASSERT_NE(f.pixels, 0u);
  EXPECT_EQ(f.width, 32u);
  EXPECT_EQ(f.height, 32u);
  const Bytes expected = Expected(cut);
  EXPECT_EQ(PixelsOf(image, expected.size()), expected);
  FreeImage(image);
}

TEST_F(JpegReaderTest, RefusedFilesLeaveTheRecordClearedAndNothingAllocated) {
  Bytes warned = MakeJpeg({});
  // Two stray bytes before the marker after the first segment: one libjpeg warning.
  const size_t after_app0 = 4 + ((size_t{warned[4]} << 8) | warned[5]);
  // The segment length at bytes 4 and 5 is big-endian and counts itself. A JFIF segment of 16
  // bytes therefore ends at 4 + 16 = 20, where the stray bytes go in.
  warned.insert(warned.begin() + static_cast<long>(after_app0), {0x12, 0x34});
  const Bytes png = MakePng({.width = 2, .height = 1, .rows = {1, 2, 3, 4, 5, 6}});
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"garbage between header markers", warned},
      {"a PNG file", png},
      {"an empty file", {}},
      {"a header cut short", Bytes(warned.begin(), warned.begin() + 30)},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const ImagePtr image = NewRecord();
    // A non-zero pixel address is planted so that the zero expected below proves the reader
    // cleared it.
    PlantU32(image.address(), 0x12345678);
    if (bytes.empty()) {
      WriteFile("empty.jpg", bytes);
      ReadJpegFile(Str("z:"), Str("empty.jpg"), image);
    } else {
      ReadJpegFile(Block(bytes), 0, image, static_cast<uint32_t>(bytes.size()));
    }
    const Fields f = RecordOf(image);
    EXPECT_EQ(std::vector<uint32_t>({f.pixels, f.bpp, f.width, f.height, f.format}),
              std::vector<uint32_t>({0, 0, 0, 0, 0}));
    // Checked inside the loop, so a block left behind is reported under the input that caused it.
    EXPECT_EQ(LiveBlocks(), 0u);
  }
}

TEST_F(JpegReaderTest, HeaderFormReportsTheComponentsWithoutPixels) {
  for (const int components : {3, 1}) {
    const Bytes file = MakeJpeg({.width = 10, .height = 6, .components = components});
    const ImagePtr image = NewRecord();
    ReadJpegInfo(Block(file), 0, image, static_cast<uint32_t>(file.size()));
    const Fields f = RecordOf(image);
    EXPECT_EQ(f.pixels, 0u);
    EXPECT_EQ(f.bpp, components);
    EXPECT_EQ(f.width, 10u);
    EXPECT_EQ(f.height, 6u);
    EXPECT_EQ(f.format, 888u);
  }
  // The record of allocations keeps freed blocks too, so an empty one means none was ever
  // requested, not merely that all were returned.
  EXPECT_TRUE(allocs_.empty());
}

}  // namespace
}  // namespace tavo::resource::image::test
