// Heaps, pools and allocation slots: the heap table, pool geometry, the find cache, the slot
// table and the slot owner table.
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using HeapsTest = EngineMemoryTest;

TEST_F(HeapsTest, InitHeapManagerSetsUpTheSlotsAndTheHeapLockAtItsAddress) {
  const HeapManagerState& state = *kHeapState;
  EXPECT_NE(state.slots.get().address(), 0u);
  // Entry 0 of the owner table counts as used from the start, which keeps 0 free to mean that no
  // slot was reserved. The capacity is the 10 the fixture passes to kInitHeapManager.
  EXPECT_EQ(state.owners_used, 1);
  EXPECT_EQ(state.owners_capacity, 10);
  const auto& lock = vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kHeapLock);
  EXPECT_EQ(lock.type, vdk::kernel::kCriticalSectionType);
  EXPECT_EQ(lock.lock_count, -1);
}

// A count of zero changes nothing in either state: it creates no records for an empty entry, and
// it keeps the existing array of a heap that already has one.
TEST_F(HeapsTest, CreateHeapWithNoRecordsLeavesTheEntry) {
  CreateHeap(kTestHeap, 0);
  EXPECT_FALSE(HeapRecords(kTestHeap));
  CreateHeap(kTestHeap, 3);
  const auto records = HeapRecords(kTestHeap);
  ASSERT_TRUE(records);
  EXPECT_EQ(HeapPoolCount(kTestHeap), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(records[i].start, kUnusedPool);
  CreateHeap(kTestHeap, 0);
  EXPECT_EQ(HeapRecords(kTestHeap), records);
}

TEST_F(HeapsTest, HeapNumber255NamesNoHeap) {
  CreateHeap(255, 4);  // an unassigned module number
  EXPECT_FALSE(HeapRecords(255));
  EXPECT_EQ(GetPoolStart(kNoPool), 0u);
  // The slot stays without a pool, so allocating through it returns 0 instead of reading a record
  // of a heap that doesn't exist.
  SetAllocSlot(255, 0, 1);
  EXPECT_EQ(SlotAlloc(16, 1), 0u);
}

// The expected values follow one rule: the header is 3 bytes rounded up to the alignment, and the
// size is rounded up the same way before the two are added. For alignment 8 and size 100 that
// gives 8 + 104 = 112; for alignment 2 and size 101 it gives 4 + 102 = 106.
struct LinearGeometry {
  uint32_t alignment;
  uint32_t size;
  uint32_t allocated;  // bytes the pool's block spans
  uint32_t header;     // offset of the first block
};

class LinearGeometryTest : public EngineMemoryTest,
                           public ::testing::WithParamInterface<LinearGeometry> {};

TEST_P(LinearGeometryTest, HeaderFirstBlockLastAndGuard) {
  const LinearGeometry g = GetParam();
  const auto pool = MakePool(g.size, kPoolLinear | kPoolGuardCheck, g.alignment);
  const uint32_t start = pool->start;
  ASSERT_NE(start, kUnusedPool);
  EXPECT_EQ(pool->last, start + g.allocated - 1);
  EXPECT_EQ(pool->first_free, kLinearPool);
  // In a linear pool top is the last byte in use, so the next block begins at top + 1. In a fresh
  // pool that byte is the last one of the header.
  EXPECT_EQ(pool->top, start + g.header - 1);
  EXPECT_EQ(ReadBytes(start, 3), (std::vector<uint8_t>{uint8_t(g.header), uint8_t(g.alignment),
                                                       kPoolLinear | kPoolGuardCheck}));
  // The guard lies where the next block will start, so it has to be checked before the first
  // allocation takes that place.
  EXPECT_EQ(CheckGuard(start + g.header), 1u);
  const uint32_t block = SlotAlloc(1, 1);
  EXPECT_EQ(block, start + g.header);
  EXPECT_EQ(block % g.alignment, 0u);
}

INSTANTIATE_TEST_SUITE_P(Alignments, LinearGeometryTest,
                         ::testing::Values(LinearGeometry{1, 100, 103, 3},
                                           LinearGeometry{2, 101, 106, 4},
                                           LinearGeometry{4, 0x200000, 0x200004, 4},
                                           LinearGeometry{8, 100, 112, 8},
                                           LinearGeometry{16, 100, 128, 16}));

TEST_F(HeapsTest, FreeListPoolIsOneChunkAndResetMovesTheMarkBelowStart) {
  const auto pool = MakePool(0x101, kPoolDebugFill);  // rounded to 0x104
  const uint32_t start = pool->start;
  EXPECT_EQ(pool->last, start + 0x103);
  EXPECT_EQ(pool->top, start);
  // 0x104 bytes are 0x41 words of 4 bytes, all in one chunk. The debug fill starts at offset 8,
  // behind the chunk's size and next words, and reaches the last word at 0x100.
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 0x41}}));
  EXPECT_EQ(ReadU32(start + 8), kDebugFillWord);
  EXPECT_EQ(ReadU32(start + 0x100), kDebugFillWord);
  SlotAlloc(16, 1);
  ResetPool(0, kTestHeap, HeapRecords(kTestHeap));
  // Creation puts top at start, but a reset puts it one byte lower; the free list looks the same
  // after both.
  EXPECT_EQ(pool->top, start - 1);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 0x41}}));
}

TEST_F(HeapsTest, ResetLinearPoolFillsAndGuardsAgain) {
  const auto pool = MakePool(64, kPoolLinear | kPoolDebugFill | kPoolGuardCheck);
  const uint32_t start = pool->start;
  const uint32_t block = SlotAlloc(16, 1);
  // The block starts at start + 4, where the guard belongs in an empty pool. Overwriting it makes
  // the later guard check prove that the reset wrote the guard anew; the fill follows at start +
  // 8.
  PlantU32(block, 0x12345678);
  ResetPool(0, kTestHeap, HeapRecords(kTestHeap));
  EXPECT_EQ(pool->top, start + 3);
  EXPECT_EQ(CheckGuard(start + 4), 1u);
  EXPECT_EQ(ReadU8(start + 8), kDebugFillByte);
}

TEST_F(HeapsTest, PoolCreationFailureIsCode31AndLeavesTheRecordUnused) {
  CreateHeap(kTestHeap, 1);
  // This comes after CreateHeap because that call allocates the record array from the same process
  // heap and would otherwise be the one to fail.
  vdk::heap::ProcessHeap()->FailNthAllocation(1);
  CreatePool(0, kTestHeap, HeapRecords(kTestHeap), 64, 4, 0);
  EXPECT_EQ(PoolRecordOf(kTestHeap, 0)->start, kUnusedPool);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(31)}));
}

TEST_F(HeapsTest, SizeNear4GbIsRefusedNotWrapped) {
  CreateHeap(kTestHeap, 1);
  // Rounding 0xFFFFFFFE up to 16 in 32 bits would wrap to 0, and adding the 16-byte header would
  // then ask for a mere 16 bytes. The request must fail with code 31 instead.
  CreatePool(0, kTestHeap, HeapRecords(kTestHeap), 0xFFFFFFFE, 16, kPoolLinear);
  EXPECT_EQ(PoolRecordOf(kTestHeap, 0)->start, kUnusedPool);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(31)}));
}

TEST_F(HeapsTest, PoolNumberPastTheHeapIsRefused) {
  CreateHeap(kTestHeap, 1);
  CreatePool(1, kTestHeap, HeapRecords(kTestHeap), 64, 4, 0);
  EXPECT_EQ(HeapPoolCount(kTestHeap), 1);
  // The heap has one pool, number 0, so number 1 is refused here as well and the slot stays empty.
  SetAllocSlot(kTestHeap, 1, 1);
  EXPECT_EQ(SlotAlloc(8, 1), 0u);
}

TEST_F(HeapsTest, DestroyHeapFreesItsPools) {
  MakePool(64, 0);
  const uint64_t before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  DestroyHeap(kTestHeap);
  EXPECT_FALSE(HeapRecords(kTestHeap));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, before - 2);  // the pool and the array
}

TEST_F(HeapsTest, FindBlockPoolSearchesThenUsesTheCache) {
  *kHeapModule = kHeapModuleNumber;
  // The search covers only module numbers already issued, and the fixture has issued just 0. Two
  // more calls are needed before heap 2 is looked at.
  script::errors::kInitErrorRecords();  // the engine's number: 1
  script::errors::kInitErrorRecords();  // the test heap's: 2
  const auto pool = MakePool(64, 0);
  const uint32_t start = pool->start;
  vdk::guest::StackLocal<vdk::be_u16> id;
  vdk::guest::StackLocal<vdk::be_u32> found_start;
  FindBlockPool(start + 10, id.ptr(), found_start.ptr());
  // A pool id holds the heap number in its high byte and the pool number in its low byte, so pool
  // 0 of heap 2 is 512.
  EXPECT_EQ(*id, kTestHeap * 256);
  EXPECT_EQ(*found_start, start);
  EXPECT_EQ(kHeapState->cached_heap, kTestHeap);
  FindBlockPool(start + 63, id.ptr(), found_start.ptr());
  EXPECT_EQ(*id, kTestHeap * 256);
  *found_start = 0x1234;
  FindBlockPool(start + 64, id.ptr(), found_start.ptr());  // one past the last byte
  EXPECT_EQ(*id, kNoPool);
  // When no pool is found only the id is written; the start output keeps what the caller had in
  // it.
  EXPECT_EQ(*found_start, 0x1234u);
}

TEST_F(HeapsTest, FindBlockPoolScansOnlyIssuedHeapNumbers) {
  const auto pool = MakePool(64, 0);  // heap 2, while only number 0 is issued
  EXPECT_FALSE(LocateBlockPool(pool->start).found());
}

TEST_F(HeapsTest, SetAllocSlotWithTheGeneralPoolKeepsTheRecordAddress) {
  const auto pool = MakePool(64, 0, 4, 3);
  SetAllocSlot(kTestHeap, kGeneralPool, 3);
  const AllocSlot& slot = *SlotEntry(3);
  EXPECT_EQ(slot.pool, kGeneralPool);
  // Only the pool number switches to the general allocator; the slot still points to the record of
  // the pool it had. The block then lies outside that pool and takes 8 + 4 = 12 bytes.
  EXPECT_EQ(slot.record.get(), pool);
  const uint32_t block = SlotAlloc(8, 3);
  EXPECT_FALSE(ChunkInPool(*pool, block));
  EXPECT_EQ(GeneralBlockBytes(block), 12u);
}

TEST_F(HeapsTest, SlotPastTheTableDoesNothing) {
  // The table has 10 slots, 0 to 9, so 10 is the first number outside it.
  SetAllocSlot(kTestHeap, kGeneralPool, 10);
  EXPECT_EQ(SlotAlloc(8, 10), 0u);
  EXPECT_EQ(SlotResize(0, 8, 10), 0u);
}

TEST_F(HeapsTest, ReserveAllocSlotByKey) {
  EXPECT_EQ(ReserveAllocSlot(0xA, 0), 1);
  EXPECT_EQ(ReserveAllocSlot(0xA, 0), 1);
  EXPECT_EQ(ReserveAllocSlot(0xB, 0), 2);
  // Three entries are in use: entry 0 and one each for 0xA and 0xB. Asking again with 0xA found
  // its entry and added none.
  EXPECT_EQ(kHeapState->owners_used, 3);
  // An exclusive reservation leaves its entry free for the next one.
  EXPECT_EQ(ReserveAllocSlot(0xC, 1), 3);
  EXPECT_EQ(ReserveAllocSlot(0xD, 0), 3);
  ReleaseAllocSlot(1);
  // The released entry 1 is taken again before the table grows.
  EXPECT_EQ(ReserveAllocSlot(0xE, 0), 1);
}

TEST_F(HeapsTest, ReserveAllocSlotRefusesWhenEveryEntryIsUsed) {
  // Entry 0 is taken from the start, so nine keys fill the table of ten. The next new key gets 0,
  // which means no slot.
  for (uint32_t key = 1; key < 10; ++key)
    EXPECT_EQ(ReserveAllocSlot(key, 0), key);
  EXPECT_EQ(ReserveAllocSlot(99, 0), 0);
  EXPECT_EQ(kHeapState->owners_used, 10);
}

TEST_F(HeapsTest, ReserveAllocSlotAfterShutdownIsRefused) {
  EXPECT_EQ(ReserveAllocSlot(0xA, 0), 1);
  EXPECT_EQ(ReserveAllocSlot(0xB, 0), 2);
  ShutdownHeapManager();
  // The owner table is gone: neither a known key nor a new one gets a slot.
  EXPECT_EQ(ReserveAllocSlot(0xA, 0), 0);
  EXPECT_EQ(ReserveAllocSlot(0xC, 0), 0);
  ReleaseAllocSlot(1);
  EXPECT_EQ(kHeapState->owners.get().address(), 0u);
}

// Sizes 0, 1 and 4 round to 0 or 4 bytes, less than the 8 that a free chunk's two words need. The
// debug fill case covers the other code that writes into a new pool.
struct TinyPoolCase {
  uint32_t size;
  uint8_t flags;
};

class TinyFreeListPoolTest : public EngineMemoryTest,
                             public ::testing::WithParamInterface<TinyPoolCase> {};

// A free-list pool's one free chunk needs its size word and its next word.
TEST_P(TinyFreeListPoolTest, PoolWithoutRoomForItsFreeChunkIsNotCreated) {
  CreateHeap(kTestHeap, 1);
  CreatePool(0, kTestHeap, HeapRecords(kTestHeap), GetParam().size, 4, GetParam().flags);
  EXPECT_EQ(PoolRecordOf(kTestHeap, 0)->start, kUnusedPool);
  EXPECT_EQ(TakeReports(), (std::vector<Report>{HeapReport(31)}));
  SetAllocSlot(kTestHeap, 0, 1);
  EXPECT_EQ(SlotAlloc(4, 1), 0u);
  // The process heap runs in checking mode, so chunk words or fill written past a block that is
  // too small would appear here.
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyFreeListPoolTest,
                         ::testing::Values(TinyPoolCase{0, 0}, TinyPoolCase{1, 0},
                                           TinyPoolCase{4, 0}, TinyPoolCase{4, kPoolDebugFill}));

TEST_F(HeapsTest, SmallestFreeListPoolIsTwoWords) {
  const auto pool = MakePool(5, 0);  // rounded to 8
  ASSERT_NE(pool->start, kUnusedPool);
  EXPECT_EQ(pool->last, pool->start + 7);
  EXPECT_EQ(FreeChunks(pool), (std::vector<Chunk>{{0, 2}}));
  // A 4-byte block and its size word use up the 8-byte pool exactly, so the block starts right
  // behind that word, at start + 4.
  EXPECT_EQ(SlotAlloc(4, 1), pool->start + 4);
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
}

TEST_F(HeapsTest, GuardBytes) {
  WriteGuard(0x82600001);  // unaligned
  EXPECT_EQ(ReadBytes(0x82600001, 4), (std::vector<uint8_t>{0xE1, 0x23, 0x45, 0x6E}));
  EXPECT_EQ(CheckGuard(0x82600001), 1u);
  // The guard is four bytes long. Changing just the last one from 0x6E to 0x6F must already make
  // the check fail.
  PlantU8(0x82600004, 0x6F);
  EXPECT_EQ(CheckGuard(0x82600001), 0u);
}

TEST_F(HeapsTest, ShutdownDestroysEveryIssuedHeap) {
  // These two calls issue numbers 1 and 2. Shutdown destroys heaps by issued number, so heap 2 has
  // to be among them.
  script::errors::kInitErrorRecords();
  script::errors::kInitErrorRecords();
  MakePool(64, 0);
  ShutdownHeapManager();
  EXPECT_FALSE(HeapRecords(kTestHeap));
  EXPECT_EQ(kHeapState->slots.get().address(), 0u);
}

}  // namespace
}  // namespace tavo::engine::memory::test
