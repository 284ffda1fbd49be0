// The allocator instance: made once (also when threads race for it), its creation's failures, the
// block's heap footprint, teardown, and the orderly end of a failed allocation that cannot be
// reported.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace {

namespace core = tavo::online::core_runtime;

struct OnlineMemoryTitleEnd {
  int32_t code;
};

class OnlineMemoryAllocatorTest : public OnlineTest {
 protected:
  void TearDown() override {
    vdk::crt::SetExitHook(nullptr);
    OnlineTest::TearDown();
  }
  vdk::heap::GuestHeap& Heap() { return *vdk::heap::ProcessHeap(); }
};

TEST_F(OnlineMemoryAllocatorTest, TheFirstAllocationMakesTheAllocatorWithThreeUnlockedBlocks) {
  const uint32_t p = core::FrameworkAllocate(1, core::AllocationCategory::kSized);
  // The allocator (20 bytes), its holder (4) and the critical section (28), each behind its
  // header word, then the block.
  const uint32_t allocator = core::FrameworkAllocatorInstance();
  ASSERT_NE(allocator, 0u);
  EXPECT_EQ(Heap().Size(allocator - 4), 24u);
  const uint32_t holder = ReadU32(allocator + 16);
  EXPECT_EQ(Heap().Size(holder - 4), 8u);
  EXPECT_EQ(Heap().Size(ReadU32(holder) - 4), 32u);
  // A 1-byte request: 8 bytes of heap (header and one word), the header word 0.
  EXPECT_EQ(Heap().Size(p - 4), 8u);
  EXPECT_EQ(ReadU32(p - 4), 0u);
  // Every later call of the maker answers 0; the instance stays.
  EXPECT_EQ(core::GetFrameworkAllocator(), 0u);
  EXPECT_EQ(core::CurrentFrameworkAllocator(), allocator);
  core::FrameworkFree(allocator, p, 1);
}

TEST_F(OnlineMemoryAllocatorTest, ThreadsRacingForTheAllocatorMakeOnlyOne) {
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  std::vector<uint32_t> made(kThreads, 0);
  std::vector<uint32_t> blocks(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      vdk::runtime::GuestThreadScope guest;
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      if (!guest.ok()) return;
      made[i] = core::GetFrameworkAllocator();
      blocks[i] = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
    });
  }
  for (std::thread& t : threads)
    t.join();
  int makers = 0;
  for (int i = 0; i < kThreads; ++i) {
    if (made[i] != 0) {
      ++makers;
      EXPECT_EQ(made[i], core::FrameworkAllocatorInstance());
    }
    EXPECT_NE(blocks[i], 0u);
    core::FrameworkRelease(blocks[i], core::AllocationCategory::kObject);
  }
  EXPECT_EQ(makers, 1);
}

TEST_F(OnlineMemoryAllocatorTest, AFailedMakingLeavesNoAllocatorForTheRestOfTheRun) {
  Heap().FailNthAllocation(1);  // the allocator's 20 bytes
  EXPECT_EQ(core::CurrentFrameworkAllocator(), 0u);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  EXPECT_EQ(core::GetFrameworkAllocator(), 0u);
  // Allocation goes on without the allocator's lock.
  const uint32_t p = core::FrameworkAllocate(16, core::AllocationCategory::kText);
  EXPECT_NE(p, 0u);
  core::FrameworkRelease(p, core::AllocationCategory::kText);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
}

TEST_F(OnlineMemoryAllocatorTest, WithoutItsLockHolderTheAllocatorIsMadeWithANullLock) {
  // The holder's 4 bytes: after the allocator's 20 and its class table.
  Heap().FailNthAllocation(3);
  const uint32_t allocator = core::CurrentFrameworkAllocator();
  ASSERT_NE(allocator, 0u);
  EXPECT_EQ(ReadU32(allocator + 16), 0u);
  const uint32_t p = core::FrameworkAlloc(allocator, 4, 0, 0, 3);
  EXPECT_NE(p, 0u);
  core::FrameworkFree(allocator, p, 3);
  // Teardown skips the lock and still ends in state 2.
  core::DestroyFrameworkAllocator();
  EXPECT_EQ(core::FrameworkAllocatorState(), 2u);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  EXPECT_FALSE(Heap().IsLive(allocator - 4));
}

TEST_F(OnlineMemoryAllocatorTest, TeardownFreesLockHolderAndObjectWithTheirCategories) {
  const uint32_t allocator = core::CurrentFrameworkAllocator();
  const uint32_t holder = ReadU32(allocator + 16);
  const uint32_t section = ReadU32(holder);
  core::DestroyFrameworkAllocator();
  EXPECT_FALSE(Heap().IsLive(section - 4));
  EXPECT_FALSE(Heap().IsLive(holder - 4));
  EXPECT_FALSE(Heap().IsLive(allocator - 4));
  EXPECT_EQ(core::FrameworkAllocatorState(), 2u);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  // After teardown blocks are made and released unlocked with a null allocator.
  const uint32_t p = core::FrameworkAllocate(8, core::AllocationCategory::kContainer);
  EXPECT_NE(p, 0u);
  EXPECT_EQ(core::FrameworkAllocatorInstance(), 0u);
  core::FrameworkRelease(p, core::AllocationCategory::kContainer);
}

TEST_F(OnlineMemoryAllocatorTest, AFailedAllocationThatCannotBeReportedEndsTheTitle) {
  vdk::crt::SetExitHook([](int32_t code) { throw OnlineMemoryTitleEnd{code}; });
  core::CurrentFrameworkAllocator();
  Heap().FailNthAllocation(1);
  int32_t code = -1;
  try {
    core::FrameworkAllocOrEnd(core::CurrentFrameworkAllocator(), 12, 0, 0, 7);
  } catch (const OnlineMemoryTitleEnd& end) {
    code = end.code;
  }
  EXPECT_EQ(code, 3);  // the C runtime's abort
  // A request that succeeds is handed out as FrameworkAlloc's.
  const uint32_t p = core::FrameworkAllocOrEnd(core::CurrentFrameworkAllocator(), 12, 0, 0, 7);
  EXPECT_NE(p, 0u);
  core::FrameworkFree(core::CurrentFrameworkAllocator(), p, 7);
  // The plain allocation answers 0 and writes nothing.
  Heap().FailNthAllocation(1);
  EXPECT_EQ(core::FrameworkAlloc(core::CurrentFrameworkAllocator(), 12, 0, 0, 7), 0u);
}

}  // namespace
