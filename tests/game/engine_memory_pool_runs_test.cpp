// Runs of pool allocations under one hold of the heap lock: the same blocks and free chunks as
// the allocator one block at a time, the lock held for the run's length only, nothing handed out
// by a pool that does not exist, a suspended thread never stopped while its run keeps the lock,
// and the one-by-one allocator of another thread waiting for a run to end.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <vdk/trace.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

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

TEST_F(PoolRunsTest, ASuspendedThreadGivesTheHeapLockBackBeforeItStops) {
  constexpr uint32_t kThreadEntry = 0x82100100;
  MakePool(16 * 4, 0);
  std::atomic<bool> inside{false};
  std::atomic<bool> leave{false};
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> steps{0};
  RegisterRawDouble(kThreadEntry, [&](vdk::PPCContext& ctx, uint8_t*) {
    vdk::trace::M2Enter("PoolRunHolder", &ctx);
    {
      PoolRun run(kTestHeap, 0);
      inside = true;
      while (!leave.load()) {
        vdk::trace::M2Enter("PoolRunStep", &ctx);  // a safe point, inside the run
        ++steps;
      }
    }
    while (!stop.load()) vdk::trace::M2Enter("PoolRunStep", &ctx);
    ctx.r3.u64 = 0;
  });
  const auto holder = vdk::kernel::KernelThread::Create({kThreadEntry, 0, 0}, 0, false);
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));

  std::atomic<bool> suspended{false};
  std::thread suspender([&] {
    holder->Suspend();
    suspended = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return holder->suspend_count() > 0; }));
  // The suspension waits for the run's end: the holder goes on stepping inside it.
  const uint32_t before = steps.load();
  const bool ran_on = WaitUntil([&] { return steps.load() > before + 100; });
  EXPECT_TRUE(ran_on) << "the holder was stopped inside its run";
  EXPECT_FALSE(suspended.load());
  leave = true;
  if (ran_on) {
    suspender.join();
    EXPECT_EQ(HeapLockCount(), -1);  // stopped, and the lock is free for this thread
    EXPECT_NE(SlotAlloc(12, 1), 0u);
  }
  stop = true;
  while (holder->Resume() > 1) {
  }
  if (!ran_on) suspender.join();
  holder->JoinHost();
}

// While this thread's run holds the heap lock, another thread's one-by-one allocation and free
// wait on the lock (its count shows the waiter) and finish only once the run has ended.
TEST_F(PoolRunsTest, AnotherThreadsAllocationsWaitForTheRun) {
  MakePool(16 * 4, 0);
  const uint32_t freed = SlotAlloc(12, 1);
  ASSERT_NE(freed, 0u);
  struct Case {
    const char* name;
    bool alloc;
  };
  for (const Case c : {Case{"an allocation", true}, Case{"a free", false}}) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> block{0};
    std::optional<PoolRun> run;
    run.emplace(kTestHeap, 0);
    std::thread other([&] {
      vdk::runtime::GuestThreadScope guest;
      if (guest.ok()) {
        if (c.alloc)
          block = SlotAlloc(12, 1);
        else
          SlotFree(freed, 1);
      }
      done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return HeapLockCount() == 1 || done.load(); }));
    EXPECT_FALSE(done.load()) << "the other thread did not wait for the run";
    EXPECT_EQ(HeapLockCount(), 1);  // held by the run, one waiter
    run.reset();
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(HeapLockCount(), -1);
    if (c.alloc) { EXPECT_NE(block.load(), 0u); }
  }
  EXPECT_TRUE(TakeReports().empty());
}

}  // namespace
}  // namespace tavo::engine::memory::test
