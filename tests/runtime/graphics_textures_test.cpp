// Textures of the layer and texture headers of the game: created or filled, locked, written, read
// back, described and released; refused sizes, levels, formats, pitches and rectangles.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDxt1Tiled = 0x1A200152;
constexpr uint32_t kDxt1Linear = 0x1A200052;
constexpr uint32_t kArgbTiled = 0x18280186;
constexpr uint32_t kL8Linear = 0x28000002;
constexpr uint32_t kTypeTexture = 3;
constexpr uint32_t kInvalidCall = 0x80070057;

class TextureTest : public GraphicsResourceTest {
 protected:
  void SetUp() override {
    GraphicsResourceTest::SetUp();
    locked_ = GameBlock(8);
    description_ = GameBlock(32);
    rect_ = GameBlock(16);
  }
  // The pitch and address a lock of the whole level wrote.
  struct Lock {
    int32_t pitch;
    uint32_t bits;
  };
  Lock LockWhole(uint32_t texture, uint32_t level, uint32_t flags = 0) {
    EXPECT_EQ(g::LockRect(texture, level, locked_, 0, flags), 0u);
    return {static_cast<int32_t>(ReadU32(locked_)), ReadU32(locked_ + 4)};
  }
  void PlantRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PlantU32(rect_, left);
    PlantU32(rect_ + 4, top);
    PlantU32(rect_ + 8, right);
    PlantU32(rect_ + 12, bottom);
  }
  // The description's format, width and height (+0, +24, +28).
  void ExpectDescription(uint32_t format, uint32_t width, uint32_t height) {
    EXPECT_EQ(ReadU32(description_), format);
    EXPECT_EQ(ReadU32(description_ + 24), width);
    EXPECT_EQ(ReadU32(description_ + 28), height);
  }
  // The game's own conversion of a texture header's address word to the CPU address.
  static uint32_t GameCpuAddress(uint32_t word) {
    return 0xC0000000 + (word & 0x1FFFF000) + (((word >> 20) + 0x200) & 0x1000);
  }

  uint32_t locked_ = 0;
  uint32_t description_ = 0;
  uint32_t rect_ = 0;
};

TEST_F(TextureTest, ADxt1TextureOf512SquareHoldsItsRowsOfBlocksAndIsFreedAtTheLastRelease) {
  const uint32_t blocks_before = LivePhysicalBlocks();
  const uint32_t headers_before = LiveHeapBlocks();
  const uint32_t texture = g::CreateTexture(512, 512, 1, 1, 0, kDxt1Tiled, 1, kTypeTexture);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(ReadU32(texture + 4), 1u);              // reference count
  EXPECT_EQ(ReadU32(texture + 40), kDxt1Tiled);     // format
  EXPECT_EQ(ReadU16(texture + 46), 1u);             // pool
  EXPECT_EQ(ReadU32(texture + 48), 1024u);          // 128 blocks of 8 bytes
  EXPECT_EQ(ReadU32(texture + 16), 0x01000002u);    // texture kind, pitch of four 32-block units
  EXPECT_EQ(ReadU32(texture + 24), 0x003FE1FFu);    // width and height minus one
  EXPECT_EQ(ReadU32(texture + 36), 0x00000200u);    // 2D, last level 0, no mips
  EXPECT_EQ(ReadU32(texture + 20) & 0xFFF, 0x12u);  // the format's kind

  EXPECT_EQ(g::GetLevelCount(texture), 1u);
  ASSERT_EQ(g::GetLevelDesc(texture, 0, description_), 0u);
  ExpectDescription(kDxt1Tiled, 512, 512);
  EXPECT_EQ(ReadU32(description_ + 12), 1u);  // pool

  const Lock lock = LockWhole(texture, 0);
  EXPECT_EQ(lock.pitch, 1024);
  EXPECT_EQ(lock.bits, GameCpuAddress(ReadU32(texture + 20)));
  EXPECT_EQ(lock.bits % 0x1000, 0u);
  EXPECT_EQ(ReadU32(texture + 12), 1u);  // one lock
  // The level holds 131,072 bytes (512 x 512 texels of 4 bits); a fresh level reads zero.
  EXPECT_EQ(ReadU32(lock.bits + 131072 - 4), 0u);
  WritePattern(lock.bits, 131072, 7);
  EXPECT_EQ(g::UnlockRect(texture, 0), 0u);
  EXPECT_EQ(ReadU32(texture + 12), 0u);
  EXPECT_EQ(LockWhole(texture, 0, 0x10).bits, lock.bits);
  EXPECT_TRUE(PatternIsThere(lock.bits, 131072, 7));
  g::UnlockRect(texture, 0);

  EXPECT_EQ(g::Release(texture), 0u);
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
}

TEST_F(TextureTest, AnArgbTextureOfTheScreenSizeLocksThroughItsLevelSurfaceToo) {
  const uint32_t texture = g::CreateTexture(1280, 720, 1, 1, 0, kArgbTiled, 0, kTypeTexture);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(ReadU32(texture + 16), 0x0A000002u);  // pitch 5120 = 40 units of 32 texels
  EXPECT_EQ(ReadU32(texture + 24), 0x0059E4FFu);  // 1279, 719
  const Lock lock = LockWhole(texture, 0);
  EXPECT_EQ(lock.pitch, 5120);
  // Rows of 5120 bytes; the tiled level is padded to 736 rows (23 tiles of 32).
  for (uint32_t y : {0u, 359u, 719u}) {
    for (uint32_t x : {0u, 640u, 1279u})
      PlantU32(lock.bits + y * 5120 + 4 * x, y << 16 | x);
  }
  PlantU32(lock.bits + 736 * 5120 - 4, 0xFEEDFACE);  // the level's last byte is the texture's
  g::UnlockRect(texture, 0);

  const uint32_t surface = g::GetSurfaceLevel(texture, 0);
  ASSERT_NE(surface, 0u);
  EXPECT_EQ(ReadU32(texture + 4), 2u);  // the surface holds a reference to its texture
  EXPECT_EQ(g::GetSurfaceLevel(texture, 0), surface);
  EXPECT_EQ(ReadU32(surface + 4), 2u);
  EXPECT_EQ(ReadU32(surface + 44), texture);  // parent
  ASSERT_EQ(g::GetSurfaceDesc(surface, description_), 0u);
  ExpectDescription(kArgbTiled, 1280, 720);
  ASSERT_EQ(g::LockSurfaceRect(surface, locked_, 0, 0x10), 0u);
  EXPECT_EQ(ReadU32(locked_), 5120u);
  EXPECT_EQ(ReadU32(locked_ + 4), lock.bits);
  for (uint32_t y : {0u, 359u, 719u}) {
    for (uint32_t x : {0u, 640u, 1279u})
      EXPECT_EQ(ReadU32(lock.bits + y * 5120 + 4 * x), y << 16 | x);
  }
  EXPECT_EQ(g::UnlockSurfaceRect(surface), 0u);

  EXPECT_EQ(g::Release(surface), 1u);
  EXPECT_EQ(g::Release(surface), 0u);
  EXPECT_EQ(ReadU32(texture + 4), 1u);
  EXPECT_EQ(g::Release(texture), 0u);
}

TEST_F(TextureTest, ALevelSurfaceOnItsWayOutIsNotHandedOutAgain) {
  const uint32_t texture = g::CreateTexture(64, 64, 1, 1, 0, kArgbTiled, 0, kTypeTexture);
  const uint32_t leaving = g::GetSurfaceLevel(texture, 0);
  // Another thread's last release has taken the count to 0 and not yet destroyed the surface.
  PlantU32(leaving + 4, 0);
  const uint32_t fresh = g::GetSurfaceLevel(texture, 0);
  ASSERT_NE(fresh, 0u);
  EXPECT_NE(fresh, leaving);
  EXPECT_EQ(ReadU32(texture + 4), 3u);
  // The old surface's destruction leaves the new one in place.
  PlantU32(leaving + 4, 1);
  EXPECT_EQ(g::Release(leaving), 0u);
  EXPECT_EQ(g::GetSurfaceLevel(texture, 0), fresh);
  EXPECT_EQ(ReadU32(fresh + 4), 2u);
  EXPECT_EQ(g::Release(fresh), 1u);
  EXPECT_EQ(g::Release(fresh), 0u);
  EXPECT_EQ(g::Release(texture), 0u);
}

TEST_F(TextureTest, AHeaderOverAPackBlockPointsAtTheBlockAndFreesNothing) {
  const uint32_t block = GamePhysicalBlock(0x10000);
  const uint32_t header = GameBlock(52);
  const uint32_t sizes = GameBlock(8);
  const uint32_t blocks_before = LivePhysicalBlocks();
  // Three levels of a linear DXT1 texture of 256 x 256, offsets 0 as the pack binding passes.
  EXPECT_EQ(g::SetTextureHeader(256, 256, 3, 0, kDxt1Linear, 0, 0, 0, 0, header, sizes, sizes + 4),
            45056u);  // level 0 (32768 bytes), then levels 1 and 2 at 0 and 8192 of the mips
  EXPECT_EQ(ReadU32(sizes), 32768u);
  EXPECT_EQ(ReadU32(sizes + 4), 12288u);
  g::OffsetBaseTextureAddress(header, block, block + 32768);
  EXPECT_EQ(GameCpuAddress(ReadU32(header + 20)), block);          // the base-address word
  EXPECT_EQ(GameCpuAddress(ReadU32(header + 36)), block + 32768);  // the mip-address word

  const uint32_t layout = GameBlock(16);
  ASSERT_EQ(g::GetTextureLayout(header, layout, layout + 4, 0, layout + 8, layout + 12, 0, 0), 0u);
  EXPECT_EQ(ReadU32(layout), block);
  EXPECT_EQ(ReadU32(layout + 4), 32768u);
  EXPECT_EQ(ReadU32(layout + 8), block + 32768);
  EXPECT_EQ(ReadU32(layout + 12), 12288u);

  WritePattern(block, 45056, 3);  // the pack's data as read from the file
  const Lock top = LockWhole(header, 0);
  EXPECT_EQ(top.bits, block);
  EXPECT_EQ(top.pitch, 512);
  EXPECT_EQ(LockWhole(header, 2).bits, block + 32768 + 8192);
  EXPECT_EQ(LockWhole(header, 2).pitch, 256);  // 16 blocks padded to 32
  PlantRect(4, 4, 8, 8);
  ASSERT_EQ(g::LockRect(header, 0, locked_, rect_, 0), 0u);
  EXPECT_EQ(ReadU32(locked_ + 4), block + 512 + 8);  // one row of blocks and one block in
  g::UnlockRect(header, 0);
  EXPECT_TRUE(PatternIsThere(block, 45056, 3));
  ASSERT_EQ(g::GetLevelDesc(header, 1, description_), 0u);
  ExpectDescription(kDxt1Linear, 128, 128);

  // A level surface of the header follows the header when the game fills it again in place.
  const uint32_t surface = g::GetSurfaceLevel(header, 1);
  EXPECT_EQ(ReadU32(surface + 36), block + 32768);  // data
  EXPECT_EQ(ReadU32(surface + 20), 128u);           // width
  g::SetTextureHeader(512, 512, 2, 0, kDxt1Linear, 0, 0, g::kMipsFollowBase, 0, header, 0, 0);
  g::OffsetResourceAddress(header, block);
  EXPECT_EQ(g::GetSurfaceLevel(header, 1), surface);
  EXPECT_EQ(ReadU32(surface + 36), block + 131072);  // after 512 x 512 of DXT1
  EXPECT_EQ(ReadU32(surface + 20), 256u);
  EXPECT_EQ(g::Release(surface), 1u);
  // The refill gave the header a count of 1 again: the surface's last release ends it.
  EXPECT_EQ(g::Release(surface), 0u);
  EXPECT_EQ(ReadU32(header + 4), 0u);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->IsLive(header));
  EXPECT_TRUE(vdk::heap::PhysicalHeap()->IsLive(block));
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);
}

TEST_F(TextureTest, AMoviePlaneHeaderGetsItsSizeUnroundedAndItsMemoryThroughTheResourceAddress) {
  const uint32_t header = GameBlock(52);
  // 640 x 360 single-channel, usage 4, mips following level 0 (there are none).
  EXPECT_EQ(
      g::SetTextureHeader(640, 360, 1, 4, kL8Linear, 0, 0, g::kMipsFollowBase, 0, header, 0, 0),
      230400u);
  const uint32_t memory = GamePhysicalBlock(57 * 4096);
  g::OffsetResourceAddress(header, memory);
  EXPECT_EQ(ReadU16(header + 44), 4u);               // usage
  EXPECT_EQ(ReadU32(header + 36) & 0xFFFFF000, 0u);  // no mip address
  const Lock lock = LockWhole(header, 0);
  EXPECT_EQ(lock.bits, memory);
  EXPECT_EQ(lock.pitch, 640);
}

TEST_F(TextureTest, RefusedCreationsAllocateNothing) {
  struct Case {
    const char* what;
    uint32_t width, height, depth, levels, usage, format, type;
  };
  const Case cases[] = {
      {"width 0", 0, 512, 1, 1, 0, kArgbTiled, kTypeTexture},
      {"width above 8192", 8193, 16, 1, 1, 0, kArgbTiled, kTypeTexture},
      {"11 levels of 512", 512, 512, 1, 11, 0, kDxt1Tiled, kTypeTexture},
      {"unknown texel kind", 64, 64, 1, 1, 0, 0x1A20013F, kTypeTexture},
      {"depth 2", 64, 64, 2, 1, 0, kArgbTiled, kTypeTexture},
      {"volume type", 64, 64, 1, 1, 0, kArgbTiled, 4},
      {"usage beyond 16 bits", 64, 64, 1, 1, 0x10000, kArgbTiled, kTypeTexture},
  };
  const uint32_t blocks_before = LivePhysicalBlocks();
  const uint32_t headers_before = LiveHeapBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(g::CreateTexture(c.width, c.height, c.depth, c.levels, c.usage, c.format, 0, c.type),
              0u);
  }
  EXPECT_EQ(LivePhysicalBlocks(), blocks_before);
  EXPECT_EQ(LiveHeapBlocks(), headers_before);
  // The whole chain (levels 0) of 512 is ten levels.
  const uint32_t chain = g::CreateTexture(512, 256, 1, 0, 0, kArgbTiled, 0, kTypeTexture);
  EXPECT_EQ(g::GetLevelCount(chain), 10u);
  g::Release(chain);
}

TEST_F(TextureTest, RefusedHeadersAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    uint32_t width, levels, format, base_offset, pitch;
  };
  const Case cases[] = {
      {"pitch below the row", 512, 1, kDxt1Linear, 0, 512},
      {"pitch off 32 blocks", 512, 1, kDxt1Linear, 0, 1152},
      {"base offset off a page", 512, 1, kDxt1Linear, 0x800, 0},
      {"too many levels", 512, 11, kDxt1Linear, 0, 0},
      {"unknown format", 512, 1, 0x1A20003F, 0, 0},
  };
  const uint32_t header = GameBlock(52);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t i = 0; i < 52; i += 4)
      PlantU32(header + i, 0xABABABAB);
    EXPECT_EQ(g::SetTextureHeader(c.width, 512, c.levels, 0, c.format, 0, c.base_offset, 0, c.pitch,
                                  header, 0, 0),
              0u);
    for (uint32_t i = 0; i < 52; i += 4)
      EXPECT_EQ(ReadU32(header + i), 0xABABABABu) << i;
  }
  // A wider pitch than the default is kept.
  EXPECT_EQ(g::SetTextureHeader(512, 512, 1, 0, kDxt1Linear, 0, 0, 0, 2048, header, 0, 0),
            2048u * 128);
  EXPECT_EQ(ReadU32(header + 48), 2048u);
  // Data outside physical memory, or off a page, is refused and the header keeps no data.
  g::OffsetBaseTextureAddress(header, GameBlock(0x20000), 0);
  EXPECT_EQ(g::LockRect(header, 0, locked_, 0, 0), kInvalidCall);
  g::OffsetBaseTextureAddress(header, GamePhysicalBlock(0x40000) + 0x10, 0);
  EXPECT_EQ(g::LockRect(header, 0, locked_, 0, 0), kInvalidCall);
}

TEST_F(TextureTest, RefusedLocksWriteNothing) {
  const uint32_t tiled = g::CreateTexture(64, 64, 1, 1, 0, kArgbTiled, 0, kTypeTexture);
  const uint32_t linear = g::CreateTexture(64, 64, 1, 1, 0, kDxt1Linear, 0, kTypeTexture);
  struct Case {
    const char* what;
    uint32_t texture, level;
    int32_t left, top, right, bottom;
  };
  const Case cases[] = {
      {"level beyond the texture", linear, 1, 0, 0, 0, 0},
      {"no texture", 0, 0, 0, 0, 0, 0},
      {"a buffer is no texture", description_, 0, 0, 0, 0, 0},
      {"right beyond the width", linear, 0, 0, 0, 65, 4},
      {"empty rectangle", linear, 0, 8, 8, 8, 12},
      {"negative left", linear, 0, -4, 0, 4, 4},
      {"left off a block", linear, 0, 2, 0, 8, 4},
      {"inside a tiled level", tiled, 0, 4, 4, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(locked_, 0x5A5A5A5A);
    PlantU32(locked_ + 4, 0x5A5A5A5A);
    uint32_t rect = 0;
    if (c.right != 0) {
      PlantRect(c.left, c.top, c.right, c.bottom);
      rect = rect_;
    }
    EXPECT_EQ(g::LockRect(c.texture, c.level, locked_, rect, 0), kInvalidCall);
    EXPECT_EQ(ReadU32(locked_), 0x5A5A5A5Au);
    EXPECT_EQ(ReadU32(locked_ + 4), 0x5A5A5A5Au);
  }
  EXPECT_EQ(g::LockRect(linear, 0, 0, 0, 0), kInvalidCall);
  EXPECT_EQ(g::GetLevelDesc(linear, 1, description_), kInvalidCall);
  EXPECT_EQ(g::GetSurfaceLevel(linear, 1), 0u);
  EXPECT_EQ(ReadU32(linear + 12), 0u);  // no lock counted
}

}  // namespace
