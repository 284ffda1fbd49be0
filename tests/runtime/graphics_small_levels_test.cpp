// Textures whose level 0 is smaller than a 4 KB page: the mips still start on the next page
// boundary (the fetch constant keeps the mip address in pages), the header routine counts the
// bytes up to there, and a pack block written from the layout the layer reports binds again.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/texture_headers.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_resource_fixture.h"

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kDxt1Linear = 0x1A200052;
constexpr uint32_t kTypeTexture = 3;

class SmallLevelsTest : public GraphicsResourceTest {
 protected:
  // The game's own conversion of a texture header's address word to the CPU address.
  static uint32_t GameCpuAddress(uint32_t word) {
    return 0xC0000000 + (word & 0x1FFFF000) + (((word >> 20) + 0x200) & 0x1000);
  }
  // The data address and pitch of a whole-level lock.
  uint32_t LockedBits(uint32_t texture, uint32_t level) {
    const uint32_t locked = GameBlock(8);
    EXPECT_EQ(g::LockRect(texture, level, locked, 0, 0), 0u);
    g::UnlockRect(texture, level);
    return ReadU32(locked + 4);
  }
};

// 32 x 32 DXT1, linear: level 0 is 8 rows of 256 bytes (8 blocks padded to 32), 2048 bytes;
// level 1 is 4 rows of 256 bytes, 1024 bytes.
TEST_F(SmallLevelsTest, ACreatedTexturesMipsLieOnThePageAfterLevelZero) {
  const uint32_t texture = g::CreateTexture(32, 32, 1, 2, 0, kDxt1Linear, 0, kTypeTexture);
  ASSERT_NE(texture, 0u);
  const uint32_t base = LockedBits(texture, 0);
  EXPECT_EQ(GameCpuAddress(ReadU32(texture + 20)), base);
  EXPECT_EQ(LockedBits(texture, 1), base + 4096);
  EXPECT_EQ(GameCpuAddress(ReadU32(texture + 36)), base + 4096);  // the mip-address word
  // Both levels are the texture's own: writing all of them overruns nothing (checking heaps).
  WritePattern(base, 2048, 1);
  WritePattern(base + 4096, 1024, 2);
  EXPECT_TRUE(PatternIsThere(base, 2048, 1));
  EXPECT_EQ(g::Release(texture), 0u);
}

TEST_F(SmallLevelsTest, TheHeaderRoutineCountsTheBytesUpToTheEndOfTheMips) {
  const uint32_t header = GameBlock(52);
  const uint32_t sizes = GameBlock(8);
  // Level 0 (2048 bytes), its page's rest, then level 1 (1024 bytes).
  EXPECT_EQ(g::SetTextureHeader(32, 32, 2, 0, kDxt1Linear, 0, 0, g::kMipsFollowBase, 0, header,
                                sizes, sizes + 4),
            5120u);
  EXPECT_EQ(ReadU32(sizes + 4), 1024u);
}

// The pack writer stores level 0 (the base size the layout query reports) and the mips right
// after it, and the loader points a fresh header at the block and at block + base size.
TEST_F(SmallLevelsTest, APackBlockWrittenFromTheReportedLayoutBindsAgain) {
  const uint32_t header = GameBlock(52);
  g::SetTextureHeader(32, 32, 2, 0, kDxt1Linear, 0, 0, 0, 0, header, 0, 0);
  const uint32_t layout = GameBlock(16);
  ASSERT_EQ(g::GetTextureLayout(header, layout, layout + 4, 0, layout + 8, layout + 12, 0, 0), 0u);
  const uint32_t base_size = ReadU32(layout + 4);
  EXPECT_EQ(base_size % 4096, 0u) << "the mips of a pack texture follow level 0 on a page";

  const uint32_t block = GamePhysicalBlock(0x3000);
  g::OffsetBaseTextureAddress(header, block, block + base_size);
  EXPECT_EQ(LockedBits(header, 0), block);
  EXPECT_EQ(LockedBits(header, 1), block + base_size);
}

}  // namespace
