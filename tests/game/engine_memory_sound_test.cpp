// The sound engine's allocation hooks: C runtime blocks recorded in the early block table before
// the engine memory is ready, channel 1 afterwards.
#include <vdkruntime/heap/process_heap.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

// Each test starts before the engine memory is ready, and StartEngineMemory marks the switch to
// the second phase. Freeing takes the address of the caller's pointer and not the block, so the
// tests pass cell_ and check that it was zeroed.
class SoundHooksTest : public EngineMemoryTest {
 protected:
  static uint32_t Entry(uint32_t i) { return kEarlyBlocks->blocks[i]; }
  // Early blocks have no header word, so the address itself is the heap's. A general-pool block
  // has to be looked up at block - 4.
  static bool IsHeapBlock(uint32_t block) { return vdk::heap::ProcessHeap()->IsLive(block); }
  // The caller's pointer (a guest variable; the fixture exists before the guest thread does, so
  // it cannot live on the guest stack).
  struct Cell {
    vdk::GuestPtr<vdk::be_u32> ptr() const { return vdk::GuestPtr<vdk::be_u32>(0x82600000); }
    vdk::be_u32& operator*() const { return *ptr(); }
  } cell_;
};

TEST_F(SoundHooksTest, EarlyBlocksFillTheTableAndReuseFreedEntries) {
  const uint32_t a = SoundMemoryAlloc(16);
  const uint32_t b = SoundMemoryAlloc(16);
  const uint32_t c = SoundMemoryAlloc(16);
  EXPECT_EQ((std::vector<uint32_t>{Entry(0), Entry(1), Entry(2)}),
            (std::vector<uint32_t>{a, b, c}));
  // An index, not a count: three blocks occupy entries 0 to 2.
  EXPECT_EQ(kEarlyBlocks->highest, 2u);
  EXPECT_TRUE(IsHeapBlock(b));
  *cell_ = b;
  SoundMemoryFree(cell_.ptr());
  EXPECT_EQ(*cell_, 0u);
  EXPECT_EQ(Entry(1), 0u);
  EXPECT_FALSE(IsHeapBlock(b));
  EXPECT_EQ(Entry(1), 0u);
  // Entry 1 is the hole left by b, and it is filled before the table grows past entry 2.
  const uint32_t d = SoundMemoryAlloc(16);
  EXPECT_EQ(Entry(1), d);
}

// A full table is reported but does not fail the allocation. The extra block gets no entry, so
// highest stays at the last valid index.
TEST_F(SoundHooksTest, TheEntryPastTheTableIsCode9AndStillHandedOut) {
  for (uint32_t i = 0; i < kEarlyBlockCount; ++i)
    ASSERT_NE(SoundMemoryAlloc(8), 0u);
  EXPECT_TRUE(TakeReports().empty());
  const uint32_t extra = SoundMemoryAlloc(8);
  EXPECT_NE(extra, 0u);
  EXPECT_TRUE(IsHeapBlock(extra));
  EXPECT_EQ(TakeReports(), (std::vector<Report>{{kEngineFatalBelow, 0xFF, 9}}));
  EXPECT_EQ(kEarlyBlocks->highest, kEarlyBlockCount - 1);
}

TEST_F(SoundHooksTest, ResetByteClearsTheTableFirst) {
  SoundMemoryAlloc(8);
  SoundMemoryAlloc(8);
  *kEarlyBlocksReset = 1;
  // The reset takes effect inside this call, before the block is recorded: it lands in entry 0 and
  // the two old entries are gone. The byte then clears itself, so the table is emptied once.
  const uint32_t block = SoundMemoryAlloc(8);
  EXPECT_EQ(Entry(0), block);
  EXPECT_EQ(Entry(1), 0u);
  EXPECT_EQ(*kEarlyBlocksReset, 0);
}

// A recorded block is treated by its table entry and not by the current phase, so it still goes to
// the C runtime after the engine is ready. The resize must replace the entry with the new address,
// or the later free would not find the block.
TEST_F(SoundHooksTest, EarlyBlocksStayRuntimeBlocksAfterTheEngineIsReady) {
  const uint32_t early = SoundMemoryAlloc(16);
  StartEngineMemory();
  PlantU32(early, 0x13572468);
  const uint32_t moved = SoundMemoryResize(early, 4096);
  EXPECT_EQ(ReadU32(moved), 0x13572468u);
  EXPECT_EQ(Entry(0), moved);
  EXPECT_TRUE(IsHeapBlock(moved));
  *cell_ = moved;
  SoundMemoryFree(cell_.ptr());
  EXPECT_EQ(*cell_, 0u);
  EXPECT_EQ(Entry(0), 0u);
  EXPECT_FALSE(IsHeapBlock(moved));
  const uint32_t later = SoundMemoryAlloc(16);
  EXPECT_EQ(GetBlockChannel(later), 1);
  EXPECT_EQ(Entry(0), 0u);
}

TEST_F(SoundHooksTest, FailedReallocKeepsTheBlockRecorded) {
  const uint32_t early = SoundMemoryAlloc(16);
  // Armed after the first allocation, so that the resize is the one to fail. As with realloc, the
  // old block stays valid and must stay recorded.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(SoundMemoryResize(early, 1 << 20), 0u);
  EXPECT_EQ(Entry(0), early);
  EXPECT_TRUE(IsHeapBlock(early));
}

TEST_F(SoundHooksTest, ReadyAllocationsComeFromChannel1WhateverThePair) {
  StartEngineMemory();
  SetupChannel2(0x1000);
  SetupChannel3(0x1000);
  // With this pair the second channel is 3. The hooks have to use channel 1 regardless and leave
  // the selection as it was, hence the repeated checks.
  kSelectChannelPair1();
  const uint32_t block = SoundMemoryAlloc(32);
  EXPECT_EQ(GetBlockChannel(block), 1);
  EXPECT_EQ(kGetSecondChannel(), 3);
  const uint32_t grown = SoundMemoryResize(block, 64);
  EXPECT_EQ(GetBlockChannel(grown), 1);
  EXPECT_EQ(kGetSecondChannel(), 3);
  *cell_ = grown;
  SoundMemoryFree(cell_.ptr());
  EXPECT_EQ(*cell_, 0u);
  // The freed blocks have merged back into one chunk of 0x400 words, 0x1000 bytes.
  EXPECT_EQ(FreeChunks(PoolRecordOf(kEngineModuleNumber, 1)), (std::vector<Chunk>{{0, 0x400}}));
  EXPECT_EQ(kGetSecondChannel(), 3);
}

TEST_F(SoundHooksTest, ChannelHooks) {
  StartEngineMemory(0x1000, 64);
  kSelectChannelPair1();
  const uint32_t block = SoundChannelAlloc(16);
  EXPECT_EQ(GetBlockChannel(block), 1);
  // Channel 1 does not serve this request, so the block comes from the general pool. It carries a
  // header word, which is why the heap check below uses overflow - 4.
  const uint32_t overflow = SoundChannelAlloc(256);
  EXPECT_EQ(GetBlockChannel(overflow), kGeneralPool);
  SoundChannelFree(cell_.ptr());  // null: nothing
  EXPECT_EQ(*cell_, 0u);
  *cell_ = overflow;
  SoundChannelFree(cell_.ptr());
  EXPECT_EQ(*cell_, 0u);
  EXPECT_FALSE(IsHeapBlock(overflow - 4));
  EXPECT_EQ(kGetSecondChannel(), 3);
}

// An address without a table entry is neither freed nor cleared from the caller's pointer, and
// resizing it gives 0.
TEST_F(SoundHooksTest, UnknownBlockBeforeReadyIsKept) {
  *cell_ = 0x40001230;
  SoundMemoryFree(cell_.ptr());
  EXPECT_EQ(*cell_, 0x40001230u);
  EXPECT_EQ(SoundMemoryResize(0x40001230, 16), 0u);
}

}  // namespace
}  // namespace tavo::engine::memory::test
