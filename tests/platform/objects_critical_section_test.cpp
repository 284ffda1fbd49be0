// Console critical sections on their 28-byte guest records: the layout guest code may read,
// recursion for the owner, exclusion of other threads, hand-over to waiters, and refusal of
// misuse.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads.h>

#include "kernel_test_support.h"
#include "support/log_capture.h"

namespace {

using namespace kernel_test;
using vdk::kernel::CriticalSectionRecord;

// The log texts expected below spell this address out. The misaligned case adds 2 and expects
// 8260010A, so moving the scratch area or this offset means changing both strings.
constexpr uint32_t kSection = kScratch + 0x100;

class CriticalSectionTest : public KernelTest {
 protected:
  // Initialises the record through the guest export, with its address in r3 as a guest call passes
  // it, so that each test begins with a free section.
  void SetUp() override {
    KernelTest::SetUp();
    ctx().r3.u64 = kSection;
    __imp__RtlInitializeCriticalSection(ctx(), base());
  }

  // Read as signed because a free section holds -1. One enter gives 0, three nested enters give 2,
  // and a thread waiting for the section adds one more.
  int32_t lock_count() const {
    return static_cast<int32_t>(ReadU32(kSection + offsetof(CriticalSectionRecord, lock_count)));
  }
  int32_t recursion() const {
    return static_cast<int32_t>(ReadU32(kSection + offsetof(CriticalSectionRecord, recursion)));
  }
  uint32_t owner() const { return ReadU32(kSection + offsetof(CriticalSectionRecord, owner)); }

  // TryEnter from a fresh host thread with a guest thread of its own; leaves again on success.
  uint32_t TryEnterFromAnotherThread() {
    // Written by the other thread and read after the join, which orders the two accesses, so a
    // plain integer is enough.
    uint32_t result = 0;
    std::thread other([&] {
      auto guest = vdk::runtime::GuestThread::Create(memory());
      guest->Bind();
      guest->context().r3.u64 = kSection;
      __imp__RtlTryEnterCriticalSection(guest->context(), base());
      // The export answers in r3, the register that carried the address, so the address has to be
      // loaded again before another call.
      result = guest->context().r3.u32;
      // The leave must come from this thread, since one from a thread that is not the owner is
      // refused. Skipping it would leave the section held by a thread that has ended.
      if (result == 1) vdk::kernel::LeaveCriticalSection(kSection);
    });
    other.join();
    return result;
  }
};

TEST_F(CriticalSectionTest, InitialisedRecordIsFreeWithAnEmptyWaitList) {
  EXPECT_EQ(ReadU8(kSection), vdk::kernel::kCriticalSectionType);
  EXPECT_EQ(lock_count(), -1);
  EXPECT_EQ(recursion(), 0);
  EXPECT_EQ(owner(), 0u);
  // An empty wait list is a pair of links that both point back at the list head itself, not a pair
  // of zeros.
  const uint32_t list = kSection + offsetof(CriticalSectionRecord, wait_flink);
  EXPECT_EQ(ReadU32(list), list);
  EXPECT_EQ(ReadU32(list + 4), list);
}

TEST_F(CriticalSectionTest, OwnerEntersRecursivelyAndEachEnterNeedsItsLeave) {
  const uint32_t me = vdk::kernel::CurrentThreadId();
  vdk::kernel::EnterCriticalSection(kSection);
  vdk::kernel::EnterCriticalSection(kSection);
  // A try by the owner counts as a full enter. With the two before it recursion is 3, and the lock
  // count has gone from -1 to 2.
  EXPECT_EQ(vdk::kernel::TryEnterCriticalSection(kSection), 1u);
  EXPECT_EQ(owner(), me);
  EXPECT_EQ(recursion(), 3);
  EXPECT_EQ(lock_count(), 2);
  EXPECT_EQ(TryEnterFromAnotherThread(), 0u);

  vdk::kernel::LeaveCriticalSection(kSection);
  vdk::kernel::LeaveCriticalSection(kSection);
  EXPECT_EQ(owner(), me);
  EXPECT_EQ(TryEnterFromAnotherThread(), 0u) << "still held after two of three leaves";

  vdk::kernel::LeaveCriticalSection(kSection);
  // Back at exactly -1, which also shows that the two refused tries from the other thread left
  // nothing in the count.
  EXPECT_EQ(lock_count(), -1);
  EXPECT_EQ(owner(), 0u);
  EXPECT_EQ(TryEnterFromAnotherThread(), 1u);
}

TEST_F(CriticalSectionTest, TryEnterReturnsExactlyOneWhenEntered) {
  ctx().r3.u64 = kSection;
  ctx().r4.u64 = 0xDEADBEEF;
  __imp__RtlTryEnterCriticalSection(ctx(), base());
  // All 64 bits are compared, so stray bits in the upper half of the register would fail the test.
  EXPECT_EQ(ctx().r3.u64, 1u);
  vdk::kernel::LeaveCriticalSection(kSection);
}

TEST_F(CriticalSectionTest, AWaiterGetsTheSectionWhenTheOwnerLeaves) {
  vdk::kernel::EnterCriticalSection(kSection);
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    auto guest = vdk::runtime::GuestThread::Create(memory());
    guest->Bind();
    vdk::kernel::EnterCriticalSection(kSection);
    entered = true;
    vdk::kernel::LeaveCriticalSection(kSection);
  });
  // The owner's enter makes the count 0 and the waiter's makes it 1. Without this wait the owner
  // could leave before the other thread arrives, and no hand-over would be tested.
  ASSERT_TRUE(Eventually([&] { return lock_count() == 1; })) << "the waiter counts itself in";
  EXPECT_FALSE(entered.load());
  vdk::kernel::LeaveCriticalSection(kSection);
  waiter.join();
  EXPECT_TRUE(entered.load());
  EXPECT_EQ(lock_count(), -1);
}

// Four threads each make 20,000 additions, so the word must end at 80,000. That total relies on
// the scratch word starting at zero.
TEST_F(CriticalSectionTest, ThreadsExcludeEachOther) {
  // A plain (non-atomic) read-modify-write of a guest word under the section loses no update.
  constexpr uint32_t kShared = kScratch + 0x200;
  constexpr int kThreads = 4;
  constexpr int kEnters = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      auto guest = vdk::runtime::GuestThread::Create(memory());
      guest->Bind();
      for (int i = 0; i < kEnters; ++i) {
        vdk::kernel::EnterCriticalSection(kSection);
        // Even rounds enter twice, so their first leave must keep the section held and their
        // second must free it for the other threads.
        if (i % 2 == 0) vdk::kernel::EnterCriticalSection(kSection);  // nested on the way
        vdk::mem::Store32(base(), kShared, vdk::mem::Load32(base(), kShared) + 1);
        if (i % 2 == 0) vdk::kernel::LeaveCriticalSection(kSection);
        vdk::kernel::LeaveCriticalSection(kSection);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(ReadU32(kShared), static_cast<uint32_t>(kThreads * kEnters));
  EXPECT_EQ(lock_count(), -1);
  // With no thread holding or waiting, the record's signal word must be back at zero as well.
  EXPECT_EQ(ReadU32(kSection + offsetof(CriticalSectionRecord, signal)), 0u);
}

TEST_F(CriticalSectionTest, LeaveByANonOwnerIsRefusedWithAnError) {
  vdk::kernel::EnterCriticalSection(kSection);
  tavo::test::LogCapture log;
  std::thread other([&] {
    auto guest = vdk::runtime::GuestThread::Create(memory());
    guest->Bind();
    vdk::kernel::LeaveCriticalSection(kSection);
  });
  other.join();
  EXPECT_TRUE(log.Contains("does not own the critical section at 82600108"));
  // The refused leave must change nothing: the owner is still this thread and the count is still
  // 0, not -1.
  EXPECT_EQ(owner(), vdk::kernel::CurrentThreadId());
  EXPECT_EQ(lock_count(), 0);
  vdk::kernel::LeaveCriticalSection(kSection);
  vdk::kernel::LeaveCriticalSection(kSection);  // one leave too many
  // The first leave brought the count to -1. Had the extra one been carried out, the count would
  // have dropped below the free value.
  EXPECT_EQ(lock_count(), -1);
}

TEST_F(CriticalSectionTest, TheOwnerIsTheThreadBoundWhenItEnters) {
  // One host thread binds a guest thread, another, none, the first again, and then guest threads
  // made after the first has gone, until one takes the first one's host address: each enter
  // records the id of the thread bound at the time.
  struct Owners {
    // These have no initial values. The host thread fills them all in before the join, and they
    // are read after it.
    uint32_t first, second, first_again, unbound;
    uint32_t first_id, second_id;
    std::vector<std::pair<uint32_t, uint32_t>> later;  // owner seen, the thread's own id
    bool reused_address = false;
  } seen;
  std::thread host([&] {
    const auto owner_of_an_enter = [&] {
      vdk::kernel::EnterCriticalSection(kSection);
      // The owner has to be read between the enter and the leave, because the last leave sets it
      // back to 0.
      const uint32_t id = owner();
      vdk::kernel::LeaveCriticalSection(kSection);
      return id;
    };
    auto first = vdk::runtime::GuestThread::Create(memory());
    auto second = vdk::runtime::GuestThread::Create(memory());
    first->Bind();
    seen.first = owner_of_an_enter();
    seen.first_id = vdk::kernel::CurrentThread()->id();
    // Binding the second guest thread replaces the first with no Unbind between them, so an id
    // remembered from the first would show up as the wrong owner.
    second->Bind();
    seen.second = owner_of_an_enter();
    seen.second_id = vdk::kernel::CurrentThread()->id();
    vdk::runtime::GuestThread::Unbind();
    // A host thread with no guest thread bound can still own the section. Its id must not be 0,
    // which would mark the section as free.
    seen.unbound = owner_of_an_enter();
    first->Bind();
    seen.first_again = owner_of_an_enter();
    // Kept for comparing addresses and never dereferenced, as the object is destroyed on the next
    // line.
    const void* gone = first.get();
    first.reset();  // while bound
    std::vector<std::unique_ptr<vdk::runtime::GuestThread>> later;
    // The earlier guest threads stay alive in the vector, so each new one gets a different
    // address. Reuse of the old address is up to the allocator, so the loop stops after 16 tries
    // and the test does not demand it.
    while (later.size() < 16 && !seen.reused_address) {
      later.push_back(vdk::runtime::GuestThread::Create(memory()));
      later.back()->Bind();
      seen.later.emplace_back(owner_of_an_enter(), vdk::kernel::CurrentThread()->id());
      seen.reused_address = later.back().get() == gone;
    }
    vdk::runtime::GuestThread::Unbind();
  });
  host.join();
  EXPECT_EQ(seen.first, seen.first_id);
  EXPECT_EQ(seen.second, seen.second_id);
  EXPECT_NE(seen.first, seen.second);
  EXPECT_EQ(seen.first_again, seen.first);
  EXPECT_NE(seen.unbound, 0u);
  EXPECT_NE(seen.unbound, seen.first);
  EXPECT_NE(seen.unbound, seen.second);
  for (const auto& [owner_seen, own_id] : seen.later) {
    EXPECT_EQ(owner_seen, own_id);
    // A new guest thread must have a new id even when it sits at the first one's address, which
    // catches an owner id remembered by address.
    EXPECT_NE(owner_seen, seen.first);
  }
  EXPECT_EQ(lock_count(), -1);
}

TEST_F(CriticalSectionTest, AMisalignedRecordIsRefusedWithAnError) {
  tavo::test::LogCapture log;
  vdk::kernel::EnterCriticalSection(kSection + 2);
  EXPECT_TRUE(log.Contains("RtlEnterCriticalSection: no critical section at 8260010A"));
  // Address 0 gives the same answer as a busy section, so a caller of the try cannot tell the two
  // apart by the result.
  EXPECT_EQ(vdk::kernel::TryEnterCriticalSection(0), 0u);
}

}  // namespace
