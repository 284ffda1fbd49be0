// The helper library's texture loaders with the game's image readers installed: DDS files keep
// their blocks and levels, TGA and BMP files become 32-bit ARGB textures top row first, from
// memory and from files; refused files create nothing and leave the out word alone.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/surface_files.h>
#include <vdkruntime/graphics/texture_files.h>
#include <vdkruntime/graphics/textures.h>

#include "resource_image_codecs_fixture.h"
#include "resource_image_fixture.h"
#include "support/dds_file_builder.h"

namespace tavo::resource::image::test {
namespace {

namespace gfx = vdk::graphics;

constexpr uint32_t kCommandLine = 0x82CA7780;
constexpr uint32_t kInvalidCall = 0x80070057;
constexpr uint32_t kUntouched = 0xDEADBEEF;

class TextureFilesTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PlantString(kCommandLine, "game.exe");
    RegisterDouble<uint32_t()>(0x828067B8, [] { return kCommandLine; });
    out_ = Block(Bytes(4, 0));
    desc_ = Block(Bytes(32, 0));
    locked_ = Block(Bytes(8, 0));
    PlantU32(out_, kUntouched);
  }

  // Loads from memory and returns the texture (0 when refused, the status in status_).
  uint32_t FromMemory(const Bytes& file) {
    PlantU32(out_, kUntouched);
    status_ = gfx::CreateTextureFromFileInMemory(0, Block(file), static_cast<uint32_t>(file.size()),
                                                 out_);
    return status_ == 0 ? ReadU32(out_) : 0;
  }

  // Level description at its literal offsets: format +0, width +24, height +28.
  void ExpectLevel(uint32_t texture, uint32_t level, uint32_t format, uint32_t width,
                   uint32_t height) {
    ASSERT_EQ(gfx::GetLevelDesc(texture, level, desc_), 0u);
    EXPECT_EQ(ReadU32(desc_), format);
    EXPECT_EQ(ReadU32(desc_ + 24), width);
    EXPECT_EQ(ReadU32(desc_ + 28), height);
  }

  // The level's rows through a lock: pitch at +0 of the locked record, bits at +4.
  Bytes LevelRows(uint32_t texture, uint32_t level, uint32_t row_bytes, uint32_t rows) {
    EXPECT_EQ(gfx::LockRect(texture, level, locked_, 0, 0), 0u);
    const uint32_t pitch = ReadU32(locked_);
    const uint32_t bits = ReadU32(locked_ + 4);
    Bytes all;
    for (uint32_t r = 0; r < rows; ++r) {
      const Bytes row = ReadBytes(bits + r * pitch, row_bytes);
      all.insert(all.end(), row.begin(), row.end());
    }
    gfx::UnlockRect(texture, level);
    return all;
  }

  uint32_t out_ = 0, desc_ = 0, locked_ = 0;
  uint32_t status_ = 0;
};

TEST_F(TextureFilesTest, DdsLevelsInMemoryOrder) {
  // 8 x 4 DXT1 with two levels: 2 x 1 blocks, then 1 block.
  Bytes dxt1 = tavo::test::DdsHeader(8, 4, "DXT1", 2);
  tavo::test::AppendCounting(dxt1, 16 + 8);
  const uint32_t texture = FromMemory(dxt1);
  ASSERT_NE(texture, 0u) << std::hex << status_;
  EXPECT_EQ(gfx::GetLevelCount(texture), 2u);
  ExpectLevel(texture, 0, 0x1A200052, 8, 4);
  ExpectLevel(texture, 1, 0x1A200052, 4, 2);
  // Each 16-bit word of the blocks byte-swapped.
  EXPECT_EQ(LevelRows(texture, 0, 16, 1),
            (Bytes{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14}));
  EXPECT_EQ(LevelRows(texture, 1, 8, 1), (Bytes{17, 16, 19, 18, 21, 20, 23, 22}));
  EXPECT_EQ(gfx::Release(texture), 0u);

  // 2 x 2 ARGB: texels blue, green, red, alpha in the file, words A R G B in memory.
  Bytes argb = tavo::test::DdsRgb32Header(2, 2, true);
  for (uint8_t b : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
    argb.push_back(b);
  const uint32_t colour = FromMemory(argb);
  ASSERT_NE(colour, 0u);
  ExpectLevel(colour, 0, 0x18280086, 2, 2);
  EXPECT_EQ(LevelRows(colour, 0, 8, 2),
            (Bytes{4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13}));
  EXPECT_EQ(gfx::Release(colour), 0u);

  // DXT5 from a file of the utility drive.
  Bytes dxt5 = tavo::test::DdsHeader(4, 4, "DXT5");
  tavo::test::AppendCounting(dxt5, 16);
  WriteFile("t.dds", dxt5);
  ASSERT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\t.dds"), out_), 0u);
  const uint32_t from_file = ReadU32(out_);
  ExpectLevel(from_file, 0, 0x1A200054, 4, 4);
  EXPECT_EQ(LevelRows(from_file, 0, 4, 1), (Bytes{1, 0, 3, 2}));
  EXPECT_EQ(gfx::Release(from_file), 0u);
}

TEST_F(TextureFilesTest, ImageFilesThroughTheGameReaders) {
  // A 2 x 2 32-bit TGA stored bottom row first: bottom (1,2,3,4) (5,6,7,8), top (9..12) (13..16),
  // each texel blue, green, red, alpha.
  const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,  0,  2,  0,  2,  0,  32,
                     8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const uint32_t texture = FromMemory(tga);
  ASSERT_NE(texture, 0u) << std::hex << status_;
  ExpectLevel(texture, 0, 0x18280086, 2, 2);
  EXPECT_EQ(LevelRows(texture, 0, 8, 2),
            (Bytes{12, 11, 10, 9, 16, 15, 14, 13, 4, 3, 2, 1, 8, 7, 6, 5}));
  EXPECT_EQ(gfx::Release(texture), 0u);

  // A 2 x 1 24-bit BMP (rows padded to 4 bytes): blue, green, red texels, alpha made opaque.
  Bytes bmp = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0,  0,  40, 0,  0,  0,  2, 0, 0,
               0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0,  8,  0,  0,  0,  0,  0, 0, 0,
               0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 10, 20, 30, 40, 50, 60, 0, 0};
  WriteFile("t.bmp", bmp);
  ASSERT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\t.bmp"), out_), 0u);
  const uint32_t from_file = ReadU32(out_);
  ExpectLevel(from_file, 0, 0x18280086, 2, 1);
  EXPECT_EQ(LevelRows(from_file, 0, 8, 1), (Bytes{255, 30, 20, 10, 255, 60, 50, 40}));
  EXPECT_EQ(gfx::Release(from_file), 0u);
}

TEST_F(TextureFilesTest, PngFilesMadeOnTheHost) {
  // Red, green, blue (and alpha) in the file: ARGB words in the texture.
  PngPlan rgba;
  rgba.width = 2;
  rgba.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  rgba.rows = {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0xFF};
  PngPlan rgb = rgba;
  rgb.colour_type = PNG_COLOR_TYPE_RGB;
  rgb.rows = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
  const struct {
    const char* name;
    PngPlan plan;
    Bytes texels;
  } cases[] = {
      {"rgba", rgba, {0x80, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}},
      {"rgb", rgb, {0xFF, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}},
  };
  for (const auto& c : cases) {
    const uint32_t texture = FromMemory(MakePng(c.plan));
    ASSERT_NE(texture, 0u) << c.name;
    EXPECT_EQ(LevelRows(texture, 0, 8, 1), c.texels) << c.name;
    EXPECT_EQ(gfx::Release(texture), 0u);
  }
}

TEST_F(TextureFilesTest, TwentyFourBitTgaWithAndWithoutTheExpansionOption) {
  // 2 x 2, bottom row (1,2,3) (4,5,6), top row (7,8,9) (10,11,12): blue, green, red.
  const Bytes tga = {0, 0,  2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2,  0,  2,
                     0, 24, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Bytes top_first = {255, 9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4};
  for (const char* line : {"game.exe", "game.exe -expandtga"}) {
    PlantString(kCommandLine, line);
    const uint32_t texture = FromMemory(tga);
    ASSERT_NE(texture, 0u) << line;
    EXPECT_EQ(LevelRows(texture, 0, 8, 2), top_first) << line;
    EXPECT_EQ(gfx::Release(texture), 0u);
  }
}

TEST_F(TextureFilesTest, RefusedFilesCreateNothing) {
  Bytes truncated = tavo::test::DdsHeader(8, 8, "DXT1");
  tavo::test::AppendCounting(truncated, 31);
  Bytes dxt3 = tavo::test::DdsHeader(4, 4, "DXT3");
  tavo::test::AppendCounting(dxt3, 16);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"truncated DDS", truncated},
      {"DXT3", dxt3},
      {"not an image", Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
      {"three bytes", Bytes{0, 0, 2}},
      {"TGA of width 0", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 32, 8, 1, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FromMemory(c.file), 0u) << c.name;
    EXPECT_EQ(status_, kInvalidCall) << c.name;
    EXPECT_EQ(ReadU32(out_), kUntouched) << c.name;
  }
  EXPECT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\missing.dds"), out_), kInvalidCall);
  EXPECT_EQ(gfx::CreateTextureFromFileInMemory(0, Block(truncated), 0xFFFFFFFF, out_),
            kInvalidCall);
  EXPECT_EQ(gfx::CreateTextureFromFileInMemory(0, 0, 16, out_), kInvalidCall);
  // No bytes (which the image readers would take as "to the end of the loaded block").
  EXPECT_EQ(gfx::CreateTextureFromFileInMemory(0, Block(truncated), 0, out_), kInvalidCall);
  EXPECT_EQ(ReadU32(out_), kUntouched);
}

TEST_F(TextureFilesTest, SavedSurfacesInEachFileFormat) {
  // 2 x 1 ARGB: 0x80102030, 0xFF405060 (blue, green, red, alpha in the DDS file).
  Bytes argb = tavo::test::DdsRgb32Header(2, 1, true);
  for (uint8_t b : {0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF})
    argb.push_back(b);
  const uint32_t texture = FromMemory(argb);
  ASSERT_NE(texture, 0u);
  const uint32_t surface = gfx::GetSurfaceLevel(texture, 0);

  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\s.bmp"), 0, surface, 0, 0), 0u);
  const Bytes bmp = {'B', 'M', 62, 0, 0, 0, 0,    0,    0,    0,    54,   0,    0,  0, 40, 0,
                     0,   0,   2,  0, 0, 0, 1,    0,    0,    0,    1,    0,    24, 0, 0,  0,
                     0,   0,   8,  0, 0, 0, 0x13, 0x0B, 0,    0,    0x13, 0x0B, 0,  0, 0,  0,
                     0,   0,   0,  0, 0, 0, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0,  0};
  EXPECT_EQ(ReadFile("s.bmp"), bmp);

  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\s.tga"), 2, surface, 0, 0), 0u);
  const Bytes tga = {0, 0, 0, 0,  0,    0,    0,    0,    0,    0,    0,    0,    2,
                     0, 1, 0, 32, 0x28, 0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF};
  Bytes tga_expected = tga;
  tga_expected[2] = 2;
  EXPECT_EQ(ReadFile("s.tga"), tga_expected);

  // DDS: the header the loader takes, and the texels as they came.
  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\s.dds"), 4, surface, 0, 0), 0u);
  const std::optional<Bytes> dds = ReadFile("s.dds");
  ASSERT_TRUE(dds.has_value());
  ASSERT_EQ(dds->size(), 136u);
  EXPECT_EQ(Bytes(dds->begin() + 128, dds->end()),
            (Bytes{0x30, 0x20, 0x10, 0x80, 0x60, 0x50, 0x40, 0xFF}));
  ASSERT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\s.dds"), out_), 0u);
  const uint32_t reloaded = ReadU32(out_);
  EXPECT_EQ(LevelRows(reloaded, 0, 8, 1), (Bytes{0x80, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}));
  EXPECT_EQ(gfx::Release(reloaded), 0u);

  // A rectangle of one texel.
  const uint32_t rect = Block(Bytes{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1});
  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\r.tga"), 2, surface, 0, rect), 0u);
  const std::optional<Bytes> one = ReadFile("r.tga");
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(Bytes(one->begin() + 18, one->end()), (Bytes{0x60, 0x50, 0x40, 0xFF}));

  // PNG through the game's writer, read back through its reader: the same texels, alpha kept.
  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\s.png"), 3, surface, 0, 0), 0u);
  ASSERT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\s.png"), out_), 0u);
  const uint32_t png = ReadU32(out_);
  EXPECT_EQ(LevelRows(png, 0, 8, 1), (Bytes{0x80, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}));
  EXPECT_EQ(gfx::Release(png), 0u);
  // JPEG: a file the JPEG reader takes back at the same size.
  ASSERT_EQ(gfx::SaveSurfaceToFile(Str("z:\\s.jpg"), 1, surface, 0, 0), 0u);
  const std::optional<Bytes> jpeg = ReadFile("s.jpg");
  ASSERT_TRUE(jpeg.has_value());
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  ASSERT_EQ(gfx::CreateTextureFromFile(0, Str("z:\\s.jpg"), out_), 0u);
  ExpectLevel(ReadU32(out_), 0, 0x18280086, 2, 1);
  EXPECT_EQ(gfx::Release(ReadU32(out_)), 0u);

  // Refused: an unknown code, a palette, a rectangle past the surface, no surface.
  const uint32_t wide = Block(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1});
  EXPECT_EQ(gfx::SaveSurfaceToFile(Str("z:\\n1"), 5, surface, 0, 0), kInvalidCall);
  EXPECT_EQ(gfx::SaveSurfaceToFile(Str("z:\\n3"), 0, surface, desc_, 0), kInvalidCall);
  EXPECT_EQ(gfx::SaveSurfaceToFile(Str("z:\\n4"), 3, surface, 0, wide), kInvalidCall);
  EXPECT_EQ(gfx::SaveSurfaceToFile(Str("z:\\n5"), 0, texture, 0, 0), kInvalidCall);
  for (const char* name : {"n1", "n3", "n4", "n5"}) {
    EXPECT_FALSE(ReadFile(name)) << name;
  }
  gfx::Release(surface);
  EXPECT_EQ(gfx::Release(texture), 0u);
}

}  // namespace
}  // namespace tavo::resource::image::test
