// Worker pool queries: thread membership by id, the idle-pool test of the blocking waits, and
// placing the first worker on a hardware thread, on a pool planted at literal addresses.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/threads.h>

#include "game/online_fixture.h"
#include "online/core_runtime/threads/worker_pool.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kPool = 0x82600000;
constexpr uint32_t kWorkers = 0x82600100;
// Worker threads: handle cell at +12, thread id at +16.
constexpr uint32_t kFirstThread = 0x82600200;
constexpr uint32_t kHandleCell = 0x82600400;
constexpr uint32_t kThreadEntry =
    tavo::online::MethodRun(54, tavo::online::MethodGroup::kAsyncAndInstances).Address(60);

class WorkerPoolTest : public OnlineTest {
 protected:
  // A pool in `mode` whose threads have the given ids.
  void MakePool(uint32_t mode, std::initializer_list<uint32_t> ids) {
    PlantU32(kPool + 24, mode);
    uint32_t at = kWorkers;
    uint32_t thread = kFirstThread;
    for (uint32_t id : ids) {
      PlantU32(at, thread);
      PlantU32(thread + 12, kHandleCell);
      PlantU32(thread + 16, id);
      at += 4;
      thread += 32;
    }
    PlantU32(kPool + 28, kWorkers);
    PlantU32(kPool + 32, at);
    PlantU32(kPool + 36, at);
    PlantU32(kHandleCell, 0xFFFFFFFF);
  }
};

TEST_F(WorkerPoolTest, MembershipIsByThreadId) {
  MakePool(2, {});
  EXPECT_EQ(core::WorkerPoolHasThread(kPool, 0), 0u);
  MakePool(2, {5, 9});
  EXPECT_EQ(core::WorkerPoolHasThread(kPool, 9), 1u);
  EXPECT_EQ(core::WorkerPoolHasThread(kPool, 5), 1u);
  EXPECT_EQ(core::WorkerPoolHasThread(kPool, 7), 0u);
  EXPECT_EQ(core::WorkerPoolHasCurrentThread(kPool), 0u);
  MakePool(2, {5, vdk::kernel::CurrentThreadId()});
  EXPECT_EQ(core::WorkerPoolHasCurrentThread(kPool), 1u);
  PlantU32(kPool + 32, kWorkers - 4);  // a reversed vector holds no thread
  EXPECT_EQ(core::WorkerPoolHasCurrentThread(kPool), 0u);
}

TEST_F(WorkerPoolTest, AnActivePoolNeverLetsAWaitPollInPlace) {
  const uint32_t self = vdk::kernel::CurrentThreadId();
  for (uint32_t mode : {2u, 1u}) {
    MakePool(mode, {});
    EXPECT_EQ(core::IsOtherThreadWhenPoolIdle(kPool, self), 0u) << mode;
    EXPECT_EQ(core::IsOtherThreadWhenPoolIdle(kPool, self + 1), 0u) << mode;
  }
  MakePool(0, {});
  EXPECT_EQ(core::IsOtherThreadWhenPoolIdle(kPool, self), 0u);
  EXPECT_EQ(core::IsOtherThreadWhenPoolIdle(kPool, self + 1), 1u);
}

TEST_F(WorkerPoolTest, TheFirstWorkerIsPlacedOnTheHardwareThread) {
  RegisterDouble<uint32_t(uint32_t)>(kThreadEntry, [](uint32_t) { return 0u; });
  const uint32_t handle =
      vdk::kernel::CreateThread(0, 0x10000, kThreadEntry, 0, vdk::kernel::kCreateSuspended, {});
  ASSERT_NE(handle, 0u);
  MakePool(0, {11, 12});
  core::WorkerPoolSetProcessor(kPool, 3);  // no thread made yet: left alone
  PlantU32(kHandleCell, handle);
  core::WorkerPoolSetProcessor(kPool, 6);  // beyond the last hardware thread: left alone
  core::WorkerPoolSetProcessor(kPool, 4);
  EXPECT_EQ(vdk::kernel::XSetThreadProcessor(handle, 0), 4u);  // the previous placement
  MakePool(0, {});
  core::WorkerPoolSetProcessor(kPool, 2);  // no worker: nothing
  vdk::kernel::ResumeThread(handle);
  EXPECT_EQ(vdk::kernel::WaitForSingleObject(handle, 10000), 0u);
  vdk::kernel::CloseHandle(handle);
}

TEST_F(WorkerPoolTest, TheIdleAndCoreThreadQueriesReadTheModeAndTheThreadId) {
  PlantU32(kPool + 24, 0);  // the worker pool's mode
  EXPECT_EQ(core::IsWorkerPoolIdle(kPool), 1u);
  PlantU32(kPool + 24, 2);
  EXPECT_EQ(core::IsWorkerPoolIdle(kPool), 0u);
  EXPECT_EQ(core::IsCoreThread(vdk::kernel::GetCurrentThreadId()), 1u);
  EXPECT_EQ(core::IsCoreThread(vdk::kernel::GetCurrentThreadId() + 1), 0u);
}

}  // namespace
