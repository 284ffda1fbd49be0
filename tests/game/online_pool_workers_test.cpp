// The framework core's worker pool: its class, the loop its threads run, the start of its
// threads (named, bound to the loop, listed), a job run by a worker, the stop that joins and
// deletes them and leaves the pool stopped so it can start again, a worker that does not end, and
// the instance binding of a worker.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/threads.h>

#include "game/online_jobs_fixture.h"
#include "online/connection_manager/manager/host_address_mapping.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/core/worker_pool.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "support/test_gate.h"

namespace {

namespace conn = tavo::online::connections;
namespace sched = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

constexpr vdk::own::Block kRun = tavo::online::MethodRun(49, tavo::online::MethodGroup::kTasks);
constexpr uint32_t kStartHook = kRun.Address(60);
constexpr uint32_t kEndHook = kRun.Address(61);
constexpr uint32_t kStep = kRun.Address(62);
constexpr uint32_t kPlantedTable = 0x82710000;

// Pool fields: mode +24, workers vector +28 (first, last, end), owner +48. Core: pool +12,
// has-run byte +368, instance number +248.
class OnlineWorkerPoolTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    // Workers wait on real time: the framework clock runs.
    counter_.reset();
    MakeCore();
    pool_ = ReadU32(core_ + 12);
  }
  void TearDown() override {
    conn::StopThreadGroup(pool_);
    OnlineJobsTest::TearDown();
  }
  uint32_t Mode() const { return ReadU32(pool_ + 24); }
  std::vector<uint32_t> Workers() const {
    std::vector<uint32_t> out;
    for (uint32_t at = ReadU32(pool_ + 28); at < ReadU32(pool_ + 32) && out.size() < 64; at += 4)
      out.push_back(ReadU32(at));
    return out;
  }
  uint32_t pool_ = 0;
};

TEST_F(OnlineWorkerPoolTest, TheCoresPoolIsStoppedOwnedAndHasFourSlots) {
  EXPECT_EQ(ReadU32(pool_), conn::WorkerPoolTable());
  EXPECT_EQ(Mode(), 2u);
  EXPECT_EQ(ReadU32(pool_ + 48), core_);
  EXPECT_TRUE(Workers().empty());
  const uint32_t table = ReadU32(pool_);
  EXPECT_EQ(ReadU32(table + 0), conn::kWorkerPoolDeleteEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4), conn::kWorkerPoolThreadStartEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 8), conn::kWorkerPoolThreadEndEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), conn::kWorkerPoolStepEntry.kAddress);
}

TEST_F(OnlineWorkerPoolTest, TheLoopCallsTheStartHookStepsWhileRunningThenTheEndHook) {
  std::vector<std::string> calls;
  PlantU32(kPlantedTable + 4, kStartHook);
  PlantU32(kPlantedTable + 8, kEndHook);
  PlantU32(kPlantedTable + 12, kStep);
  RegisterDouble<uint32_t(uint32_t)>(kStartHook, [&](uint32_t pool) {
    calls.push_back(pool == pool_ ? "start" : "start?");
    return 0u;
  });
  RegisterDouble<uint32_t(uint32_t)>(kEndHook, [&](uint32_t) {
    calls.push_back("end");
    return 0u;
  });
  RegisterDouble<void(uint32_t)>(kStep, [&](uint32_t pool) {
    calls.push_back("step");
    if (calls.size() == 4) PlantU32(pool + 24, 1);  // stopping after the third step
  });
  const uint32_t real_table = ReadU32(pool_);
  PlantU32(pool_, kPlantedTable);
  PlantU32(pool_ + 24, 0);
  EXPECT_EQ(conn::RunPoolLoop(pool_, 0), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "step", "step", "step", "end"}));
  // Mode 2 (stopped) ends the loop at once too.
  calls.clear();
  PlantU32(pool_ + 24, 2);
  conn::RunPoolLoop(pool_, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "end"}));
  PlantU32(pool_, real_table);
}

TEST_F(OnlineWorkerPoolTest, StartedWorkersRunTheCoresJobsAndTheStopJoinsThem) {
  TestGate ran;
  uint32_t job_thread = 0;
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  uint32_t job_thread_object = 0;
  ScriptOf(job).on_run = [&] {
    job_thread = vdk::kernel::CurrentThreadId();
    job_thread_object = ser::GetCurrentFrameworkThread();
    ran.Open();
  };

  ASSERT_TRUE(conn::StartPoolThreads(pool_, 2));
  EXPECT_EQ(Mode(), 0u);
  const std::vector<uint32_t> workers = Workers();
  ASSERT_EQ(workers.size(), 2u);
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t w = workers[i];
    EXPECT_EQ(ReadU32(w), sched::MethodThreadTable());
    EXPECT_EQ(ReadString(ReadU32(w + 4)), "framework worker " + std::to_string(i + 1));
    EXPECT_NE(ReadU32(ReadU32(w + 12)), 0xFFFFFFFFu);   // a handle
    EXPECT_EQ(ReadU8(w + 26), 1u);                      // Run entered before the start returned
    EXPECT_EQ(ReadU32(w + 28), conn::kRunPoolLoopEntry.kAddress);
    EXPECT_EQ(ReadU32(w + 32), 0u);  // this-adjustment
    EXPECT_EQ(ReadU32(w + 36), pool_);
    EXPECT_EQ(ReadU32(w + 40), 0u);
    EXPECT_EQ(ReadU8(w + 44), 1u);
    ids.push_back(ReadU32(w + 16));
  }
  // Running already: nothing more is started.
  EXPECT_FALSE(conn::StartPoolThreads(pool_, 3));
  EXPECT_EQ(Workers().size(), 2u);

  sched::ScheduleJob(core_, job, false);
  ASSERT_TRUE(ran.WaitOpen());
  EXPECT_TRUE(job_thread == ids[0] || job_thread == ids[1]);
  // The worker is its thread's current framework thread.
  EXPECT_EQ(job_thread_object, job_thread == ids[0] ? workers[0] : workers[1]);
  EXPECT_NE(job_thread, vdk::kernel::CurrentThreadId());

  ASSERT_TRUE(conn::StopThreadGroup(pool_));
  EXPECT_EQ(Mode(), 2u);  // stopped, not left stopping
  EXPECT_TRUE(Workers().empty());
  EXPECT_NE(ReadU32(pool_ + 28), 0u);  // the storage stays
  EXPECT_FALSE(conn::StopThreadGroup(pool_));

  // A stopped pool starts again.
  ASSERT_TRUE(conn::StartPoolThreads(pool_, 1));
  EXPECT_EQ(Workers().size(), 1u);
  ASSERT_TRUE(conn::StopThreadGroup(pool_));
  EXPECT_EQ(Mode(), 2u);
}

TEST_F(OnlineWorkerPoolTest, AWorkerThatDoesNotEndIsKeptWithItsPool) {
  TestGate entered;
  TestGate release;
  const uint32_t job = MakeJob(0, "J", sched::kJobNew);
  ScriptOf(job).on_run = [&] {
    entered.Open();
    release.WaitOpen();
  };
  ASSERT_TRUE(conn::StartPoolThreads(pool_, 1));
  const uint32_t worker = Workers().at(0);
  sched::ScheduleJob(core_, job, false);
  ASSERT_TRUE(entered.WaitOpen());
  sched::SetJoinLimit(50);  // the worker is held in its job: its join gives up
  EXPECT_TRUE(conn::StopThreadGroup(pool_));
  EXPECT_EQ(Mode(), 2u);
  EXPECT_EQ(Workers(), std::vector<uint32_t>{worker});  // still listed, its object kept
  EXPECT_EQ(ReadU32(worker), sched::MethodThreadTable());
  // The deleting destructor keeps the pool while the thread may read it.
  conn::DestroyWorkerPool(pool_, 0);
  EXPECT_EQ(ReadU32(pool_), conn::WorkerPoolTable());
  EXPECT_NE(ReadU32(pool_ + 28), 0u);

  release.Open();
  ASSERT_TRUE(sched::JoinThread(worker, 20000));
  sched::MethodThreadDeletingDestroy(worker, 1);
  PlantU32(pool_ + 32, ReadU32(pool_ + 28));  // the test took the thread off the list
}

TEST_F(OnlineWorkerPoolTest, AStepOfAPoolWithoutAnOwnerDoesNothing) {
  PlantU32(pool_ + 48, 0);
  conn::WorkerPoolStep(pool_);
  EXPECT_EQ(ReadU8(core_ + 368), 0u);  // the core never ran
  PlantU32(pool_ + 48, core_);
}

TEST_F(OnlineWorkerPoolTest, AWorkerTakesItsCoresInstanceOnlyInMultiInstanceMode) {
  PlantU32(core_ + 248, 3);
  EXPECT_EQ(conn::WorkerPoolBindThreadInstance(pool_), 0u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
  ASSERT_TRUE(ser::EnableMultiInstance(4));
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 0u);
  EXPECT_EQ(conn::WorkerPoolBindThreadInstance(pool_), 1u);
  EXPECT_EQ(ser::GetCurrentInstanceNumber(), 3u);
  ser::LeaveMultiInstanceMode();
}

TEST_F(OnlineWorkerPoolTest, ASingleWorkerStartsOnceUntilThePoolStops) {
  ASSERT_TRUE(tavo::online::connection_manager::StartSingleWorker(core_));
  EXPECT_EQ(Workers().size(), 1u);
  // Started before: nothing more.
  EXPECT_FALSE(tavo::online::connection_manager::StartSingleWorker(core_));
  EXPECT_EQ(Workers().size(), 1u);
  ASSERT_TRUE(conn::StopThreadGroup(pool_));
  EXPECT_TRUE(Workers().empty());
}

}  // namespace
