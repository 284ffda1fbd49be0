// Runs of pool allocations under one hold of the heap lock: the same blocks and free chunks as
// the allocator one block at a time, the lock held for the run's length only, and nothing handed
// out by a pool that does not exist.
#include <cstdint>
#include <vector>

#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine_memory_fixture.h"

namespace tavo::engine::memory::test {
namespace {

using PoolRunsTest = EngineMemoryTest;

// The heap lock's lock count: -1 while free, the owner's entries - 1 while held.
int32_t HeapLockCount() {
  return vdk::guest::At<vdk::kernel::CriticalSectionRecord>(kHeapLock).lock_count;
}

// A step of a run: a block of size bytes allocated (size not 0), or the block of step index
// freed.
struct Step {
  uint32_t size;
  uint32_t frees;
};

TEST_F(PoolRunsTest, ARunGivesAndTakesTheBlocksOfTheOneByOneAllocator) {
  const std::vector<Step> steps = {{12, 0}, {12, 0}, {28, 0}, {12, 0}, {0, 0},
                                   {0, 2},  {20, 0}, {8, 0},  {0, 1},  {0, 3}};
  // First fit over a 40-word pool, each block one header word more than its words (as
  // FirstFitTakesTheLowestChunkThatFits and FreeingMergesWithBothNeighbours show them).
  const std::vector<uint32_t> offsets = {4, 20, 36, 68, 0, 0, 36, 4, 0, 0};
  const std::vector<Chunk> chunks_after = {{16, 4}, {64, 24}};
  auto run_steps = [&](auto alloc, auto free, vdk::GuestPtr<PoolRecord> pool) {
    std::vector<uint32_t> blocks;
    for (const Step& step : steps) {
      if (step.size != 0) {
        blocks.push_back(alloc(step.size));
      } else {
        free(blocks[step.frees]);
        blocks.push_back(0);
      }
    }
    std::vector<uint32_t> at;
    for (const uint32_t block : blocks) at.push_back(block != 0 ? block - pool->start : 0);
    return at;
  };
  const auto slots = MakePool(40 * 4, 0);
  const std::vector<uint32_t> one_by_one = run_steps(
      [](uint32_t size) { return SlotAlloc(size, 1); }, [](uint32_t b) { SlotFree(b, 1); }, slots);
  EXPECT_EQ(one_by_one, offsets);
  const std::vector<Chunk> slot_chunks = FreeChunks(slots);
  DestroyHeap(kTestHeap);

  const auto pool = MakePool(40 * 4, 0);
  std::vector<uint32_t> in_run;
  {
    PoolRun run(kTestHeap, 0);
    in_run = run_steps([&run](uint32_t size) { return run.Alloc(size); },
                       [&run](uint32_t b) { run.Free(b); }, pool);
  }
  EXPECT_EQ(in_run, offsets);
  EXPECT_EQ(FreeChunks(pool), slot_chunks);
  EXPECT_EQ(FreeChunks(pool), chunks_after);
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(PoolRunsTest, TheHeapLockIsHeldForTheRunAndTakenAgainInside) {
  MakePool(16 * 4, 0);
  ASSERT_EQ(HeapLockCount(), -1);
  {
    PoolRun run(kTestHeap, 0);
    EXPECT_EQ(HeapLockCount(), 0);
    EXPECT_NE(run.Alloc(12), 0u);
    EXPECT_EQ(HeapLockCount(), 0);
    // The one-by-one allocator inside a run takes the lock again and gives it back.
    const uint32_t block = SlotAlloc(12, 1);
    EXPECT_NE(block, 0u);
    run.Free(block);
    EXPECT_EQ(HeapLockCount(), 0);
  }
  EXPECT_EQ(HeapLockCount(), -1);
}

TEST_F(PoolRunsTest, ARunOfAPoolThatDoesNotExistHandsOutNothing) {
  {
    PoolRun run(kTestHeap, 0);  // the heap was never made
    EXPECT_EQ(run.Alloc(12), 0u);
    run.Free(0x82000000);
  }
  MakePool(16 * 4, 0);
  {
    PoolRun run(kTestHeap, 1);  // one pool only
    EXPECT_EQ(run.Alloc(12), 0u);
  }
  EXPECT_EQ(HeapLockCount(), -1);
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
}  // namespace tavo::engine::memory::test
