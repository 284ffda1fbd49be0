// The helper library's texture loaders with the game's image readers installed: DDS files keep
// their blocks and levels; TGA, BMP, PNG and JPEG files become 32-bit ARGB textures top row first
// (palettes, grey, 16-bit and CMYK texels expanded), from memory and from files; refused files
// create nothing and leave the out word alone.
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

  // Texel rows of a file of width x height, ARGB words as the texture holds them.
  void ExpectTexels(const Bytes& file, uint32_t width, uint32_t height,
                    const std::vector<uint32_t>& argb, const char* name) {
    const uint32_t texture = FromMemory(file);
    ASSERT_NE(texture, 0u) << name;
    Bytes expected;
    for (const uint32_t c : argb) {
      for (int shift = 24; shift >= 0; shift -= 8)
        expected.push_back(static_cast<uint8_t>(c >> shift));
    }
    EXPECT_EQ(LevelRows(texture, 0, 4 * width, height), expected) << name;
    EXPECT_EQ(gfx::Release(texture), 0u);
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
  PngPlan grey_alpha = rgba;
  grey_alpha.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  grey_alpha.rows = {0x10, 0x80, 0xFF, 0x00};
  PngPlan grey = rgba;
  grey.colour_type = PNG_COLOR_TYPE_GRAY;
  grey.rows = {0x10, 0x7F};
  const struct {
    const char* name;
    PngPlan plan;
    Bytes texels;
  } cases[] = {
      {"rgba", rgba, {0x80, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}},
      {"rgb", rgb, {0xFF, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60}},
      {"grey and alpha", grey_alpha, {0x80, 0x10, 0x10, 0x10, 0x00, 0xFF, 0xFF, 0xFF}},
      {"grey", grey, {0xFF, 0x10, 0x10, 0x10, 0xFF, 0x7F, 0x7F, 0x7F}},
  };
  for (const auto& c : cases) {
    const uint32_t texture = FromMemory(MakePng(c.plan));
    ASSERT_NE(texture, 0u) << c.name;
    EXPECT_EQ(LevelRows(texture, 0, 8, 1), c.texels) << c.name;
    EXPECT_EQ(gfx::Release(texture), 0u);
  }
}

TEST_F(TextureFilesTest, TgaPalettesSixteenBitTexelsAndTheOrigin) {
  // 4 x 2 colour-mapped: four 24-bit entries (blue, green, red) red, green, blue and (10, 20, 30);
  // the bottom row indexes 0 1 2 3, the top row 3 2 1 0.
  Bytes mapped = {0, 1, 1, 0, 0, 4, 0, 24, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0};
  for (uint8_t b : {0, 0, 255, 0, 255, 0, 255, 0, 0, 10, 20, 30})
    mapped.push_back(b);
  for (uint8_t b : {0, 1, 2, 3, 3, 2, 1, 0})
    mapped.push_back(b);
  ExpectTexels(mapped, 4, 2,
               {0xFF1E140A, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                0xFF1E140A},
               "colour-mapped");

  // 2 x 2 of 16 bits, little-endian words of alpha bit 15 and 5-bit red, green, blue: bottom row
  // opaque red (0xFC00), clear green (0x03E0); top row opaque blue (0x801F), opaque
  // (16, 8, 1) (0xC101). With an attribute bit in the descriptor alpha is bit 15; without one
  // every texel is opaque.
  Bytes words = {0, 0, 2, 0,  0, 0,    0,    0,    0,    0,    0,    0,    2,
                 0, 2, 0, 16, 1, 0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80, 0x01, 0xC1};
  // 5-bit channels to the nearest 8-bit value: 16 -> 132, 8 -> 66, 1 -> 8.
  ExpectTexels(words, 2, 2, {0xFF0000FF, 0xFF844208, 0xFFFF0000, 0x0000FF00}, "1555");
  words[17] = 0;
  ExpectTexels(words, 2, 2, {0xFF0000FF, 0xFF844208, 0xFFFF0000, 0xFF00FF00}, "555");

  // 2 x 1 rows of 32 bits, first row in the file (1, 2, 3, 4) (5, 6, 7, 8), second (9 .. 16):
  // bit 5 of the descriptor puts the first row on top, whatever the alpha bits.
  const struct {
    uint8_t descriptor;
    bool first_on_top;
  } origins[] = {{0x00, false}, {0x08, false}, {0x20, true}, {0x28, true}};
  for (const auto& o : origins) {
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0,  0,  0,  2,  0,  2,  0, 32, o.descriptor,
                       1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint32_t> first = {0x04030201, 0x08070605};
    const std::vector<uint32_t> second = {0x0C0B0A09, 0x100F0E0D};
    std::vector<uint32_t> rows = o.first_on_top ? first : second;
    const std::vector<uint32_t>& lower = o.first_on_top ? second : first;
    rows.insert(rows.end(), lower.begin(), lower.end());
    ExpectTexels(tga, 2, 2, rows, "origin");
  }
}

TEST_F(TextureFilesTest, CmykJpegFilesApplyTheirBlack) {
  // 16 x 8: two flat blocks of (cyan, magenta, yellow, black) samples, left (200, 100, 50, 128),
  // right (255, 0, 128, 255).
  JpegPlan plan;
  plan.components = 4;
  plan.quality = 100;
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const Bytes texel = x < 8 ? Bytes{200, 100, 50, 128} : Bytes{255, 0, 128, 255};
      plan.pixels.insert(plan.pixels.end(), texel.begin(), texel.end());
    }
  }
  // With the Adobe segment the samples are 255 - ink: red = cyan x black / 255, to the nearest
  // (200 x 128 / 255 = 100.4, 100 x 128 / 255 = 50.2, 50 x 128 / 255 = 25.1); without it they are
  // the ink: red = (255 - cyan) x (255 - black) / 255 (55 x 127 / 255 = 27.4, 155 x 127 / 255 =
  // 77.2, 205 x 127 / 255 = 102.1; the right block is all ink).
  const struct {
    bool adobe;
    uint32_t left, right;
  } cases[] = {{true, 0xFF643219, 0xFFFF0080}, {false, 0xFF1B4D66, 0xFF000000}};
  for (const auto& c : cases) {
    plan.adobe = c.adobe;
    const Bytes file = MakeJpeg(plan);
    ASSERT_EQ(DecodeJpegOnHost(file), plan.pixels);  // flat blocks come back exactly
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 16 * 8; ++i)
      texels.push_back(i % 16 < 8 ? c.left : c.right);
    ExpectTexels(file, 16, 8, texels, c.adobe ? "adobe" : "plain");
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
