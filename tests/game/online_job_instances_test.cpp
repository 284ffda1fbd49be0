// Jobs and framework instances: the standing jobs of stopped instances run by the polling entry
// points (one instance, or every registered one in turn with the calling thread's instance
// switched and restored), a core's instance number, and the bound-member job's runs with the
// current instance's core tracing it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/global_registry.h"
#include "online/serialisation/timing/loop_pacing.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace conn = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace sched = tavo::online::shared_objects;
namespace str = tavo::online::strings;
using Names = std::vector<std::string>;

constexpr uint32_t kRoots = 0x82740000;   // 0x100 apart
constexpr uint32_t kTables = 0x82750000;  // instance tables, 0x100 apart
constexpr uint32_t kWrongState = 0xE000000E;

class OnlineJobsInstancesTest : public OnlineJobsTest {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    tavo::online::foundation::SetGlobalRegistryInstanceCount(1);
    OnlineJobsTest::TearDown();
  }

  uint32_t VectorEntry(uint32_t instance) {
    const uint32_t vector = ReadU32(tavo::online::core_runtime::GlobalSlotTableAddress() + 56);
    return ReadU32(vector) + 4 * instance;
  }
  // A live root registered in slot 3 of `instance`'s table, owning a new core with one standing
  // job named S<instance>.
  uint32_t PlantInstance(uint32_t instance) {
    const uint32_t root = kRoots + 0x100 * instance;
    const uint32_t core = MakeCore();
    PlantU32(root + 4, 1);
    PlantU32(root + 8 + 12, root);
    PlantU32(root + 28, core);
    uint32_t table = tavo::online::core_runtime::GlobalSlotTableAddress();
    if (instance != 0) {
      table = ser::ConstructInstanceSlotTable(kTables + 0x100 * instance, kTables + 0x80, 0);
      PlantU32(VectorEntry(instance), table);
    }
    EXPECT_TRUE(ser::RegisterSlot(table, root + 8, 3));
    const uint32_t job = MakeJob(instance, "S" + std::to_string(instance), sched::kJobNew);
    PlantU32(core + 112, job);
    PlantU32(core + 116, job);
    PlantU32(core + 124, 1);
    cores_.push_back(core);
    return core;
  }
  std::vector<uint32_t> cores_;
};

TEST_F(OnlineJobsInstancesTest, CurrentInstanceRunsOnlyWhenItsWorkersAreStopped) {
  const uint32_t core = PlantInstance(0);
  const uint32_t pool = ReadU32(core + 12);
  PlantU32(pool + 24, 0);  // the workers run: they run the standing jobs themselves
  sched::RunStoppedInstancesStandingJobs();
  EXPECT_TRUE(TakeLog().empty());
  PlantU32(pool + 24, 1);  // stopping
  sched::RunStoppedInstancesStandingJobs();
  EXPECT_EQ(TakeLog(), (Names{"run S0", "release S0"}));
  // With time 0 and every job selected.
  EXPECT_EQ(run_times_[ReadU32(core + 112)], (std::vector<uint64_t>{0}));
}

TEST_F(OnlineJobsInstancesTest, AllInstancesRunInOrderAndTheThreadsInstanceIsRestored) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  for (uint32_t n = 0; n < 3; ++n)
    PlantInstance(n);
  ASSERT_TRUE(ser::SetCurrentInstance(1));
  sched::SetAllInstancesPolling(true);
  sched::RunStoppedInstancesStandingJobs();
  EXPECT_EQ(TakeLog(),
            (Names{"run S0", "release S0", "run S1", "release S1", "run S2", "release S2"}));
  EXPECT_EQ(ser::GetCurrentInstance(), 1u);
  // An instance without a table is skipped.
  PlantU32(VectorEntry(2), 0);
  sched::RunStoppedInstancesStandingJobs();
  EXPECT_EQ(TakeLog(), (Names{"run S0", "release S0", "run S1", "release S1"}));
}

TEST_F(OnlineJobsInstancesTest, WithoutMultiInstanceModeEachSwitchIsRefused) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  for (uint32_t n = 0; n < 3; ++n)
    PlantInstance(n);
  str::SetMultiInstanceMode(0);
  sched::SetAllInstancesPolling(true);
  ser::ClearSystemError();
  sched::RunStoppedInstancesStandingJobs();
  EXPECT_EQ(ser::GetLastSystemError(), kWrongState);
  // The current instance (0) once per registered instance number.
  EXPECT_EQ(TakeLog(),
            (Names{"run S0", "release S0", "run S0", "release S0", "run S0", "release S0"}));
}

TEST_F(OnlineJobsInstancesTest, ACoreKeepsTheInstanceOfTheThreadThatBuiltIt) {
  EXPECT_EQ(ReadU32(MakeCore() + 248), 0u);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_TRUE(ser::SetCurrentInstance(2));
  EXPECT_EQ(ReadU32(MakeCore() + 248), 2u);
  str::SetMultiInstanceMode(0);
  EXPECT_EQ(ReadU32(MakeCore() + 248), 0u);  // the switch off: 0 whatever was selected
}

// The bound-member job: the fixture's job with slot 11 (prepare) and slot 7 (description), its
// member at +56 with the offset at +60.
class OnlineJobsBoundMemberTest : public OnlineJobsTest {
 protected:
  static constexpr uint32_t kMember = kRun.Address(55);
  static constexpr uint32_t kText = 0x82760000;

  void SetUp() override {
    OnlineJobsTest::SetUp();
    RegisterDouble<void(uint32_t)>(kPrepare, [this](uint32_t job) {
      if (log_prepares_) Log("prepare", job);
    });
    RegisterDouble<void(uint32_t)>(kMember, [this](uint32_t object) {
      members_.push_back(object);
      if (--runs_left_ == 0) PlantU32(job_ + 28, 5);
    });
    RegisterDouble<uint32_t(uint32_t)>(kDescribe, [this](uint32_t job) {
      Log("describe", job);
      PlantString(kText + 0x100, "job text");
      str::DuplicateString(kText, kText + 0x100);
      return ReadU32(kText);
    });
    job_ = MakeJob(0, "B", sched::kJobRunning);
    PlantU32(job_ + 56, kMember);
    PlantU32(job_ + 60, 0x20);
  }
  uint32_t job_ = 0;
  int runs_left_ = 3;
  bool log_prepares_ = true;
  std::vector<uint32_t> members_;
};

TEST_F(OnlineJobsBoundMemberTest, RunsWhileTheJobStaysRunning) {
  ser::RunBoundMemberJob(job_);  // no root: nothing traced
  EXPECT_EQ(members_, (std::vector<uint32_t>{job_ + 0x20, job_ + 0x20, job_ + 0x20}));
  EXPECT_EQ(ReadU32(job_ + 36), 3u);
  EXPECT_EQ(TakeLog(), (Names{"prepare B", "prepare B", "prepare B"}));
}

TEST_F(OnlineJobsBoundMemberTest, AJobThatIsNotRunningIsOnlyPrepared) {
  PlantU32(job_ + 28, 3);
  ser::RunBoundMemberJob(job_);
  EXPECT_TRUE(members_.empty());
  EXPECT_EQ(TakeLog(), (Names{"prepare B"}));
}

TEST_F(OnlineJobsBoundMemberTest, TheCurrentInstancesCoreAsksForATrace) {
  const uint32_t core = MakeCore();
  PlantU32(kRoots + 4, 1);
  PlantU32(kRoots + 8 + 12, kRoots);
  PlantU32(kRoots + 28, core);
  ASSERT_TRUE(
      ser::RegisterSlot(tavo::online::core_runtime::GlobalSlotTableAddress(), kRoots + 8, 3));
  PlantU8(core + 372, 1);
  runs_left_ = 2;
  ser::RunBoundMemberJob(job_);
  EXPECT_EQ(TakeLog(), (Names{"prepare B", "describe B", "prepare B", "describe B"}));
  EXPECT_EQ(members_.size(), 2u);
}

TEST_F(OnlineJobsBoundMemberTest, AJobThatNeverLeavesRunningEndsAtTheRunLimit) {
  runs_left_ = -1;  // never finishes
  log_prepares_ = false;
  ser::RunBoundMemberJob(job_);
  EXPECT_EQ(members_.size(), ser::kBoundMemberRunLimit);
  EXPECT_EQ(ReadU32(job_ + 36), ser::kBoundMemberRunLimit);
  EXPECT_EQ(State(job_), sched::kJobRunning);
}

}  // namespace
