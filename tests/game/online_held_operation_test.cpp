// The held operation's abort: a job the scheduler still holds is cancelled there (its state and
// callback left alone), one it let go is finished (state 5, its callback once); the holder's
// reference is released either way and its pointer cleared.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/shared_objects/classes/class_teardown.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace so = tavo::online::shared_objects;

constexpr uint32_t kHolder = 0x82720000;  // {operation, core}
constexpr uint32_t kCallback =
    tavo::online::MethodRun(47, tavo::online::MethodGroup::kSmallMembers).Address(60);

class OnlineMembersHeldOperationTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    MakeCore();
    RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [this](uint32_t op, uint32_t context) {
      EXPECT_EQ(context, op + 20);
      ++callbacks_;
    });
  }
  void Hold(uint32_t job) {
    PlantU32(kHolder, job);
    PlantU32(kHolder + 4, core_);
  }
  int callbacks_ = 0;
};

TEST_F(OnlineMembersHeldOperationTest, AQueuedJobIsCancelledAndOnlyReleased) {
  const uint32_t job = MakeJob(0, "Q", so::kJobReady);
  PlantU32(job + 16, kCallback);
  PlantU32(job + 4, 2);  // the holder's reference and the scheduler's
  so::ScheduleJob(core_, job, false);
  TakeLog();
  so::AbortHeldOperation(kHolder + 0x100);  // a holder without an operation does nothing
  Hold(job);
  EXPECT_TRUE(so::HeldOperationCancel(kHolder));
  EXPECT_EQ(State(job), so::kJobReady);
  EXPECT_EQ(callbacks_, 0);
  EXPECT_EQ(Count(job), 0u);
  EXPECT_EQ(ReadU32(kHolder), 0u);
  EXPECT_EQ(so::CountQueuedJobs(core_), 0u);
}

TEST_F(OnlineMembersHeldOperationTest, AJobTheSchedulerLetGoIsFinishedOnceThenReleased) {
  const uint32_t job = MakeJob(0, "F", so::kJobRunning);
  PlantU32(job + 16, kCallback);
  Hold(job);
  so::AbortHeldOperation(kHolder);
  EXPECT_EQ(State(job), so::kJobFinished);
  EXPECT_EQ(callbacks_, 1);
  EXPECT_EQ(Count(job), 0u);
  EXPECT_EQ(ReadU32(kHolder), 0u);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"release F", "destroyed F"}));
}

}  // namespace
