// The PNG and JPEG writers: round trips through the readers, the record left as found, colour
// type 6 for 4-byte pixels, slashes turned in the caller's path, and records the writers refuse
// (a grey JPEG record of 1 byte per pixel and format 888, other pixel sizes) writing no file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

using ImageWritersTest = CodecTest;

TEST_F(ImageWritersTest, PngOfThreeBytePixelsReadsBackTheSameBytesInTheSameOrder) {
  const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const ImagePtr image = MakeRecord(2, 2, 3, 888, pixels);
  SavePngFile(Str("z:\\out.png"), image);
  EXPECT_EQ(PixelsOf(image, 12), pixels);  // restored
  const std::optional<Bytes> file = ReadFile("out.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ((*file)[25], 2);  // IHDR colour type: RGB
  const ImagePtr back = NewRecord();
  ReadPngFile(Str("z:"), Str("out.png"), back);
  EXPECT_EQ(RecordOf(back).bpp, 3);
  EXPECT_EQ(PixelsOf(back, 12), pixels);
  FreeImage(back);
}

TEST_F(ImageWritersTest, PngOfFourBytePixelsIsColourTypeSixWithAlphaKept) {
  const Bytes pixels = {10, 20, 30, 40, 50, 60, 70, 80};
  const ImagePtr image = MakeRecord(2, 1, 4, 8888, pixels);
  SavePngFile(Str("z:\\alpha.png"), image);
  EXPECT_EQ(PixelsOf(image, 8), pixels);
  const std::optional<Bytes> file = ReadFile("alpha.png");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ((*file)[25], 6);
  const ImagePtr back = NewRecord();
  ReadPngFile(Str("z:"), Str("alpha.png"), back);
  EXPECT_EQ(RecordOf(back).format, 8888u);
  EXPECT_EQ(PixelsOf(back, 8), pixels);
  FreeImage(back);
}

TEST_F(ImageWritersTest, ForwardSlashesOfThePathBecomeBackslashesInPlace) {
  tree_.Write(HostName("sub/keep.txt"), "x");
  const ImagePtr image = MakeRecord(1, 1, 3, 888, {1, 2, 3});
  const uint32_t path = Str("z:/sub/b.png");
  SavePngFile(path, image);
  EXPECT_EQ(ReadString(path), "z:\\sub\\b.png");
  EXPECT_TRUE(ReadFile("sub/b.png").has_value());
  const uint32_t jpeg_path = Str("z:/sub/c.jpg");
  SaveJpegFile(jpeg_path, image);
  EXPECT_EQ(ReadString(jpeg_path), "z:\\sub\\c.jpg");
  EXPECT_TRUE(ReadFile("sub/c.jpg").has_value());
}

TEST_F(ImageWritersTest, JpegOfThreeBytePixelsReadsBackWithItsSize) {
  Bytes pixels;
  for (int i = 0; i < 16 * 8 * 3; ++i)
    pixels.push_back(static_cast<uint8_t>(i * 7));
  const ImagePtr image = MakeRecord(16, 8, 3, 888, pixels);
  SaveJpegFile(Str("z:\\out.jpg"), image);
  EXPECT_EQ(PixelsOf(image, pixels.size()), pixels);
  const ImagePtr back = NewRecord();
  ReadJpegFile(Str("z:"), Str("out.jpg"), back);
  const Fields f = RecordOf(back);
  EXPECT_NE(f.pixels, 0u);
  EXPECT_EQ(f.bpp, 3);
  EXPECT_EQ(f.width, 16u);
  EXPECT_EQ(f.height, 8u);
  FreeImage(back);
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ImageWritersTest, RefusedRecordsAndPathsWriteNothingAndKeepTheRecord) {
  // A grey JPEG as the reader gives it: 1 byte per pixel, format 888. The JPEG writer's rows of
  // 3 bytes a pixel would read past its buffer, so it is refused.
  const Bytes grey_file = MakeJpeg({.width = 8, .height = 8, .components = 1});
  const ImagePtr grey = NewRecord();
  ReadJpegFile(Block(grey_file), 0, grey, static_cast<uint32_t>(grey_file.size()));
  ASSERT_EQ(RecordOf(grey).bpp, 1);
  ASSERT_EQ(RecordOf(grey).format, 888u);
  const Bytes grey_pixels = PixelsOf(grey, 64);
  SaveJpegFile(Str("z:\\grey.jpg"), grey);
  EXPECT_FALSE(ReadFile("grey.jpg").has_value());
  SavePngFile(Str("z:\\grey.png"), grey);
  EXPECT_FALSE(ReadFile("grey.png").has_value());
  EXPECT_EQ(PixelsOf(grey, 64), grey_pixels);
  FreeImage(grey);

  const ImagePtr sixteen = MakeRecord(2, 2, 2, 565, Bytes(8, 0x11));
  SavePngFile(Str("z:\\sixteen.png"), sixteen);
  EXPECT_FALSE(ReadFile("sixteen.png").has_value());
  const ImagePtr four = MakeRecord(1, 1, 4, 8888, {1, 2, 3, 4});
  SaveJpegFile(Str("z:\\four.jpg"), four);
  EXPECT_FALSE(ReadFile("four.jpg").has_value());

  // A drive that refuses writes: nothing happens, the record is not touched.
  const ImagePtr colour = MakeRecord(1, 1, 3, 888, {1, 2, 3});
  SavePngFile(Str("game:\\x.png"), colour);
  SaveJpegFile(Str("game:\\x.jpg"), colour);
  EXPECT_EQ(PixelsOf(colour, 3), (Bytes{1, 2, 3}));
  EXPECT_FALSE(tree_.Exists("game/x.png"));
}

}  // namespace
}  // namespace tavo::resource::image::test
