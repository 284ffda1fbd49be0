// Waiting for calls and driving the framework, on the driven clock: WaitForCall with a time-out
// of 0, a time-out that passes and -1, without and with a worker thread, and from inside an
// update (refused, no dead-lock); the asynchronous operation's plain wait that does not pump; the
// lifecycle wait on an object already stopped.
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_ticker.h"
#include "game/online_root_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connections/calls/call_context.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace conn = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace sched = tavo::online::shared_objects;

using Names = std::vector<std::string>;

constexpr uint32_t kOut = 0x82720200;     // a lifecycle wait's result
constexpr uint32_t kOperation = 0x82720300;
constexpr uint32_t kLifecycle = 0x82720400;       // 24 bytes
constexpr uint32_t kLifecycleTable = 0x82720500;  // 18 slots
constexpr uint32_t kTimeout = 0xE000000C;
constexpr uint32_t kOnUpdateThread = 0xE000001A;

class OnlineFrameworkWaitsTest : public OnlineRootTest {
 protected:
  void StartRoot(bool workers) {
    Configure(workers);
    root_ = cm::AcquireFrameworkRoot();
    ASSERT_NE(root_, 0u);
    core_ = ReadU32(root_ + 28);
    conn::ConstructCallContext(kCall);
  }
  void TearDown() override {
    if (root_ != 0) {
      // Every job finishes in the release's final update.
      for (auto& [job, script] : scripts_) script.run_state = 5;
      ser::ReleaseFrameworkRoot();
      conn::DestroyCallContext(kCall);
    }
    ticker_.reset();
    OnlineJobsTest::TearDown();
  }
  // A job queued on the root's core; each run advances framework time by `advance_ms`, leaves the
  // job ready again until its `runs_to_end`-th run, which ends the call (0: never).
  uint32_t QueueJob(const std::string& name, uint32_t advance_ms, uint32_t runs_to_end) {
    const uint32_t job = MakeJob(jobs_++, name, sched::kJobNew);
    ScriptOf(job).run_state = 3;
    ScriptOf(job).on_run = [this, job, advance_ms, runs_to_end] {
      counter_->Advance(advance_ms);
      if (++runs_[job] == runs_to_end) {
        EndCall();
        ScriptOf(job).run_state = 5;
      }
    };
    sched::ScheduleJob(core_, job, false);
    return job;
  }
  uint32_t Runs(uint32_t job) { return runs_[job]; }

  uint32_t root_ = 0;
  uint32_t jobs_ = 0;
  std::optional<ClockTicker> ticker_;
  std::map<uint32_t, uint32_t> runs_;
};

TEST_F(OnlineFrameworkWaitsTest, AnIdleCallIsNotWaitedFor) {
  StartRoot(false);
  const uint32_t job = QueueJob("J", 0, 0);
  EXPECT_FALSE(cm::WaitForCall(kCall, -1));
  EXPECT_EQ(Runs(job), 0u);  // nothing pumped
}

TEST_F(OnlineFrameworkWaitsTest, WaitsWithoutWorkersDriveTheFramework) {
  struct Case {
    const char* name;
    int32_t timeout;
    uint32_t advance_ms;  // per job run
    uint32_t runs_to_end;
    bool ended;
    uint32_t error;
  };
  const Case cases[] = {
      // One pass: the pump runs the job once, then the time-out is recorded.
      {"zero", 0, 0, 0, false, kTimeout},
      {"zero, ended in the pass", 0, 0, 1, true, 0},
      // A window of 50 ms passes while the job moves time on by 20 ms a run.
      {"time-out", 50, 20, 0, false, kTimeout},
      // Without limit: the waiter pumps until the job's third run ends the call.
      {"no limit", -1, 1, 3, true, 0},
  };
  StartRoot(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeginCall();
    const uint32_t job = QueueJob(c.name, c.advance_ms, c.runs_to_end);
    ser::ReportSystemError(0, 0);
    EXPECT_EQ(cm::WaitForCall(kCall, c.timeout), c.ended);
    EXPECT_EQ(ser::GetLastSystemError(), c.error);
    if (c.timeout == 0) { EXPECT_EQ(Runs(job), 1u); }
    if (c.runs_to_end != 0) { EXPECT_EQ(Runs(job), c.runs_to_end); }
    if (!c.ended) {
      EndCall();
      ScriptOf(job).run_state = 5;
      conn::RunScheduler(core_, 0, 0);  // the job's last run takes it off the queue
    }
    EXPECT_EQ(CallState(), 2u);
    conn::ResetCallContext(kCall);
  }
}

TEST_F(OnlineFrameworkWaitsTest, AWaitFromInsideTheUpdateIsRefused) {
  StartRoot(false);
  BeginCall();
  bool inner = true;
  uint32_t inner_error = 0;
  bool inner_look = true;
  uint32_t inner_look_error = 0;
  const uint32_t job = MakeJob(0, "inside", sched::kJobNew);
  ScriptOf(job).on_run = [&] {
    ser::ReportSystemError(0, 0);
    inner = cm::WaitForCall(kCall, 100);
    inner_error = ser::GetLastSystemError();
    // A look of one pass from inside the update (under the master lock) pumps nothing: the
    // global lock may not be taken there.
    ser::ReportSystemError(0, 0);
    inner_look = cm::WaitForCall(kCall, 0);
    inner_look_error = ser::GetLastSystemError();
    EXPECT_FALSE(cm::WaitForAsyncOperation(kOperation, -1));
    EndCall();
  };
  sched::ScheduleJob(core_, job, false);
  EXPECT_TRUE(cm::WaitForCall(kCall, -1));
  EXPECT_FALSE(inner);
  EXPECT_EQ(inner_error, kOnUpdateThread);
  EXPECT_FALSE(inner_look);
  EXPECT_EQ(inner_look_error, kTimeout);
}

TEST_F(OnlineFrameworkWaitsTest, AWorkerServesTheWaiter) {
  ticker_.emplace(*counter_);  // a worker's step ends at a deadline of framework time
  StartRoot(true);
  ASSERT_TRUE(cm::WorkersServeCurrentInstance());
  BeginCall();
  // Nothing ends the call: a look of one pass, and a window that passes, each record the time-out.
  for (const int32_t timeout : {0, 30}) {
    ser::ReportSystemError(0, 0);
    EXPECT_FALSE(cm::WaitForCall(kCall, timeout));
    EXPECT_EQ(ser::GetLastSystemError(), kTimeout);
  }
  // The worker runs the job; the waiter only looks.
  QueueJob("W", 0, 1);
  ser::ReportSystemError(0, 0);
  EXPECT_TRUE(cm::WaitForCall(kCall, -1));
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
}

TEST_F(OnlineFrameworkWaitsTest, TheOperationsPlainWaitDoesNotPump) {
  StartRoot(false);
  PlantU32(kOperation + 28, 3);  // not finished
  const uint32_t job = QueueJob("J", 0, 0);
  ser::ReportSystemError(0, 0);
  EXPECT_FALSE(cm::WaitForAsyncOperation(kOperation, 0));
  EXPECT_EQ(ser::GetLastSystemError(), kTimeout);
  EXPECT_EQ(Runs(job), 0u);
  PlantU32(kOperation + 28, 5);
  EXPECT_TRUE(cm::WaitForAsyncOperation(kOperation, 0));
  ScriptOf(job).run_state = 5;
  conn::RunScheduler(core_, 0, 0);
  // An operation outside guest memory never finishes: it is not waited for, and no time-out is
  // recorded (as a call there reads Idle).
  ticker_.emplace(*counter_);
  ser::ReportSystemError(0, 0);
  EXPECT_FALSE(cm::WaitForAsyncOperation(0xFFFFFFF0, 30));
  EXPECT_EQ(ser::GetLastSystemError(), 0u);
}

TEST_F(OnlineFrameworkWaitsTest, AStoppedLifecycleObjectEndsTheStopWait) {
  // A lifecycle object already Stopped (64) whose class answers its state from slot 16.
  const vdk::own::Block run =
      tavo::online::MethodRun(50, tavo::online::MethodGroup::kAsyncAndInstances);
  const uint32_t changing = run.Address(58);
  const uint32_t refuse = run.Address(59);
  const uint32_t nothing = run.Address(60);
  const uint32_t state = run.Address(61);
  RegisterDouble<void(uint32_t, uint32_t)>(changing, [](uint32_t, uint32_t) {});
  RegisterDouble<bool(uint32_t)>(refuse, [](uint32_t) { return false; });
  RegisterDouble<void(uint32_t)>(nothing, [](uint32_t) {});
  RegisterDouble<uint32_t(uint32_t)>(state, [this](uint32_t object) { return ReadU32(object + 12); });
  for (uint32_t slot = 0; slot < 18; ++slot)
    PlantU32(kLifecycleTable + 4 * slot, slot >= 10 && slot <= 15 ? refuse : nothing);
  PlantU32(kLifecycleTable + 4 * 7, changing);
  PlantU32(kLifecycleTable + 4 * 16, state);
  PlantU32(kLifecycle, kLifecycleTable);
  PlantU32(kLifecycle + 12, 64);

  StartRoot(false);
  // A job that runs once: the pump's.
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  ScriptOf(job).on_run = [this, job] { ++runs_[job]; };
  sched::ScheduleJob(core_, job, false);
  // Without workers the wait looks, sleeps one interval and pumps once.
  EXPECT_EQ(cm::StopLifecycleAndWait(kOut, kLifecycle, core_, -1), kOut);
  EXPECT_EQ(ReadU32(kOut), 0x00010001u);
  EXPECT_EQ(ReadU32(kOut + 8), 27u);
  EXPECT_EQ(Runs(job), 1u);
  // An object that never gets there: 0x8001000B after a zero time-out.
  PlantU32(kLifecycle + 12, 4);
  ser::ReportSystemError(0, 0);
  cm::StopLifecycleAndWait(kOut, kLifecycle, core_, 0);
  EXPECT_EQ(ReadU32(kOut), 0x8001000Bu);
  EXPECT_EQ(ser::GetLastSystemError(), kTimeout);
}

TEST_F(OnlineFrameworkWaitsTest, AWaiterWithoutWorkersDrivesEveryInstance) {
  ticker_.emplace(*counter_);  // the first wait's window passes on framework time
  // Two instances, each with its root and core.
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(2));
  {
    const tavo::online::core_runtime::FrameworkScopedLock lock(
        tavo::online::core_runtime::FrameworkGlobalLockAddress());
    ASSERT_EQ(tavo::online::core_runtime::AllocateInstanceTable(
                  tavo::online::core_runtime::GlobalSlotTableAddress()),
              1u);
  }
  const uint32_t root0 = cm::AcquireFrameworkRoot();
  ASSERT_TRUE(ser::SetCurrentInstance(1));
  const uint32_t root1 = cm::AcquireFrameworkRoot();
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  ASSERT_NE(root0, 0u);
  ASSERT_NE(root1, 0u);
  ASSERT_NE(root0, root1);
  // Instance 1's job finishes instance 0's operation.
  core_ = ReadU32(root1 + 28);
  PlantU32(kOperation + 28, 3);
  const uint32_t job = MakeJob(0, "one", sched::kJobNew);
  ScriptOf(job).on_run = [this, job] {
    ++runs_[job];
    PlantU32(kOperation + 28, 5);
  };
  sched::ScheduleJob(core_, job, false);

  // Without iterating, a waiter drives its own instance only.
  cm::FrameworkRootConfiguration configuration;
  configuration.iterate_instances = false;
  cm::SetFrameworkRootConfiguration(configuration);
  EXPECT_FALSE(cm::WaitForAsyncOperation(kOperation, 30));
  EXPECT_EQ(Runs(job), 0u);
  // Iterating, it drives instance 1 too, and comes back to its own instance.
  configuration.iterate_instances = true;
  cm::SetFrameworkRootConfiguration(configuration);
  EXPECT_TRUE(cm::WaitForAsyncOperation(kOperation, -1));
  EXPECT_EQ(Runs(job), 1u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);

  ASSERT_TRUE(ser::SetCurrentInstance(1));
  ser::ReleaseFrameworkRoot();
  ASSERT_TRUE(ser::SetCurrentInstance(0));
  ser::ReleaseFrameworkRoot();
  EXPECT_TRUE(ser::LeaveMultiInstanceMode());
}

}  // namespace
