// Surface loads: format conversion, point and linear scaling, the colour key, DXT blocks written
// whole and in part, tiled sources and destinations, and refused loads that write nothing.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>

#include "graphics_fixture.h"

namespace {

namespace gfx = vdk::graphics;

constexpr uint32_t kInvalidCall = 0x80070057;
constexpr uint32_t kArgbLinear = 0x18280086;
constexpr uint32_t kXrgbLinear = 0x28280086;
constexpr uint32_t kXrgbTiled = 0x28280186;
constexpr uint32_t k565Linear = 0x28280044;
constexpr uint32_t kDxt1Linear = 0x1A200052;
constexpr uint32_t kDxt1Tiled = 0x1A200152;
constexpr uint32_t kDxt5Linear = 0x1A200054;

class SurfaceLoadTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kSource = 0x82600000;
  static constexpr uint32_t kSourceRect = 0x82680000;
  static constexpr uint32_t kDestRect = 0x82680010;
  static constexpr uint32_t kLocked = 0x82680020;

  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 16, .checking = true}));
  }
  void TearDown() override {
    for (uint32_t surface : surfaces_)
      gfx::Release(surface);
    for (uint32_t texture : textures_)
      EXPECT_EQ(gfx::Release(texture), 0u);
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  // Level 0 of a new one-level texture.
  uint32_t Surface(uint32_t width, uint32_t height, uint32_t format) {
    const uint32_t texture = gfx::CreateTexture(width, height, 1, 1, 0, format, 0, 3);
    EXPECT_NE(texture, 0u);
    textures_.push_back(texture);
    const uint32_t surface = gfx::GetSurfaceLevel(texture, 0);
    surfaces_.push_back(surface);
    return surface;
  }
  // The level's memory through a lock: pitch at +0 of the record, bits at +4.
  std::pair<uint32_t, uint32_t> Memory(uint32_t surface) {
    EXPECT_EQ(gfx::LockSurfaceRect(surface, kLocked, 0, 0), 0u);
    gfx::UnlockSurfaceRect(surface);
    return {ReadU32(kLocked + 4), ReadU32(kLocked)};
  }
  // 32-bit texel (x, y) of a linear 32-bit surface.
  uint32_t Texel32(uint32_t surface, uint32_t x, uint32_t y) {
    const auto [bits, pitch] = Memory(surface);
    return ReadU32(bits + y * pitch + 4 * x);
  }
  void PlantRect(uint32_t address, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PlantU32(address, static_cast<uint32_t>(left));
    PlantU32(address + 4, static_cast<uint32_t>(top));
    PlantU32(address + 8, static_cast<uint32_t>(right));
    PlantU32(address + 12, static_cast<uint32_t>(bottom));
  }
  // A width x height linear 32-bit source at kSource, rows width * 4 bytes apart.
  void PlantSource(uint32_t width, const std::vector<uint32_t>& texels) {
    for (size_t i = 0; i < texels.size(); ++i)
      PlantU32(kSource + 4 * i, texels[i]);
    PlantRect(kSourceRect, 0, 0, static_cast<int32_t>(width),
              static_cast<int32_t>(texels.size() / width));
  }
  uint32_t Load(uint32_t dest, uint32_t dest_rect, uint32_t format, uint32_t width, uint32_t filter,
                uint32_t key = 0) {
    return gfx::LoadSurfaceFromMemory(dest, 0, dest_rect, kSource, format, width * 4, 0,
                                      kSourceRect, 0, 0, 0, filter, key);
  }

  std::vector<uint32_t> textures_, surfaces_;
};

TEST_F(SurfaceLoadTest, FormatConversions) {
  PlantSource(2, {0x00112233, 0x80FF0000, 0x0000FF00, 0x000000FF});
  const uint32_t argb = Surface(2, 2, kArgbLinear);
  ASSERT_EQ(Load(argb, 0, kXrgbLinear, 2, gfx::load_filter::kPoint), 0u);
  EXPECT_EQ(Texel32(argb, 0, 0), 0xFF112233u);  // XRGB's fourth byte reads as opaque
  EXPECT_EQ(Texel32(argb, 1, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel32(argb, 1, 1), 0xFF0000FFu);

  PlantSource(2, {0x80FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF});
  const uint32_t rgb565 = Surface(2, 2, k565Linear);
  ASSERT_EQ(Load(rgb565, 0, kArgbLinear, 2, gfx::load_filter::kPoint), 0u);
  const auto [bits, pitch] = Memory(rgb565);
  EXPECT_EQ(ReadU16(bits), 0xF800u);
  EXPECT_EQ(ReadU16(bits + 2), 0x07E0u);
  EXPECT_EQ(ReadU16(bits + pitch), 0x001Fu);
  EXPECT_EQ(ReadU16(bits + pitch + 2), 0xFFFFu);
}

TEST_F(SurfaceLoadTest, PointAndLinearScaling) {
  PlantSource(2, {0xFF000000, 0xFFFFFFFF});
  const uint32_t point = Surface(4, 2, kArgbLinear);
  ASSERT_EQ(Load(point, 0, kArgbLinear, 2, gfx::load_filter::kPoint), 0u);
  for (uint32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(Texel32(point, 0, y), 0xFF000000u);
    EXPECT_EQ(Texel32(point, 1, y), 0xFF000000u);
    EXPECT_EQ(Texel32(point, 2, y), 0xFFFFFFFFu);
    EXPECT_EQ(Texel32(point, 3, y), 0xFFFFFFFFu);
  }
  // Linear: centres at -0.25, 0.25, 0.75, 1.25 of the source: 0, 1/4, 3/4, 1 of the way.
  const uint32_t linear = Surface(4, 1, kArgbLinear);
  ASSERT_EQ(Load(linear, 0, kArgbLinear, 2, gfx::load_filter::kLinear), 0u);
  EXPECT_EQ(Texel32(linear, 0, 0), 0xFF000000u);
  EXPECT_EQ(Texel32(linear, 1, 0), 0xFF404040u);
  EXPECT_EQ(Texel32(linear, 2, 0), 0xFFBFBFBFu);
  EXPECT_EQ(Texel32(linear, 3, 0), 0xFFFFFFFFu);
  // Into a rectangle of the destination only; the default filter is linear.
  const uint32_t part = Surface(4, 1, kArgbLinear);
  PlantRect(kDestRect, 1, 0, 3, 1);
  ASSERT_EQ(Load(part, kDestRect, kArgbLinear, 2, gfx::load_filter::kDefault), 0u);
  EXPECT_EQ(Texel32(part, 0, 0), 0u);
  EXPECT_EQ(Texel32(part, 1, 0), 0xFF000000u);
  EXPECT_EQ(Texel32(part, 2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Texel32(part, 3, 0), 0u);
}

TEST_F(SurfaceLoadTest, ColourKeyMakesTransparentBlack) {
  PlantSource(2, {0xFF000000, 0xFF102030});
  const uint32_t dest = Surface(2, 1, kArgbLinear);
  ASSERT_EQ(Load(dest, 0, kArgbLinear, 2, gfx::load_filter::kPoint, 0xFF000000), 0u);
  EXPECT_EQ(Texel32(dest, 0, 0), 0u);
  EXPECT_EQ(Texel32(dest, 1, 0), 0xFF102030u);
}

TEST_F(SurfaceLoadTest, DxtBlocks) {
  // A solid red 4 x 4: both end points 0xF800, every index 0, words big-endian.
  PlantSource(4, std::vector<uint32_t>(16, 0xFFFF0000));
  const uint32_t dxt1 = Surface(4, 4, kDxt1Linear);
  ASSERT_EQ(Load(dxt1, 0, kArgbLinear, 4, gfx::load_filter::kPoint), 0u);
  const uint32_t bits = Memory(dxt1).first;
  EXPECT_EQ(ReadBytes(bits, 8), (std::vector<uint8_t>{0xF8, 0, 0xF8, 0, 0, 0, 0, 0}));

  // Green into the top-left 2 x 2: the block keeps its red texels elsewhere. End points: green
  // (luminance highest) 0x07E0 and red 0xF800; four colours need c0 > c1, so c0 = red.
  PlantSource(2, std::vector<uint32_t>(4, 0xFF00FF00));
  PlantRect(kDestRect, 0, 0, 2, 2);
  ASSERT_EQ(Load(dxt1, kDestRect, kArgbLinear, 2, gfx::load_filter::kPoint), 0u);
  // Indices, texel 0 in the low bits: texels 0, 1, 4, 5 green (index 1), the rest red (0):
  // 0b0000'0000'0000'0000'0000'0101'0000'0101 = 0x00000505, as two big-endian halves.
  EXPECT_EQ(ReadBytes(bits, 8), (std::vector<uint8_t>{0xF8, 0, 0x07, 0xE0, 0x05, 0x05, 0, 0}));

  // A transparent texel: the three-colour palette (c0 <= c1) with index 3 for it.
  std::vector<uint32_t> cut(16, 0xFFFFFFFF);
  cut[15] = 0x00000000;
  PlantSource(4, cut);
  ASSERT_EQ(Load(dxt1, 0, kArgbLinear, 4, gfx::load_filter::kPoint), 0u);
  EXPECT_EQ(ReadBytes(bits, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xC0, 0}));

  // DXT5: alpha end points 0xFF and 0x00 (eight values), texel 0 transparent (index 1).
  std::vector<uint32_t> faded(16, 0xFF0000FF);
  faded[0] = 0x000000FF;
  PlantSource(4, faded);
  const uint32_t dxt5 = Surface(4, 4, kDxt5Linear);
  ASSERT_EQ(Load(dxt5, 0, kArgbLinear, 4, gfx::load_filter::kPoint), 0u);
  EXPECT_EQ(
      ReadBytes(Memory(dxt5).first, 16),
      (std::vector<uint8_t>{0x00, 0xFF, 0, 0x01, 0, 0, 0, 0, 0x00, 0x1F, 0x00, 0x1F, 0, 0, 0, 0}));

  // Back out of the blocks into 32-bit colour.
  const uint32_t back = Surface(4, 4, kArgbLinear);
  ASSERT_EQ(gfx::LoadSurfaceFromSurface(back, 0, 0, dxt5, 0, 0, gfx::load_filter::kPoint, 0), 0u);
  EXPECT_EQ(Texel32(back, 0, 0), 0x000000FFu);
  EXPECT_EQ(Texel32(back, 3, 3), 0xFF0000FFu);
}

TEST_F(SurfaceLoadTest, TiledSourceScaledIntoTiledBlocks) {
  // A 16 x 16 tiled XRGB surface of four solid quadrants, halved into a tiled DXT1 8 x 8.
  const uint32_t source = Surface(16, 16, kXrgbTiled);
  const uint32_t colours[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  std::vector<uint32_t> texels(16 * 16);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x)
      texels[y * 16 + x] = colours[(y / 8) * 2 + x / 8];
  }
  PlantSource(16, texels);
  ASSERT_EQ(Load(source, 0, kXrgbLinear, 16, gfx::load_filter::kPoint), 0u);
  const uint32_t dest = Surface(8, 8, kDxt1Tiled);
  ASSERT_EQ(gfx::LoadSurfaceFromSurface(dest, 0, 0, source, 0, 0, gfx::load_filter::kLinear, 0),
            0u);
  // Block (0, 0) lies first in any tiled order: solid red.
  EXPECT_EQ(ReadBytes(Memory(dest).first, 8), (std::vector<uint8_t>{0xF8, 0, 0xF8, 0, 0, 0, 0, 0}));
  const uint32_t back = Surface(8, 8, kArgbLinear);
  ASSERT_EQ(gfx::LoadSurfaceFromSurface(back, 0, 0, dest, 0, 0, gfx::load_filter::kPoint, 0), 0u);
  EXPECT_EQ(Texel32(back, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel32(back, 7, 0), 0xFF00FF00u);
  EXPECT_EQ(Texel32(back, 0, 7), 0xFF0000FFu);
  EXPECT_EQ(Texel32(back, 7, 7), 0xFFFFFFFFu);

  // The source read from memory in the tiled order gives the same picture.
  const uint32_t again = Surface(8, 8, kArgbLinear);
  const auto [bits, pitch] = Memory(source);
  PlantRect(kSourceRect, 0, 0, 16, 16);
  ASSERT_EQ(gfx::LoadSurfaceFromMemory(again, 0, 0, bits, kXrgbTiled, pitch, 0, kSourceRect, 0, 16,
                                       16, gfx::load_filter::kLinear, 0),
            0u);
  EXPECT_EQ(Texel32(again, 7, 0), 0xFF00FF00u);
  EXPECT_EQ(Texel32(again, 0, 7), 0xFF0000FFu);
}

TEST_F(SurfaceLoadTest, CroppedFrameIntoACompressedThumbnail) {
  // As a frame capture passes it: the locked level of a 1280 x 720 tiled XRGB texture, the
  // centred 720 x 720 square (left 280, right 1000), its parent size, linear filtering, into a
  // 512 x 512 tiled DXT1 level. Left half of the square red, right half blue, so the result is a
  // red left half and a blue right half.
  const uint32_t frame = Surface(1280, 720, kXrgbTiled);
  const auto [bits, pitch] = Memory(frame);
  {
    std::vector<uint32_t> row(1280);
    for (uint32_t x = 0; x < 1280; ++x)
      row[x] = x < 640 ? 0x00FF0000 : 0x000000FF;
    PlantSource(1280, row);
    PlantRect(kSourceRect, 0, 0, 1280, 1);
    for (int32_t y = 0; y < 720; ++y) {
      PlantRect(kDestRect, 0, y, 1280, y + 1);
      ASSERT_EQ(gfx::LoadSurfaceFromMemory(frame, 0, kDestRect, kSource, kXrgbLinear, 1280 * 4, 0,
                                           kSourceRect, 0, 0, 0, gfx::load_filter::kPoint, 0),
                0u);
    }
  }
  const uint32_t thumbnail = Surface(512, 512, kDxt1Tiled);
  PlantRect(kSourceRect, 280, 0, 1000, 720);
  ASSERT_EQ(gfx::LoadSurfaceFromMemory(thumbnail, 0, 0, bits, kXrgbTiled, pitch, 0, kSourceRect, 0,
                                       1280, 720, gfx::load_filter::kLinear, 0),
            0u);
  const uint32_t back = Surface(512, 512, kArgbLinear);
  ASSERT_EQ(gfx::LoadSurfaceFromSurface(back, 0, 0, thumbnail, 0, 0, gfx::load_filter::kPoint, 0),
            0u);
  for (uint32_t y : {0u, 255u, 511u}) {
    EXPECT_EQ(Texel32(back, 0, y), 0xFFFF0000u);
    EXPECT_EQ(Texel32(back, 250, y), 0xFFFF0000u);
    EXPECT_EQ(Texel32(back, 260, y), 0xFF0000FFu);
    EXPECT_EQ(Texel32(back, 511, y), 0xFF0000FFu);
  }
}

TEST_F(SurfaceLoadTest, TileMemorySurfacesThroughTheirLocks) {
  // A render target in the tile memory is written and read as 32-bit rows.
  const uint32_t target = gfx::CreateRenderTarget(4, 2, 0x18280186, 0, 0);
  ASSERT_NE(target, 0u);
  PlantSource(2, {0xFF112233, 0xFF445566});
  PlantRect(kDestRect, 2, 1, 4, 2);
  ASSERT_EQ(Load(target, kDestRect, kArgbLinear, 2, gfx::load_filter::kPoint), 0u);
  const uint32_t copy = Surface(2, 1, kArgbLinear);
  PlantRect(kSourceRect, 2, 1, 4, 2);
  ASSERT_EQ(gfx::LoadSurfaceFromSurface(copy, 0, 0, target, 0, kSourceRect,
                                        gfx::load_filter::kDefault, 0),
            0u);
  EXPECT_EQ(Texel32(copy, 0, 0), 0xFF112233u);
  EXPECT_EQ(Texel32(copy, 1, 0), 0xFF445566u);
  EXPECT_EQ(gfx::Release(target), 0u);
}

TEST_F(SurfaceLoadTest, RefusedLoadsWriteNothing) {
  PlantSource(2, {0xFF112233, 0xFF445566});
  const uint32_t dest = Surface(2, 1, kArgbLinear);
  const struct {
    const char* name;
    int32_t src[4];
    int32_t dst[4];
    uint32_t format;
    uint32_t pitch;
    uint32_t palette;
  } cases[] = {
      {"destination past the right", {0, 0, 2, 1}, {0, 0, 3, 1}, kArgbLinear, 8, 0},
      {"empty destination", {0, 0, 2, 1}, {1, 0, 1, 1}, kArgbLinear, 8, 0},
      {"negative source", {-1, 0, 2, 1}, {0, 0, 2, 1}, kArgbLinear, 8, 0},
      {"source pitch below its row", {0, 0, 2, 1}, {0, 0, 2, 1}, kArgbLinear, 7, 0},
      {"unknown format", {0, 0, 2, 1}, {0, 0, 2, 1}, 0x18280090, 8, 0},
      {"tiled pitch not of whole tiles", {0, 0, 2, 1}, {0, 0, 2, 1}, kXrgbTiled, 8, 0},
      {"palette", {0, 0, 2, 1}, {0, 0, 2, 1}, kArgbLinear, 8, 0x82690000},
  };
  for (const auto& c : cases) {
    PlantRect(kSourceRect, c.src[0], c.src[1], c.src[2], c.src[3]);
    PlantRect(kDestRect, c.dst[0], c.dst[1], c.dst[2], c.dst[3]);
    EXPECT_EQ(gfx::LoadSurfaceFromMemory(dest, c.palette, kDestRect, kSource, c.format, c.pitch, 0,
                                         kSourceRect, 0, 0, 0, gfx::load_filter::kPoint, 0),
              kInvalidCall)
        << c.name;
    EXPECT_EQ(Texel32(dest, 0, 0), 0u) << c.name;
    EXPECT_EQ(Texel32(dest, 1, 0), 0u) << c.name;
  }
  // A source that runs past the end of guest addresses, and no surface at all.
  PlantRect(kSourceRect, 0, 0, 2, 1);
  EXPECT_EQ(gfx::LoadSurfaceFromMemory(dest, 0, 0, 0xFFFFFFFC, kArgbLinear, 8, 0, kSourceRect, 0, 0,
                                       0, gfx::load_filter::kPoint, 0),
            kInvalidCall);
  EXPECT_EQ(gfx::LoadSurfaceFromSurface(dest, 0, 0, kSource, 0, 0, gfx::load_filter::kPoint, 0),
            kInvalidCall);
}

}  // namespace
