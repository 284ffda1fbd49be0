// The text drawing: the 16-bit pixel copy that moves pixel pairs, the glyph fallback (8 x 16
// glyphs, an 8-pixel step whether or not a glyph is drawn, glyphs that would leave the surface or
// read past the bitmap skipped), the font words, the lock of the frame's render target and the font image that becomes
// the glyph bitmap.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "engine/memory/memory_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/text/text_records.h"
#include "resource/image/image_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::geometry {
namespace {

constexpr uint32_t kSource = 0x38010000;
constexpr uint32_t kSurface = 0x38020000;  // a locked surface's pixels
constexpr uint32_t kText = 0x38030000;
constexpr uint32_t kBitmap = 0x38040000;   // the glyph bitmap
constexpr uint32_t kBitmapPitch = 64;
constexpr uint32_t kBitmapLines = 32;
constexpr uint32_t kCells = 0x38050000;

class TextTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    for (uint32_t i = 0; i < sizeof(TextDrawingGlobals); i += 4)
      PlantU32(kTextDrawingGlobals.address() + i, 0);
    for (uint32_t c = 0; c < kGlyphCount; ++c)
      PlantGlyph(c, 0, -1);
  }

  void PlantGlyph(uint32_t c, uint16_t column, int16_t row) {
    const uint32_t at = kTextDrawingGlobals.address() + offsetof(TextDrawingGlobals, glyph_table);
    PlantU16(at + 4 * c, column);
    PlantU16(at + 4 * c + 2, static_cast<uint16_t>(row));
  }

  // A surface of width x height 16-bit pixels at kSurface filled with 0x1111, and a glyph bitmap
  // whose pixel at (column, line) is 0x8000 | line << 8 | column.
  void PlantSurfaceAndBitmap(uint32_t width, uint32_t height) {
    surface_width_ = width;
    for (uint32_t i = 0; i < (width * height + 128) * 2; i += 2)
      PlantU16(kSurface - 128 + i, 0x1111);
    for (uint32_t line = 0; line < kBitmapLines + 16; ++line)
      for (uint32_t column = 0; column < kBitmapPitch / 2; ++column)
        PlantU16(kBitmap + line * kBitmapPitch + 2 * column,
                 static_cast<uint16_t>(0x8000 | line << 8 | column));
    kTextDrawingGlobals->glyph_bitmap = kBitmap;
    kTextDrawingGlobals->glyph_bitmap_pitch = kBitmapPitch;
    kTextDrawingGlobals->glyph_bitmap_height = kBitmapLines;
  }

  uint16_t Pixel(uint32_t x, uint32_t y) const {
    return ReadU16(kSurface + 2 * (y * surface_width_ + x));
  }

  void Blit(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height) {
    PlantString(kText, text);
    BlitTextGlyphs(kText, x, y, kSurface, static_cast<int32_t>(surface_width_ * 2), width,
                   height);
  }

  uint32_t surface_width_ = 0;
};

TEST_F(TextTest, PixelsMoveInPairs) {
  struct Case {
    int32_t x, width;
    uint32_t first, last;  // the columns written, inclusive
  };
  // x 5 and width 3: one word a row, on columns 4 and 5; an even start with an odd width drops
  // the last pixel; a width of 1 copies nothing.
  const Case cases[] = {{5, 3, 4, 5}, {4, 4, 4, 7}, {2, 5, 2, 5}, {6, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 100 + c.width);
    for (uint32_t i = 0; i < 64; ++i) {
      PlantU16(kSurface + 2 * i, 0x1111);
      PlantU16(kSource + 2 * i, static_cast<uint16_t>(0xA000 + i));
    }
    // Two rows of 16 pixels (32 bytes), the source's rows 40 bytes apart (pitch 42 rounds down).
    BlitPixels16(c.x, 0, c.width, 2, kSource, 42, kSurface, 32);
    for (uint32_t row = 0; row < 2; ++row) {
      for (uint32_t col = 0; col < 16; ++col) {
        const uint16_t got = ReadU16(kSurface + 32 * row + 2 * col);
        const bool written = col >= c.first && col <= c.last;
        const uint16_t want =
            written ? static_cast<uint16_t>(0xA000 + 20 * row + (col - c.first)) : 0x1111;
        EXPECT_EQ(got, want) << row << "," << col;
      }
    }
  }
  PlantU16(kSurface, 0x1111);
  BlitPixels16(0, 0, 8, 0, kSource, 16, kSurface, 32);   // no rows
  BlitPixels16(0, 0, 8, -3, kSource, 16, kSurface, 32);
  // A negative width is a row of no bytes, not one of nearly 4 GB.
  BlitPixels16(0, 0, -2, 2, kSource, 16, kSurface, 32);
  BlitPixels16(0, 0, -0x7FFFFFFF, 2, kSource, 16, kSurface, 32);
  EXPECT_EQ(ReadU16(kSurface), 0x1111u);
  EXPECT_EQ(ReadU16(kSurface + 32), 0x1111u);
}

TEST_F(TextTest, GlyphsAreCopiedEightPixelsApart) {
  PlantSurfaceAndBitmap(64, 40);
  PlantGlyph('A', 0, 0);    // bitmap columns 0..7, lines 0..15
  PlantGlyph('B', 16, 16);  // byte 16: columns 8..15, lines 16..31
  Blit("AB", 10, 3, 64, 40);
  for (uint32_t y = 0; y < 40; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      uint16_t want = 0x1111;
      if (y >= 3 && y < 19 && x >= 10 && x < 18) want = 0x8000 | (y - 3) << 8 | (x - 10);
      if (y >= 3 && y < 19 && x >= 18 && x < 26) want = 0x8000 | (y - 3 + 16) << 8 | (x - 18 + 8);
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(TextTest, MissingGlyphsLeaveAGapAndTheRestKeepTheirPlaces) {
  PlantSurfaceAndBitmap(64, 20);
  PlantGlyph('A', 0, 0);
  Blit("A\xC8" "A" "?A", 0, 0, 64, 20);  // code 200 and a character without a glyph
  for (uint32_t x = 0; x < 40; ++x) {
    const bool drawn = x < 8 || (x >= 16 && x < 24) || (x >= 32 && x < 40);
    EXPECT_EQ(Pixel(x, 5) != 0x1111, drawn) << x;
  }
  PlantString(kText, "");
  BlitTextGlyphs(kText, 0, 0, kSurface, 128, 64, 20);
  kTextDrawingGlobals->glyph_bitmap = 0;  // no bitmap: nothing
  Blit("AAAA", 0, 0, 64, 20);
  EXPECT_EQ(Pixel(0, 0), 0x8000u);
}

TEST_F(TextTest, GlyphsThatWouldLeaveTheSurfaceAreSkipped) {
  // A 32 x 20 surface between two canaries: a glyph past the right edge, below the bottom, left of
  // 0 or above 0 would write outside it or run on into the next row.
  struct Case {
    const char* what;
    int32_t x, y;
    std::vector<uint32_t> drawn_columns;  // first columns of the glyphs drawn
  };
  const Case cases[] = {
      {"inside", 0, 0, {0, 8, 16, 24}},
      {"the right edge", 8, 0, {8, 16, 24}},
      {"an odd start rounds down", 9, 0, {8, 16, 24}},
      {"left of the surface", -8, 0, {0, 8, 16, 24}},
      {"below", 0, 5, {}},
      {"above", 0, -1, {}},
      {"far right", 0x7FFFFFF0, 0, {}},
      {"the far left", INT32_MIN, 0, {}},
      {"far below", 0, INT32_MAX - 4, {}},
      {"far above", 0, INT32_MIN, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantSurfaceAndBitmap(32, 20);
    PlantGlyph('A', 0, 0);
    Blit("AAAAA", c.x, c.y, 32, 20);
    for (uint32_t i = 32 * 20; i < 32 * 20 + 64; ++i)
      ASSERT_EQ(ReadU16(kSurface + 2 * i), 0x1111u) << "past the surface " << i;
    for (uint32_t i = 2; i <= 128; i += 2)
      ASSERT_EQ(ReadU16(kSurface - i), 0x1111u) << "before the surface " << i;
    for (uint32_t start = 0; start < 32; start += 8) {
      bool drawn = false;
      for (const uint32_t d : c.drawn_columns)
        drawn = drawn || d == start;
      // Rows 0 and 1: a glyph past the right edge would run on into the next row.
      EXPECT_EQ(Pixel(start, 0) != 0x1111, drawn) << start;
      EXPECT_EQ(Pixel(start, 1) != 0x1111, drawn) << start;
      if (drawn) { EXPECT_EQ(Pixel(start, 1), 0x8100u) << start; }
    }
  }
}

TEST_F(TextTest, ATextWithoutItsZeroIsReadToTheLengthBound) {
  // kMaxTextLength + 100 glyph characters and no zero: the pen starts so that characters
  // kMaxTextLength - 4 to kMaxTextLength - 1 land on columns 0 to 31 of a 64-pixel surface; the
  // characters after the bound, which would land on 32 to 63, are not read.
  PlantSurfaceAndBitmap(64, 20);
  PlantGlyph('A', 0, 0);
  const uint32_t length = static_cast<uint32_t>(kMaxTextLength) + 100;
  for (uint32_t i = 0; i < length; ++i)
    PlantU8(kText + i, 'A');
  const auto start = -8 * (static_cast<int32_t>(kMaxTextLength) - 4);
  BlitTextGlyphs(kText, start, 0, kSurface, 128, 64, 20);
  for (uint32_t x = 0; x < 64; x += 8)
    EXPECT_EQ(Pixel(x, 0) != 0x1111, x < 32) << x;
}

TEST_F(TextTest, GlyphEntriesOutsideTheBitmapsRowsAreNotDrawn) {
  // Only -1 marks a missing glyph, but no negative row names a line of the bitmap; a glyph's 16
  // bytes must lie inside one row of it (64 bytes here).
  PlantSurfaceAndBitmap(64, 20);
  PlantGlyph('A', 0, -2);
  PlantGlyph('B', 0xFFFF, INT16_MIN);
  PlantGlyph('C', 2, 0);
  PlantGlyph('D', 48, 0);  // the row's last 8 pixels
  PlantGlyph('E', 50, 0);
  PlantGlyph('F', 0xFFFF, 0);
  Blit("ABCDEF", 0, 0, 64, 20);
  EXPECT_EQ(Pixel(0, 0), 0x1111u);
  EXPECT_EQ(Pixel(8, 0), 0x1111u);
  EXPECT_EQ(Pixel(16, 0), 0x8001u);  // byte 2: bitmap column 1
  EXPECT_EQ(Pixel(24, 0), 0x8018u);  // byte 48: column 24
  EXPECT_EQ(Pixel(31, 15), 0x8F1Fu);
  EXPECT_EQ(Pixel(32, 0), 0x1111u);
  EXPECT_EQ(Pixel(40, 0), 0x1111u);
}

TEST_F(TextTest, GlyphLinesPastTheBitmapsHeightAreNotRead) {
  // A bitmap of 32 lines (the lines planted after it stand for the memory that follows): a glyph
  // from line 16 ends on its last line; one from line 17 would read line 32, past it.
  struct Case {
    uint32_t height;
    int16_t row;
    bool drawn;
  };
  const Case cases[] = {{32, 16, true}, {32, 17, false}, {32, 31, false},
                        {17, 1, true},  {17, 2, false},  {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height * 100000 + static_cast<uint32_t>(c.row));
    PlantSurfaceAndBitmap(64, 20);
    kTextDrawingGlobals->glyph_bitmap_height = c.height;
    PlantGlyph('A', 0, c.row);
    Blit("A", 0, 0, 64, 20);
    EXPECT_EQ(Pixel(0, 15) != 0x1111, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(Pixel(0, 15), 0x8000 | (c.row + 15) << 8);
    }
  }
}

TEST_F(TextTest, TheFontWords) {
  // The text drawing's font words are the font material's: its availability word, and the
  // material and texture words of the image.
  SetDebugTextMode(7);
  EXPECT_EQ(IsFontAvailable(), 7u);
  EXPECT_EQ(ReadU32(0x82CDF610), 7u);
  PlantU32(0x82CDF610, 1);
  EXPECT_EQ(IsFontAvailable(), 1u);
  SetDebugTextMode(7);
  // Clearing them takes the texture word and the word that follows it; the material word before
  // them keeps its value.
  PlantU32(0x82AABB58, 0x82600100);  // the material
  PlantU32(0x82AABB5C, 0x82600000);  // the texture
  PlantU32(0x82AABB60, 0x82600300);
  PlantU32(0x82AABB64, 0x82600400);
  kTextDrawingGlobals->glyph_bitmap = 0x82600200;
  ClearDebugFontWords();
  EXPECT_EQ(ReadU32(0x82AABB5C), 0u);
  EXPECT_EQ(ReadU32(0x82AABB60), 0u);
  EXPECT_EQ(ReadU32(0x82AABB58), 0x82600100u);
  EXPECT_EQ(ReadU32(0x82AABB64), 0x82600400u);
  PlantU32(0x82AABB58, 0);
  PlantU32(0x82AABB64, 0);
  EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap}, 0x82600200u);
  EXPECT_EQ(IsFontAvailable(), 7u);
}

TEST_F(TextTest, TheTextSurfaceIsTheFramesRenderTarget) {
  const uint32_t device = CreateDevice(320, 240);
  ASSERT_EQ(vdk::graphics::GetBackBuffer(device, 0, 0, kOut), 0u);
  const uint32_t back_buffer = ReadU32(kOut);
  core::kRenderDeviceGlobals->frame_render_target_surface = back_buffer;
  PlantU32(kCells, 0xEEEEEEEE);
  PlantU32(kCells + 4, 0xEEEEEEEE);
  EXPECT_EQ(LockTextSurface(kCells, kCells + 4), 1u);
  EXPECT_NE(ReadU32(kCells), 0u);
  EXPECT_EQ(ReadU32(kCells + 4), 320u * 4);
  EXPECT_EQ(UnlockTextSurface(), 1u);
  // No surface: the lock is refused and the words say so; the answer is still 1.
  core::kRenderDeviceGlobals->frame_render_target_surface = 0;
  EXPECT_EQ(LockTextSurface(kCells, kCells + 4), 1u);
  EXPECT_EQ(ReadU32(kCells), 0u);
  // The fallback through a surface that will not lock, and the font path without its material,
  // draw nothing and leave the globals as they were.
  PlantSurfaceAndBitmap(32, 20);
  PlantGlyph('A', 0, 0);
  PlantString(kText, "AAAA");
  DrawText(kText, 0, 0);
  SetDebugTextMode(1);
  *kFontTexture = 0x82600000;
  core::kRenderDeviceGlobals->frame_render_target_surface = back_buffer;
  DrawText(kText, 0, 0);
  EXPECT_EQ(Pixel(0, 0), 0x1111u);
  EXPECT_EQ(uint32_t{*kFontTexture}, 0x82600000u);
  // The back buffer's reference given back, so the device's release takes its lock rows too.
  vdk::graphics::Release(back_buffer);
}

TEST_F(TextTest, DrawTextKeepsTheGlyphsInsideTheFramesRenderTarget) {
  // A 320 x 240 render target: the last glyph that fits starts at (312, 224); one more pixel to
  // the right or down and the glyph would leave the surface, so it is skipped. Each lock starts
  // from the target's (blank) pixels, and the read-only lock's pixels stay readable after it.
  const uint32_t device = CreateDevice(320, 240);
  ASSERT_EQ(vdk::graphics::GetBackBuffer(device, 0, 0, kOut), 0u);
  const uint32_t back_buffer = ReadU32(kOut);
  core::kRenderDeviceGlobals->frame_render_target_surface = back_buffer;
  ASSERT_EQ(LockTextSurface(kCells, kCells + 4), 1u);
  const uint32_t bits = ReadU32(kCells);
  const uint32_t pitch = ReadU32(kCells + 4);
  UnlockTextSurface();
  ASSERT_NE(bits, 0u);
  ASSERT_GE(pitch, 320u * 2);
  PlantSurfaceAndBitmap(8, 1);
  PlantGlyph('A', 0, 0);
  PlantString(kText, "A");
  const auto pixel = [&](uint32_t x, uint32_t y) { return ReadU16(bits + y * pitch + 2 * x); };
  struct Case {
    const char* what;
    int32_t x, y;
    uint32_t left, top;  // the glyph's first pixel
    bool drawn;
  };
  const Case cases[] = {
      {"an odd start inside", 313, 200, 312, 200, true},
      {"the last place", 312, 224, 312, 224, true},
      {"one line too low", 296, 225, 296, 225, false},
      {"two pixels too far right", 314, 200, 314, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawText(kText, c.x, c.y);
    for (uint32_t y = c.top; y < c.top + 16 && y < 240; ++y) {
      for (uint32_t x = c.left; x < c.left + 8; ++x) {
        const uint16_t want = c.drawn ? 0x8000 | (y - c.top) << 8 | (x - c.left) : 0;
        ASSERT_EQ(pixel(x, y), want) << x << "," << y;
      }
    }
  }
  vdk::graphics::Release(back_buffer);
}

TEST_F(TextTest, TheFontImageBecomesTheGlyphBitmap) {
  struct Case {
    uint8_t channels;
    std::vector<uint16_t> expected;  // the bitmap's pixels, empty when nothing is made
  };
  // Pixels (r, g, b): (0xFF, 0xFF, 0xFF), (0x08, 0x04, 0xF8), (0x10, 0xFF, 0x07):
  // (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3), the lowest green bit 0.
  const Case cases[] = {
      {3, {0xFFDF, 0x081F, 0x17C0}},
      {4, {0, 0, 0}},  // another channel count: a zero bitmap of the right size
      {0, {}},         // not loaded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    kTextDrawingGlobals->glyph_bitmap = 0x12345678;
    kTextDrawingGlobals->glyph_bitmap_pitch = 0x9ABC;
    kTextDrawingGlobals->glyph_bitmap_height = 0xDEF0;
    std::vector<uint32_t> allocations;
    int frees = 0;
    RegisterDouble(resource::image::kLoadImageFile,
                   [&](uint32_t, uint32_t name, resource::image::ImagePtr image) {
                     EXPECT_FALSE(ReadString(name).empty());
                     PlantU32(image.address(), kSource);
                     PlantU8(image.address() + 9, c.channels);
                     PlantU32(image.address() + 12, 3);
                     PlantU32(image.address() + 16, 1);
                   });
    const uint8_t rgb[] = {0xFF, 0xFF, 0xFF, 0x08, 0x04, 0xF8, 0x10, 0xFF, 0x07};
    PlantBytes(kSource, rgb);
    RegisterDouble(engine::memory::kEngineAlloc, [&](uint32_t size, uint32_t second) {
      allocations.push_back(size);
      EXPECT_EQ(second, 0u);
      for (uint32_t i = 0; i < size; ++i)
        PlantU8(kBitmap + i, 0);
      return kBitmap;
    });
    RegisterDouble(resource::image::kFreeImage, [&](resource::image::ImagePtr) { ++frees; });
    LoadDebugFontImage();
    if (c.expected.empty()) {
      EXPECT_TRUE(allocations.empty());
      EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap}, 0x12345678u);
      EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap_pitch}, 0x9ABCu);
      EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap_height}, 0xDEF0u);
      continue;
    }
    EXPECT_EQ(allocations, std::vector<uint32_t>{6});
    EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap}, kBitmap);
    EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap_pitch}, 6u);
    EXPECT_EQ(uint32_t{kTextDrawingGlobals->glyph_bitmap_height}, 1u);
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(ReadU16(kBitmap + 2 * static_cast<uint32_t>(i)), c.expected[i]) << i;
    EXPECT_EQ(frees, 1);
  }
}

}  // namespace
}  // namespace tavo::render::geometry
