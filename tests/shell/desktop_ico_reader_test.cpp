// The icon reader: good PNG and bitmap images decode to their pixels, and files that are cut short
// or whose sizes disagree are refused.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/ico_reader.h"
#include "desktop_ico_builder.h"

namespace {

using tavo::desktop::DecodeIcoEntry;
using tavo::desktop::IcoError;
using tavo::desktop::ReadIcoDirectory;
using tavo::desktop::ReadLargestIcoImage;
using tavo::desktop::RgbaImage;
using tavo::test::BuildIco;
using tavo::test::EncodeBitmap;
using tavo::test::EncodePng;
using tavo::test::IconPattern;

// The pixel comparison includes the colour under fully transparent pixels, so a decoder that
// clears those fails here. Going through EXPECT_TRUE keeps a mismatch from printing both pixel
// vectors.
void ExpectSameImage(const RgbaImage& actual, const RgbaImage& expected) {
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_TRUE(actual.pixels == expected.pixels);
}

TEST(IcoReaderTest, PngImageDecodesWithItsAlpha) {
  const RgbaImage pattern = IconPattern(48, 40, /*half_alpha=*/true);
  const auto file = BuildIco({{48, 40, 32, EncodePng(pattern)}});
  const auto icon = ReadLargestIcoImage(file);
  ASSERT_EQ(icon.error, IcoError::kNone);
  ExpectSameImage(icon.image, pattern);
}

TEST(IcoReaderTest, PngOf256StandsInADirectoryEntryOfZero) {
  const RgbaImage pattern = IconPattern(256, 256);
  const auto file = BuildIco({{256, 256, 32, EncodePng(pattern)}});
  // The directory has one byte for the width, so 256 is stored as 0 and the reader has to turn it
  // back.
  EXPECT_EQ(ReadIcoDirectory(file).entries.at(0).width, 256u);
  const auto icon = ReadLargestIcoImage(file);
  ASSERT_EQ(icon.error, IcoError::kNone);
  ExpectSameImage(icon.image, pattern);
}

class IcoBitmapDepthTest : public ::testing::TestWithParam<uint16_t> {};

// Odd sizes make every depth's rows need padding.
TEST_P(IcoBitmapDepthTest, BitmapDecodesWithTheMaskAsAlpha) {
  // At 1 bit a 13-pixel row fills 13 of 32 bits, and at 24 bits its 39 bytes grow to 40. The
  // pattern has no half transparent pixels, because a one-bit mask could not bring them back.
  const RgbaImage pattern = IconPattern(13, 7);
  const auto file = BuildIco({{13, 7, GetParam(), EncodeBitmap(pattern, GetParam())}});
  const auto icon = ReadLargestIcoImage(file);
  ASSERT_EQ(icon.error, IcoError::kNone);
  ExpectSameImage(icon.image, pattern);
}

INSTANTIATE_TEST_SUITE_P(Depths, IcoBitmapDepthTest, ::testing::Values(1, 4, 8, 24, 32));

TEST(IcoReaderTest, ThirtyTwoBitBitmapKeepsItsAlphaUnlessItIsAllZero) {
  // The pattern holds alpha 0, 128 and 255. Pixel 7 has 128, which can only come from the alpha
  // byte, since its mask bit says no more than opaque.
  const RgbaImage soft = IconPattern(8, 8, /*half_alpha=*/true);
  const auto with_alpha = BuildIco({{8, 8, 32, EncodeBitmap(soft, 32)}});
  ExpectSameImage(ReadLargestIcoImage(with_alpha).image, soft);

  // Old-style 32-bit icons leave the alpha bytes zero and rely on the mask.
  const RgbaImage pattern = IconPattern(8, 8);
  std::vector<uint8_t> bitmap = EncodeBitmap(pattern, 32);
  // At 32 bits there is no palette, so pixels start at 40 and alpha is the fourth byte of each.
  // The loop ends before 296, where the mask rows begin, and leaves them intact.
  for (size_t at = 40 + 3; at < 40 + 8 * 8 * 4; at += 4)
    bitmap[at] = 0;
  ExpectSameImage(ReadLargestIcoImage(BuildIco({{8, 8, 32, bitmap}})).image, pattern);
}

TEST(IcoReaderTest, LargestImageIsChosenThenTheDeepest) {
  // Only this image has half transparent pixels, so picking the 8-bit image of the same size would
  // fail the comparison. It is neither first nor last in the file, so position alone does not
  // select it either.
  const RgbaImage big = IconPattern(32, 32, /*half_alpha=*/true);
  const auto file = BuildIco({{16, 16, 32, EncodeBitmap(IconPattern(16, 16), 32)},
                              {32, 32, 8, EncodeBitmap(IconPattern(32, 32), 8)},
                              {32, 32, 32, EncodePng(big)},
                              {24, 24, 32, EncodePng(IconPattern(24, 24))}});
  const auto icon = ReadLargestIcoImage(file);
  ASSERT_EQ(icon.error, IcoError::kNone);
  ExpectSameImage(icon.image, big);
}

TEST(IcoReaderTest, EveryShorterCopyOfAGoodFileIsRefused) {
  // The image that gets chosen is stored last, so even a cut of one byte reaches its data. With
  // two entries the images start at 38, and shorter cuts hit the directory or the header, down to
  // an empty file.
  const auto file = BuildIco({{16, 16, 4, EncodeBitmap(IconPattern(16, 16), 4)},
                              {32, 32, 32, EncodePng(IconPattern(32, 32))}});
  ASSERT_EQ(ReadLargestIcoImage(file).error, IcoError::kNone);
  for (size_t size = 0; size < file.size(); ++size) {
    const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
    EXPECT_NE(ReadLargestIcoImage(cut).error, IcoError::kNone) << "cut at " << size;
  }
}

// Overwrites four bytes in place, low byte first, and never grows the vector, so at + 3 must lie
// inside it.
void Set32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Offsets into a one-image file: the directory entry at 6, the image at 22.
constexpr size_t kEntry = 6;
// Within the entry, the byte count is at 8 and the image offset at 12. Within the bitmap header,
// the doubled height is at 8, the compression at 16 and the palette length at 32.
constexpr size_t kImage = 22;

// Each case damages one of the two files, and png has to name that same one, or the test would
// look at an intact file.
struct BadFile {
  const char* name;
  void (*damage)(std::vector<uint8_t>& bitmap_file, std::vector<uint8_t>& png_file);
  bool png;  // which of the two files the case checks
  IcoError error;
};

// The bitmap takes 40 header, 8 palette, 64 colour and 64 mask bytes, 176 in all. An entry of 40 +
// 8 + 16 bytes therefore holds only 4 of its 32 rows. The offset 0xFFFFFFF0 plus 176 wraps to 160
// in 32 bits, which would look like a place inside the 198-byte file. The height 0xFFFFFFE0 is -32
// when read as signed.
const BadFile kBadFiles[] = {
    {"header_cut", [](auto& f, auto&) { f.resize(4); }, false, IcoError::kTruncated},
    {"directory_cut", [](auto& f, auto&) { f.resize(kEntry + 10); }, false, IcoError::kTruncated},
    {"cursor_file", [](auto& f, auto&) { f[2] = 2; }, false, IcoError::kNotAnIcon},
    {"no_images", [](auto& f, auto&) { f[4] = 0; }, false, IcoError::kNotAnIcon},
    {"reserved_set", [](auto& f, auto&) { f[0] = 1; }, false, IcoError::kNotAnIcon},
    {"entry_longer_than_file",
     [](auto& f, auto&) { Set32(f, kEntry + 8, static_cast<uint32_t>(f.size())); }, false,
     IcoError::kTruncated},
    {"entry_past_the_end", [](auto& f, auto&) { Set32(f, kEntry + 12, 0xFFFFFFF0u); }, false,
     IcoError::kTruncated},
    {"entry_inside_directory", [](auto& f, auto&) { Set32(f, kEntry + 12, 2); }, false,
     IcoError::kBadImage},
    {"entry_of_no_bytes", [](auto& f, auto&) { Set32(f, kEntry + 8, 0); }, false,
     IcoError::kBadImage},
    {"bitmap_rows_beyond_entry", [](auto& f, auto&) { Set32(f, kEntry + 8, 40 + 8 + 16); }, false,
     IcoError::kTruncated},
    {"bitmap_header_cut", [](auto& f, auto&) { Set32(f, kEntry + 8, 20); }, false,
     IcoError::kTruncated},
    {"bitmap_wider_than_directory", [](auto& f, auto&) { f[kEntry] = 8; }, false,
     IcoError::kSizeMismatch},
    {"bitmap_height_not_doubled", [](auto& f, auto&) { Set32(f, kImage + 8, 16); }, false,
     IcoError::kSizeMismatch},
    {"bitmap_negative_height", [](auto& f, auto&) { Set32(f, kImage + 8, 0xFFFFFFE0u); }, false,
     IcoError::kSizeMismatch},
    {"bitmap_header_size_huge", [](auto& f, auto&) { Set32(f, kImage, 0x7FFFFFFFu); }, false,
     IcoError::kTruncated},
    {"bitmap_compressed", [](auto& f, auto&) { Set32(f, kImage + 16, 1); }, false,
     IcoError::kBadImage},
    {"bitmap_palette_too_long", [](auto& f, auto&) { Set32(f, kImage + 32, 3); }, false,
     IcoError::kBadImage},
    {"bitmap_index_outside_palette", [](auto& f, auto&) { Set32(f, kImage + 32, 1); }, false,
     IcoError::kBadImage},
    {"png_smaller_than_directory", [](auto&, auto& p) { p[kEntry] = 32; }, true,
     IcoError::kSizeMismatch},
    {"png_entry_shorter_than_stream", [](auto&, auto& p) { Set32(p, kEntry + 8, 60); }, true,
     IcoError::kBadImage},
    // Inside the image data, which a checksum guards: 12 bytes of end chunk and 4 of checksum
    // follow it.
    {"png_stream_damaged", [](auto&, auto& p) { p[p.size() - 20] ^= 0xFF; }, true,
     IcoError::kBadImage},
};

class IcoBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(IcoBadFileTest, IsRefused) {
  // A 16x16 1-bit bitmap with both palette colours in use, and a 16x16 PNG.
  std::vector<uint8_t> bitmap_file = BuildIco({{16, 16, 1, EncodeBitmap(IconPattern(16, 16), 1)}});
  std::vector<uint8_t> png_file = BuildIco({{16, 16, 32, EncodePng(IconPattern(16, 16))}});
  // Both files must decode before the damage, so that an error afterwards can only come from it.
  ASSERT_EQ(ReadLargestIcoImage(bitmap_file).error, IcoError::kNone);
  ASSERT_EQ(ReadLargestIcoImage(png_file).error, IcoError::kNone);
  GetParam().damage(bitmap_file, png_file);
  const auto icon = ReadLargestIcoImage(GetParam().png ? png_file : bitmap_file);
  EXPECT_EQ(icon.error, GetParam().error);
  // A refused file must give no pixels at all, not a partly decoded image.
  EXPECT_TRUE(icon.image.pixels.empty());
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, IcoBadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(IcoReaderTest, EntryOfAnotherFileIsCheckedAgainstTheseBytes) {
  const auto file = BuildIco({{16, 16, 32, EncodePng(IconPattern(16, 16))}});
  auto entry = ReadIcoDirectory(file).entries.at(0);
  // The single image ends exactly at the end of the file, so one byte more already reaches past
  // it. The entry is checked again when decoded, although it came from a successful directory
  // read.
  entry.size += 1;
  EXPECT_EQ(DecodeIcoEntry(file, entry).error, IcoError::kTruncated);
}

}  // namespace
