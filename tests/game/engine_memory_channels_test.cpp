// Memory channels and the engine allocator: set-up, selection, the two channel kinds with the
// general allocator behind the second, resizing and freeing where a block lives, and the locks.
#include <atomic>
#include <thread>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using ChannelsTest = EngineMemoryTest;

uint8_t ChannelOf(uint32_t block) {
  return GetBlockChannel(block);
}

// The fixture's set-up has already drawn module number 0 for the heap manager, so engine memory
// receives number 1 here. A lock count of -1 is the state of a critical section nobody holds,
// which shows that set-up left the lock it entered.
TEST_F(ChannelsTest, InitEngineMemoryAssignsTheModuleAndCreatesTheHeap) {
  StartEngineMemory();
  EXPECT_EQ(*kEngineModule, kEngineModuleNumber);
  EXPECT_EQ(HeapPoolCount(kEngineModuleNumber), kChannelCount);
  EXPECT_EQ(IsEngineMemoryReady(), 1);
  EXPECT_EQ(kGetFirstChannel(), 0);
  EXPECT_EQ(kGetSecondChannel(), 1);
  const auto& lock = vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kEngineLock);
  EXPECT_EQ(lock.type, vdk::kernel::kCriticalSectionType);
  EXPECT_EQ(lock.lock_count, -1);  // left
  EXPECT_EQ(*kEngineLockReady, 1);
}

TEST_F(ChannelsTest, ChannelPoolsHaveAlignmentFourAndTheirKinds) {
  StartEngineMemory(0x200000, 0x8000, 0x8000);
  const auto first = PoolRecordOf(kEngineModuleNumber, 0);
  // The linear pool spans its 0x200000 bytes plus a header, which is 4 bytes at alignment 4, hence
  // 0x200004. The three header bytes read next are the offset of the first block, the alignment
  // and the flags.
  EXPECT_EQ(first->last - first->start + 1, 0x200004u);
  EXPECT_EQ(ReadBytes(first->start, 3), (std::vector<uint8_t>{4, 4, 13}));
  EXPECT_TRUE(IsLinear(*first));
  EXPECT_FALSE(IsLinear(*PoolRecordOf(kEngineModuleNumber, 1)));
  EXPECT_FALSE(IsLinear(*PoolRecordOf(kEngineModuleNumber, 8)));
  EXPECT_EQ(kChannels->created[8], 1);
}

TEST_F(ChannelsTest, SelectionAndIds) {
  StartEngineMemory();
  // The rows run in order on one shared selection. The channel 8 row expects 7 as the second
  // channel, the same number the pair 3 row selects just before it, so don't count on that value
  // after reordering the rows.
  const struct {
    void (*select)();
    uint8_t first, second;
  } cases[] = {{[] { kSelectChannelPair1(); }, 2, 3},
               {[] { kSelectChannelPair2(); }, 4, 5},
               {[] { kSelectChannelPair3(); }, 6, 7},
               {[] { kSelectChannel8(); }, 8, 7},
               {[] { kSelectChannelPair0(); }, 0, 1}};
  for (const auto& c : cases) {
    c.select();
    EXPECT_EQ(kGetFirstChannel(), c.first);
    EXPECT_EQ(kGetSecondChannel(), c.second);
  }
  EXPECT_EQ((std::vector<uint32_t>{kGetChannelPair0Id(), kGetChannelPair1Id(), kGetChannelPair2Id(),
                                   kGetChannelPair3Id(), GetChannel8Id()}),
            (std::vector<uint32_t>{0, 2, 4, 6, 8}));
  kSetFirstChannel(3);
  kSetSecondChannel(5);
  // The two selections are stored as 32-bit words at the start of the channel record, the first at
  // offset 0 and the second at offset 4, although the getters are compared with byte values.
  EXPECT_EQ(ReadU32(kChannels.address()), 3u);
  EXPECT_EQ(ReadU32(kChannels.address() + 4), 5u);
}

TEST_F(ChannelsTest, FirstChannelBlocksAreZeroFilledEvenOverOldData) {
  StartEngineMemory();
  const uint32_t old = kEngineAlloc(64, 0);
  vdk::crt::Memset(old, 0x5A, 64);
  // Releasing the pair gives up channel 0's pool, so the channel must be set up again before the
  // next allocation. The selection is not repeated, yet the new block is still expected in channel
  // 0.
  ReleaseChannelPair0();
  kSetupChannel0(0x1000);
  const uint32_t block = kEngineAlloc(64, 0);
  EXPECT_EQ(ChannelOf(block), 0);
  EXPECT_EQ(ReadBytes(block, 64), std::vector<uint8_t>(64, 0));
}

// 0x100 is non-zero as a whole but its low byte is 0, so it chooses the first channel; 0x101 has
// low byte 1 and chooses the second.
TEST_F(ChannelsTest, UseSecondIsTestedByItsLowByte) {
  StartEngineMemory();
  EXPECT_EQ(ChannelOf(kEngineAlloc(16, 0x100)), 0);
  EXPECT_EQ(ChannelOf(kEngineAlloc(16, 0x101)), 1);
}

TEST_F(ChannelsTest, FullFirstChannelIsFatalCode8) {
  StartEngineMemory(64);
  EXPECT_EQ(kEngineAlloc(128, 0), 0u);
  // The pool reports its exhaustion (35) first, then the engine allocator adds its own code 8. The
  // first channel does not turn to the general allocator.
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35), EngineReport(8)}));
  EXPECT_EQ(clears_, 1);
}

TEST_F(ChannelsTest, SizeZeroIsCode4AndTheAllocationGoesOn) {
  StartEngineMemory();
  EXPECT_EQ(kEngineAlloc(0, 0), 0u);
  // Code 4 does not end the call: the request still goes on, yields no block and so raises code 8
  // as well. No heap report comes between the two.
  EXPECT_EQ(TakeReports(), (std::vector<Report>{EngineReport(4), EngineReport(8)}));
}

TEST_F(ChannelsTest, SecondChannelOverflowsIntoTheGeneralAllocatorAndFreesBackThere) {
  // The second channel has only 64 bytes, so a request for 128 can't fit and must come from the
  // general allocator. That block carries a 4-byte header, which makes 128 + 4 = 132 bytes.
  StartEngineMemory(0x1000, 64);
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = kEngineAlloc(128, 1);
  ASSERT_NE(*block, 0u);
  EXPECT_EQ(ChannelOf(*block), kGeneralPool);
  EXPECT_EQ(GeneralBlockBytes(*block), 132u);
  EXPECT_TRUE(TakeReports().empty());  // the pool's exhaustion is muted
  EXPECT_EQ(kHeapState->report_exhaustion, 1);
  // The header address is what the process heap knows the block by. It is saved now because
  // kEngineFree sets the caller's pointer to zero.
  const uint32_t header = *block - 4;
  kEngineFree(block.ptr(), 1);
  EXPECT_EQ(*block, 0u);
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(header));
}

TEST_F(ChannelsTest, FailedFallbackIsCode6) {
  StartEngineMemory(0x1000, 64);
  // The failure is armed after the set-up, since creating the pools also allocates from the
  // process heap and would use it up. The pool's own exhaustion stays muted here too, so the
  // reports start with the general allocator's 32.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(kEngineAlloc(128, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(32), EngineReport(6)}));
}

TEST_F(ChannelsTest, SecondChannelBlocksAreNotCleared) {
  StartEngineMemory();
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = kEngineAlloc(16, 1);
  // A free chunk keeps its size word and next word at its front, so the marker goes at offset 8,
  // clear of them. The test needs the second request to receive the same block again.
  PlantU32(*block + 8, 0x77777777);
  kEngineFree(block.ptr(), 1);
  EXPECT_EQ(ReadU32(kEngineAlloc(16, 1) + 8), 0x77777777u);
}

TEST_F(ChannelsTest, BlockFreedWithTheWrongSelectorGoesBackToItsOwnChannel) {
  StartEngineMemory(0x1000, 64);
  const auto second = PoolRecordOf(kEngineModuleNumber, 1);
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = kEngineAlloc(16, 1);
  kEngineFree(block.ptr(), 0);  // named the first channel
  EXPECT_EQ(*block, 0u);
  // One free chunk of 16 words is the whole 64-byte pool, so the block was returned and merged
  // although the selector named the other channel.
  EXPECT_EQ(FreeChunks(second), (std::vector<Chunk>{{0, 16}}));
  // A first-channel block freed as a second-channel one stays in its linear pool.
  *block = kEngineAlloc(16, 0);
  kEngineFree(block.ptr(), 1);
  EXPECT_EQ(*block, 0u);
  // Only the second free reports: a linear pool can't take a single block back, which is code 44.
  // The caller's pointer is cleared all the same.
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(44)}));
}

TEST_F(ChannelsTest, FreeBeforeReadyOrOfAReleasedChannelKeepsThePointer) {
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = 0x40001000;
  kEngineFree(block.ptr(), 1);  // not ready
  EXPECT_EQ(*block, 0x40001000u);
  StartEngineMemory();
  CloseEngineMemory();
  kEngineFree(block.ptr(), 1);
  EXPECT_EQ(*block, 0x40001000u);
}

TEST_F(ChannelsTest, FreeOfANullPointerStaysNull) {
  StartEngineMemory();
  vdk::guest::StackLocal<vdk::be_u32> block;
  kEngineFree(block.ptr(), 1);
  EXPECT_EQ(*block, 0u);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(ChannelsTest, ResizeWorksInTheBlocksOwnChannel) {
  StartEngineMemory();
  SetupChannel2(0x1000);
  SetupChannel3(0x1000);
  kSelectChannelPair1();
  const uint32_t block = kEngineAlloc(16, 1);
  EXPECT_EQ(ChannelOf(block), 3);
  PlantU32(block, 0xABCD0123);
  // The selection is moved away from channel 3 on purpose. Resizing must find the pool from the
  // block's address, not from the pair selected at the time.
  kSelectChannelPair0();
  const uint32_t grown = EngineResize(block, 64, 1);
  EXPECT_EQ(grown, block);  // grown in place into channel 3's free tail
  EXPECT_EQ(ChannelOf(grown), 3);
  EXPECT_EQ(ReadU32(grown), 0xABCD0123u);
}

TEST_F(ChannelsTest, ResizeThatOverflowsMovesToTheGeneralAllocatorWithTheData) {
  StartEngineMemory(0x1000, 64);
  const uint32_t block = kEngineAlloc(16, 1);
  PlantU32(block, 0x0BADF00D);
  const uint32_t moved = EngineResize(block, 256, 1);
  EXPECT_EQ(ChannelOf(moved), kGeneralPool);
  EXPECT_EQ(ReadU32(moved), 0x0BADF00Du);
  // The old 16-byte block is freed once its data has moved, which leaves the 64-byte pool as one
  // chunk of 16 words again.
  EXPECT_EQ(FreeChunks(PoolRecordOf(kEngineModuleNumber, 1)), (std::vector<Chunk>{{0, 16}}));
  const uint32_t again = EngineResize(moved, 512, 1);  // a general block: no pool holds it
  EXPECT_EQ(ReadU32(again), 0x0BADF00Du);
  // This expects the 512-byte block at a new address and the previous one freed, looked up by its
  // header 4 bytes before the data.
  EXPECT_FALSE(vdk::heap::ProcessHeap()->IsLive(moved - 4));
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(ChannelsTest, ResizeWithoutANewBlockKeepsTheOldOne) {
  StartEngineMemory(0x1000, 64);
  const uint32_t block = kEngineAlloc(16, 1);
  PlantU32(block, 0x600D600D);
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  EXPECT_EQ(EngineResize(block, 256, 1), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(32), EngineReport(6)}));
  // A failed resize returns 0 but must leave the old block allocated and unchanged, because the
  // caller still owns it.
  EXPECT_EQ(ReadU32(block), 0x600D600Du);
  EXPECT_EQ(ChannelOf(block), 1);
}

TEST_F(ChannelsTest, FirstChannelResizeIsFatalCode8) {
  StartEngineMemory();
  const uint32_t block = kEngineAlloc(16, 0);
  EXPECT_EQ(EngineResize(block, 32, 0), 0u);
  // The block lies in a linear pool, which can't resize, so the heap reports 44 and the engine
  // follows with 8.
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(44), EngineReport(8)}));
}

// The second channel has room for 16 bytes, yet the block comes from the general allocator: the
// channel is found from the old block's address, and null lies in no pool.
TEST_F(ChannelsTest, ResizeOfANullBlockAllocates) {
  StartEngineMemory(0x1000, 64);
  const uint32_t block = EngineResize(0, 16, 1);
  EXPECT_EQ(ChannelOf(block), kGeneralPool);
}

TEST_F(ChannelsTest, Channel8IsAZeroFilledFirstChannelWithoutFallback) {
  StartEngineMemory(0x1000, 0x1000, 64);
  kSelectChannel8();
  vdk::guest::StackLocal<vdk::be_u32> block;
  *block = kEngineAlloc(16, 0);
  EXPECT_EQ(ChannelOf(*block), 8);
  PlantU32(*block, 0xFFFFFFFF);
  kEngineFree(block.ptr(), 0);
  *block = kEngineAlloc(16, 0);
  // Unlike channel 0 this pool takes blocks back without a report, so the zero shows that clearing
  // happens at each of these allocations and not just when the pool is created.
  EXPECT_EQ(ReadU32(*block), 0u);
  EXPECT_EQ(kEngineAlloc(256, 0), 0u);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(35), EngineReport(8)}));
}

TEST_F(ChannelsTest, GeneralBlocksLieInNoChannel) {
  StartEngineMemory();
  EXPECT_EQ(ChannelOf(GeneralAlloc(16)), kGeneralPool);
}

TEST_F(ChannelsTest, ReleasingPairsClearsTheirCreatedFlags) {
  StartEngineMemory();
  SetupChannel4(50000);
  SetupChannel5(102400);
  ReleaseChannelPair2();
  EXPECT_EQ(kChannels->created[4], 0);
  EXPECT_EQ(kChannels->created[5], 0);
  EXPECT_FALSE(IsUsed(*PoolRecordOf(kEngineModuleNumber, 4)));
  ReleaseChannelPair2();  // released twice: nothing is freed again
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
  ReleaseChannel8();
  EXPECT_EQ(kChannels->created[8], 0);
}

TEST_F(ChannelsTest, QueryMemoryStatusLeavesTheStackAsItWas) {
  // r1 is the guest's stack pointer, so a stack frame not given back would show as a difference.
  const uint32_t sp = ctx().r1.u32;
  QueryMemoryStatus();
  EXPECT_EQ(ctx().r1.u32, sp);
}

// Two threads allocate and free through the engine allocator while a third takes the locks in
// the loading-frame thread's order: load lock, engine memory lock, heap lock.
TEST_F(ChannelsTest, AllocatorsAndTheLoadingFrameOrderDoNotDeadlock) {
  constexpr uint32_t kLoadLock = 0x82600000;  // the load lock belongs to the game loop
  vdk::kernel::InitializeCriticalSection(kLoadLock);
  // 0x4000 bytes hold the peak load: two threads with 16 blocks each, at most 207 bytes apiece,
  // come to 6624 bytes before rounding and headers.
  StartEngineMemory(0x1000, 0x4000);
  std::atomic<bool> failed{false};
  std::atomic<int> allocators_done{0};
  auto allocator = [&](uint32_t seed) {
    auto thread = vdk::runtime::GuestThread::Create(memory());
    thread->Bind();
    vdk::guest::StackLocal<vdk::be_u32[16]> blocks;
    for (int round = 0; round < 400; ++round) {
      for (uint32_t i = 0; i < 16; ++i) {
        // Sizes run from 8 to 207 and vary by thread, index and round. Seed 1 with i and round 0
        // gives 8 + 31 = 39.
        const uint32_t size = 8 + ((seed * 31 + i * 17 + round) % 200);
        (*blocks)[i] = kEngineAlloc(size, 1);
        if ((*blocks)[i] == 0) failed = true;
      }
      for (uint32_t i = 0; i < 16; ++i)
        kEngineFree(blocks.ptr().As<vdk::be_u32>() + static_cast<int32_t>(i), 1);
    }
    ++allocators_done;
    vdk::runtime::GuestThread::Unbind();
  };
  std::thread a(allocator, 1);
  std::thread b(allocator, 2);
  std::thread loader([&] {
    auto thread = vdk::runtime::GuestThread::Create(memory());
    thread->Bind();
    // The loader keeps taking the locks until both allocators have counted themselves done, so
    // they compete for the whole run. A deadlock shows as a join that does not return, not as a
    // failed expectation.
    while (allocators_done < 2) {
      vdk::kernel::EnterCriticalSection(kLoadLock);
      vdk::kernel::EnterCriticalSection(kEngineLock);
      vdk::kernel::EnterCriticalSection(kHeapLock);
      vdk::kernel::LeaveCriticalSection(kHeapLock);
      vdk::kernel::LeaveCriticalSection(kEngineLock);
      vdk::kernel::LeaveCriticalSection(kLoadLock);
    }
    vdk::runtime::GuestThread::Unbind();
  });
  a.join();
  b.join();
  loader.join();
  EXPECT_FALSE(failed);
  // 0x1000 words are the full 0x4000 bytes: every block came back and the free chunks merged into
  // one.
  EXPECT_EQ(FreeChunks(PoolRecordOf(kEngineModuleNumber, 1)), (std::vector<Chunk>{{0, 0x1000}}));
  CheckAllHeaps();
  EXPECT_EQ(debug_texts_, 0);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

}  // namespace
}  // namespace tavo::engine::memory::test
