// Pumping a framework core: its own core or with the cross-instance flag clear the update runs
// without the global lock; another instance's core with the flag runs under the global lock, also
// when the calling thread has no live root (no current core: its lock is skipped).
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/core_pumping.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace sched = tavo::online::shared_objects;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kRoot = 0x82720000;  // count +4, registration +8 (object +20), core +28

class OnlineCorePumpingTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    MakeCore();
    other_ = core::FrameworkAllocate(sizeof(conn::FrameworkCore), core::AllocationCategory::kObject);
    conn::ConstructFrameworkCore(other_, 8, 0);
  }
  void TearDown() override {
    conn::FrameworkCoreDelete(other_, 1);
    conn::FrameworkCoreDelete(core_, 1);
    OnlineJobsTest::TearDown();
  }
  // The calling thread's instance (0) gets a live root whose core is `root_core`.
  void PlantRoot(uint32_t root_core) {
    PlantU32(kRoot + 4, 1);
    PlantU32(kRoot + 20, kRoot);
    PlantU32(kRoot + 28, root_core);
    ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kRoot + 8, 3));
  }
  // Pumps `pumped` once with `flags` and answers whether its job ran under the global lock
  // (-1: the job did not run).
  int PumpedUnderGlobalLock(uint32_t pumped, uint32_t flags, uint32_t index) {
    int seen = -1;
    const uint32_t job = MakeJob(index, "J", sched::kJobNew);
    ScriptOf(job).on_run = [&] { seen = core::HoldsLockOfRank(core::LockRank::kGlobal) ? 1 : 0; };
    sched::ScheduleJob(pumped, job, false);
    conn::PumpCore(pumped, 0, flags);
    return seen;
  }
  uint32_t other_ = 0;
};

TEST_F(OnlineCorePumpingTest, OnlyAnotherInstancesCoreWithTheFlagIsPumpedUnderTheGlobalLock) {
  struct Case {
    bool root;          // the thread has a live root whose core is core_
    bool pump_other;    // the pumped core is other_ (else core_)
    uint32_t flags;
    int global_held;
  };
  const Case cases[] = {
      {true, false, conn::kPumpCrossInstance, 0},  // its own core: no lock here
      {true, true, 0, 0},                          // flag clear: a plain update
      {true, true, conn::kPumpCrossInstance, 1},
      {false, false, conn::kPumpCrossInstance, 1},  // no current core: every core is another's
      {false, true, 0, 0},
  };
  uint32_t index = 0;
  for (const Case& c : cases) {
    if (c.root) PlantRoot(core_);
    EXPECT_EQ(PumpedUnderGlobalLock(c.pump_other ? other_ : core_, c.flags, index++),
              c.global_held)
        << c.root << c.pump_other << c.flags;
    EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kGlobal));  // every lock left
    EXPECT_FALSE(core::HoldsLockOfRank(core::LockRank::kMaster));
    if (c.root) ser::ClearSlot(core::GlobalSlotTableAddress(), kRoot + 8, 3);
  }
}

TEST_F(OnlineCorePumpingTest, ARootWhoseCountFellToZeroLeavesNoCurrentCore) {
  PlantRoot(core_);
  PlantU32(kRoot + 4, 0);
  EXPECT_EQ(PumpedUnderGlobalLock(core_, conn::kPumpCrossInstance, 0), 1);
  ser::ClearSlot(core::GlobalSlotTableAddress(), kRoot + 8, 3);
}

TEST_F(OnlineCorePumpingTest, TheCoresDeletingDestructorKeepsTheBlockWithoutBitZero) {
  // A core built in a block of the test's own is destroyed in place; the block stays readable.
  const uint32_t block =
      core::FrameworkAllocate(sizeof(conn::FrameworkCore), core::AllocationCategory::kObject);
  conn::ConstructFrameworkCore(block, 8, 0);
  EXPECT_EQ(conn::FrameworkCoreDelete(block, 0), block);
  EXPECT_EQ(ReadU32(block), conn::FrameworkCoreTable());
  EXPECT_EQ(ReadU32(block + 12), 0u);  // its pool deleted
  core::FrameworkRelease(block, core::AllocationCategory::kObject);
}

}  // namespace
