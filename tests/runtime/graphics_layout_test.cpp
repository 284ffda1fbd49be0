// The texture layout (levels, pitches, rows, sizes, the tiled order of blocks) and the conversion
// between GPU and CPU addresses.
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/gpu_address.h>
#include <vdkruntime/graphics/texture_layout.h>

namespace {

namespace g = vdk::graphics;

TEST(TextureLayoutTest, LevelsHaveTheirPitchRowsAndSizes) {
  struct Case {
    const char* what;
    uint32_t width, height, levels, format;
    uint32_t pitch, rows, base_size, mip_size;
  };
  const Case cases[] = {
      // 128 blocks of 8 bytes, 128 rows.
      {"DXT1 512, tiled", 512, 512, 1, 0x1A200152, 1024, 128, 131072, 0},
      // 1280 texels of 4 bytes; 720 rows padded to 736 (23 tiles of 32).
      {"ARGB 1280 x 720, tiled", 1280, 720, 1, 0x18280186, 5120, 736, 3768320, 0},
      // 10 texels padded to 32 of 1 byte; linear rows are not padded nor rounded.
      {"L8 10 x 3, linear", 10, 3, 1, 0x28000002, 32, 3, 96, 0},
      // 16 x 16 blocks of 16 bytes; the mips: 8 x 8 blocks (4096) and 4 x 4 blocks from the next
      // page (4096 + 2048), both with the 32-block pitch of 512 bytes.
      {"DXT5 64, three levels, linear", 64, 64, 3, 0x1A200054, 512, 16, 8192, 6144},
      // A 2 x 1 tiled 32-bit texture: one tile of 32 x 32 blocks, a page; its 1 x 1 mip another.
      {"ARGB 2 x 1, whole chain", 2, 1, 0, 0x18280186, 128, 32, 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g::LayoutError error = g::LayoutError::kBadSize;
    const auto layout = g::ComputeTextureLayout({c.width, c.height, c.levels, c.format, 0}, &error);
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(error, g::LayoutError::kNone);
    EXPECT_EQ(layout->level[0].pitch, c.pitch);
    EXPECT_EQ(layout->level[0].rows, c.rows);
    EXPECT_EQ(layout->base_size, c.base_size);
    EXPECT_EQ(layout->mip_size, c.mip_size);
  }
}

TEST(TextureLayoutTest, EveryFormatTheGameCreatesHasItsBlock) {
  struct Case {
    uint32_t format, width, height, bytes;
  };
  const Case cases[] = {
      {0x18280186, 1, 1, 4},  {0x18280086, 1, 1, 4}, {0x28280186, 1, 1, 4}, {0x28280086, 1, 1, 4},
      {0x1A200086, 1, 1, 4},  {0x28280144, 1, 1, 2}, {0x28280143, 1, 1, 2}, {0x1828014F, 1, 1, 2},
      {0x2D20AA4A, 1, 1, 2},  {0x28000002, 1, 1, 1}, {0x1A200152, 4, 4, 8}, {0x1A200052, 4, 4, 8},
      {0x1A200054, 4, 4, 16}, {0x2D200196, 1, 1, 4}, {0x1A220158, 1, 1, 4},
  };
  for (const Case& c : cases) {
    const auto block = g::BlockOf(c.format);
    ASSERT_TRUE(block.has_value()) << std::hex << c.format;
    EXPECT_EQ(block->width, c.width) << std::hex << c.format;
    EXPECT_EQ(block->height, c.height) << std::hex << c.format;
    EXPECT_EQ(block->bytes, c.bytes) << std::hex << c.format;
  }
  EXPECT_FALSE(g::BlockOf(0x18280100).has_value());  // kind 0
}

TEST(TextureLayoutTest, RefusedRequestsSayWhy) {
  struct Case {
    const char* what;
    uint32_t width, height, levels, format, pitch;
    g::LayoutError error;
  };
  const Case cases[] = {
      {"unknown kind", 16, 16, 1, 0x00000001, 0, g::LayoutError::kUnknownFormat},
      {"zero height", 16, 0, 1, 0x18280186, 0, g::LayoutError::kBadSize},
      {"side above 8192", 8200, 16, 1, 0x18280186, 0, g::LayoutError::kBadSize},
      {"11 levels of 1024", 1024, 4, 12, 0x18280186, 0, g::LayoutError::kBadLevels},
      {"pitch below the row", 64, 64, 1, 0x18280186, 128, g::LayoutError::kBadPitch},
      {"pitch off 32 blocks", 64, 64, 1, 0x18280186, 300, g::LayoutError::kBadPitch},
      {"pitch above 511 units", 64, 64, 1, 0x28000002, 512 * 32, g::LayoutError::kBadPitch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g::LayoutError error = g::LayoutError::kNone;
    EXPECT_FALSE(g::ComputeTextureLayout({c.width, c.height, c.levels, c.format, c.pitch}, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(g::FullChainLevels(1024, 4), 11u);
  EXPECT_EQ(g::FullChainLevels(1, 1), 1u);
}

TEST(TextureLayoutTest, TheTiledOrderPlacesEveryBlockOnceInsideTheLevel) {
  for (uint32_t bytes : {1u, 2u, 4u, 8u, 16u}) {
    for (uint32_t side : {32u, 64u, 128u}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes, " << side << " blocks");
      // The level's size: side x side blocks, rounded up to a page.
      const uint32_t size = (side * side * bytes + 0xFFF) & ~0xFFFu;
      std::set<uint32_t> offsets;
      for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
          const uint32_t offset = g::TiledBlockOffset(x, y, side, bytes);
          EXPECT_EQ(offset % bytes, 0u);
          EXPECT_LT(offset, size);
          offsets.insert(offset);
        }
      }
      EXPECT_EQ(offsets.size(), side * side);
      // From 4 KB of blocks up the blocks fill the level without a gap.
      if (side * side * bytes >= 0x4000) {
        EXPECT_EQ(*offsets.rbegin(), size - bytes);
      }
    }
  }
  // 32-bit blocks: a tile of 32 x 32 blocks is 4 KB, tiles follow in row order.
  EXPECT_EQ(g::TiledBlockOffset(0, 0, 64, 4), 0u);
  EXPECT_EQ(g::TiledBlockOffset(32, 0, 64, 4), 4096u);
  EXPECT_EQ(g::TiledBlockOffset(0, 32, 64, 4), 8192u);
  EXPECT_EQ(g::TiledBlockOffset(1, 0, 64, 4), 4u);
}

TEST(GpuAddressTest, GpuAddressesConvertToThePhysicalWindowAndBack) {
  EXPECT_EQ(g::GpuToCpu(0x00123000), 0xC0123000u);
  EXPECT_EQ(g::GpuToCpu(0x1FFFF000), 0xDFFFF000u);
  EXPECT_EQ(g::GpuToCpu(0xE0001000), 0xC0002000u);  // the 4 KB step of the top window
  EXPECT_EQ(g::CpuToGpu(0xC0123456), 0x00123456u);
  EXPECT_EQ(g::CpuToGpu(0xC0000000), 0u);
  EXPECT_FALSE(g::CpuToGpu(0x40000000).has_value());
  EXPECT_FALSE(g::CpuToGpu(0xE0000000).has_value());
  EXPECT_TRUE(g::GpuVisible(0xDFFFF000, 0x1000));
  EXPECT_FALSE(g::GpuVisible(0xDFFFF000, 0x1001));
}

}  // namespace
