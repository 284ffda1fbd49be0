// Fixed-block pools on a pool record planted at a literal address: the chunk sizes and categories
// the allocator is asked for, the order blocks are handed out, chunks given back when entirely
// free (the only chunk kept), releases of null, of foreign and of repeated blocks, a refused
// chunk, the teardown, and the locking switch.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_allocation_hooks.h"
#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/online_methods.h"
#include "support/log_capture.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;

// Entries 760 to 767 of the core runtime's block belong to no group: the tests' doubles.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

constexpr uint32_t kPool = 0x82600000;       // head at +0, lock object at +4 (section word)
constexpr uint32_t kOtherPool = 0x82600040;  // a second pool of the same size
constexpr uint32_t kUncommitted = 0x9F000000;

// One pool size: its operations, block size, blocks per chunk and chunk size (8 + 4 N + N S).
struct Size {
  uint32_t (*take)(uint32_t);
  void (*give)(uint32_t, uint32_t);
  uint32_t block;
  uint32_t count;
  uint32_t chunk;
};
const Size kSizes[] = {
    {col::BlockPoolAlloc20, col::BlockPoolFree20, 20, 32, 776},
    {col::BlockPoolAlloc48, col::BlockPoolFree48, 48, 64, 3336},
    {col::BlockPoolAlloc192, col::BlockPoolFree192, 192, 64, 12552},
    {col::BlockPoolAlloc240, col::BlockPoolFree240, 240, 64, 15624},
    {col::BlockPoolAlloc1024, col::BlockPoolFree1024, 1024, 32, 32904},
};
const Size& k1024 = kSizes[4];
const Size& k48 = kSizes[1];

class OnlinePoolsTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
    col::FixedBlockPoolInit(kPool);
    allocs_.clear();
  }
  void TearDown() override {
    if (ReadU32(kPool + 4) != 0) col::FixedBlockPoolDestroy(kPool);
    FrameworkHooksTest::TearDown();
  }

  uint32_t Head(uint32_t pool = kPool) { return ReadU32(pool); }
  static uint32_t FreeCount(uint32_t chunk) { return vdk::guest::At<vdk::be_u32>(chunk); }
  static uint32_t Next(uint32_t chunk) { return vdk::guest::At<vdk::be_u32>(chunk + 4); }
  static uint32_t FirstBlock(const Size& size, uint32_t chunk) {
    return chunk + 8 + 4 * size.count;
  }

  // The pointers released with category 2 (chunks).
  std::vector<uint32_t> ReleasedChunks() const {
    std::vector<uint32_t> chunks;
    for (const auto& [block, pointer, category] : releases_)
      if (category == 2) chunks.push_back(pointer);
    return chunks;
  }
  // Takes n blocks.
  std::vector<uint32_t> Take(const Size& size, uint32_t n, uint32_t pool = kPool) {
    std::vector<uint32_t> blocks;
    for (uint32_t i = 0; i < n; ++i)
      blocks.push_back(size.take(pool));
    return blocks;
  }
};

TEST_F(OnlinePoolsTest, InitLeavesNoChunkAndBuildsALockWithTheProcessTag) {
  for (uint32_t i = 0; i < 24; ++i)
    PlantU8(kOtherPool + i, 0xEE);
  EXPECT_EQ(col::FixedBlockPoolInit(kOtherPool), kOtherPool);
  EXPECT_EQ(col::BlockPoolInit, &col::FixedBlockPoolInit);
  EXPECT_EQ(col::BlockPoolDestroy, &col::FixedBlockPoolDestroy);
  EXPECT_EQ(Head(kOtherPool), 0u);
  EXPECT_NE(ReadU32(kOtherPool + 4), 0u);            // the critical section
  EXPECT_EQ(ReadU8(kOtherPool + 8), 0u);             // flag
  EXPECT_EQ(ReadU32(kOtherPool + 12), 0x40000000u);  // tag
  EXPECT_EQ(ReadU32(kOtherPool + 16), 0u);
  EXPECT_EQ(ReadU32(kOtherPool + 20), 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  EXPECT_EQ(std::get<1>(allocs_[0]), 28u);  // the section
  EXPECT_EQ(std::get<4>(allocs_[0]), 8u);
  col::FixedBlockPoolDestroy(kOtherPool);
}

TEST_F(OnlinePoolsTest,
       TheFirstTakeMakesOneChunkOfTheExactSizeAndHandsOutItsBlocksInAscendingOrder) {
  for (const Size& size : kSizes) {
    allocs_.clear();
    releases_.clear();
    const uint32_t first = size.take(kPool);
    ASSERT_EQ(allocs_.size(), 1u) << size.block;
    EXPECT_EQ(std::get<1>(allocs_[0]), size.chunk) << size.block;
    EXPECT_EQ(std::get<3>(allocs_[0]), 0u);  // line 0
    EXPECT_EQ(std::get<4>(allocs_[0]), 2u) << size.block;
    const uint32_t chunk = Head();
    ASSERT_NE(chunk, 0u);
    EXPECT_EQ(Next(chunk), 0u);
    EXPECT_EQ(first, FirstBlock(size, chunk)) << size.block;
    EXPECT_EQ(FreeCount(chunk), size.count - 1);
    // The next N - 1 blocks follow in ascending order, with no further allocation.
    for (uint32_t i = 1; i < size.count; ++i)
      ASSERT_EQ(size.take(kPool), first + i * size.block) << size.block << " " << i;
    EXPECT_EQ(FreeCount(chunk), 0u);
    EXPECT_EQ(allocs_.size(), 1u);
    // Back in any order: the last one back empties the only chunk, which stays.
    for (uint32_t i = 0; i < size.count; ++i)
      size.give(kPool, first + i * size.block);
    EXPECT_EQ(FreeCount(chunk), size.count);
    EXPECT_EQ(Head(), chunk);
    EXPECT_TRUE(ReleasedChunks().empty());
    col::FixedBlockPoolDestroy(kPool);
    col::FixedBlockPoolInit(kPool);
  }
}

TEST_F(OnlinePoolsTest, TheThirtyThirdStorageBlockComesFromANewHeadChunkWhichGoesBackWithIt) {
  const std::vector<uint32_t> blocks = Take(k1024, 32);
  const uint32_t first_chunk = Head();
  const uint32_t extra = k1024.take(kPool);
  ASSERT_EQ(allocs_.size(), 2u);
  const uint32_t second_chunk = Head();
  ASSERT_NE(second_chunk, first_chunk);
  EXPECT_EQ(Next(second_chunk), first_chunk);  // new chunks go to the front
  EXPECT_EQ(extra, FirstBlock(k1024, second_chunk));
  // Freeing it makes the second chunk entirely free and not the only one: it goes at once.
  k1024.give(kPool, extra);
  EXPECT_EQ(ReleasedChunks(), std::vector<uint32_t>{second_chunk});
  EXPECT_EQ(Head(), first_chunk);
  EXPECT_EQ(Next(first_chunk), 0u);
  for (uint32_t block : blocks)
    k1024.give(kPool, block);
}

TEST_F(OnlinePoolsTest, AnEmptiedOnlyChunkStaysAndHandsOutTheMostRecentlyFreedBlockFirst) {
  const std::vector<uint32_t> blocks = Take(k48, 3);
  k48.give(kPool, blocks[0]);
  k48.give(kPool, blocks[2]);
  k48.give(kPool, blocks[1]);
  allocs_.clear();
  EXPECT_EQ(k48.take(kPool), blocks[1]);
  EXPECT_EQ(k48.take(kPool), blocks[2]);
  EXPECT_TRUE(allocs_.empty());
  // Last in, first out within a partly used chunk.
  k48.give(kPool, blocks[2]);
  EXPECT_EQ(k48.take(kPool), blocks[2]);
  EXPECT_TRUE(ReleasedChunks().empty());
}

TEST_F(OnlinePoolsTest, AnEmptiedChunkIsUnlinkedFromWhereverItLiesAndTheOthersKeepTheirOrder) {
  // Chunks C (head), B, A (made in the order A, B, C), each with one block out besides the full
  // ones; emptying one unlinks it.
  struct Case {
    int emptied;  // 0 = A (the tail), 1 = B (the middle), 2 = C (the head)
    std::vector<int> left;
  };
  for (const Case& c : {Case{0, {2, 1}}, Case{1, {2, 0}}, Case{2, {1, 0}}}) {
    std::vector<uint32_t> chunk_of(3), lone(3);
    std::vector<std::vector<uint32_t>> rest(3);
    for (int k = 0; k < 3; ++k) {
      rest[k] = Take(k48, 64);
      chunk_of[k] = Head();
    }
    // Give back all but one block of each chunk.
    for (int k = 0; k < 3; ++k) {
      lone[k] = rest[k].back();
      rest[k].pop_back();
      for (uint32_t block : rest[k])
        k48.give(kPool, block);
    }
    releases_.clear();
    k48.give(kPool, lone[c.emptied]);
    EXPECT_EQ(ReleasedChunks(), std::vector<uint32_t>{chunk_of[c.emptied]}) << c.emptied;
    EXPECT_EQ(Head(), chunk_of[c.left[0]]) << c.emptied;
    EXPECT_EQ(Next(chunk_of[c.left[0]]), chunk_of[c.left[1]]) << c.emptied;
    EXPECT_EQ(Next(chunk_of[c.left[1]]), 0u) << c.emptied;
    for (int k : c.left)
      k48.give(kPool, lone[k]);
    col::FixedBlockPoolDestroy(kPool);
    col::FixedBlockPoolInit(kPool);
  }
}

TEST_F(OnlinePoolsTest, ABlockOfTheChunkBehindTheHeadGoesBackToItsOwnChunk) {
  const std::vector<uint32_t> older = Take(k1024, 32);
  const uint32_t older_chunk = Head();
  const uint32_t newer = k1024.take(kPool);
  const uint32_t newer_chunk = Head();
  // The first address of the older chunk's block area is inside it.
  k1024.give(kPool, older[0]);
  EXPECT_EQ(FreeCount(older_chunk), 1u);
  EXPECT_EQ(FreeCount(newer_chunk), 31u);
  // The address one past the older chunk's last block is outside it (and no block of any chunk).
  tavo::test::LogCapture capture;
  k1024.give(kPool, FirstBlock(k1024, older_chunk) + 32 * 1024);
  EXPECT_EQ(FreeCount(older_chunk), 1u);
  EXPECT_EQ(FreeCount(newer_chunk), 31u);
  EXPECT_TRUE(capture.Contains("refused"));
  k1024.give(kPool, newer);
  for (uint32_t i = 1; i < 32; ++i)
    k1024.give(kPool, older[i]);
}

TEST_F(OnlinePoolsTest, ReleasingNullChangesNothingAndTakesNoLock) {
  const uint32_t block = k48.take(kPool);
  const uint32_t section = ReadU32(kPool + 4);
  PlantU32(kPool + 4, kUncommitted);  // a lock step would fault
  for (const Size& size : kSizes)
    size.give(kPool, 0);
  PlantU32(kPool + 4, section);
  EXPECT_EQ(FreeCount(Head()), 63u);
  k48.give(kPool, block);
}

TEST_F(OnlinePoolsTest, ARefusedChunkGivesNullLeavesThePoolAndIsTriedAgainNextTime) {
  refuse_ = true;
  EXPECT_EQ(k1024.take(kPool), 0u);
  EXPECT_EQ(Head(), 0u);
  ASSERT_EQ(allocs_.size(), 1u);
  refuse_ = false;
  const uint32_t block = k1024.take(kPool);
  ASSERT_EQ(allocs_.size(), 2u);
  ASSERT_NE(Head(), 0u);
  EXPECT_EQ(block, FirstBlock(k1024, Head()));
  // The lock was left on the refused path too.
  EXPECT_EQ(ReadU32(ReadU32(kPool + 4) + 16), 0xFFFFFFFFu);
  k1024.give(kPool, block);
}

TEST_F(OnlinePoolsTest, ABlockGivenBackTwiceIsRefusedReportedAndNeverHandedOutTwice) {
  const std::vector<uint32_t> blocks = Take(k48, 2);
  const uint32_t chunk = Head();
  k48.give(kPool, blocks[0]);
  tavo::test::LogCapture capture;
  k48.give(kPool, blocks[0]);  // already back
  EXPECT_TRUE(capture.Contains("refused"));
  EXPECT_EQ(FreeCount(chunk), 63u);
  // The block is handed out once, then the next higher fresh block.
  EXPECT_EQ(k48.take(kPool), blocks[0]);
  EXPECT_EQ(k48.take(kPool), blocks[1] + 48);
  k48.give(kPool, blocks[1] + 48);
  k48.give(kPool, blocks[1]);
  k48.give(kPool, blocks[0]);
  // Once the only chunk is entirely free, another give-back of its blocks is refused too.
  k48.give(kPool, blocks[0]);
  EXPECT_EQ(FreeCount(chunk), 64u);
  EXPECT_TRUE(ReleasedChunks().empty());
}

TEST_F(OnlinePoolsTest, ForeignAddressesAreRefusedAndReportedAndThePoolStaysAsItWas) {
  col::FixedBlockPoolInit(kOtherPool);
  const uint32_t mine = k48.take(kPool);
  const uint32_t theirs = k48.take(kOtherPool);
  const uint32_t chunk = Head();
  for (uint32_t address : {theirs, mine + 1, mine + 47, chunk, chunk + 8, 0x82700000u}) {
    tavo::test::LogCapture capture;
    k48.give(kPool, address);
    EXPECT_TRUE(capture.Contains("refused")) << std::hex << address;
    EXPECT_EQ(FreeCount(chunk), 63u) << std::hex << address;
    EXPECT_EQ(Head(), chunk);
    EXPECT_EQ(Next(chunk), 0u);
  }
  // A pool that owns no chunk refuses every block.
  tavo::test::LogCapture capture;
  constexpr uint32_t kEmptyPool = 0x82600080;
  col::FixedBlockPoolInit(kEmptyPool);
  k48.give(kEmptyPool, mine);
  EXPECT_TRUE(capture.Contains("refused"));
  EXPECT_EQ(Head(kEmptyPool), 0u);
  col::FixedBlockPoolDestroy(kEmptyPool);
  k48.give(kOtherPool, theirs);
  k48.give(kPool, mine);
  col::FixedBlockPoolDestroy(kOtherPool);
}

TEST_F(OnlinePoolsTest, NoPoolGivesNoBlockAndTakesNoneBack) {
  tavo::test::LogCapture capture;
  EXPECT_EQ(k48.take(0), 0u);
  k48.give(0, 0x82600100);
  EXPECT_TRUE(allocs_.empty());
  EXPECT_TRUE(capture.Contains("no pool"));
}

TEST_F(OnlinePoolsTest, TeardownWithBlocksStillOutReleasesEveryChunkInListOrderThenTheSection) {
  Take(k1024, 33);  // two chunks, blocks out in both
  const uint32_t head = Head();
  const uint32_t tail = Next(head);
  const uint32_t section = ReadU32(kPool + 4);
  releases_.clear();
  col::FixedBlockPoolDestroy(kPool);
  ASSERT_EQ(releases_.size(), 3u);
  EXPECT_EQ(releases_[0], (ReleaseCall{head - 4, head, 2}));
  EXPECT_EQ(releases_[1], (ReleaseCall{tail - 4, tail, 2}));
  EXPECT_EQ(releases_[2], (ReleaseCall{section - 4, section, 8}));
  EXPECT_EQ(Head(), 0u);
  EXPECT_EQ(ReadU32(kPool + 4), 0u);
}

TEST_F(OnlinePoolsTest, TheChunksDeletingDestructorReleasesOnlyWithBitZero) {
  const uint32_t chunk = core::FrameworkAllocate(776, core::AllocationCategory::kPoolChunk);
  EXPECT_EQ(col::FixedBlockChunkDelete(chunk, 0), chunk);
  EXPECT_TRUE(releases_.empty());
  EXPECT_EQ(col::FixedBlockChunkDelete(chunk, 1), chunk);
  EXPECT_EQ(releases_, (std::vector<ReleaseCall>{{chunk - 4, chunk, 2}}));
}

TEST_F(OnlinePoolsTest, WithLockingDisabledThePoolWorksWithoutEnteringOrLeaving) {
  const uint32_t section = ReadU32(kPool + 4);
  PlantU32(kPool + 4, kUncommitted);  // a lock step would fault
  core::DisableFrameworkLocking();
  const uint32_t block = k48.take(kPool);
  EXPECT_EQ(block, FirstBlock(k48, Head()));
  k48.give(kPool, block);
  EXPECT_EQ(FreeCount(Head()), 64u);
  core::EnableFrameworkLocking();
  PlantU32(kPool + 4, section);
}

TEST_F(OnlinePoolsTest, APoolWhoseLockHasNoSectionIsReportedAndUsedUnlocked) {
  const uint32_t section = ReadU32(kPool + 4);
  PlantU32(kPool + 4, 0);
  tavo::test::LogCapture capture;
  const uint32_t block = k48.take(kPool);
  EXPECT_EQ(block, FirstBlock(k48, Head()));
  k48.give(kPool, block);
  EXPECT_EQ(FreeCount(Head()), 64u);
  EXPECT_TRUE(capture.Contains("has no critical section"));
  PlantU32(kPool + 4, section);
}

TEST_F(OnlinePoolsTest, ADamagedCountBeyondTheChunksBlocksHandsOutNothingFromIt) {
  const uint32_t block = k48.take(kPool);
  const uint32_t chunk = Head();
  PlantU32(chunk, 0xFFFFFFFFu);  // free count past N
  const uint32_t other = k48.take(kPool);
  EXPECT_NE(Head(), chunk);  // a new chunk, none read past the damaged one's stack
  EXPECT_EQ(other, FirstBlock(k48, Head()));
  PlantU32(chunk, 63);
  k48.give(kPool, other);
  k48.give(kPool, block);
}

}  // namespace
