// Block pool chunks of the framework's pools: layout, the order blocks are handed out, the
// last-in first-out return, the block-area test and the chain link.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/buffers/block_pool_chunk.h"

namespace {

namespace foundation = tavo::online::foundation;

constexpr uint32_t kChunk = 0x82600000;

class BlockPoolChunkTest : public OnlineTest {};

TEST_F(BlockPoolChunkTest, AFreshChunkOfTheLargeBlockPoolHandsOutItsBlocksInAscendingOrder) {
  constexpr uint32_t kNext = 0x82700000;
  EXPECT_EQ((foundation::BlockPoolChunkInit<1024, 32>(kChunk, kNext)), kChunk);
  EXPECT_EQ(ReadU32(kChunk), 32u);
  EXPECT_EQ(ReadU32(kChunk + 4), kNext);
  EXPECT_EQ(ReadU32(kChunk + 8), kChunk + 136 + 31 * 1024);  // entry 0: the last block
  EXPECT_EQ(ReadU32(kChunk + 8 + 31 * 4), kChunk + 136);     // entry 31: the first block
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ((foundation::BlockPoolChunkPop<1024, 32>(kChunk)), kChunk + 136 + i * 1024) << i;
  }
  EXPECT_EQ((foundation::BlockPoolChunkPop<1024, 32>(kChunk)), 0u);
  EXPECT_EQ(ReadU32(kChunk), 0u);
  EXPECT_EQ(kChunk + 136 + 31 * 1024, kChunk + 31880);
}

TEST_F(BlockPoolChunkTest, EachPoolsChunkStartsItsBlocksAfterItsStack) {
  foundation::BlockPoolChunkInit<20, 32>(kChunk, 0);
  EXPECT_EQ((foundation::BlockPoolChunkPop<20, 32>(kChunk)), kChunk + 136);
  foundation::BlockPoolChunkInit<48, 64>(kChunk, 0);
  EXPECT_EQ((foundation::BlockPoolChunkPop<48, 64>(kChunk)), kChunk + 264);
  EXPECT_EQ((foundation::BlockPoolChunkPop<48, 64>(kChunk)), kChunk + 264 + 48);
  foundation::BlockPoolChunkInit<192, 64>(kChunk, 0);
  EXPECT_EQ((foundation::BlockPoolChunkPop<192, 64>(kChunk)), kChunk + 264);
  foundation::BlockPoolChunkInit<240, 64>(kChunk, 0);
  EXPECT_EQ(ReadU32(kChunk), 64u);
  EXPECT_EQ((foundation::BlockPoolChunkPop<240, 64>(kChunk)), kChunk + 264);
}

TEST_F(BlockPoolChunkTest, ABlockReturnedIsTheNextOneTaken) {
  foundation::BlockPoolChunkInit<48, 64>(kChunk, 0);
  const uint32_t first = foundation::BlockPoolChunkPop<48, 64>(kChunk);
  const uint32_t second = foundation::BlockPoolChunkPop<48, 64>(kChunk);
  EXPECT_EQ(second, kChunk + 264 + 48);
  EXPECT_TRUE((foundation::BlockPoolChunkPush<48, 64>(kChunk, first)));
  EXPECT_EQ(ReadU32(kChunk), 63u);
  EXPECT_EQ((foundation::BlockPoolChunkPop<48, 64>(kChunk)), first);
}

TEST_F(BlockPoolChunkTest, PushRefusesAFullChunkAndAddressesOutsideTheBlockArea) {
  using Shape = foundation::BlockPoolChunkShape<240, 64>;
  foundation::BlockPoolChunkInit<240, 64>(kChunk, 0);
  // Every block free: even an address inside the area is refused.
  EXPECT_FALSE((foundation::BlockPoolChunkPush<240, 64>(kChunk, kChunk + 264)));
  EXPECT_EQ(ReadU32(kChunk), 64u);
  foundation::BlockPoolChunkPop<240, 64>(kChunk);
  const uint32_t stack_top_before = ReadU32(kChunk + 8 + 63 * 4);
  struct Case {
    uint32_t block;
    bool taken;
  };
  const Case cases[] = {
      {kChunk + 15624, false},       // just past the area: chunk start + chunk size
      {kChunk + 263, false},         // the last stack byte
      {kChunk, false},               // the chunk's header
      {kChunk - 240, false},         // below the chunk
      {kChunk + 15624 - 240, true},  // the last block
  };
  static_assert(Shape::kChunkSize == 15624);
  for (const Case& c : cases) {
    EXPECT_EQ((foundation::BlockPoolChunkPush<240, 64>(kChunk, c.block)), c.taken) << c.block;
    if (!c.taken) {
      EXPECT_EQ(ReadU32(kChunk), 63u);
      EXPECT_EQ(ReadU32(kChunk + 8 + 63 * 4), stack_top_before);
    }
  }
  EXPECT_EQ(ReadU32(kChunk), 64u);
}

TEST_F(BlockPoolChunkTest, AllFreeFollowsTheBlocksInUse) {
  foundation::BlockPoolChunkInit<20, 32>(kChunk, 0);
  EXPECT_TRUE((foundation::BlockPoolChunkAllFree<20, 32>(kChunk)));
  const uint32_t block = foundation::BlockPoolChunkPop<20, 32>(kChunk);
  EXPECT_FALSE((foundation::BlockPoolChunkAllFree<20, 32>(kChunk)));
  EXPECT_TRUE((foundation::BlockPoolChunkPush<20, 32>(kChunk, block)));
  EXPECT_TRUE((foundation::BlockPoolChunkAllFree<20, 32>(kChunk)));
  foundation::BlockPoolChunkDestroy<20, 32>(kChunk);
  EXPECT_EQ(ReadU32(kChunk), 32u);
}

TEST_F(BlockPoolChunkTest, TheChainLinkIsStoredAndRead) {
  foundation::BlockPoolChunkInit<192, 64>(kChunk, 0);
  EXPECT_EQ((foundation::BlockPoolChunkNext<192, 64>(kChunk)), 0u);
  foundation::BlockPoolChunkSetNext<192, 64>(kChunk, 0x82654320);
  EXPECT_EQ((foundation::BlockPoolChunkNext<192, 64>(kChunk)), 0x82654320u);
}

TEST_F(BlockPoolChunkTest, ADamagedFreeCountAboveTheBlockCountGivesNoBlock) {
  foundation::BlockPoolChunkInit<20, 32>(kChunk, 0);
  PlantU32(kChunk, 0x40000000);
  EXPECT_EQ((foundation::BlockPoolChunkPop<20, 32>(kChunk)), 0u);
  EXPECT_EQ(ReadU32(kChunk), 0x40000000u);
  EXPECT_FALSE((foundation::BlockPoolChunkPush<20, 32>(kChunk, kChunk + 136)));
}

}  // namespace
