// Framework access points: the root's auxiliary object and the worker-pool questions.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/kernel/threads.h>

#include "game/online_calls_fixture.h"
#include "online/serialisation/http/framework_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kPoolMode = 24;        // in the core's worker pool
constexpr uint32_t kRunGateThread = 252;  // the core's run gate: the thread inside a run
constexpr uint32_t kJob = 0x82790000;
constexpr uint32_t kJobTable = 0x82790100;

class OnlineCallsAccessTest : public OnlineCallsTest {
 protected:
  uint32_t Pool() { return ReadU32(core_ + 12); }
};

TEST_F(OnlineCallsAccessTest, TheAuxiliaryObjectIsReadOnlyFromALiveRoot) {
  EXPECT_EQ(ser::GetRootAuxObject(), 0u);
  PlantU32(kRoot + 36, 0x82791000);
  EXPECT_EQ(ser::GetRootAuxObject(), 0x82791000u);
  PlantU32(kRoot + 4, 0);  // the root's count dropped to 0
  EXPECT_EQ(ser::GetRootAuxObject(), 0u);
  PlantU32(kRoot + 4, 1);
}

TEST_F(OnlineCallsAccessTest, NoCallerWaitsForAStoppedPool) {
  ASSERT_NE(Pool(), 0u);
  EXPECT_NE(ReadU32(Pool() + kPoolMode), 0u);
  EXPECT_FALSE(ser::CanWaitForWorker());
  PlantU32(Pool() + kPoolMode, 0);
  EXPECT_TRUE(ser::CanWaitForWorker());  // the test's thread is none of the pool's
  // The thread inside the core's scheduler run is its worker: it may not wait for itself.
  PlantU32(core_ + kRunGateThread, vdk::kernel::CurrentThreadId());
  EXPECT_FALSE(ser::CanWaitForWorker());
  PlantU32(core_ + kRunGateThread, 0);
  PlantU32(Pool() + kPoolMode, 2);
  PlantU32(kRoot + 4, 0);
  EXPECT_FALSE(ser::CanWaitForWorker());
  PlantU32(kRoot + 4, 1);
}

TEST_F(OnlineCallsAccessTest, WithTheWorkersStoppedEachPumpRunsTheReadyJobs) {
  // A job of the test's class: its step finishes it, its release is counted.
  int steps = 0;
  int releases = 0;
  PlantU32(kJobTable + 4, DoubleAddress(2));
  PlantU32(kJobTable + 8, DoubleAddress(1));
  RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(2), [&](uint32_t job) {
    PlantU32(job + 4, ReadU32(job + 4) + 1);
    return ReadU32(job + 4);
  });
  PlantU32(kJobTable + 12, DoubleAddress(0));
  RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(0), [&](uint32_t job) {
    ++steps;
    PlantU32(job + 28, so::kJobFinished);
    return 0u;
  });
  RegisterDouble<void(uint32_t)>(DoubleAddress(1), [&](uint32_t job) {
    ++releases;
    PlantU32(job + 4, ReadU32(job + 4) - 1);
  });
  PlantU32(kJob, kJobTable);
  PlantU32(kJob + 4, 1);
  PlantU32(kJob + 28, so::kJobNew);
  PlantU8(kJob + 50, 1);
  so::ScheduleJob(core_, kJob, false);
  PlantU32(Pool() + kPoolMode, 0);  // workers running: the pump leaves the job to them
  ser::PumpWithoutWorker();
  EXPECT_EQ(steps, 0);
  PlantU32(Pool() + kPoolMode, 2);
  ser::PumpWithoutWorker();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(ReadU32(kJob + 4), 0u);  // every reference the scheduler took is given back
  EXPECT_GE(releases, 1);
}

TEST_F(OnlineCallsAccessTest, AcquisitionsShareOneHolderUntilTheLastRelease) {
  EXPECT_EQ(ser::PeekSharedHttpState(), 0u);
  const uint32_t first = ser::AcquireSharedHttpState();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ReadU32(first + 4), 1u);
  EXPECT_EQ(ser::AcquireSharedHttpState(), first);
  EXPECT_EQ(ReadU32(first + 4), 2u);
  ser::ReleaseSharedHttpState();
  EXPECT_EQ(ser::PeekSharedHttpState(), first);
  EXPECT_EQ(ReadU32(first + 4), 1u);
  ser::ReleaseSharedHttpState();
  EXPECT_EQ(ser::PeekSharedHttpState(), 0u);
  const uint32_t next = ser::AcquireSharedHttpState();
  ASSERT_NE(next, 0u);
  EXPECT_EQ(ReadU32(next + 4), 1u);
  ser::ReleaseSharedHttpState();
}

TEST_F(OnlineCallsAccessTest, AParameterOfAnUnregisteredKindAnswersZero) {
  const uint32_t holder = ser::AcquireSharedHttpState();
  ASSERT_NE(holder, 0u);
  EXPECT_EQ(ser::SetSharedHttpParameter(holder, 7, 1, 0), 0u);
  EXPECT_EQ(ser::SetSharedHttpParameter(0, 100, 1, 0), 0u);
  ser::ReleaseSharedHttpState();
}

}  // namespace
