// The framework root's life (its first acquisition builds the core, the pending-call table and the
// scope registry; a second counts; the last release drives the pending calls to their end, runs one
// final update without workers and takes everything down), the locking mode the configuration
// chooses, and the bounded wait for calls that never end at shutdown.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "game/online_clock_ticker.h"
#include "game/online_root_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connection_manager/framework/json_allocation.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include <vdkruntime/guest_thread_scope.h>

namespace {

namespace cm = tavo::online::connection_manager;
namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace sched = tavo::online::shared_objects;

using Names = std::vector<std::string>;

constexpr auto kBound = std::chrono::seconds(30);

class OnlineFrameworkRootTest : public OnlineRootTest {
 protected:
  // Acquires the root and takes its core as the fixture's core.
  uint32_t Acquire() {
    const uint32_t root = cm::AcquireFrameworkRoot();
    EXPECT_NE(root, 0u);
    core_ = ReadU32(root + 28);
    return root;
  }
  uint32_t PoolMode() const { return ReadU32(ReadU32(core_ + 12) + 24); }
  // A call context in progress, registered in the root's table.
  void BeginNewCall() {
    conn::ConstructCallContext(kCall);
    BeginCall();
  }
  // Whether another guest thread can take and leave the global lock now.
  bool OtherThreadTakesGlobalLock() {
    auto done = std::async(std::launch::async, [] {
      vdk::runtime::GuestThreadScope guest;
      const core_rt::FrameworkScopedLock lock(core_rt::FrameworkGlobalLockAddress());
    });
    return done.wait_for(kBound) == std::future_status::ready;
  }
};

TEST_F(OnlineFrameworkRootTest, TheFirstAcquireBuildsTheInstanceAndASecondCounts) {
  Configure(false, true);
  const uint32_t root = Acquire();
  EXPECT_EQ(rc::GetFrameworkRoot(), root);
  EXPECT_EQ(ReadU32(root), cm::FrameworkRootTable());
  EXPECT_EQ(ReadU32(root + 4), 1u);
  // The registration: slot 3, its object the root, registered.
  EXPECT_EQ(ReadU32(root + 8 + 8), 3u);
  EXPECT_EQ(ReadU32(root + 8 + 12), root);
  EXPECT_EQ(ReadU8(root + 8 + 16), 1u);
  const uint32_t table = ReadU32(root + 32);
  const uint32_t registry = ReadU32(root + 36);
  EXPECT_EQ(ReadU32(core_), conn::FrameworkCoreTable());
  EXPECT_EQ(ReadU32(table), ser::PendingCallTableTable());
  EXPECT_EQ(ReadU32(table + 40), core_);  // the table's core
  EXPECT_EQ(ReadU32(registry), cm::ThreadScopeRegistryTable());
  EXPECT_EQ(rc::GetFrameworkCore(), core_);
  EXPECT_EQ(ser::GetRootAuxObject(), registry);
  EXPECT_EQ(PoolMode(), 2u);  // no worker thread
  EXPECT_FALSE(core_rt::FrameworkLockingDisabled());
  EXPECT_FALSE(core_rt::HoldsLockOfRank(core_rt::LockRank::kGlobal));
  // The allocation pair is the root's: cJSON's trees are host blocks it counts.
  EXPECT_EQ(cm::InstalledProtocolAllocator().allocate, cm::FrameworkProtocolAllocator().allocate);
  const uint32_t blocks = cm::ProtocolBlocksInUse();
  cJSON* tree = cJSON_Parse("{\"a\": [1, 2]}");
  ASSERT_NE(tree, nullptr);
  EXPECT_GT(cm::ProtocolBlocksInUse(), blocks);
  cJSON_Delete(tree);
  EXPECT_EQ(cm::ProtocolBlocksInUse(), blocks);

  // A second acquisition counts; no second core.
  EXPECT_EQ(cm::AcquireFrameworkRoot(), root);
  EXPECT_EQ(ReadU32(root + 4), 2u);
  EXPECT_EQ(ReadU32(root + 28), core_);

  // The root's registry serves the calling thread's call scopes.
  cm::PushThreadScope(registry, 4, 5, 6, 0);
  EXPECT_EQ(cm::GetCallScopeFirst(), 4u);
  EXPECT_EQ(cm::GetCallScopeSecond(), 5u);

  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(ReadU32(root + 4), 1u);
  EXPECT_EQ(rc::GetFrameworkRoot(), root);

  // The last release without workers runs one final update: a job queued now runs in it.
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  sched::ScheduleJob(core_, job, false);
  TakeLog();
  ser::ReleaseFrameworkRoot();
  const Names log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "run J");
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(rc::GetFrameworkCore(), 0u);
  EXPECT_EQ(ser::GetRootAuxObject(), 0u);

  // The next acquisition builds a new instance.
  const uint32_t again = cm::AcquireFrameworkRoot();
  ASSERT_NE(again, 0u);
  EXPECT_EQ(ReadU32(again + 4), 1u);
  EXPECT_EQ(cm::GetCallScopeFirst(), 0u);  // a fresh registry
  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
}

TEST_F(OnlineFrameworkRootTest, LockingIsSwitchedAsTheConfigurationSays) {
  struct Case {
    bool workers, thread_safe;
    bool locking_off;
    uint32_t pool_mode;
  };
  // Worker threads force thread-safe locking; each construction applies the switch again, so
  // the cases also go from off to on and back.
  const Case cases[] = {{false, false, true, 2},
                        {false, true, false, 2},
                        {true, false, false, 0},
                        {false, false, true, 2},
                        {true, true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workers << c.thread_safe);
    // A worker's scheduler step ends at a deadline of framework time.
    std::optional<ClockTicker> ticker;
    if (c.workers) ticker.emplace(*counter_);
    Configure(c.workers, c.thread_safe);
    Acquire();
    EXPECT_EQ(core_rt::FrameworkLockingDisabled(), c.locking_off);
    EXPECT_EQ(PoolMode(), c.pool_mode);
    EXPECT_EQ(cm::GetFrameworkRootConfiguration().thread_safe_locking,
              c.thread_safe || c.workers);
    // The acquiring thread holds no global lock afterwards, so another thread is never shut out.
    EXPECT_FALSE(core_rt::HoldsLockOfRank(core_rt::LockRank::kGlobal));
    EXPECT_TRUE(OtherThreadTakesGlobalLock());
    ser::ReleaseFrameworkRoot();
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    EXPECT_TRUE(OtherThreadTakesGlobalLock());
  }
}

TEST_F(OnlineFrameworkRootTest, TheLastReleaseWithAWorkerLeavesTheUpdatesToIt) {
  const ClockTicker ticker(*counter_);
  Configure(true, true);
  Acquire();
  ASSERT_EQ(PoolMode(), 0u);
  // The worker runs a queued job.
  std::promise<void> ran;
  const uint32_t job = MakeJob(0, "W", sched::kJobNew);
  ScriptOf(job).on_run = [&] { ran.set_value(); };
  sched::ScheduleJob(core_, job, false);
  ASSERT_EQ(ran.get_future().wait_for(kBound), std::future_status::ready);
  // The release stops and joins the worker with the core.
  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(rc::GetFrameworkCore(), 0u);
}

TEST_F(OnlineFrameworkRootTest, PendingCallsAreDrivenToTheirEndByTheLastRelease) {
  Configure(false, true);
  Acquire();
  BeginNewCall();
  ASSERT_EQ(CallState(), 1u);
  // A job that ends the call; only the releasing thread's updates can run it.
  const uint32_t job = MakeJob(0, "E", sched::kJobNew);
  ScriptOf(job).on_run = [&] { EndCall(); };
  sched::ScheduleJob(core_, job, false);
  ser::ReportSystemError(0, 0);
  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(CallState(), 2u);  // ended by the job, not cancelled
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  conn::DestroyCallContext(kCall);
}

TEST_F(OnlineFrameworkRootTest, ACallThatNeverEndsHoldsTheLastReleaseOnlyForTheConfiguredTime) {
  Configure(false, true, 50);
  Acquire();
  BeginNewCall();
  // Framework time moves on while the release waits (the wait sleeps between its looks).
  bool ended = false;
  std::future<uint32_t> release;
  {
    const ClockTicker ticker(*counter_);
    release = std::async(std::launch::async, [] {
      vdk::runtime::GuestThreadScope guest;
      ser::ReleaseFrameworkRoot();
      return ser::GetLastSystemError();
    });
    ended = release.wait_for(kBound) == std::future_status::ready;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(release.get(), ser::kSystemErrorWaitExpired);
  EXPECT_EQ(CallState(), 4u);  // cancelled with the table
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  conn::DestroyCallContext(kCall);
}

TEST_F(OnlineFrameworkRootTest, ALastReleaseInsideTheCoresOwnUpdateLeavesTheCore) {
  Configure(false);
  Acquire();
  // A job's work done after the master lock is left (as a completion callback is) releases the
  // last reference while the core's update still runs.
  const uint32_t job = MakeJob(0, "last", sched::kJobNew);
  ScriptOf(job).on_run = [job] {
    conn::RunOutsideMasterLock(job, [](uint32_t) { ser::ReleaseFrameworkRoot(); });
  };
  sched::ScheduleJob(core_, job, false);
  conn::RunScheduler(core_, 0, 0);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  // The run ended in a core that was still there; it goes now, from outside.
  EXPECT_EQ(ReadU32(core_), conn::FrameworkCoreTable());
  conn::FrameworkCoreDelete(core_, 1);
}

// The last release made by a job on the core's one worker thread: that run is the only one that
// could end the calls still pending, so the release does not wait for them (the driven clock
// stands still meanwhile: a wait would never pass its limit).
std::promise<uint32_t>* g_worker_release = nullptr;

TEST_F(OnlineFrameworkRootTest, ALastReleaseOnTheWorkersOwnRunDoesNotWaitForItsCalls) {
  Configure(true);
  Acquire();
  ASSERT_EQ(PoolMode(), 0u);
  BeginNewCall();
  std::promise<uint32_t> released;
  g_worker_release = &released;
  const uint32_t job = MakeJob(0, "last", sched::kJobNew);
  ScriptOf(job).on_run = [job] {
    conn::RunOutsideMasterLock(job, [](uint32_t) {
      ser::ReportSystemError(0, 0);
      ser::ReleaseFrameworkRoot();
      g_worker_release->set_value(ser::GetLastSystemError());
    });
  };
  std::future<uint32_t> error = released.get_future();
  sched::ScheduleJob(core_, job, false);
  const bool in_time = error.wait_for(kBound) == std::future_status::ready;
  // Framework time moves on from here, so the worker's step (and a wait, were there one) ends.
  const ClockTicker ticker(*counter_);
  if (!in_time) error.wait();
  EXPECT_TRUE(in_time);
  EXPECT_NE(error.get(), ser::kSystemErrorWaitExpired);
  EXPECT_EQ(CallState(), 4u);  // cancelled with the table
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  // The worker's core was left under its run; it goes now, from outside, its worker joined.
  EXPECT_EQ(ReadU32(core_), conn::FrameworkCoreTable());
  conn::FrameworkCoreDelete(core_, 1);
  conn::DestroyCallContext(kCall);
  g_worker_release = nullptr;
}

// A job run by the last release's own updates (while the release waits for the calls) asks for
// the root: the root is closing, so it answers 0 and no reference outlives the root.
uint32_t g_acquired_while_closing = 1;

TEST_F(OnlineFrameworkRootTest, TheRootIsNotAcquiredWhileItsLastReleaseWaits) {
  Configure(false);
  Acquire();
  BeginNewCall();
  g_acquired_while_closing = 1;
  const uint32_t job = MakeJob(0, "E", sched::kJobNew);
  ScriptOf(job).on_run = [this, job] {
    conn::RunOutsideMasterLock(
        job, [](uint32_t) { g_acquired_while_closing = cm::AcquireFrameworkRoot(); });
    EndCall();
  };
  sched::ScheduleJob(core_, job, false);
  ser::ReleaseFrameworkRoot();
  EXPECT_EQ(g_acquired_while_closing, 0u);
  EXPECT_EQ(CallState(), 2u);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  conn::DestroyCallContext(kCall);
}

TEST_F(OnlineFrameworkRootTest, ThreadsAcquiringAtOnceShareOneRootAndTheLastReleaseTakesItDown) {
  Configure(false);
  constexpr int kThreads = 4;
  std::atomic<int> ready{0};
  auto together = [&ready] {
    ready.fetch_add(1);
    while (ready.load() % kThreads != 0) std::this_thread::yield();
  };
  std::vector<std::future<uint32_t>> acquired;
  for (int t = 0; t < kThreads; ++t)
    acquired.push_back(std::async(std::launch::async, [&together] {
      vdk::runtime::GuestThreadScope guest;
      together();
      return cm::AcquireFrameworkRoot();
    }));
  std::vector<uint32_t> roots;
  for (auto& root : acquired) {
    ASSERT_EQ(root.wait_for(kBound), std::future_status::ready);
    roots.push_back(root.get());
  }
  ASSERT_NE(roots[0], 0u);
  for (const uint32_t root : roots) EXPECT_EQ(root, roots[0]);
  EXPECT_EQ(ReadU32(roots[0] + 4), static_cast<uint32_t>(kThreads));
  std::vector<std::future<void>> released;
  for (int t = 0; t < kThreads; ++t)
    released.push_back(std::async(std::launch::async, [&together] {
      vdk::runtime::GuestThreadScope guest;
      together();
      ser::ReleaseFrameworkRoot();
    }));
  for (auto& release : released) ASSERT_EQ(release.wait_for(kBound), std::future_status::ready);
  EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
  EXPECT_EQ(rc::GetFrameworkCore(), 0u);
}

TEST_F(OnlineFrameworkRootTest, AWaiterDrivingTheCallWhileTheLastReferenceGoesSeesItEnd) {
  // Without workers: a thread waits for the call (it drives the updates) while this thread drops
  // the last user reference; a queued job ends the call, in whichever thread's update runs it.
  Configure(false);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Acquire();
    BeginNewCall();
    const uint32_t job = MakeJob(static_cast<uint32_t>(round), "E", sched::kJobNew);
    ScriptOf(job).on_run = [this] { EndCall(); };
    std::atomic<bool> waiting{false};
    auto waiter = std::async(std::launch::async, [&waiting] {
      vdk::runtime::GuestThreadScope guest;
      waiting.store(true);
      return cm::WaitForCall(kCall, -1);
    });
    while (!waiting.load()) std::this_thread::yield();
    sched::ScheduleJob(core_, job, false);
    ser::ReleaseFrameworkRoot();
    ASSERT_EQ(waiter.wait_for(kBound), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(CallState(), 2u);  // ended by the job, not cancelled
    EXPECT_EQ(rc::GetFrameworkRoot(), 0u);
    conn::DestroyCallContext(kCall);
  }
}

}  // namespace
