// Events and waits: manual and auto reset, waits on one or several objects with time-outs (0 never
// blocks), wait-any indices and wait-all, through the kernel-level and wrapper-level exports.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>

#include "kernel_test_support.h"

namespace {

using namespace kernel_test;
using vdk::be_s64;
using vdk::be_u32;
using vdk::GuestPtr;
using vdk::kernel::Event;

constexpr uint32_t kHandleOut = kScratch;
// The space up to kTimeout is 0x30 bytes, which holds 12 handles of 4 bytes. A longer array would
// run into the time-out.
constexpr uint32_t kHandles = kScratch + 0x10;  // an array of handles
constexpr uint32_t kTimeout = kScratch + 0x40;  // a LARGE_INTEGER

class WaitTest : public KernelTest {
 protected:
  // Closes the events before the base class tears down its part. Tests therefore leave the handles
  // from NewEvent open.
  void TearDown() override {
    for (uint32_t h : handles_)
      vdk::kernel::CloseHandle(h);
    KernelTest::TearDown();
  }

  // Each call writes its handle to the same guest word, so the value is copied out at once. EXPECT
  // is used because ASSERT needs a function returning void; after a failure the word's old content
  // is still recorded and returned.
  uint32_t NewEvent(uint32_t type, bool signalled) {
    EXPECT_EQ(vdk::kernel::NtCreateEvent(GuestPtr<be_u32>(kHandleOut), 0, type, signalled),
              vdk::kernel::kStatusSuccess);
    handles_.push_back(ReadU32(kHandleOut));
    return handles_.back();
  }

  // A kernel wait with a time-out in 100-ns units (negative: relative).
  uint32_t KernelWait(uint32_t handle, int64_t timeout) {
    // The time-out travels through guest memory. A stored 0 means poll, while a null pointer in
    // its place means wait forever.
    PlantU64(kTimeout, static_cast<uint64_t>(timeout));
    return vdk::kernel::NtWaitForSingleObjectEx(handle, 1, 0, GuestPtr<be_s64>(kTimeout));
  }

  std::vector<uint32_t> handles_;
};

struct ResetCase {
  const char* name;
  uint32_t type;
  bool stays_signalled;  // after a satisfied wait
};

// WithParamInterface adds just the parameter, because the fixture already brings in the test base
// class that TestWithParam would add a second time.
class EventResetTest : public WaitTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(EventResetTest, ASatisfiedWaitLeavesTheEventAsItsTypeSays) {
  const uint32_t event = NewEvent(GetParam().type, false);
  EXPECT_EQ(KernelWait(event, 0), vdk::kernel::kStatusTimeout) << "created not signalled";
  // Planting 7 shows that the call really writes the previous state, as a word that was already 0
  // would pass without it.
  PlantU32(kScratch + 0x50, 7);
  EXPECT_EQ(vdk::kernel::NtSetEvent(event, GuestPtr<vdk::be_s32>(kScratch + 0x50)),
            vdk::kernel::kStatusSuccess);
  EXPECT_EQ(ReadU32(kScratch + 0x50), 0u) << "previous state";
  EXPECT_EQ(KernelWait(event, 0), vdk::kernel::kStatusWait0);
  // The first wait was satisfied, so this second one tells the types apart: manual reset is still
  // signalled, auto reset has been used up.
  EXPECT_EQ(KernelWait(event, 0),
            GetParam().stays_signalled ? vdk::kernel::kStatusWait0 : vdk::kernel::kStatusTimeout);
  EXPECT_EQ(vdk::kernel::NtClearEvent(event), vdk::kernel::kStatusSuccess);
  EXPECT_EQ(KernelWait(event, 0), vdk::kernel::kStatusTimeout);
}

INSTANTIATE_TEST_SUITE_P(
    Types, EventResetTest,
    ::testing::Values(ResetCase{"ManualReset", vdk::kernel::kNotificationEvent, true},
                      ResetCase{"AutoReset", vdk::kernel::kSynchronizationEvent, false}),
    [](const ::testing::TestParamInfo<ResetCase>& test_info) {
      return std::string(test_info.param.name);
    });

TEST_F(WaitTest, AWaitOnAnUnsignalledEventTimesOut) {
  const uint32_t event = NewEvent(vdk::kernel::kNotificationEvent, false);
  // A millisecond is 10,000 units of 100 ns, so this passes -200,000. The wrapper below takes the
  // same span directly as 20 milliseconds.
  EXPECT_EQ(KernelWait(event, -20 * 10'000), vdk::kernel::kStatusTimeout);  // 20 ms
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(event, 20), vdk::kernel::kWaitTimeout);
}

TEST_F(WaitTest, AWaiterIsReleasedBySetFromAnotherThread) {
  const uint32_t event = NewEvent(vdk::kernel::kSynchronizationEvent, false);
  std::thread setter([event] {
    // The pause makes it likely that the main thread is already waiting. The result does not
    // depend on it, since an early signal stays until a wait takes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    vdk::kernel::SetEvent(event);
  });
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(event, vdk::kernel::kInfinite),
            vdk::kernel::kWaitObject0);
  setter.join();
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(event, 0), vdk::kernel::kWaitTimeout) << "taken";
}

TEST_F(WaitTest, AnAutoResetEventReleasesOneWaiterPerSet) {
  const uint32_t event = NewEvent(vdk::kernel::kSynchronizationEvent, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      vdk::kernel::WaitForSingleObject(event, vdk::kernel::kInfinite);
      ++released;
    });
  }
  // A waiter that starts late is no problem, because the signal of an auto-reset event stays until
  // one of them takes it.
  for (int i = 1; i <= 3; ++i) {
    vdk::kernel::SetEvent(event);
    // The next set must wait for this release. Setting the event while it is still signalled adds
    // nothing, so one waiter would stay blocked and the joins would never return.
    EXPECT_TRUE(Eventually([&] { return released.load() == i; }));
    // Gives a second waiter released by mistake the time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(released.load(), i);
  }
  for (auto& waiter : waiters)
    waiter.join();
}

TEST_F(WaitTest, WaitAnyGivesTheIndexOfTheFirstSignalledObject) {
  const uint32_t a = NewEvent(vdk::kernel::kNotificationEvent, false);
  const uint32_t b = NewEvent(vdk::kernel::kNotificationEvent, false);
  const uint32_t c = NewEvent(vdk::kernel::kNotificationEvent, false);
  PlantU32(kHandles, a);
  PlantU32(kHandles + 4, b);
  PlantU32(kHandles + 8, c);
  EXPECT_EQ(vdk::kernel::WaitForMultipleObjects(3, GuestPtr<be_u32>(kHandles), 0, 0),
            vdk::kernel::kWaitTimeout);
  // The later entry is set first, so the answer 1 shows that the lowest index wins and not the
  // earliest signal. Both events are manual reset and stay signalled for the second form of the
  // wait.
  vdk::kernel::SetEvent(c);
  vdk::kernel::SetEvent(b);
  EXPECT_EQ(vdk::kernel::WaitForMultipleObjects(3, GuestPtr<be_u32>(kHandles), 0, 0), 1u);
  // The kernel's form, through the export on the registers.
  ctx().r3.u64 = 3;
  ctx().r4.u64 = kHandles;
  ctx().r5.u64 = static_cast<uint32_t>(vdk::kernel::WaitType::kAny);
  ctx().r6.u64 = 1;
  ctx().r7.u64 = 0;
  ctx().r8.u64 = 0;  // no time-out: forever
  __imp__NtWaitForMultipleObjectsEx(ctx(), base());
  // The kernel form adds the index to its base status, here 1 for the second handle.
  EXPECT_EQ(ctx().r3.u32, vdk::kernel::kStatusWait0 + 1);
}

TEST_F(WaitTest, WaitAllNeedsEveryObjectAndTakesThemAllAtOnce) {
  const uint32_t a = NewEvent(vdk::kernel::kSynchronizationEvent, true);
  const uint32_t b = NewEvent(vdk::kernel::kSynchronizationEvent, false);
  PlantU32(kHandles, a);
  PlantU32(kHandles + 4, b);
  EXPECT_EQ(vdk::kernel::WaitForMultipleObjects(2, GuestPtr<be_u32>(kHandles), 1, 0),
            vdk::kernel::kWaitTimeout);
  // This wait both checks that the first event kept its signal and takes it, which is why the
  // event is set again before the retry.
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(a, 0), vdk::kernel::kWaitObject0)
      << "a failed wait-all took nothing";
  vdk::kernel::SetEvent(a);
  vdk::kernel::SetEvent(b);
  EXPECT_EQ(vdk::kernel::WaitForMultipleObjects(2, GuestPtr<be_u32>(kHandles), 1, 0),
            vdk::kernel::kWaitObject0);
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(a, 0), vdk::kernel::kWaitTimeout);
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(b, 0), vdk::kernel::kWaitTimeout);
}

TEST_F(WaitTest, ATimeOutOfZeroNeverBlocks) {
  // Not a speed check: a zero time-out must come back even though nothing will ever signal.
  const uint32_t event = NewEvent(vdk::kernel::kNotificationEvent, false);
  PlantU32(kHandles, event);
  for (int i = 0; i < 1000; ++i) {
    // ASSERT ends the test at the first wrong answer instead of repeating the same failure up to
    // 1000 times.
    ASSERT_EQ(vdk::kernel::WaitForSingleObject(event, 0), vdk::kernel::kWaitTimeout);
    ASSERT_EQ(vdk::kernel::WaitForMultipleObjects(1, GuestPtr<be_u32>(kHandles), 0, 0),
              vdk::kernel::kWaitTimeout);
  }
}

TEST_F(WaitTest, BadHandlesAndCountsFailCleanly) {
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(0x1234, 0), vdk::kernel::kWaitFailed);
  // The wrapper returns a general failure and leaves the cause in the last error, so it is read
  // before another call can change it. The kernel forms return the cause directly.
  EXPECT_EQ(vdk::kernel::GetLastError(), vdk::kernel::kErrorInvalidHandle);
  // The null time-out means forever, so the bad handle has to be refused before any waiting
  // begins, or the test would hang.
  EXPECT_EQ(vdk::kernel::NtWaitForSingleObjectEx(0x1234, 1, 0, GuestPtr<be_s64>()),
            vdk::kernel::kStatusInvalidHandle);
  EXPECT_EQ(vdk::kernel::NtWaitForMultipleObjectsEx(0, GuestPtr<be_u32>(kHandles), 1, 1, 0,
                                                    GuestPtr<be_s64>()),
            vdk::kernel::kStatusInvalidParameter);
  // One more than the 64 objects that a Windows-style wait accepts.
  EXPECT_EQ(vdk::kernel::WaitForMultipleObjects(65, GuestPtr<be_u32>(kHandles), 0, 0),
            vdk::kernel::kWaitFailed);
  // The wrapper reports failure as 0, while the kernel call on the next line reports it as a
  // non-zero status.
  EXPECT_EQ(vdk::kernel::SetEvent(0x1234), 0u);
  EXPECT_EQ(vdk::kernel::NtClose(0x1234), vdk::kernel::kStatusInvalidHandle);
}

}  // namespace
