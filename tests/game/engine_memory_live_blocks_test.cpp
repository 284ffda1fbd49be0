// Live block counts of the engine channels: channel 0 (linear), 1 and 8 (free-list pools) with
// planted allocations and frees, resets and re-creation, and hostile pool contents; the level
// channels (pairs 1 to 3) from their creation to their release.
#include <vdk/guest/frame.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using LiveBlocksTest = EngineMemoryTest;

TEST_F(LiveBlocksTest, NoChannelCountsBeforeTheEngineMemoryOrPastTheNine) {
  for (uint32_t channel = 0; channel <= 255; ++channel) {
    EXPECT_EQ(ChannelLiveBlocks(static_cast<uint8_t>(channel)), 0u) << channel;
  }
  StartEngineMemory();
  for (uint32_t channel = 0; channel <= 255; ++channel) {
    EXPECT_EQ(ChannelLiveBlocks(static_cast<uint8_t>(channel)), 0u) << channel;
  }
  EXPECT_EQ(LevelChannelLiveBlocks(), 0u);
  EXPECT_EQ((std::vector<uint8_t>(std::begin(kLevelChannels), std::end(kLevelChannels))),
            (std::vector<uint8_t>{2, 3, 4, 5, 6, 7}));
}

// Blocks of each level channel, counted per channel and together; frees of the free-list
// channels' blocks bring their counts down again.
TEST_F(LiveBlocksTest, PlantedBlocksOfTheThreeChannelsAreCounted) {
  StartEngineMemory();
  for (int i = 0; i < 3; ++i) ASSERT_NE(kEngineAlloc(16, 0), 0u);  // channel 0
  vdk::guest::StackLocal<vdk::be_u32> first;
  vdk::guest::StackLocal<vdk::be_u32> second;
  *first = kEngineAlloc(24, 1);  // channel 1
  *second = kEngineAlloc(40, 1);
  ASSERT_NE(*first, 0u);
  ASSERT_NE(*second, 0u);
  kSelectChannel8();
  vdk::guest::StackLocal<vdk::be_u32> eighth;
  *eighth = kEngineAlloc(32, 0);  // channel 8, the current first channel
  ASSERT_EQ(GetBlockChannel(*eighth), 8);
  EXPECT_EQ(ChannelLiveBlocks(0), 3u);
  EXPECT_EQ(ChannelLiveBlocks(1), 2u);
  EXPECT_EQ(ChannelLiveBlocks(8), 1u);
  EXPECT_EQ(LevelChannelLiveBlocks(), 0u);  // the start-up's channels are none of a level's

  kEngineFree(first.ptr(), 1);
  EXPECT_EQ(ChannelLiveBlocks(1), 1u);
  kEngineFree(eighth.ptr(), 0);
  EXPECT_EQ(ChannelLiveBlocks(8), 0u);
  kEngineFree(second.ptr(), 1);
  EXPECT_EQ(ChannelLiveBlocks(1), 0u);
  EXPECT_EQ(ChannelLiveBlocks(0), 3u);  // a linear pool's blocks live until it is reset
  EXPECT_TRUE(TakeReports().empty());
}

// A level's pair of channels counts its blocks from its creation; the pair's release takes every
// block with it, whatever was not freed (what a level unload relies on). Channels 0, 1 and 8 do
// not count among the level's.
TEST_F(LiveBlocksTest, TheLevelChannelsCountTheirBlocksUntilThePairIsReleased) {
  StartEngineMemory();
  ASSERT_NE(kEngineAlloc(16, 0), 0u);  // channel 0
  ASSERT_NE(kEngineAlloc(16, 1), 0u);  // channel 1
  SetupChannel2(0x1000);
  SetupChannel3(0x1000);
  EXPECT_EQ(LevelChannelLiveBlocks(), 0u);
  kSelectChannelPair1();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(GetBlockChannel(kEngineAlloc(16, 0)), 2);
  vdk::guest::StackLocal<vdk::be_u32> second;
  *second = kEngineAlloc(24, 1);
  ASSERT_EQ(GetBlockChannel(*second), 3);
  ASSERT_EQ(GetBlockChannel(kEngineAlloc(40, 1)), 3);
  kSelectChannelPair0();
  EXPECT_EQ(ChannelLiveBlocks(2), 2u);
  EXPECT_EQ(ChannelLiveBlocks(3), 2u);
  EXPECT_EQ(LevelChannelLiveBlocks(), 4u);
  kEngineFree(second.ptr(), 1);
  EXPECT_EQ(LevelChannelLiveBlocks(), 3u);
  ReleaseChannelPair1();
  EXPECT_EQ(ChannelLiveBlocks(2), 0u);
  EXPECT_EQ(ChannelLiveBlocks(3), 0u);
  EXPECT_EQ(LevelChannelLiveBlocks(), 0u);
  EXPECT_EQ(ChannelLiveBlocks(0), 1u);
  EXPECT_EQ(ChannelLiveBlocks(1), 1u);
  EXPECT_TRUE(TakeReports().empty());
}

// Free chunks between live ones: the walk keeps in step with the free list.
TEST_F(LiveBlocksTest, FreeChunksBetweenLiveBlocksAreNotCounted) {
  StartEngineMemory();
  vdk::guest::StackLocal<vdk::be_u32> blocks[5];
  for (auto& block : blocks) {
    *block = kEngineAlloc(20, 1);
    ASSERT_NE(*block, 0u);
  }
  kEngineFree(blocks[1].ptr(), 1);
  kEngineFree(blocks[3].ptr(), 1);
  const auto pool = PoolRecordOf(kEngineModuleNumber, 1);
  ASSERT_EQ(FreeChunks(pool).size(), 3u);  // two holes and the rest of the pool
  EXPECT_EQ(ChannelLiveBlocks(1), 3u);
  kEngineFree(blocks[2].ptr(), 1);  // merges both holes
  EXPECT_EQ(FreeChunks(pool).size(), 2u);
  EXPECT_EQ(ChannelLiveBlocks(1), 2u);
}

// A failed allocation is no block; a reset or a re-created pool holds none.
TEST_F(LiveBlocksTest, FailedAllocationsResetsAndNewPoolsCountNothing) {
  StartEngineMemory(64);
  ASSERT_NE(kEngineAlloc(16, 0), 0u);
  EXPECT_EQ(kEngineAlloc(128, 0), 0u);  // the first channel is full: reported
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35), EngineReport(8)}));
  EXPECT_EQ(ChannelLiveBlocks(0), 1u);
  ResetPool(0, kEngineModuleNumber, HeapRecords(kEngineModuleNumber));
  EXPECT_EQ(ChannelLiveBlocks(0), 0u);
  ASSERT_NE(kEngineAlloc(16, 0), 0u);
  EXPECT_EQ(ChannelLiveBlocks(0), 1u);

  kSelectChannel8();
  ASSERT_NE(kEngineAlloc(16, 0), 0u);
  EXPECT_EQ(ChannelLiveBlocks(8), 1u);
  ReleaseChannel8();
  EXPECT_EQ(ChannelLiveBlocks(8), 0u);  // not created
  ReleaseChannel8();  // released twice: nothing more happens
  EXPECT_EQ(ChannelLiveBlocks(8), 0u);
  kSetupChannel8(0x1000);
  EXPECT_EQ(ChannelLiveBlocks(8), 0u);
}

// A pool handed out to its last byte: the chunk that ends exactly at the pool's end is a block.
//   Channel 1 of 64 bytes (16 words): 20 bytes take 6 words (5 and the header) twice, leaving 4
//   words, which 12 bytes (3 and the header) take whole.
TEST_F(LiveBlocksTest, TheChunkEndingAtThePoolsLastByteIsCounted) {
  StartEngineMemory(0x1000, 64);
  const auto pool = PoolRecordOf(kEngineModuleNumber, 1);
  ASSERT_NE(kEngineAlloc(20, 1), 0u);
  ASSERT_NE(kEngineAlloc(20, 1), 0u);
  EXPECT_EQ(ChannelLiveBlocks(1), 2u);
  const uint32_t last = kEngineAlloc(12, 1);
  ASSERT_NE(last, 0u);
  ASSERT_EQ(pool->first_free, 0u);  // nothing free
  ASSERT_EQ(last - 4 + HeaderWords(last) * 4, pool->last + 1);
  EXPECT_EQ(ChannelLiveBlocks(1), 3u);
}

// A linear channel's record that holds another pool since (copied over without a creation)
// counts nothing of the blocks the channel handed out before.
TEST_F(LiveBlocksTest, ALinearRecordHoldingAnotherPoolCountsNothing) {
  StartEngineMemory();
  SetupChannel2(0x1000);
  for (int i = 0; i < 2; ++i) ASSERT_NE(kEngineAlloc(16, 0), 0u);  // channel 0
  kSelectChannelPair1();
  ASSERT_NE(kEngineAlloc(16, 0), 0u);  // channel 2
  EXPECT_EQ(ChannelLiveBlocks(0), 2u);
  EXPECT_EQ(ChannelLiveBlocks(2), 1u);
  vdk::guest::StackLocal<PoolRecord> kept;
  vdk::guest::StackLocal<PoolRecord> copy;
  GetPoolRecord(kEngineModuleNumber, 0, kept.ptr());
  GetPoolRecord(kEngineModuleNumber, 2, copy.ptr());
  SetPoolRecord(kEngineModuleNumber, 0, copy.ptr());
  EXPECT_EQ(ChannelLiveBlocks(0), 0u);
  SetPoolRecord(kEngineModuleNumber, 0, kept.ptr());  // each block freed once at the end
  EXPECT_EQ(ChannelLiveBlocks(0), 2u);
}

// Hostile contents of a free-list pool end the walk: a chunk of size 0, a chunk running past
// the pool, a free list that runs backwards.
TEST_F(LiveBlocksTest, CorruptChunksEndTheWalk) {
  StartEngineMemory();
  const auto pool = PoolRecordOf(kEngineModuleNumber, 1);
  vdk::guest::StackLocal<vdk::be_u32> blocks[3];
  for (auto& block : blocks) *block = kEngineAlloc(20, 1);
  ASSERT_EQ(ChannelLiveBlocks(1), 3u);

  const uint32_t second_chunk = *blocks[1] - 4;
  const uint32_t kept = ReadU32(second_chunk);
  PlantU32(second_chunk, 0);  // size 0: the walk cannot go past it
  EXPECT_EQ(ChannelLiveBlocks(1), 1u);
  PlantU32(second_chunk, 0xFFFFFFFF);  // past the pool's last byte
  EXPECT_EQ(ChannelLiveBlocks(1), 1u);
  PlantU32(second_chunk, kept);

  // The free rest of the pool linked back to the pool's start: not followed.
  const uint32_t rest = pool->first_free;
  PlantU32(rest + 4, pool->start);
  EXPECT_EQ(ChannelLiveBlocks(1), 3u);
}

}  // namespace
}  // namespace tavo::engine::memory::test
