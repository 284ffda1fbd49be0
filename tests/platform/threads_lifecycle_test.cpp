// Guest threads: creation through the exports, ids, exit codes, ending from any call depth,
// priority and processor, the current-thread pseudo-handle, sleeps and the last error.
#include <atomic>
#include <set>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>

#include "kernel_test_support.h"

namespace {

using namespace kernel_test;
using vdk::kernel::HandleTable;
using vdk::kernel::KernelThread;

// Runs guest threads through the exports, with arguments and results in registers, and through the
// host functions that share their names. Thread entries are shared loops from the test support or
// lambdas registered at addresses from kEntry up, and they report through words in guest scratch
// memory or through their exit codes. Handles go into handles_, from which JoinAll waits for the
// threads and TearDown ends and closes what is left. A thread in the counting loop ends only after
// kStop is set, so joining it before that would hang.
constexpr uint32_t kIdOut = kScratch;
constexpr uint32_t kHandleOut = kScratch + 4;
constexpr uint32_t kCodeOut = kScratch + 8;
constexpr uint32_t kSeenId = kScratch + 12;
constexpr uint32_t kEntry = kTestEntry + 0x100;

class ThreadLifecycleTest : public KernelTest {
 protected:
  void TearDown() override {
    // The stop word comes before the joins, or a thread still in the counting loop would never
    // end.
    word(kStop).store(1);
    for (uint32_t handle : handles_) {
      // The lookup is null for a handle that no longer names a thread.
      if (auto thread = ThreadOf(handle)) {
        // Resume returns the count before the call, so a result above 1 means the thread is still
        // suspended. A count of 2 takes two calls, returning 2 and then 1.
        while (thread->Resume() > 1) {
        }
        thread->JoinHost();
      }
      HandleTable::Get().Close(handle);
    }
    KernelTest::TearDown();
  }

  // CreateThread through its export, as guest code calls it; the handle (closed at the end).
  uint32_t CreateThreadExport(uint32_t entry, uint32_t parameter, uint32_t flags,
                              uint32_t stack_size = 0) {
    // In order from r3: null security attributes, stack size, entry, parameter, creation flags and
    // the guest address that receives the thread id.
    ctx().r3.u64 = 0;
    ctx().r4.u64 = stack_size;
    ctx().r5.u64 = entry;
    ctx().r6.u64 = parameter;
    ctx().r7.u64 = flags;
    ctx().r8.u64 = kIdOut;
    __imp__CreateThread(ctx(), base());
    const uint32_t handle = ctx().r3.u32;
    // A zero handle means that creation failed, so there is nothing to close later.
    if (handle != 0) handles_.push_back(handle);
    return handle;
  }

  std::shared_ptr<KernelThread> ThreadOf(uint32_t handle) {
    return HandleTable::Get().Lookup<KernelThread>(handle);
  }

  // Leaves the handles open, so exit codes and ids can still be read afterwards. A thread left
  // suspended would block it for good.
  void JoinAll() {
    for (uint32_t handle : handles_) {
      if (auto thread = ThreadOf(handle)) thread->JoinHost();
    }
  }

  std::vector<uint32_t> handles_;
};

TEST_F(ThreadLifecycleTest, CreateThreadRunsTheEntryWithItsParameterAndReportsItsId) {
  RegisterRawDouble(kEntry, [](vdk::PPCContext& c, uint8_t* b) {
    Word(b, kSeenId).store(vdk::kernel::GetCurrentThreadId());
    Word(b, kCodeOut).store(c.r3.u32);  // the parameter
    c.r3.u64 = 5;
  });
  const uint32_t handle = CreateThreadExport(kEntry, 0x1234, 0);
  ASSERT_NE(handle, 0u);
  JoinAll();
  EXPECT_EQ(word(kCodeOut).load(), 0x1234u);
  // The id the creator was given must match the one the thread saw for itself.
  EXPECT_EQ(vdk::mem::Load32(base(), kIdOut), word(kSeenId).load());
  EXPECT_NE(word(kSeenId).load(), 0u);
  EXPECT_NE(word(kSeenId).load(), vdk::kernel::GetCurrentThreadId());
}

TEST_F(ThreadLifecycleTest, ExitCodeIsStillActiveWhileRunningThenTheReturnedValue) {
  const uint32_t handle = CreateThreadExport(kCountingLoop, kBlock, 0);
  ASSERT_NE(handle, 0u);
  ctx().r3.u64 = handle;
  ctx().r4.u64 = kCodeOut;
  __imp__GetExitCodeThread(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);
  EXPECT_EQ(vdk::mem::Load32(base(), kCodeOut), vdk::kernel::kStillActive);

  word(kStop).store(1);
  // Waiting on the handle makes sure the thread has ended before its final code is read.
  EXPECT_EQ(vdk::kernel::WaitForHandle(handle, vdk::kernel::kWaitForever),
            vdk::kernel::kStatusWait0);
  EXPECT_EQ(vdk::kernel::GetExitCodeThread(handle, vdk::GuestPtr<vdk::be_u32>(kCodeOut)), 1u);
  EXPECT_EQ(vdk::mem::Load32(base(), kCodeOut), 0u);  // the loop's r3
}

TEST_F(ThreadLifecycleTest, ExitThreadEndsTheThreadFromDeepInsideCallsAndUnwindsHostFrames) {
  constexpr uint32_t kOuter = kEntry;
  constexpr uint32_t kMiddle = kEntry + 0x10;
  constexpr uint32_t kInner = kEntry + 0x20;
  // The guest thread writes these through references, so the test must join it before they go out
  // of scope.
  std::atomic<bool> unwound{false};
  std::atomic<bool> ran_past_exit{false};
  struct Guard {
    std::atomic<bool>& flag;
    // Runs only if the host frame of kMiddle is really unwound when the thread exits two calls
    // further down.
    ~Guard() { flag = true; }
  };
  RegisterRawDouble(kOuter, [&](vdk::PPCContext& c, uint8_t* b) {
    vdk::ppc::CallIndirect(c, b, kMiddle, kOuter + 4);
    ran_past_exit = true;
  });
  RegisterRawDouble(kMiddle, [&](vdk::PPCContext& c, uint8_t* b) {
    Guard guard{unwound};
    vdk::ppc::CallIndirect(c, b, kInner, kMiddle + 4);
    ran_past_exit = true;
  });
  RegisterRawDouble(kInner, [&](vdk::PPCContext& c, uint8_t* b) {
    c.r3.u64 = 1;
    // Does not return: the 1 in r3 becomes the exit code, and none of the three lines that set
    // ran_past_exit may run.
    __imp__ExitThread(c, b);
    ran_past_exit = true;
  });
  const uint32_t handle = CreateThreadExport(kOuter, 0, 0);
  ASSERT_NE(handle, 0u);
  JoinAll();
  EXPECT_EQ(ThreadOf(handle)->exit_code(), 1u);
  EXPECT_TRUE(unwound.load());
  EXPECT_FALSE(ran_past_exit.load());
}

TEST_F(ThreadLifecycleTest, ThreadIdsAreDistinct) {
  // Each thread returns its own id as its exit code, so the check below compares what the thread
  // saw with what its object holds.
  RegisterRawDouble(
      kEntry, [](vdk::PPCContext& c, uint8_t*) { c.r3.u64 = vdk::kernel::GetCurrentThreadId(); });
  std::set<uint32_t> ids{vdk::kernel::GetCurrentThreadId()};
  std::vector<uint32_t> handles;
  for (int i = 0; i < 8; ++i)
    handles.push_back(CreateThreadExport(kEntry, 0, 0));
  JoinAll();
  for (uint32_t handle : handles) {
    auto thread = ThreadOf(handle);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->exit_code(), thread->id());
    ids.insert(thread->id());
  }
  // Eight new ids and the test thread's own make nine; a repeated id would make the set smaller.
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(ThreadLifecycleTest, PriorityProcessorAndStackSizeAreRecorded) {
  const uint32_t handle =
      CreateThreadExport(kCountingLoop, kBlock, vdk::kernel::kCreateSuspended, 4000);
  ASSERT_NE(handle, 0u);
  auto thread = ThreadOf(handle);
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->suspend_count(), 1);
  EXPECT_EQ(thread->stack_size(), vdk::runtime::kStackGranularity);  // 4000 rounded up

  EXPECT_EQ(vdk::kernel::SetThreadPriority(handle, -2), 1u);
  EXPECT_EQ(vdk::kernel::GetThreadPriority(handle), -2);
  EXPECT_EQ(vdk::kernel::XSetThreadProcessor(handle, 4), 0u);
  // The call returns the processor set before, here 4. Processor 6 is then refused with all ones
  // and 2 stays in force.
  EXPECT_EQ(vdk::kernel::XSetThreadProcessor(handle, 2), 4u);
  EXPECT_EQ(vdk::kernel::XSetThreadProcessor(handle, 6), 0xFFFFFFFFu);
  EXPECT_EQ(thread->processor(), 2);

  // The kernel-level calls take an object reference.
  ASSERT_EQ(vdk::kernel::ObReferenceObjectByHandle(handle, 0, vdk::GuestPtr<vdk::be_u32>(kCodeOut)),
            vdk::kernel::kStatusSuccess);
  const uint32_t object = vdk::mem::Load32(base(), kCodeOut);
  // Returns the earlier base priority, the -2 set through the handle above, so both interfaces act
  // on the same thread state.
  EXPECT_EQ(vdk::kernel::KeSetBasePriorityThread(object, 0), -2);
  // Takes a mask, not a number: bit 5 selects processor 5. The null pointer for the earlier mask
  // is accepted.
  EXPECT_EQ(vdk::kernel::KeSetAffinityThread(object, 1u << 5, vdk::GuestPtr<vdk::be_u32>()),
            vdk::kernel::kStatusSuccess);
  EXPECT_EQ(thread->priority(), 0);
  EXPECT_EQ(thread->processor(), 5);
  vdk::kernel::ObDereferenceObject(object);
  // Closing must fail here, because the dereference already removed this value from the handle
  // table.
  EXPECT_FALSE(HandleTable::Get().Close(object));  // the reference is gone

  ctx().r3.u64 = handle;
  __imp__ResumeThread(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);  // the previous count
}

TEST_F(ThreadLifecycleTest, CurrentThreadPseudoHandleDuplicatesIntoAHandleAnotherThreadCanUse) {
  // The main-thread pattern: the test's own (adopted) thread duplicates its pseudo-handle, and a
  // created thread suspends it with the real handle while it runs guest code.
  ctx().r3.u64 = vdk::kernel::GetCurrentProcess();
  ctx().r4.u64 = vdk::kernel::GetCurrentThread();
  ctx().r5.u64 = vdk::kernel::GetCurrentProcess();
  ctx().r6.u64 = kHandleOut;
  ctx().r7.u64 = 0;
  ctx().r8.u64 = 0;
  ctx().r9.u64 = 2;  // same access
  __imp__DuplicateHandle(ctx(), base());
  ASSERT_EQ(ctx().r3.u32, 1u);
  const uint32_t main_handle = vdk::mem::Load32(base(), kHandleOut);
  handles_.push_back(main_handle);
  EXPECT_NE(main_handle, vdk::kernel::kCurrentThreadHandle);
  EXPECT_EQ(ThreadOf(main_handle)->id(), vdk::kernel::GetCurrentThreadId());

  // Stays 0 until the helper has finished looking, then 1 if the counter stood still or 2 if it
  // moved.
  constexpr uint32_t kVerdict = kScratch + 16;
  RegisterRawDouble(kEntry, [main_handle](vdk::PPCContext&, uint8_t* b) {
    // Returns once this test's thread has stopped, which is why the loop below keeps calling guest
    // code: that gives it safe points to stop at.
    vdk::kernel::SuspendThread(main_handle);
    const uint32_t before = Word(b, kCounter).load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Word(b, kVerdict).store(Word(b, kCounter).load() == before ? 1 : 2);
    // Without this the test thread would stay suspended and never get to read the verdict.
    vdk::kernel::ResumeThread(main_handle);
  });
  const uint32_t helper = CreateThreadExport(kEntry, 0, 0);
  ASSERT_NE(helper, 0u);
  // Run guest code here until the helper has suspended and resumed this thread.
  while (word(kVerdict).load() == 0) {
    // Set again on each pass, since the called step is free to change r3.
    ctx().r3.u64 = kBlock;
    vdk::ppc::CallIndirect(ctx(), base(), kCountStep, kEntry);
  }
  EXPECT_EQ(word(kVerdict).load(), 1u) << "this thread ran guest code while suspended";
  JoinAll();
}

TEST_F(ThreadLifecycleTest, ThreadHandlesAreWaitableAndCloseable) {
  const uint32_t handle = CreateThreadExport(kCountingLoop, kBlock, 0);
  ASSERT_NE(handle, 0u);
  // A zero timeout only polls; the loop is still running, so the wait times out.
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(handle, 0), vdk::kernel::kWaitTimeout);
  word(kStop).store(1);
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(handle, vdk::kernel::kInfinite),
            vdk::kernel::kWaitObject0);
  EXPECT_EQ(vdk::kernel::CloseHandle(handle), 1u);
  // The handle is closed already, so TearDown must not try to close the same value again.
  handles_.clear();
  EXPECT_EQ(vdk::kernel::CloseHandle(handle), 0u);
  EXPECT_EQ(vdk::kernel::GetLastError(), vdk::kernel::kErrorInvalidHandle);
  // A stale handle gives all ones, which cannot be mistaken for an earlier suspend count.
  EXPECT_EQ(vdk::kernel::ResumeThread(handle), 0xFFFFFFFFu);
}

TEST_F(ThreadLifecycleTest, ExCreateThreadRunsTheStartupRoutineWithEntryAndParameter) {
  constexpr uint32_t kStartup = kEntry + 0x10;
  // The startup routine runs in place of the entry and gets the entry address in r3 and the
  // parameter in r4. Nothing is registered at kEntry in this test, as only its address is passed
  // on.
  RegisterRawDouble(kStartup, [](vdk::PPCContext& c, uint8_t* b) {
    Word(b, kCodeOut).store(c.r3.u32);  // entry
    Word(b, kSeenId).store(c.r4.u32);   // parameter
    c.r3.u64 = 9;
  });
  ASSERT_EQ(vdk::kernel::ExCreateThread(vdk::GuestPtr<vdk::be_u32>(kHandleOut), 0,
                                        vdk::GuestPtr<vdk::be_u32>(kIdOut), kStartup, kEntry, 77,
                                        vdk::kernel::kExCreateSuspended),
            vdk::kernel::kStatusSuccess);
  const uint32_t handle = vdk::mem::Load32(base(), kHandleOut);
  handles_.push_back(handle);
  EXPECT_EQ(word(kCodeOut).load(), 0u);  // suspended
  // The null pointer for the earlier suspend count is accepted.
  EXPECT_EQ(vdk::kernel::NtResumeThread(handle, vdk::GuestPtr<vdk::be_u32>()),
            vdk::kernel::kStatusSuccess);
  JoinAll();
  EXPECT_EQ(word(kCodeOut).load(), kEntry);
  EXPECT_EQ(word(kSeenId).load(), 77u);
  EXPECT_EQ(ThreadOf(handle)->exit_code(), 9u);
  EXPECT_EQ(ThreadOf(handle)->id(), vdk::mem::Load32(base(), kIdOut));
}

TEST_F(ThreadLifecycleTest, KernelDelayOfARelativeIntervalSleeps) {
  // -10 ms in 100-ns units; the export must return success and not take forever.
  vdk::mem::Store64(base(), kScratch + 0x20, static_cast<uint64_t>(-100000));
  EXPECT_EQ(vdk::kernel::KeDelayExecutionThread(1, 0, vdk::GuestPtr<vdk::be_s64>(kScratch + 0x20)),
            vdk::kernel::kStatusSuccess);
  // A null interval is refused at once and does not count as a delay of zero.
  EXPECT_EQ(vdk::kernel::KeDelayExecutionThread(1, 0, vdk::GuestPtr<vdk::be_s64>()),
            vdk::kernel::kStatusInvalidParameter);
}

TEST_F(ThreadLifecycleTest, LastErrorIsPerThread) {
  vdk::kernel::SetLastError(183);
  std::thread other([] {
    // A new thread starts with 0 and not with the 183 of the thread that made it.
    EXPECT_EQ(vdk::kernel::GetLastError(), 0u);
    vdk::kernel::SetLastError(2);
  });
  // The join comes first, so the other thread's 2 is already stored when the 183 is checked.
  other.join();
  EXPECT_EQ(vdk::kernel::GetLastError(), 183u);
}

}  // namespace
