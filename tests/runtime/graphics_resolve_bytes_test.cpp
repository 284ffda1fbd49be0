// Resolves write, block by block, what the plain per-block placement gives: every texel kind a
// resolve can write, tiled and linear, whole and partial rectangles, destination points inside
// and at the edge, levels 0 and 1, colour and depth sources. The expected level bytes are built
// here from the clears' rectangles, the kinds' bit layouts and BlockOffset of each block.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/graphics/tile_memory.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

// A back buffer that ends inside a tile of the tile memory both ways (80 x 16 pixel tiles).
constexpr uint32_t kSurfaceWidth = 200;
constexpr uint32_t kSurfaceHeight = 72;
constexpr uint32_t kRects = 0x3800A000;
constexpr uint32_t kPoint = 0x3800A100;
constexpr uint32_t kSentinel = 0xA5;

struct Rect {
  int32_t x1, y1, x2, y2;
};

class ResolveBytesTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = CreateDevice(kSurfaceWidth, kSurfaceHeight, true);
    colour_.assign(size_t{kSurfaceWidth} * kSurfaceHeight, 0);
    depth_.assign(size_t{kSurfaceWidth} * kSurfaceHeight, 0);
    PaintSurfaces();
  }

  void PlantRect(uint32_t at, const Rect& r) {
    PlantU32(at, static_cast<uint32_t>(r.x1));
    PlantU32(at + 4, static_cast<uint32_t>(r.y1));
    PlantU32(at + 8, static_cast<uint32_t>(r.x2));
    PlantU32(at + 12, static_cast<uint32_t>(r.y2));
  }

  static void FillModel(std::vector<uint32_t>& pixels, const Rect& r, uint32_t value) {
    for (int32_t y = std::max(r.y1, 0); y < std::min<int32_t>(r.y2, kSurfaceHeight); ++y)
      for (int32_t x = std::max(r.x1, 0); x < std::min<int32_t>(r.x2, kSurfaceWidth); ++x)
        pixels[size_t(y) * kSurfaceWidth + size_t(x)] = value;
  }

  // Rectangles of many colours and depths over both surfaces, so that neighbouring pixels and
  // tiles differ; the model keeps what each pixel holds.
  void PaintSurfaces() {
    uint32_t seed = 0x2545F491;
    const auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    // Depths a 24-bit depth holds exactly once scaled: 0, 1/4, 1/2 rounded, 1.
    const float depths[] = {0.0f, 0.25f, 0.5f, 1.0f};
    const uint32_t depth_words[] = {0x000000u, 0x400000u, 0x800000u, 0xFFFFFFu};
    for (int i = 0; i < 120; ++i) {
      const int32_t x = static_cast<int32_t>(next() % (kSurfaceWidth + 20)) - 10;
      const int32_t y = static_cast<int32_t>(next() % (kSurfaceHeight + 10)) - 5;
      const Rect r{x, y, x + 1 + static_cast<int32_t>(next() % 60),
                   y + 1 + static_cast<int32_t>(next() % 20)};
      PlantRect(kRects, r);
      const uint32_t colour = next() * 0x9E3779B1u;
      const uint32_t d = next() % 4;
      const uint32_t stencil = next() & 0xFF;
      ASSERT_EQ(g::Clear(device_, 1, kRects, 1 | g::clear::kDepth | g::clear::kStencil, colour,
                         depths[d], stencil, 0),
                0u);
      FillModel(colour_, r, colour);
      FillModel(depth_, r, (depth_words[d] << 8) | stencil);
    }
  }

  // Clears a rectangle of the colour surface, in the model too.
  void ClearColour(const Rect& r, uint32_t colour) {
    PlantRect(kRects, r);
    ASSERT_EQ(g::Clear(device_, 1, kRects, 1, colour, 1.0f, 0, 0), 0u);
    FillModel(colour_, r, colour);
  }

  uint32_t device_ = 0;
  std::vector<uint32_t> colour_;
  std::vector<uint32_t> depth_;
};

// A source pixel as a block of the kind, by the kind's channel layout.
uint32_t Encoded(g::TexelKind kind, uint32_t argb) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, gr = (argb >> 8) & 0xFF, b = argb & 0xFF;
  switch (kind) {
    case g::TexelKind::k565:
      return ((r >> 3) << 11) | ((gr >> 2) << 5) | (b >> 3);
    case g::TexelKind::k1555:
      return ((a >> 7) << 15) | ((r >> 3) << 10) | ((gr >> 3) << 5) | (b >> 3);
    default:
      return argb;
  }
}

TEST_F(ResolveBytesTest, EveryKindAndLayoutHoldsThePlainPlacementsBytes) {
  struct Format {
    const char* name;
    uint32_t code;
  };
  const Format formats[] = {
      {"ARGB tiled", g::kFormatArgb8},
      {"ARGB linear", g::kFormatArgb8Linear},
      {"5-6-5 tiled", g::kFormatRgb565},
      {"5-6-5 linear", g::kFormatRgb565 & ~0x100u},
      {"1-5-5-5 tiled", g::kFormatArgb1555},
      {"1-5-5-5 linear", g::kFormatArgb1555 & ~0x100u},
      {"depth-stencil tiled", g::kFormatDepth24Stencil8},
      {"depth-stencil linear", g::kFormatDepth24Stencil8 & ~0x100u},
  };
  struct Copy {
    const char* name;
    bool depth_source;
    bool whole;
    Rect rect;
    uint32_t dest_x, dest_y;
    uint32_t level;
  };
  const Copy copies[] = {
      {"whole colour", false, true, {}, 0, 0, 0},
      {"whole depth", true, true, {}, 0, 0, 0},
      {"part across tiles to a point", false, false, {13, 7, 190, 70}, 37, 5, 0},
      {"part to the level's edge", true, false, {3, 1, 200, 72}, 150, 90, 0},
      {"part into level 1", false, false, {40, 17, 121, 60}, 9, 3, 1},
      {"whole depth into level 1", true, true, {}, 1, 0, 1},
  };
  for (const Format& format : formats) {
    for (const Copy& copy : copies) {
      SCOPED_TRACE(std::string(format.name) + ", " + copy.name);
      const uint32_t texture = g::CreateTexture(230, 100, 1, 2, 0, format.code, 0, 3);
      ASSERT_NE(texture, 0u);
      const std::optional<g::TextureLayout> layout = g::LayoutOf(texture);
      ASSERT_TRUE(layout);
      const g::LevelLayout& level = layout->level[copy.level];
      const uint32_t base = g::LevelAddress(texture, copy.level);
      for (uint32_t i = 0; i < level.size; ++i)
        PlantU8(base + i, kSentinel);
      std::vector<uint8_t> expected(level.size, kSentinel);
      const auto kind = static_cast<g::TexelKind>(g::kFormatKind.Get(format.code));
      const uint32_t bytes = layout->block.bytes;
      const Rect rect = copy.whole ? Rect{0, 0, kSurfaceWidth, kSurfaceHeight} : copy.rect;
      const std::vector<uint32_t>& source = copy.depth_source ? depth_ : colour_;
      for (int32_t y = rect.y1; y < rect.y2; ++y) {
        for (int32_t x = rect.x1; x < rect.x2; ++x) {
          const uint32_t dx = copy.dest_x + uint32_t(x - rect.x1);
          const uint32_t dy = copy.dest_y + uint32_t(y - rect.y1);
          if (dx >= level.width || dy >= level.height) continue;
          const uint32_t block =
              Encoded(kind, source[size_t(y) * kSurfaceWidth + size_t(x)]);
          const uint32_t offset = g::BlockOffset(*layout, copy.level, dx, dy);
          for (uint32_t b = 0; b < bytes; ++b)
            expected[offset + b] = static_cast<uint8_t>(block >> (8 * (bytes - 1 - b)));
        }
      }
      uint32_t rect_address = 0;
      if (!copy.whole) {
        PlantRect(kRects, rect);
        rect_address = kRects;
      }
      PlantU32(kPoint, copy.dest_x);
      PlantU32(kPoint + 4, copy.dest_y);
      const uint32_t source_flag = copy.depth_source ? g::resolve::kDepthStencil : 0;
      ASSERT_EQ(g::Resolve(device_, source_flag, rect_address, texture, kPoint, copy.level, 0, 0,
                           1.0f, 0, 0),
                0u);
      uint32_t differing = 0, first = 0;
      for (uint32_t i = 0; i < level.size; ++i) {
        if (ReadU8(base + i) != expected[i] && differing++ == 0) first = i;
      }
      EXPECT_EQ(differing, 0u) << "first at byte " << first;
      g::Release(texture);
    }
  }
}

// A resolve repeated over an unchanged source writes what the level must hold whatever happened
// to the level in between: bytes written over by the CPU are written again, and a source cleared
// anew gives its new pixels.
TEST_F(ResolveBytesTest, RepeatedResolvesRewriteALevelChangedInBetween) {
  const uint32_t texture = g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0,
                                            g::kFormatArgb8Linear, 0, 3);
  ASSERT_NE(texture, 0u);
  const uint32_t base = g::LevelAddress(texture, 0);
  const uint32_t pitch = g::LayoutOf(texture)->level[0].pitch;
  const auto pixel = [&](uint32_t x, uint32_t y) { return ReadU32(base + y * pitch + 4 * x); };
  for (int round = 0; round < 3; ++round)
    ASSERT_EQ(g::Resolve(device_, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  EXPECT_EQ(pixel(17, 9), colour_[9 * kSurfaceWidth + 17]);
  PlantU32(base + 9 * pitch + 4 * 17, ~colour_[9 * kSurfaceWidth + 17]);
  PlantU32(base + 71 * pitch + 4 * 199, 0x12345678);
  ASSERT_EQ(g::Resolve(device_, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  EXPECT_EQ(pixel(17, 9), colour_[9 * kSurfaceWidth + 17]);
  EXPECT_EQ(pixel(199, 71), colour_[71 * kSurfaceWidth + 199]);
  // A whole-surface clear of a new colour, then the same resolve.
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF102030, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Resolve(device_, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  EXPECT_EQ(pixel(17, 9), 0xFF102030u);
  EXPECT_EQ(pixel(199, 71), 0xFF102030u);
  // The same clear again changes nothing: the resolve still leaves the cleared colour.
  PlantU32(base, 0);
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF102030, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Resolve(device_, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  EXPECT_EQ(pixel(0, 0), 0xFF102030u);
  g::Release(texture);
}

// Whether a repeated resolve writes its blocks: only when its source's pixels under the rectangle
// may differ from the last copy's, by any road (a clear, a surface aliasing the same tiles, a
// lock written back), or when the level no longer holds what the copy left (the CPU wrote it,
// through a lock or not). Each case starts from a level that holds the resolve's copy; the level
// holds the source's pixels afterwards either way.
TEST_F(ResolveBytesTest, ARepeatedResolveWritesOnlyWhenItsSourceOrItsLevelChanged) {
  constexpr uint32_t kLocked = 0x3800A200;
  constexpr uint32_t kAliasBase = 0x3800A300;
  const Rect part{0, 0, kSurfaceWidth, 32};  // the first two rows of tiles
  enum class Change {
    kNone,
    kClearInside,
    kClearOutside,
    kClearDepth,
    kClearThroughAlias,
    kSurfaceLock,
    kCpuWrite,
    kTextureLock
  };
  struct Case {
    const char* name;
    Change change;
    bool copies;
  };
  const Case cases[] = {
      {"nothing in between", Change::kNone, false},
      {"a clear inside the rectangle", Change::kClearInside, true},
      {"a clear outside the rectangle's tiles", Change::kClearOutside, false},
      {"a clear of the depth surface", Change::kClearDepth, false},
      {"a clear through a surface over the same tiles", Change::kClearThroughAlias, true},
      {"a surface lock written back", Change::kSurfaceLock, true},
      {"a CPU write to the level", Change::kCpuWrite, true},
      {"a write through a lock of the level", Change::kTextureLock, true},
  };
  const auto change = [&](Change what, uint32_t texture, uint32_t base, uint32_t pitch) {
    switch (what) {
      case Change::kNone:
        break;
      case Change::kClearInside:
        ClearColour({5, 5, 9, 9}, 0xFF00FF00);
        break;
      case Change::kClearOutside:
        ClearColour({160, 40, 200, 72}, 0xFF00FF00);
        break;
      case Change::kClearDepth:
        ASSERT_EQ(g::Clear(device_, 0, 0, g::clear::kDepth, 0, 0.5f, 0, 0), 0u);
        break;
      case Change::kClearThroughAlias: {
        // 120 pixels wide: two tiles a row, so its second row of tiles starts at the source's
        // third tile of its first row, and its pixel (10, 20) is the source's (170, 4).
        const uint32_t alias = g::CreateTileSurface(false, 120, 32, g::kFormatArgb8, 0, 0);
        ASSERT_NE(alias, 0u);
        g::SetRenderTarget(device_, 1, alias);
        PlantRect(kRects, {10, 20, 11, 21});
        ASSERT_EQ(g::Clear(device_, 1, kRects, 2, 0xFF0000FF, 1.0f, 0, 0), 0u);
        g::SetRenderTarget(device_, 1, 0);
        g::Release(alias);
        colour_[4 * kSurfaceWidth + 170] = 0xFF0000FF;
        break;
      }
      case Change::kSurfaceLock: {
        ASSERT_EQ(g::GetBackBuffer(device_, 0, 0, kAliasBase), 0u);
        const uint32_t back = ReadU32(kAliasBase);
        ASSERT_EQ(g::LockSurfaceRect(back, kLocked, 0, 0), 0u);
        const uint32_t row = ReadU32(kLocked);
        PlantU32(ReadU32(kLocked + 4) + 3 * row + 4 * 7, 0xFF123456);
        ASSERT_EQ(g::UnlockSurfaceRect(back), 0u);
        g::Release(back);
        colour_[3 * kSurfaceWidth + 7] = 0xFF123456;
        break;
      }
      case Change::kCpuWrite:
        PlantU32(base + 2 * pitch + 4 * 3, 0x01020304);
        break;
      case Change::kTextureLock: {
        ASSERT_EQ(g::LockRect(texture, 0, kLocked, 0, 0), 0u);
        const uint32_t row = ReadU32(kLocked);
        PlantU32(ReadU32(kLocked + 4) + 30 * row + 4 * 60, 0x0A0B0C0D);
        ASSERT_EQ(g::UnlockRect(texture, 0), 0u);
        break;
      }
    }
  };
  for (const bool recording : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (recording ? ", recording" : ""));
      g::SetRecording(device_, recording);
      const uint32_t texture = g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0,
                                                g::kFormatArgb8Linear, 0, 3);
      ASSERT_NE(texture, 0u);
      const uint32_t base = g::LevelAddress(texture, 0);
      const uint32_t pitch = g::LayoutOf(texture)->level[0].pitch;
      PlantRect(kRects + 0x40, part);
      const auto resolve = [&] {
        ASSERT_EQ(g::Resolve(device_, 0, kRects + 0x40, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
      };
      // The first copy, and one made again that leaves the level's digest for the next.
      resolve();
      resolve();
      const uint64_t copies = g::ResolveCopies(device_);
      resolve();
      ASSERT_EQ(g::ResolveCopies(device_), copies) << "an unchanged copy is written again";
      change(c.change, texture, base, pitch);
      resolve();
      EXPECT_EQ(g::ResolveCopies(device_) - copies, c.copies ? 1u : 0u);
      uint32_t wrong = 0;
      for (int32_t y = part.y1; y < part.y2; ++y) {
        for (int32_t x = part.x1; x < part.x2; ++x)
          wrong += ReadU32(base + uint32_t(y) * pitch + 4 * uint32_t(x)) !=
                   colour_[size_t(y) * kSurfaceWidth + size_t(x)];
      }
      EXPECT_EQ(wrong, 0u) << "pixels other than the source's";
      g::Release(texture);
    }
  }
}

// With the log on, a copy made again (its level written over in between) records the hash of the
// blocks it wrote, the same as the first copy's; a copy of changed pixels records another.
TEST_F(ResolveBytesTest, ACopyMadeAgainRecordsTheHashOfTheBlocksItWrote) {
  const uint32_t texture = g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0,
                                            g::kFormatArgb8Linear, 0, 3);
  ASSERT_NE(texture, 0u);
  const uint32_t base = g::LevelAddress(texture, 0);
  g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  const auto resolve = [&] {
    EXPECT_EQ(g::Resolve(device_, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
    return log->resolves.back().pixels_hash;
  };
  const uint64_t first = resolve();
  for (int round = 0; round < 3; ++round) {
    PlantU32(base + 4 * uint32_t(round), 0);
    EXPECT_EQ(resolve(), first) << "round " << round;
  }
  const uint32_t original = colour_[0];
  ClearColour({0, 0, 1, 1}, ~original);
  EXPECT_NE(resolve(), first);
  ClearColour({0, 0, 1, 1}, original);
  EXPECT_EQ(resolve(), first) << "the first pixels again";
  g::Release(texture);
}

// A repeated resolve after a change of what it reads or where it writes, with the level's bytes
// left as the last copy wrote them, leaves what the plain per-block placement of the new copy
// gives over those bytes: a point or rectangle moved by a pixel, a destination format of the same
// block size with another bit layout, clears that rewrite part of whole tiles.
TEST_F(ResolveBytesTest, ARepeatedResolveAfterAChangeWritesTheNewCopy) {
  const uint32_t linear_565 = g::kFormatRgb565 & ~0x100u;
  const uint32_t linear_1555 = g::kFormatArgb1555 & ~0x100u;
  struct Copy {
    uint32_t format;
    bool depth_source;
    Rect rect;
    uint32_t dest_x, dest_y;
  };
  enum class Change { kMovedPoint, kMovedRect, kFormat, kColourTileRows, kDepthKeepingStencil };
  struct Case {
    const char* name;
    Change change;
    Copy copy;
  };
  const Case cases[] = {
      {"the destination point moved", Change::kMovedPoint,
       {g::kFormatArgb8Linear, false, {0, 0, 100, 32}, 0, 0}},
      {"the rectangle moved within its tiles", Change::kMovedRect,
       {g::kFormatArgb8Linear, false, {0, 0, 100, 32}, 0, 0}},
      {"the destination's format, of the same block size", Change::kFormat,
       {linear_565, false, {0, 0, 100, 32}, 0, 0}},
      {"a clear of whole rows of tiles, part of their columns", Change::kColourTileRows,
       {g::kFormatArgb8, false, {0, 0, 200, 48}, 0, 0}},
      {"a clear of the depth keeping the stencil", Change::kDepthKeepingStencil,
       {g::kFormatDepth24Stencil8, true, {0, 0, 200, 72}, 0, 0}},
  };
  for (const bool recording : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (recording ? ", recording" : ""));
      g::SetRecording(device_, recording);
      Copy copy = c.copy;
      const uint32_t texture =
          g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0, copy.format, 0, 3);
      ASSERT_NE(texture, 0u);
      const uint32_t base = g::LevelAddress(texture, 0);
      const auto resolve = [&] {
        PlantRect(kRects + 0x40, copy.rect);
        PlantU32(kPoint, copy.dest_x);
        PlantU32(kPoint + 4, copy.dest_y);
        ASSERT_EQ(g::Resolve(device_, copy.depth_source ? g::resolve::kDepthStencil : 0,
                             kRects + 0x40, texture, kPoint, 0, 0, 0, 1.0f, 0, 0),
                  0u);
      };
      for (int round = 0; round < 3; ++round)
        resolve();
      switch (c.change) {
        case Change::kMovedPoint:
          copy.dest_x = 1;
          break;
        case Change::kMovedRect:
          copy.rect = {1, 0, 101, 32};
          break;
        case Change::kFormat:
          // The header is guest memory: the game may write its format.
          PlantU32(texture + 40, linear_1555);
          copy.format = linear_1555;
          break;
        case Change::kColourTileRows:
          ClearColour({5, 16, 9, 32}, 0xFF00FF00);
          break;
        case Change::kDepthKeepingStencil:
          ASSERT_EQ(g::Clear(device_, 0, 0, g::clear::kDepth, 0, 0.25f, 0, 0), 0u);
          for (uint32_t& pixel : depth_)
            pixel = (0x400000u << 8) | (pixel & 0xFF);
          break;
      }
      const std::optional<g::TextureLayout> layout = g::LayoutOf(texture);
      ASSERT_TRUE(layout);
      const g::LevelLayout& level = layout->level[0];
      std::vector<uint8_t> expected(level.size);
      for (uint32_t i = 0; i < level.size; ++i)
        expected[i] = ReadU8(base + i);
      const auto kind = static_cast<g::TexelKind>(g::kFormatKind.Get(copy.format));
      const uint32_t bytes = layout->block.bytes;
      const std::vector<uint32_t>& source = copy.depth_source ? depth_ : colour_;
      for (int32_t y = copy.rect.y1; y < copy.rect.y2; ++y) {
        for (int32_t x = copy.rect.x1; x < copy.rect.x2; ++x) {
          const uint32_t dx = copy.dest_x + uint32_t(x - copy.rect.x1);
          const uint32_t dy = copy.dest_y + uint32_t(y - copy.rect.y1);
          if (dx >= level.width || dy >= level.height) continue;
          const uint32_t block = Encoded(kind, source[size_t(y) * kSurfaceWidth + size_t(x)]);
          const uint32_t offset = g::BlockOffset(*layout, 0, dx, dy);
          for (uint32_t b = 0; b < bytes; ++b)
            expected[offset + b] = static_cast<uint8_t>(block >> (8 * (bytes - 1 - b)));
        }
      }
      resolve();
      uint32_t differing = 0, first = 0;
      for (uint32_t i = 0; i < level.size; ++i) {
        if (ReadU8(base + i) != expected[i] && differing++ == 0) first = i;
      }
      EXPECT_EQ(differing, 0u) << "first at byte " << first;
      g::Release(texture);
      PaintSurfaces();
    }
  }
}

// A surface header the game wrote with a size no surface can be made with is no surface to
// resolve from or present: the resolve is refused and the present hands no frame, sized by it,
// to the frame sink.
TEST_F(ResolveBytesTest, ASurfaceHeaderOfAForgedSizeIsRefused) {
  constexpr uint32_t kBackOut = 0x3800A400;
  ASSERT_EQ(g::GetBackBuffer(device_, 0, 0, kBackOut), 0u);
  const uint32_t back = ReadU32(kBackOut);
  const uint32_t texture = g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0,
                                            g::kFormatArgb8Linear, 0, 3);
  ASSERT_NE(texture, 0u);
  static int frames = 0;
  frames = 0;
  g::SetFrameSink([](const g::PresentedFrame&, void*) { ++frames; }, nullptr);
  struct Size {
    uint32_t width, height;
  };
  const Size sizes[] = {{0x80000001u, kSurfaceHeight}, {0xFFFFFFFFu, 0xFFFFFFFFu},
                        {kSurfaceWidth, 0x10000u}, {0, kSurfaceHeight}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    PlantU32(back + 20, size.width);
    PlantU32(back + 24, size.height);
    PlantRect(kRects, {5, 0, 100, 16});
    EXPECT_EQ(g::Resolve(device_, 0, kRects, texture, 0, 0, 0, 0, 1.0f, 0, 0),
              g::status::kInvalidCall);
    EXPECT_EQ(g::Present(device_), 0u);
    EXPECT_EQ(frames, 0);
  }
  PlantU32(back + 20, kSurfaceWidth);
  PlantU32(back + 24, kSurfaceHeight);
  EXPECT_EQ(g::Present(device_), 0u);
  EXPECT_EQ(frames, 1) << "the surface's own size is presented";
  g::SetFrameSink(nullptr, nullptr);
  g::Release(back);
  g::Release(texture);
}

// A copy made while the log was off and found in place once it is on records the hash of its
// blocks: the hash a first copy of the same pixels into a level of the same layout records.
TEST_F(ResolveBytesTest, ACopyFoundInPlaceOnceTheLogIsOnRecordsItsBlocksHash) {
  const auto make = [] {
    return g::CreateTexture(kSurfaceWidth, kSurfaceHeight, 1, 1, 0, g::kFormatArgb8, 0, 3);
  };
  const uint32_t unlogged = make();
  const uint32_t fresh = make();
  ASSERT_NE(unlogged, 0u);
  ASSERT_NE(fresh, 0u);
  g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  g::SetRecording(device_, false);
  for (int round = 0; round < 3; ++round)
    ASSERT_EQ(g::Resolve(device_, 0, 0, unlogged, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  g::SetRecording(device_, true);
  ASSERT_EQ(g::Resolve(device_, 0, 0, unlogged, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  const uint64_t found = log->resolves.back().pixels_hash;
  ASSERT_EQ(g::Resolve(device_, 0, 0, fresh, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  EXPECT_EQ(found, log->resolves.back().pixels_hash);
  g::Release(fresh);
  g::Release(unlogged);
}

// A present hands the back buffer's pixels as they are now and logs their hash: after a clear
// of part of a tile, the new pixels and another hash; after the first pixels again, the first
// hash.
TEST_F(ResolveBytesTest, APresentHandsAndHashesTheBackBuffersPixelsOfNow) {
  struct Seen {
    uint32_t at_5_5 = 0, at_150_60 = 0;
    int calls = 0;
  };
  static Seen seen;
  seen = {};
  g::SetFrameSink(
      [](const g::PresentedFrame& frame, void*) {
        seen = {frame.pixels[5 * frame.width + 5], frame.pixels[60 * frame.width + 150],
                seen.calls + 1};
      },
      nullptr);
  g::FrameLog* log = g::DeviceLog(device_);
  ASSERT_NE(log, nullptr);
  const auto present = [&] {
    EXPECT_EQ(g::Present(device_), 0u);
    return log->presents.back().pixels_hash;
  };
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF203040, 1.0f, 0, 0), 0u);
  const uint64_t first = present();
  EXPECT_EQ(present(), first);
  ClearColour({4, 4, 7, 7}, 0xFF00FF00);
  const uint64_t second = present();
  EXPECT_EQ(seen.at_5_5, 0xFF00FF00u);
  EXPECT_EQ(seen.at_150_60, 0xFF203040u);
  EXPECT_NE(second, first);
  ASSERT_EQ(g::Clear(device_, 0, 0, 1, 0xFF203040, 1.0f, 0, 0), 0u);
  EXPECT_EQ(present(), first);
  EXPECT_EQ(seen.at_5_5, 0xFF203040u);
  EXPECT_EQ(seen.calls, 4);
  g::SetFrameSink(nullptr, nullptr);
}

// What the tile memory says a tile holds changes with every write of its pixels, by every road,
// and stays for the tiles no write reached.
TEST(TileMemoryContents, EveryWriteOfATilesPixelsChangesWhatItSaysTheTileHolds) {
  enum class Write { kPart, kWholeTileKeepingBits, kRow, kWholeTileValue };
  const struct {
    const char* name;
    Write write;
  } cases[] = {
      {"a fill of part of the tile", Write::kPart},
      {"a fill of the whole tile keeping some bits", Write::kWholeTileKeepingBits},
      {"a row written", Write::kRow},
      {"a fill of the whole tile with another value", Write::kWholeTileValue},
  };
  // A surface of 160 x 32 pixels: tiles 0, 1 (first row of tiles) and 2, 3.
  constexpr uint32_t kWidth = 160, kHeight = 32;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g::TileMemory tiles;
    tiles.Fill(0, kWidth, kHeight, 0, 0, kWidth, kHeight, 0x11111111);
    tiles.Fill(0, kWidth, kHeight, 3, 3, 4, 4, 0x22222222);  // tile 0 holds pixels apart
    std::vector<uint64_t> before, after;
    tiles.Contents(0, kWidth, kHeight, 0, 0, kWidth, kHeight, &before);
    ASSERT_EQ(before.size(), 4u);
    const std::vector<uint32_t> row(10, 0x33333333);
    switch (c.write) {
      case Write::kPart:
        tiles.Fill(0, kWidth, kHeight, 10, 2, 12, 3, 0x44444444);
        break;
      case Write::kWholeTileKeepingBits:
        tiles.Fill(0, kWidth, kHeight, 0, 0, 80, 16, 0x55555555, 0xFF);
        break;
      case Write::kRow:
        tiles.WriteRow(0, kWidth, kHeight, 5, 7, 10, row.data());
        break;
      case Write::kWholeTileValue:
        tiles.Fill(0, kWidth, kHeight, 0, 0, 80, 16, 0x66666666);
        break;
    }
    tiles.Contents(0, kWidth, kHeight, 0, 0, kWidth, kHeight, &after);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(after[0], before[0]);
    for (size_t tile = 1; tile < 4; ++tile)
      EXPECT_EQ(after[tile], before[tile]) << "tile " << tile;
  }
}

}  // namespace
