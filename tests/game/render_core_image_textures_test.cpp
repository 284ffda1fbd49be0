// Textures from image files: the description read into the record, pixels loaded into a buffer
// sized from it, pixels of an image that no longer matches its description left out, and the
// square made from a one-row ramp kept inside the buffer.
#include <vdkruntime/heap/process_heap.h>

#include "render_core_texture_fixture.h"

namespace tavo::render::core::test {
namespace {

using resources::TextureRecord;

void Put(Bytes& b, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 24-bit BMP file of width x height, rows bottom first, the pixel bytes given.
Bytes Bmp24(int32_t width, int32_t height, const Bytes& pixels) {
  Bytes h(54, 0);
  h[0] = 'B';
  h[1] = 'M';
  Put(h, 10, 54, 4);
  Put(h, 14, 40, 4);
  Put(h, 18, static_cast<uint32_t>(width), 4);
  Put(h, 22, static_cast<uint32_t>(height), 4);
  Put(h, 26, 1, 2);
  Put(h, 28, 24, 2);
  h.insert(h.end(), pixels.begin(), pixels.end());
  return h;
}

Bytes Counting(size_t count) {
  Bytes b(count);
  for (size_t i = 0; i < count; ++i)
    b[i] = static_cast<uint8_t>(i + 1);
  return b;
}

class ImageTexturesTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    record_ = Block(Bytes(336, 0));
  }
  vdk::GuestPtr<TextureRecord> record() const { return vdk::GuestPtr<TextureRecord>(record_); }
  // A heap buffer of exactly the bytes the record's description needs at bytes_per_pixel.
  uint32_t BufferFor(uint32_t bytes_per_pixel) {
    const uint32_t bytes =
        uint32_t{ReadU16(record_ + kFullWidthAt)} * ReadU16(record_ + kFullHeightAt) * bytes_per_pixel;
    const uint32_t buffer = vdk::heap::ProcessHeap()->Allocate(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
      PlantU8(buffer + i, 0xEE);
    return buffer;
  }
  uint32_t record_ = 0;
};

TEST_F(ImageTexturesTest, DescriptionThenPixels) {
  WriteFile("i.bmp", Bmp24(4, 2, Counting(24)));
  ASSERT_EQ(ReadImageTextureInfo(record(), Str("i.bmp"), 0x8000), 1u);
  EXPECT_EQ(ReadU32(record_ + kFormatAt), 888u);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 2);
  EXPECT_EQ(ReadU16(record_ + kWidthAt), 4);
  EXPECT_EQ(ReadU32(record_ + kFlagsAt), 0x8000u);
  EXPECT_EQ(ReadString(record_ + kNameAt), "i.bmp");
  const uint32_t buffer = BufferFor(3);
  PlantU32(placed::kTextureCacheWords.first, 5);  // the load count
  EXPECT_EQ(LoadTexturePixels(record(), buffer), 1u);
  EXPECT_EQ(ReadU32(placed::kTextureCacheWords.first), 6u);
  EXPECT_EQ(ReadU32(record_ + kPixelsAt), buffer);
  // The reader keeps the file's bottom-first rows.
  EXPECT_EQ(ReadBytes(buffer, 24), Counting(24));
  vdk::heap::ProcessHeap()->Free(buffer);
}

TEST_F(ImageTexturesTest, AnUnreadableImageIsRefused) {
  EXPECT_EQ(ReadImageTextureInfo(record(), Str("none.bmp"), 0x8000), 0u);
  EXPECT_EQ(LoadTexturePixels(vdk::GuestPtr<TextureRecord>(0), 0), 0u);
  PlantU32(record_ + kFlagsAt, 0x1000);
  EXPECT_EQ(LoadTexturePixels(record(), 0x38080000), 0u);
}

TEST_F(ImageTexturesTest, AnImageWiderThan65535IsRefused) {
  // 70,000 would be kept as 4,464 by the record's 16-bit fields.
  WriteFile("w.bmp", Bmp24(70000, 1, Counting(210000)));
  EXPECT_EQ(ReadImageTextureInfo(record(), Str("w.bmp"), 0x8000), 0u);
  EXPECT_EQ(ReadU16(record_ + kWidthAt), 0);
  EXPECT_EQ(ReadU16(record_ + kHeightAt), 0);
}

TEST_F(ImageTexturesTest, PixelsOfAnImageThatChangedAreNotCopied) {
  WriteFile("i.bmp", Bmp24(4, 2, Counting(24)));
  ASSERT_EQ(ReadImageTextureInfo(record(), Str("i.bmp"), 0x8000), 1u);
  const uint32_t buffer = BufferFor(3);
  struct Case {
    int32_t width, height;
  };
  // Larger, wider and narrower than described: the buffer stays as it was.
  for (const Case c : {Case{8, 8}, Case{8, 1}, Case{2, 2}, Case{4, 3}}) {
    WriteFile("i.bmp", Bmp24(c.width, c.height, Counting(static_cast<size_t>(c.width * c.height * 3))));
    LoadTexturePixels(record(), buffer);
    EXPECT_EQ(ReadBytes(buffer, 24), Bytes(24, 0xEE)) << c.width << " x " << c.height;
    EXPECT_EQ(ReadU16(record_ + kWidthAt), 4);
  }
  vdk::heap::ProcessHeap()->Free(buffer);
}

TEST_F(ImageTexturesTest, RampBecomesASquareInsideItsBuffer) {
  // Row 0 read as 4-byte pixels: fourth bytes 0, 100, 200 and (beyond the file's 12 bytes, left
  // in the buffer) 50.
  const Bytes row{1, 2, 3, 0, 5, 6, 7, 100, 9, 10, 11, 200};
  WriteFile("r.bmp", Bmp24(4, 1, row));
  const uint32_t cell = Block(Bytes(4, 0));
  AllocTextureRecord(vdk::GuestPtr<vdk::be_u32>(cell));
  const uint32_t r = ReadU32(cell);
  // The caller's image-file flag reads the description; the ramp flag makes it square.
  ASSERT_EQ(LoadTexture(vdk::GuestPtr<vdk::be_u32>(cell), Str("r.bmp"), 0x28000, 0), 1u);
  EXPECT_EQ(ReadU16(r + kHeightAt), 4);
  EXPECT_EQ(ReadU16(r + kFullHeightAt), 4);
  EXPECT_EQ(ReadU16(r + kWidthAt), 4);
  const uint32_t buffer = vdk::heap::ProcessHeap()->Allocate(4 * 4 * 3);
  for (uint32_t i = 0; i < 48; ++i)
    PlantU8(buffer + i, 0);
  PlantU8(buffer + 15, 50);
  EXPECT_EQ(LoadTexturePixels(vdk::GuestPtr<TextureRecord>(r), buffer), 1u);
  EXPECT_EQ(ReadU16(r + kHeightAt), 4);
  EXPECT_EQ(ReadU16(r + kFullHeightAt), 4);
  EXPECT_EQ(ReadBytes(buffer, 12), row);
  // Rows of four 4-byte pixels: rows 1 and 2 fit the 48 bytes, row 3 does not.
  const auto pixel = [&](uint32_t x, uint32_t y) { return ReadU32(buffer + y * 16 + x * 4); };
  EXPECT_EQ(pixel(0, 1), 0xFF646464u);  // 0 - 0 + 100
  EXPECT_EQ(pixel(2, 1), 0xFFFFFFFFu);  // 200 + 100 = 300: 255
  EXPECT_EQ(pixel(3, 1), 0xFF969696u);  // 50 + 100
  EXPECT_EQ(pixel(1, 2), 0xFFFFFFFFu);  // 100 + 200 = 300: 255
  EXPECT_EQ(pixel(3, 2), 0xFFFAFAFAu);  // 50 + 200
  vdk::heap::ProcessHeap()->Free(buffer);  // the checking heap finds no write past the buffer
}

TEST_F(ImageTexturesTest, FormatFlagsOfThePixels) {
  // A 24-bit image gives no alpha flag; the paletted source flag follows the settings.
  WriteFile("i.bmp", Bmp24(4, 2, Counting(24)));
  ASSERT_EQ(ReadImageTextureInfo(record(), Str("i.bmp"), 0x8000), 1u);
  const uint32_t buffer = BufferFor(3);
  LoadTexturePixels(record(), buffer);
  EXPECT_EQ(ReadU32(record_ + kFlagsAt), 0x8000u);
  EXPECT_EQ(IsTextureOpaque(record()), 1u);
  PlantU32(record_ + kFlagsAt, 0x8008);
  EXPECT_EQ(IsTextureOpaque(record()), 0u);
  vdk::heap::ProcessHeap()->Free(buffer);
}

}  // namespace
}  // namespace tavo::render::core::test
