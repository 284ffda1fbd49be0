// Fixed-block pools over damaged records: chunk lists whose links run in a loop, free counts past
// the chunk's blocks, stack entries that name no block of their chunk, and give-backs of
// addresses that wrap around the chunk's bounds. No walk runs on for ever, no chunk is released
// twice, no address outside a chunk's blocks is handed out, and the pool's records change only
// where a sound step changes them.
#include <algorithm>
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

constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(760);
constexpr uint32_t kReleaseHook = kAllocHook + 4;

constexpr uint32_t kPool = 0x82600000;  // head at +0, lock object at +4

// The 48-byte pool: 64 blocks a chunk, the blocks from 8 + 4 x 64 = 264 on, 3,336 bytes a chunk.
constexpr uint32_t kFirst48 = 264;
constexpr uint32_t kChunk48 = 3336;
// The 1,024-byte pool: 32 blocks a chunk, the blocks from 136 on.
constexpr uint32_t kFirst1024 = 136;

// Chunks planted by hand at literal addresses (never released: the cases unhook them first).
constexpr uint32_t kPlantedA = 0x82610000;
constexpr uint32_t kPlantedB = 0x82620000;

class OnlinePoolsReviewTest : public FrameworkHooksTest {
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

  // A 48-byte chunk at `chunk` with `free` free blocks on its stack (the highest first, as a
  // fresh chunk has them) and the link `next`.
  void PlantChunk48(uint32_t chunk, uint32_t free, uint32_t next) {
    PlantU32(chunk, free);
    PlantU32(chunk + 4, next);
    for (uint32_t i = 0; i < 64; ++i)
      PlantU32(chunk + 8 + 4 * i, chunk + kFirst48 + (63 - i) * 48);
  }
  uint32_t Head() { return ReadU32(kPool); }
  std::vector<uint32_t> ReleasedChunks() const {
    std::vector<uint32_t> chunks;
    for (const auto& [block, pointer, category] : releases_)
      if (category == 2) chunks.push_back(pointer);
    return chunks;
  }
};

TEST_F(OnlinePoolsReviewTest, ALoopOfFullChunksEndsTheTakeWhichMakesANewChunkInFront) {
  struct Case {
    const char* name;
    uint32_t a_next;
    uint32_t b_next;
  };
  for (const Case& c :
       {Case{"A to itself", kPlantedA, 0}, Case{"A to B to A", kPlantedB, kPlantedA}}) {
    PlantChunk48(kPlantedA, 0, c.a_next);
    PlantChunk48(kPlantedB, 0, c.b_next);
    PlantU32(kPool, kPlantedA);
    allocs_.clear();
    const uint32_t block = col::BlockPoolAlloc48(kPool);
    ASSERT_EQ(allocs_.size(), 1u) << c.name;
    const uint32_t fresh = Head();
    EXPECT_EQ(block, fresh + kFirst48) << c.name;
    EXPECT_EQ(ReadU32(fresh + 4), kPlantedA) << c.name;
    // The planted chunks are as they were.
    EXPECT_EQ(ReadU32(kPlantedA), 0u) << c.name;
    EXPECT_EQ(ReadU32(kPlantedA + 4), c.a_next) << c.name;
    EXPECT_EQ(ReadU32(kPlantedB), 0u) << c.name;
    // Unhook the planted chunks before the fresh one goes back.
    PlantU32(fresh + 4, 0);
    col::BlockPoolFree48(kPool, block);
    EXPECT_EQ(ReadU32(fresh), 64u) << c.name;
    col::FixedBlockPoolDestroy(kPool);
    col::FixedBlockPoolInit(kPool);
  }
}

TEST_F(OnlinePoolsReviewTest, GiveBacksOverALoopingListAreTakenOrRefusedAndEnd) {
  // A (head) and B link to each other; A has 10 blocks free, B none.
  PlantChunk48(kPlantedA, 10, kPlantedB);
  PlantChunk48(kPlantedB, 0, kPlantedA);
  PlantU32(kPool, kPlantedA);
  // A block of B goes onto B's stack.
  const uint32_t of_b = kPlantedB + kFirst48 + 5 * 48;
  col::BlockPoolFree48(kPool, of_b);
  EXPECT_EQ(ReadU32(kPlantedB), 1u);
  EXPECT_EQ(ReadU32(kPlantedB + 8), of_b);
  // Addresses no chunk of the loop holds: refused after a bounded walk, nothing changed.
  struct Case {
    const char* name;
    uint32_t address;
  };
  for (const Case& c :
       {Case{"no chunk's", 0x82700000u}, Case{"just below A's blocks", kPlantedA + kFirst48 - 1},
        Case{"one past A's last block", kPlantedA + kChunk48},
        Case{"inside a block of B", of_b + 47}, Case{"the top of memory", 0xFFFFFFFCu},
        Case{"wrapping below A", kPlantedA + kFirst48 - 0x80000000u}}) {
    tavo::test::LogCapture capture;
    col::BlockPoolFree48(kPool, c.address);
    EXPECT_TRUE(capture.Contains("refused")) << c.name;
    EXPECT_EQ(ReadU32(kPlantedA), 10u) << c.name;
    EXPECT_EQ(ReadU32(kPlantedB), 1u) << c.name;
    EXPECT_EQ(ReadU32(kPlantedA + 4), kPlantedB) << c.name;
    EXPECT_EQ(ReadU32(kPlantedB + 4), kPlantedA) << c.name;
  }
  PlantU32(kPool, 0);
}

TEST_F(OnlinePoolsReviewTest, ATeardownOverALoopingListReleasesEachChunkOnce) {
  struct Case {
    const char* name;
    int loop_to;  // the last chunk's link: -1 none, else the index of the chunk it names
  };
  for (const Case& c : {Case{"the tail to the head", 0}, Case{"the tail to the middle", 1},
                        Case{"the tail to itself", 2}}) {
    // Three chunks (made third, second, first in list order), each with a block out.
    std::vector<uint32_t> chunks;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 32; ++i)
        col::BlockPoolAlloc1024(kPool);
      chunks.push_back(Head());
    }
    std::reverse(chunks.begin(), chunks.end());  // list order: the newest first
    const uint32_t section = ReadU32(kPool + 4);
    PlantU32(chunks[2] + 4, chunks[c.loop_to]);
    releases_.clear();
    tavo::test::LogCapture capture;
    col::FixedBlockPoolDestroy(kPool);
    EXPECT_EQ(ReleasedChunks(), chunks) << c.name;
    ASSERT_FALSE(releases_.empty());
    EXPECT_EQ(releases_.back(), (ReleaseCall{section - 4, section, 8})) << c.name;
    EXPECT_EQ(Head(), 0u) << c.name;
    EXPECT_EQ(ReadU32(kPool + 4), 0u) << c.name;
    EXPECT_TRUE(capture.Contains("loop")) << c.name;
    col::FixedBlockPoolInit(kPool);
  }
}

TEST_F(OnlinePoolsReviewTest, AStackEntryThatIsNoBlockOfItsChunkIsNeverHandedOut) {
  struct Case {
    const char* name;
    uint32_t entry;
  };
  for (const Case& c : {Case{"another chunk's block", kPlantedB + kFirst48},
                        Case{"inside a block", kPlantedA + kFirst48 + 1},
                        Case{"the chunk's own stack", kPlantedA + 8},
                        Case{"one past the last block", kPlantedA + kChunk48},
                        Case{"the top of memory", 0xFFFFFFF0u}}) {
    // One free block whose entry is damaged, behind the head nothing.
    PlantChunk48(kPlantedA, 1, 0);
    PlantU32(kPlantedA + 8, c.entry);
    PlantU32(kPool, kPlantedA);
    allocs_.clear();
    tavo::test::LogCapture capture;
    const uint32_t block = col::BlockPoolAlloc48(kPool);
    EXPECT_TRUE(capture.Contains("not one of its blocks")) << c.name;
    ASSERT_EQ(allocs_.size(), 1u) << c.name;  // a new chunk instead
    const uint32_t fresh = Head();
    EXPECT_EQ(block, fresh + kFirst48) << c.name;
    EXPECT_EQ(ReadU32(fresh + 4), kPlantedA) << c.name;
    PlantU32(fresh + 4, 0);
    col::BlockPoolFree48(kPool, block);
    col::FixedBlockPoolDestroy(kPool);
    col::FixedBlockPoolInit(kPool);
  }
}

TEST_F(OnlinePoolsReviewTest, AGiveBackToAChunkWhoseCountIsPastItsBlocksIsRefusedAndReported) {
  // The block given back is on no stack entry, so only the count can refuse it.
  PlantChunk48(kPlantedA, 65, 0);
  for (uint32_t i = 0; i < 64; ++i)
    PlantU32(kPlantedA + 8 + 4 * i, 0);
  PlantU32(kPool, kPlantedA);
  for (uint32_t count : {65u, 0xFFFFFFFFu}) {
    PlantU32(kPlantedA, count);
    tavo::test::LogCapture capture;
    col::BlockPoolFree48(kPool, kPlantedA + kFirst48 + 48);
    EXPECT_TRUE(capture.Contains("refused")) << count;
    EXPECT_EQ(ReadU32(kPlantedA), count);
    EXPECT_EQ(ReadU32(kPlantedA + 4), 0u);
  }
  EXPECT_TRUE(ReleasedChunks().empty());
  PlantU32(kPool, 0);
}

TEST_F(OnlinePoolsReviewTest, ARefusedGiveBackNeverLinksABlockTwiceNorReleasesAChunk) {
  // A block given back twice, with a second chunk in the list: the repeat neither enters the
  // first chunk's stack again nor empties it early.
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 33; ++i)
    blocks.push_back(col::BlockPoolAlloc1024(kPool));
  const uint32_t older = ReadU32(Head() + 4);
  col::BlockPoolFree1024(kPool, blocks[0]);
  for (int i = 0; i < 31; ++i)
    col::BlockPoolFree1024(kPool, blocks[0]);
  EXPECT_EQ(ReadU32(older), 1u);
  EXPECT_TRUE(ReleasedChunks().empty());
  // Every other block back, the newer chunk's first: the older chunk is the only one left,
  // entirely free, each block once.
  col::BlockPoolFree1024(kPool, blocks[32]);
  for (int i = 1; i < 32; ++i)
    col::BlockPoolFree1024(kPool, blocks[i]);
  ASSERT_EQ(Head(), older);
  EXPECT_EQ(ReadU32(older), 32u);
  std::vector<uint32_t> stack;
  for (uint32_t i = 0; i < 32; ++i)
    stack.push_back(ReadU32(older + 8 + 4 * i));
  std::sort(stack.begin(), stack.end());
  for (uint32_t i = 0; i < 32; ++i)
    EXPECT_EQ(stack[i], older + kFirst1024 + 1024 * i) << i;
}

TEST_F(OnlinePoolsReviewTest, TheThreadingSettingTurnsThePoolsLockingOffAndOnAgain) {
  // The framework root's global lock, held by its caller while the setting is applied.
  constexpr uint32_t kGlobalLock = 0x82630000;
  constexpr uint32_t kUncommitted = 0x9F000000;
  core::CriticalSectionObjectInit(kGlobalLock, 0);
  const uint32_t section = ReadU32(kPool + 4);
  // Single-threaded: the pool never touches its section (a lock step on it would fault).
  core::FrameworkLock(kGlobalLock);
  core::ApplyFrameworkThreading(kGlobalLock, false);
  core::FrameworkUnlock(kGlobalLock);
  PlantU32(kPool + 4, kUncommitted);
  const uint32_t block = col::BlockPoolAlloc1024(kPool);
  EXPECT_EQ(block, Head() + kFirst1024);
  col::BlockPoolFree1024(kPool, block);
  PlantU32(kPool + 4, section);
  // Threaded again: every take and give-back enters and leaves the pool's section once (its
  // lock count -1 when free, 0 while held).
  core::FrameworkLock(kGlobalLock);
  core::ApplyFrameworkThreading(kGlobalLock, true);
  core::FrameworkUnlock(kGlobalLock);
  EXPECT_FALSE(core::FrameworkLockingDisabled());
  uint32_t seen_count = 0;
  before_release_ = [&](uint32_t) { seen_count = ReadU32(section + 16); };
  std::vector<uint32_t> blocks;
  for (int i = 0; i < 33; ++i)
    blocks.push_back(col::BlockPoolAlloc1024(kPool));
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);
  col::BlockPoolFree1024(kPool, blocks[32]);  // its chunk goes back under the pool's lock
  EXPECT_EQ(seen_count, 0u);
  EXPECT_EQ(ReadU32(section + 16), 0xFFFFFFFFu);
  before_release_ = nullptr;
  for (int i = 0; i < 32; ++i)
    col::BlockPoolFree1024(kPool, blocks[i]);
  core::CriticalSectionRelease(kGlobalLock);
}

TEST_F(OnlinePoolsReviewTest, TheAddressOnePastAChunksLastBlockIsLookedForInTheNextChunk) {
  // B is planted so that its block area starts exactly where A's ends; A (the head) is tested
  // first and must let the address go on to B.
  constexpr uint32_t kB = kPlantedA + kChunk48 - kFirst48;
  PlantChunk48(kPlantedA, 10, kB);
  PlantChunk48(kB, 0, 0);
  PlantU32(kPool, kPlantedA);
  col::BlockPoolFree48(kPool, kPlantedA + kChunk48);
  EXPECT_EQ(ReadU32(kPlantedA), 10u);
  EXPECT_EQ(ReadU32(kB), 1u);
  EXPECT_EQ(ReadU32(kB + 8), kB + kFirst48);
  PlantU32(kPool, 0);
}

}  // namespace
