// Render targets and depth-stencil surfaces in the tile memory: created, described, locked as rows
// of the tile memory's pixels and written back at the unlock; refused formats and sizes.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/graphics/tile_memory.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

// Checks surfaces by reading their header words, their descriptions and their lock rows from game
// memory. A first test hands the lock code a tile memory of its own, fills a tile there, and
// follows pixels out through a lock and back through an unlock. A second test runs with no tile
// memory set and covers which formats, sizes and tile bases are accepted. The fixture's game
// blocks are shared by the calls within a test, so a result must be read before the next call
// overwrites it.
constexpr uint32_t kArgbTiled = 0x18280186;
constexpr uint32_t kDepth = 0x2D200196;

class SurfaceTest : public GraphicsResourceTest {
 protected:
  void SetUp() override {
    GraphicsResourceTest::SetUp();
    locked_ = GameBlock(8);
    parameters_ = GameBlock(12);
    description_ = GameBlock(32);
  }
  void TearDown() override {
    // The tile memory is a local of the test body and is already destroyed here, so the pointer to
    // it must be dropped before anything locks again.
    g::SetSurfaceLockTileMemory(nullptr);
    GraphicsResourceTest::TearDown();
  }
  // Refills the same block at each call, so only the latest tile base is held. Passing 0 instead
  // of this address gives the default, tile 0.
  uint32_t Parameters(uint32_t tile_base) {
    PlantU32(parameters_, tile_base);
    PlantU32(parameters_ + 4, 0);
    PlantU32(parameters_ + 8, 0);
    return parameters_;
  }

  // Game address of the two words a lock fills: the pitch, then the address of the rows.
  uint32_t locked_ = 0;
  uint32_t parameters_ = 0;
  uint32_t description_ = 0;
};

TEST_F(SurfaceTest, ALockReadsTheTileMemoryAndTheUnlockWritesItBack) {
  g::TileMemory tiles;
  g::SetSurfaceLockTileMemory(&tiles);
  const uint32_t surface = g::CreateRenderTarget(160, 32, kArgbTiled, 0, Parameters(720));
  ASSERT_NE(surface, 0u);
  EXPECT_EQ(ReadU32(surface + 28), 720u);  // tile base
  ASSERT_EQ(g::GetSurfaceDesc(surface, description_), 0u);
  EXPECT_EQ(ReadU32(description_), kArgbTiled);
  EXPECT_EQ(ReadU32(description_ + 24), 160u);
  EXPECT_EQ(ReadU32(description_ + 28), 32u);
  EXPECT_EQ(ReadU32(description_ + 8), 1u);  // a render target's usage

  // A tile is 80 x 16 pixels here, so 160 x 32 is two by two tiles and this fills x 80 to 159, y
  // 16 to 31. Row 31 must then show the value and row 15, one tile higher, must not.
  tiles.Fill(720, 160, 32, 80, 16, 160, 32, 0x11223344);  // the lower right tile
  ASSERT_EQ(g::LockSurfaceRect(surface, locked_, 0, 0x10), 0u);
  const uint32_t pitch = ReadU32(locked_);
  const uint32_t bits = ReadU32(locked_ + 4);
  EXPECT_EQ(pitch, 640u);  // 160 pixels of 4 bytes
  EXPECT_EQ(ReadU32(bits + 31 * pitch + 4 * 159), 0x11223344u);
  EXPECT_EQ(ReadU32(bits + 15 * pitch + 4 * 159), 0u);
  PlantU32(bits, 0xDEADBEEF);
  g::UnlockSurfaceRect(surface);
  EXPECT_EQ(tiles.Read(720, 160, 32, 0, 0), 0u);  // a read-only lock writes nothing back

  ASSERT_EQ(g::LockSurfaceRect(surface, locked_, 0, 0), 0u);
  EXPECT_EQ(ReadU32(locked_ + 4), bits);  // the same rows at every lock
  PlantU32(bits + 4 * 3, 0xCAFEF00D);
  g::UnlockSurfaceRect(surface);
  EXPECT_EQ(tiles.Read(720, 160, 32, 3, 0), 0xCAFEF00Du);
  // The write-back leaves pixels the game did not touch as the lock read them.
  EXPECT_EQ(tiles.Read(720, 160, 32, 159, 31), 0x11223344u);

  // Counted after the unlock, because the rows stay allocated between locks.
  const uint32_t blocks_before = LivePhysicalBlocks();
  EXPECT_EQ(g::Release(surface), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before - 1);  // the rows went with the surface
}

TEST_F(SurfaceTest, DepthSurfacesTakeDepthFormatsAndRenderTargetsColourFormats) {
  const uint32_t depth = g::CreateDepthStencilSurface(1280, 720, kDepth, 0, Parameters(720));
  ASSERT_NE(depth, 0u);
  EXPECT_EQ(ReadU32(depth + 16), kDepth);
  ASSERT_EQ(g::GetSurfaceDesc(depth, description_), 0u);
  EXPECT_EQ(ReadU32(description_ + 8), 2u);  // a depth-stencil surface's usage
  const uint32_t target = g::CreateRenderTarget(640, 360, kArgbTiled, 0, 0);  // default: tile 0
  ASSERT_NE(target, 0u);
  EXPECT_EQ(ReadU32(target + 28), 0u);
  struct Case {
    const char* what;
    bool depth;
    uint32_t width, height, format, multisample, tile_base;
  };
  // Each row breaks one rule; 8193 is one past the largest side.
  const Case cases[] = {
      {"colour format as depth", true, 64, 64, kArgbTiled, 0, 0},
      {"depth format as colour", false, 64, 64, kDepth, 0, 0},
      {"compressed target", false, 64, 64, 0x1A200152, 0, 0},
      {"width 0", false, 0, 64, kArgbTiled, 0, 0},
      {"height above 8192", false, 64, 8193, kArgbTiled, 0, 0},
      {"eight samples", false, 64, 64, kArgbTiled, 3, 0},
      {"tile base past the memory", false, 64, 64, kArgbTiled, 0, 2048},
  };
  // Taken with both accepted surfaces alive, so a header left by a refused creation would show as
  // a difference.
  const uint32_t headers_before = LiveHeapBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t p = Parameters(c.tile_base);
    EXPECT_EQ(c.depth ? g::CreateDepthStencilSurface(c.width, c.height, c.format, c.multisample, p)
                      : g::CreateRenderTarget(c.width, c.height, c.format, c.multisample, p),
              0u);
  }
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
  // The device's own surfaces take their tile base from the host.
  const uint32_t back_buffer = g::CreateTileSurface(false, 1280, 720, kArgbTiled, 0, 0);
  EXPECT_EQ(ReadU32(back_buffer + 20), 1280u);
  // Refused for its colour format: a depth surface of this size at tile 720 was accepted above.
  EXPECT_EQ(g::CreateTileSurface(true, 1280, 720, kArgbTiled, 0, 720), 0u);
  g::Release(back_buffer);
  // Without a tile memory the rows start zeroed.
  ASSERT_EQ(g::LockSurfaceRect(target, locked_, 0, 0), 0u);
  // The last pixel: 640 pixels of 4 bytes make a pitch of 2560, and 359 * 2560 + 2556 is the final
  // word of 921,600 bytes.
  EXPECT_EQ(ReadU32(ReadU32(locked_ + 4) + 359 * 2560 + 4 * 639), 0u);
  EXPECT_EQ(g::UnlockSurfaceRect(target), 0u);
  // A plain game block is not a surface, so the lock is refused.
  EXPECT_EQ(g::LockSurfaceRect(description_, locked_, 0, 0), 0x80070057u);
  g::Release(depth);
  g::Release(target);
}

}  // namespace
