// The framework core's runs: the ready jobs under the master lock (and the global lock for a job
// that asks), the selection flags and the deferred jobs' return, the deadline, whole job paths
// through a scheduler run, standing jobs in a run, completions of calls ended inside jobs run
// after the master lock is left, and the idle wait.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include <vdkruntime/guest_thread_scope.h>

namespace {

namespace sched = tavo::online::shared_objects;
namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;

using Names = std::vector<std::string>;

constexpr uint32_t kReady = 80;
constexpr uint32_t kDeferred = 128;

class OnlineJobsCoreRunTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    MakeCore();
  }
  // Records, during a job's run, which lock ranks the thread holds.
  void NoteLocksDuringRun(uint32_t job) {
    ScriptOf(job).on_run = [this] {
      held_.push_back(std::string(core_rt::HoldsLockOfRank(core_rt::LockRank::kGlobal) ? "G" : "") +
                      (core_rt::HoldsLockOfRank(core_rt::LockRank::kMaster) ? "M" : ""));
    };
  }
  std::vector<std::string> held_;
};

TEST_F(OnlineJobsCoreRunTest, ReadyJobsRunUnderTheMasterLockAndTheGlobalLockWhenAsked) {
  const uint32_t plain = MakeJob(0, "P", sched::kJobNew);
  const uint32_t global = MakeJob(1, "G", sched::kJobNew);
  PlantU8(global + 48, 1);
  NoteLocksDuringRun(plain);
  NoteLocksDuringRun(global);
  sched::ScheduleJob(core_, plain, false);
  sched::ScheduleJob(core_, global, false);
  conn::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(held_, (Names{"M", "GM"}));
  // Each run: the scheduler's reference released by the finish, then the pass's own.
  EXPECT_EQ(TakeLog(), (Names{"run P", "release P", "release P", "destroyed P", "run G",
                              "release G", "release G", "destroyed G"}));
  EXPECT_EQ(ReadU32(core_ + 4), 0u);
  EXPECT_EQ(ReadU8(core_ + 370), 0u);  // not running afterwards
  EXPECT_FALSE(core_rt::HoldsLockOfRank(core_rt::LockRank::kMaster));
}

TEST_F(OnlineJobsCoreRunTest, SelectionFlagsDeferJobsAndTheirOrderIsKept) {
  struct Case {
    uint32_t flags;
    Names ran;    // in order
    Names ready;  // afterwards, from the front
  };
  // Jobs M1, U1, M2, U2: M marked (selection mark 1), U unmarked.
  const Case cases[] = {
      {0, {"M1", "U1", "M2", "U2"}, {}},
      {4, {"M1", "M2"}, {"U1", "U2"}},
      {8, {"U1", "U2"}, {"M1", "M2"}},
      {12, {"M1", "U1", "M2", "U2"}, {}},
  };
  for (const Case& c : cases) {
    MakeCore();
    std::vector<uint32_t> jobs;
    const char* names[] = {"M1", "U1", "M2", "U2"};
    for (uint32_t i = 0; i < 4; ++i) {
      jobs.push_back(MakeJob(i, names[i], sched::kJobNew));
      if (i % 2 == 1) PlantU8(jobs.back() + 50, 0);
      sched::ScheduleJob(core_, jobs.back(), false);
    }
    conn::RunReadyJobs(core_, 0, c.flags);
    Names ran;
    for (const std::string& line : TakeLog())
      if (line.rfind("run ", 0) == 0) ran.push_back(line.substr(4));
    EXPECT_EQ(ran, c.ran) << c.flags;
    EXPECT_EQ(ListNames(kReady), c.ready) << c.flags;
    EXPECT_EQ(ListCount(kDeferred), 0u) << c.flags;
    for (uint32_t i = 0; i < 4; ++i)
      if (State(jobs[i]) == sched::kJobReady) { EXPECT_EQ(Count(jobs[i]), 1u) << names[i]; }
  }
}

TEST_F(OnlineJobsCoreRunTest, DeferredFinishedJobIsReleasedWhenThePassEnds) {
  const uint32_t u = MakeJob(0, "U", sched::kJobNew);
  PlantU8(u + 50, 0);
  sched::ScheduleJob(core_, u, false);
  // A marked job that finishes the unmarked one while it is parked.
  const uint32_t m = MakeJob(1, "M", sched::kJobNew);
  ScriptOf(m).on_run = [this, u] { PlantU32(u + 28, sched::kJobFinished); };
  sched::ScheduleJob(core_, m, false);
  conn::RunReadyJobs(core_, 0, 4);
  EXPECT_EQ(TakeLog(), (Names{"release U", "run M", "release M", "release M", "destroyed M",
                              "release U", "destroyed U"}));
  EXPECT_EQ(ListCount(kReady), 0u);
}

TEST_F(OnlineJobsCoreRunTest, PassedDeadlineStillRunsTheFirstReadyJob) {
  const uint32_t a = MakeJob(0, "A", sched::kJobNew);
  const uint32_t b = MakeJob(1, "B", sched::kJobNew);
  sched::ScheduleJob(core_, a, false);
  sched::ScheduleJob(core_, b, false);
  conn::RunReadyJobs(core_, 500, 0);  // now is 1000
  EXPECT_EQ(State(a), sched::kJobFinished);
  EXPECT_EQ(State(b), sched::kJobReady);
  EXPECT_EQ(ListNames(kReady), (Names{"B"}));
}

TEST_F(OnlineJobsCoreRunTest, EveryJobStatePathThroughSchedulerRuns) {
  // New -> Ready -> Running -> Delayed -> Ready -> Running -> Waiting -> (polled done) Ready ->
  // Running -> Finished.
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  int runs = 0;
  ScriptOf(job).on_run = [this, job, &runs] {
    ++runs;
    Script& script = ScriptOf(job);
    if (runs == 1) {
      script.run_state = sched::kJobDelayed;
      script.run_delay = 200;
    } else if (runs == 2) {
      script.run_state = sched::kJobWaiting;
    } else {
      script.run_state = sched::kJobFinished;
    }
  };
  sched::ScheduleJob(core_, job, false);
  EXPECT_EQ(State(job), sched::kJobReady);
  conn::RunScheduler(core_, -1, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(State(job), sched::kJobDelayed);
  EXPECT_EQ(ReadU32(core_ + 148), 1u);
  EXPECT_EQ(ReadU8(core_ + 368), 1u);  // has run
  conn::RunScheduler(core_, -1, 0);    // not due yet
  EXPECT_EQ(runs, 1);
  SetTime(1200);
  conn::RunScheduler(core_, -1, 0);  // due: runs once more, then waits (polled, still waiting)
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(State(job), sched::kJobWaiting);
  EXPECT_EQ(ListCount(96), 1u);
  ScriptOf(job).poll_state = sched::kJobReady;  // its outstanding work is done
  SetTime(1300);
  conn::RunScheduler(core_, -1, 0);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(State(job), sched::kJobFinished);
  EXPECT_EQ(Count(job), 0u);
  EXPECT_EQ(sched::CountQueuedJobs(core_), 0u);
  EXPECT_EQ(run_times_[job], (std::vector<uint64_t>{1000, 1200, 1300}));
  EXPECT_EQ(ReadU32(job + 36), 3u);
  const Names log = TakeLog();
  EXPECT_EQ(log.back(), "destroyed J");
  EXPECT_EQ(ReadU32(core_ + 252), 0u);  // no thread inside the run gate afterwards
}

TEST_F(OnlineJobsCoreRunTest, NoJobsFlagOnlyPromotes) {
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  sched::ScheduleJob(core_, job, false);
  conn::RunScheduler(core_, -1, conn::kRunNoJobs);
  EXPECT_EQ(State(job), sched::kJobReady);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OnlineJobsCoreRunTest, StandingJobsRunAtTheStartOfEveryRun) {
  const uint32_t s = MakeJob(0, "S", sched::kJobNew);
  PlantU32(core_ + 112, s);
  PlantU32(core_ + 116, s);
  PlantU32(core_ + 124, 1);
  conn::RunScheduler(core_, -1, 0);
  conn::RunScheduler(core_, -1, 0);
  EXPECT_EQ(TakeLog(), (Names{"run S", "release S", "run S", "release S"}));
  EXPECT_EQ(State(s), sched::kJobNew);
  EXPECT_EQ(Count(s), 1u);
}

// A call context as the completion list reads it: table, count, flags, state, then the list.
class OnlineJobsCompletionOrderTest : public OnlineJobsCoreRunTest {
 protected:
  static constexpr uint32_t kContext = 0x82720000;
  static constexpr uint32_t kContextTable = 0x82720100;
  static constexpr uint32_t kCallback = kRun.Address(50);
  static constexpr uint32_t kContextAddRef = kRun.Address(51);
  static constexpr uint32_t kContextRelease = kRun.Address(52);

  void SetUp() override {
    OnlineJobsCoreRunTest::SetUp();
    PlantU32(kContextTable + 4, kContextAddRef);
    PlantU32(kContextTable + 8, kContextRelease);
    PlantU32(kContext, kContextTable);
    PlantU32(kContext + 4, 1);
    PlantU32(kContext + 12, 2);
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kContext + 16));
    RegisterDouble<uint32_t(uint32_t)>(kContextAddRef, [this](uint32_t c) {
      PlantU32(c + 4, ReadU32(c + 4) + 1);
      return c;
    });
    RegisterDouble<void(uint32_t)>(kContextRelease,
                                   [this](uint32_t c) { PlantU32(c + 4, ReadU32(c + 4) - 1); });
    RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [this](uint32_t, uint32_t argument) {
      order_.push_back("callback " + std::to_string(ReadU32(argument)) +
                       (core_rt::HoldsLockOfRank(core_rt::LockRank::kMaster) ? " locked" : ""));
    });
  }
  void TearDown() override {
    tavo::online::collections::ContainerListDestroy(kContext + 16);
    OnlineJobsCoreRunTest::TearDown();
  }
  std::vector<std::string> order_;
};

TEST_F(OnlineJobsCompletionOrderTest, CallbacksOfACallEndedInsideAJobRunAfterTheMasterLockIsLeft) {
  PlantU32(0x82720200, 7);
  sched::AddCompletionCallback(kContext, kCallback, 0x82720200, true);
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  ScriptOf(job).on_run = [this] {
    sched::RunCompletionCallbacks(kContext);  // the call ends while the job runs
    order_.push_back("job returns");
    EXPECT_EQ(ReadU32(kContext + 4), 2u);  // kept alive meanwhile
  };
  sched::ScheduleJob(core_, job, false);
  conn::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(order_, (Names{"job returns", "callback 7"}));
  EXPECT_EQ(ReadU32(kContext + 4), 1u);
}

TEST_F(OnlineJobsCompletionOrderTest, CallbacksRunAtOnceOutsideAnyMasterLockScope) {
  PlantU32(0x82720200, 9);
  sched::AddCompletionCallback(kContext, kCallback, 0x82720200, true);
  sched::RunCompletionCallbacks(kContext);
  EXPECT_EQ(order_, (Names{"callback 9"}));
  EXPECT_EQ(ReadU32(kContext + 4), 1u);
}

TEST_F(OnlineJobsCoreRunTest, IdleWaitOnAnIdleCoreReturnsAtOnce) {
  tavo::online::serialisation::ClearSystemError();
  conn::WaitForCoreIdle(core_);
  EXPECT_EQ(tavo::online::serialisation::GetLastSystemError(), 0u);
}

TEST_F(OnlineJobsCoreRunTest, StopCoreWorkersOfAStoppedPoolAnswersFalse) {
  EXPECT_FALSE(conn::StopCoreWorkers(core_));
  const uint32_t pool = ReadU32(core_ + 12);
  PlantU32(pool + 24, 0);  // running
  EXPECT_TRUE(conn::StopCoreWorkers(core_));
  EXPECT_EQ(ReadU32(pool + 24), 2u);  // its threads joined: stopped again
}

TEST_F(OnlineJobsCoreRunTest, ARunWhoseTimeIsUsedUpDoesNotWait) {
  // Waiting when idle, with a 50 ms limit that the job's run uses up: no wait, no final
  // promotion.
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  ScriptOf(job).on_run = [this] { SetTime(1100); };
  const uint32_t waiting = MakeJob(1, "W", sched::kJobWaiting);
  sched::ScheduleJob(core_, job, false);
  sched::ScheduleJob(core_, waiting, false);
  TakeLog();
  conn::RunScheduler(core_, 50, conn::kRunWaitWhenIdle);
  EXPECT_EQ(State(job), sched::kJobFinished);
  // Promoted (polled) by the run's first promotion and the pass's, not after the time was up.
  EXPECT_EQ(TakeLog(),
            (Names{"poll W", "poll W", "run J", "release J", "release J", "destroyed J"}));
}

TEST_F(OnlineJobsCoreRunTest, ACallEndedInsideAJobCompletesItsWaitingJobAfterTheJob) {
  // A call job waits on a call context; another job ends the call while it runs under the master
  // lock. The completion (the waiting job made Ready) runs only once that job's run is over,
  // and the next promotion runs the waiting job.
  const uint32_t context = tavo::online::core_runtime::FrameworkAllocate(
      72, tavo::online::core_runtime::AllocationCategory::kObject);
  ASSERT_NE(context, 0u);
  conn::ConstructCallContext(context);
  ASSERT_TRUE(conn::StartCallContext(context));
  const uint32_t waiter = MakeJob(0, "W", sched::kJobWaiting);
  sched::AddCompletionMethod(waiter, context, 0);
  sched::ScheduleJob(core_, waiter, false);
  const uint32_t ender = MakeJob(1, "E", sched::kJobNew);
  PlantU32(0x82770000, 0x00010001);  // the result {code, location, line}
  PlantU32(0x82770004, 0);
  PlantU32(0x82770008, 27);
  ScriptOf(ender).on_run = [this, context, waiter] {
    conn::MarkCallSucceeded(context, 0x82770000);
    EXPECT_EQ(ReadU32(context + 12), 2u);
    EXPECT_EQ(State(waiter), sched::kJobWaiting);  // not yet: the master lock is held
  };
  sched::ScheduleJob(core_, ender, false);
  conn::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(State(waiter), sched::kJobFinished);  // readied after E, then promoted and run
  const Names log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "poll W");
  EXPECT_EQ(log[1], "run E");
  EXPECT_NE(std::find(log.begin(), log.end(), "run W"), log.end());
  conn::DestroyCallContext(context);
  tavo::online::core_runtime::FrameworkRelease(
      context, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(OnlineJobsCoreRunTest, AJobScheduledFromAnotherThreadIsRunByAWaitingScheduler) {
  // The scheduler runs on a thread of its own, waiting when idle; this thread schedules a job,
  // whose run uses up the scheduler's time, so the run ends whenever the job was picked up.
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  ScriptOf(job).on_run = [this] { SetTime(90000); };
  auto scheduler = std::async(std::launch::async, [this] {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) return false;
    conn::RunScheduler(core_, 1000, conn::kRunWaitWhenIdle);
    return true;
  });
  sched::ScheduleJob(core_, job, false);
  ASSERT_EQ(scheduler.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(scheduler.get());
  EXPECT_EQ(State(job), sched::kJobFinished);
  EXPECT_EQ(Count(job), 0u);
}

}  // namespace
