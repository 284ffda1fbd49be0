// Workers and the priority shuffler under unusual use: a pool's thread-start hook in
// single-instance mode leaves the thread's instance and its last system error alone, and callers
// on several threads that all ask for the priority shuffler at once leave one running.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include <vdkruntime/kernel/threads.h>

#include "game/online_jobs_fixture.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/core_pumping.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/connections/core/priority_shuffler.h"
#include "online/connections/core/worker_pool.h"
#include "online/core_runtime/threads/priority_randomiser.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// The core's pool word and instance number.
constexpr uint32_t kCorePool = 12;
constexpr uint32_t kCoreInstance = 248;
// A live root of instance 0: count +4, registration +8 (its object +20), core +28.
constexpr uint32_t kRoot = 0x82790200;
// A critical section's recursion count and owning thread id.
constexpr uint32_t kSectionRecursion = 20;
constexpr uint32_t kSectionOwner = 24;
// A function thread started from two threads at once, its name, and its body's code address.
constexpr uint32_t kStarted = 0x82790300;
constexpr uint32_t kStartedName = 0x82790400;
constexpr uint32_t kStartedNameText = 0x82790410;
constexpr uint32_t kStartedBody =
    tavo::online::MethodRun(49, tavo::online::MethodGroup::kTasks).Address(57);
// A thread the shuffler serves: its handle cell +12, thread id +16, priority +20.
constexpr uint32_t kServed = 0x82790100;

class OnlineWorkersReviewTest : public OnlineJobsTest {
 protected:
  // Instance 0 gets a live root whose core is core_ (cleared again with ClearRoot).
  void PlantRoot() {
    PlantU32(kRoot + 4, 1);
    PlantU32(kRoot + 20, kRoot);
    PlantU32(kRoot + 28, core_);
    ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kRoot + 8, 3));
  }
  void ClearRoot() { ser::ClearSlot(core::GlobalSlotTableAddress(), kRoot + 8, 3); }
  void TearDown() override {
    conn::DeletePriorityShuffler();
    if (core_ != 0) conn::FrameworkCoreDelete(core_, 1);
    OnlineJobsTest::TearDown();
  }
};

TEST_F(OnlineWorkersReviewTest, TheStartHookInSingleInstanceModeReportsNothing) {
  MakeCore();
  const uint32_t pool = ReadU32(core_ + kCorePool);
  PlantU32(core_ + kCoreInstance, 2);
  ser::ReportSystemError(0xE0000019, 0x55);
  EXPECT_EQ(conn::WorkerPoolBindThreadInstance(pool), 0u);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE0000019u);
  EXPECT_EQ(ser::GetLastSystemErrorDetail(), 0x55u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
}

TEST_F(OnlineWorkersReviewTest, AnotherInstancesCoreIsPumpedUnderTheCallersOwnMasterLockToo) {
  MakeCore();
  const uint32_t other =
      core::FrameworkAllocate(sizeof(conn::FrameworkCore), core::AllocationCategory::kObject);
  conn::ConstructFrameworkCore(other, 8, 0);
  PlantRoot();
  // While the other core's job runs, this thread owns both master locks' sections.
  const uint32_t own_section = ReadU32(conn::MasterLock(core_));
  const uint32_t other_section = ReadU32(conn::MasterLock(other));
  bool own_held = false;
  bool other_held = false;
  const uint32_t job = MakeJob(0, "J", so::kJobNew);
  ScriptOf(job).on_run = [&] {
    const uint32_t me = vdk::kernel::CurrentThreadId();
    own_held = ReadU32(own_section + kSectionOwner) == me &&
               static_cast<int32_t>(ReadU32(own_section + kSectionRecursion)) >= 1;
    other_held = ReadU32(other_section + kSectionOwner) == me;
  };
  so::ScheduleJob(other, job, false);
  conn::PumpCore(other, 0, conn::kPumpCrossInstance);
  EXPECT_TRUE(own_held);
  EXPECT_TRUE(other_held);
  EXPECT_EQ(ReadU32(own_section + kSectionOwner), 0u);  // both left
  EXPECT_EQ(ReadU32(other_section + kSectionOwner), 0u);
  ClearRoot();
  conn::FrameworkCoreDelete(other, 1);
}

TEST_F(OnlineWorkersReviewTest, PumpingNoCoreDoesNothing) {
  // No live root: the current core is none, and so is the core passed.
  for (const uint32_t flags : {0u, conn::kPumpCrossInstance}) conn::PumpCore(0, 0, flags);
  MakeCore();
  PlantRoot();
  for (const uint32_t flags : {0u, conn::kPumpCrossInstance}) conn::PumpCore(0, 0, flags);
  EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kGlobal));
  EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kMaster));
  ClearRoot();
}

TEST_F(OnlineWorkersReviewTest, OneThreadObjectStartedFromTwoThreadsAtOnceRunsOnce) {
  PlantString(kStartedNameText, "started twice");
  tavo::online::strings::StringFromCString(kStartedName, kStartedNameText);
  std::atomic<int> runs{0};
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kStartedBody, [&runs](uint32_t, uint32_t) {
    runs.fetch_add(1);
    return 0u;
  });
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    so::FunctionThreadInit(kStarted, kStartedName, 0);
    runs.store(0);
    std::atomic<int> ready{0};
    std::atomic<int> started{0};
    std::atomic<int> refused_wrong_state{0};
    std::vector<std::thread> starters;
    for (int i = 0; i < 2; ++i) {
      starters.emplace_back([&] {
        vdk::runtime::GuestThreadScope guest;
        ready.fetch_add(1);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ready.load() < 2 && std::chrono::steady_clock::now() < limit)
          std::this_thread::yield();
        if (conn::StartFunctionThread(kStarted, 1, kStartedBody, 2, 1)) {
          started.fetch_add(1);
        } else if (ser::GetLastSystemError() == 0xE000000E) {
          refused_wrong_state.fetch_add(1);
        }
      });
    }
    for (std::thread& starter : starters) starter.join();
    ASSERT_TRUE(so::JoinThread(kStarted, 20000));
    EXPECT_EQ(started.load(), 1) << round;
    EXPECT_EQ(refused_wrong_state.load(), 1) << round;
    EXPECT_EQ(runs.load(), 1) << round;
    so::DeleteFunctionThread(kStarted, 0);
    if (started.load() != 1) break;
  }
  tavo::online::strings::StringDestroy(kStartedName);
}

TEST_F(OnlineWorkersReviewTest, CallersOnSeveralThreadsAtOnceLeaveOneShufflerRunning) {
  constexpr int kCallers = 4;
  const uint32_t before = so::RunningThreadCount();
  std::atomic<int> ready{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([&ready] {
      vdk::runtime::GuestThreadScope guest;
      ready.fetch_add(1);
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (ready.load() < kCallers && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
      conn::GetPriorityShuffler();
    });
  }
  for (std::thread& caller : callers) caller.join();
  const uint32_t shuffler = core::PriorityRandomiserInstance();
  ASSERT_NE(shuffler, 0u);
  // Each call returns once its shuffler's thread runs; the ones not published were joined.
  EXPECT_EQ(so::RunningThreadCount(), before + 1);
  conn::DeletePriorityShuffler();
  EXPECT_EQ(so::RunningThreadCount(), before);
}

TEST_F(OnlineWorkersReviewTest, RegistrationsReachTheShufflersListWhileItShuffles) {
  conn::GetPriorityShuffler();
  const uint32_t s = core::PriorityRandomiserInstance();
  ASSERT_NE(s, 0u);
  PlantU32(kServed + 12, ReadU32(s + 12));  // the shuffler's own platform thread
  PlantU32(kServed + 16, 0x2000);
  PlantU32(kServed + 20, 0);
  core::PriorityRandomiserRegister(kServed);
  // While one thread is served the shuffler changes a priority every millisecond; a removal and
  // a registration between its passes each get the list within that time, so 2000 of each end
  // long before the bound (a list held from pass to pass starves them for seconds each).
  constexpr int kRounds = 2000;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int rounds = 0;
  for (; rounds < kRounds && std::chrono::steady_clock::now() < limit; ++rounds) {
    core::PriorityRandomiserUnregister(kServed);
    core::PriorityRandomiserRegister(kServed);
  }
  EXPECT_EQ(rounds, kRounds);
  EXPECT_EQ(ReadU32(s + 44), 1u);
  core::PriorityRandomiserUnregister(kServed);
  EXPECT_EQ(ReadU32(s + 44), 0u);
}

TEST_F(OnlineWorkersReviewTest, TheShufflersLockIsFreeMostOfTheTimeWhileItServesAThread) {
  // The shuffler's thread id +16 and its lock +1072 (the critical section's address first).
  conn::GetPriorityShuffler();
  const uint32_t s = core::PriorityRandomiserInstance();
  ASSERT_NE(s, 0u);
  PlantU32(kServed + 12, ReadU32(s + 12));
  PlantU32(kServed + 16, 0x2000);
  PlantU32(kServed + 20, 0);
  core::PriorityRandomiserRegister(kServed);
  const uint32_t section = ReadU32(s + 1072);
  const uint32_t shuffler_thread = ReadU32(s + 16);
  ASSERT_NE(section, 0u);
  // A change takes microseconds and the pause between changes a millisecond: a shuffler that
  // pauses with its lock left is seen holding it in few of the samples, one that pauses holding
  // it in nearly all of them.
  constexpr int kSamples = 400;
  int held = 0;
  for (int i = 0; i < kSamples; ++i) {
    if (ReadU32(section + kSectionOwner) == shuffler_thread) ++held;
    for (int spin = 0; spin < 200; ++spin) std::this_thread::yield();
  }
  core::PriorityRandomiserUnregister(kServed);
  EXPECT_LT(held, kSamples / 2) << held << " of " << kSamples;
}

}  // namespace
