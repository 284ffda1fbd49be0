// The framework core's destruction (standing jobs released once, queued jobs only unlinked, the
// pool deleted, both locks' ranks given back), the locked list's wait on an empty list, the
// string-holding objects' deleting destructors, the start-up object's release and the bit
// stream's text dump.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/collections/container_lists.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/teardown/core_teardown.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/threads/wait_events.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace sched = tavo::online::shared_objects;
namespace core_rt = tavo::online::core_runtime;
using Names = std::vector<std::string>;

using OnlineJobsTeardownTest = OnlineJobsTest;

TEST_F(OnlineJobsTeardownTest, DestroyReleasesStandingJobsOnceAndOnlyUnlinksTheRest) {
  const uint32_t core = MakeCore();
  const uint32_t s1 = MakeJob(0, "S1", sched::kJobNew);
  const uint32_t s2 = MakeJob(1, "S2", sched::kJobNew);
  PlantU32(core + 112, s1);
  PlantU32(core + 116, s2);
  PlantU32(core + 124, 2);
  PlantU32(s1 + 8, s2);
  PlantU32(s2 + 12, s1);
  const uint32_t r = MakeJob(2, "R", sched::kJobNew);
  const uint32_t t = MakeJob(3, "T", sched::kJobDelayed, 500);
  sched::ScheduleJob(core, r, false);
  sched::ScheduleJob(core, t, false);
  const uint32_t pool = ReadU32(core + 12);
  ASSERT_NE(pool, 0u);

  ser::FrameworkCoreDestroy(core);
  EXPECT_EQ(TakeLog(), (Names{"release S1", "destroyed S1", "release S2", "destroyed S2"}));
  EXPECT_EQ(Count(r), 1u);  // the ready and timed jobs lose their queue, not their reference
  EXPECT_EQ(Count(t), 1u);
  EXPECT_EQ(ReadU32(r + 8), 0u);
  EXPECT_EQ(ReadU32(r + 12), 0u);
  for (uint32_t list : {80u, 96u, 112u, 128u})
    EXPECT_EQ(ReadU32(core + list + 12), 0u);
  EXPECT_EQ(ReadU32(core + 144), 0u);  // the timed map's head node went back
  EXPECT_EQ(ReadU32(core + 12), 0u);   // the pool was deleted
  EXPECT_EQ(ReadU32(core + 56), 0u);   // both critical sections went back
  EXPECT_EQ(ReadU32(core + 76), 0u);
  EXPECT_EQ(core_rt::RankOfLock(core + 56), core_rt::LockRank::kObject);
  core_rt::FrameworkRelease(core, core_rt::AllocationCategory::kObject);
}

TEST_F(OnlineJobsTeardownTest, DeletingDestructorThroughTheCoresTable) {
  const uint32_t core = MakeCore();
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, core, 1u);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OnlineJobsTeardownTest, LockedListWaitOnAnEmptyListReturnsAtOnce) {
  constexpr uint32_t kList = 0x82730000;
  core_rt::CriticalSectionObjectInit(kList, 0);
  PlantU32(kList + 20, 0x82730100);  // head node
  PlantU32(kList + 24, 0);           // count
  ser::LockedListWaitUntilEmpty(kList);
  core_rt::CriticalSectionRelease(kList);
}

TEST_F(OnlineJobsTeardownTest, StringHoldingObjectsDeletingDestructors) {
  using tavo::online::core_runtime::FrameworkAllocate;
  for (uint32_t flags : {0u, 1u}) {
    const uint32_t pair = FrameworkAllocate(12, core_rt::AllocationCategory::kObject);
    PlantU32(pair, 0x1234);
    PlantString(0x82730000, "first");
    PlantString(0x82730040, "second");
    tavo::online::strings::DuplicateString(pair + 4, 0x82730000);
    tavo::online::strings::DuplicateString(pair + 8, 0x82730040);
    EXPECT_EQ(ser::StringPairObjectDeletingDestroy(pair, flags), pair);
    if (flags == 0) core_rt::FrameworkRelease(pair, core_rt::AllocationCategory::kObject);

    const uint32_t single = FrameworkAllocate(8, core_rt::AllocationCategory::kObject);
    PlantU32(single, 0x1234);
    tavo::online::strings::DuplicateString(single + 4, 0x82730000);
    EXPECT_EQ(ser::StringObjectDeletingDestroy(single, flags), single);
    if (flags == 0) {
      EXPECT_EQ(ReadU32(single), sched::LockInterfaceTable());
      core_rt::FrameworkRelease(single, core_rt::AllocationCategory::kObject);
    }
  }
}

TEST_F(OnlineJobsTeardownTest, StartupObjectReleaseWithoutOneDoesNothingAndForgetsAReleasedOne) {
  ser::StartupObjectRelease();
  EXPECT_EQ(tavo::online::strings::StartTimeRecord(), 0u);
  tavo::online::strings::EnsureStartTimeRecord();
  ASSERT_NE(tavo::online::strings::StartTimeRecord(), 0u);
  ser::StartupObjectRelease();
  EXPECT_EQ(tavo::online::strings::StartTimeRecord(), 0u);
  ser::StartupObjectRelease();  // not freed twice
}

TEST_F(OnlineJobsTeardownTest, BitStreamDumpAppendsItsBitsWithinItsBytes) {
  constexpr uint32_t kStream = 0x82730000;
  constexpr uint32_t kBuffer = 0x82730100;
  constexpr uint32_t kData = 0x82730200;
  constexpr uint32_t kOut = 0x82730300;
  PlantU8(kData, 0xA5);
  PlantU8(kData + 1, 0x0F);
  PlantU32(kBuffer + 8, kData);
  PlantU32(kBuffer + 12, 2);  // size
  PlantU32(kBuffer + 16, 2);  // capacity
  PlantU32(kStream + 4, kBuffer);
  PlantU32(kStream + 16, 12);  // bit limit
  PlantString(0x82730400, "bits:");
  tavo::online::strings::DuplicateString(kOut, 0x82730400);
  ser::BitStreamDumpText(kStream, kOut);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "bits:101001010000");
  // A limit past the buffer's bytes stops at them.
  PlantU32(kStream + 16, 1000);
  ser::BitStreamDumpText(kStream, kOut);
  EXPECT_EQ(ReadString(ReadU32(kOut)), "bits:1010010100001010010100001111");
  tavo::online::strings::StringDestroy(kOut);
}

TEST_F(OnlineJobsTeardownTest, SchedulerWorkWaitEndsAtOnceWhenSignalledOrAJobIsDue) {
  const uint32_t core = MakeCore();
  // Scheduling sets the wake-up event: the wait takes it without blocking.
  const uint32_t r = MakeJob(0, "R", sched::kJobNew);
  sched::ScheduleJob(core, r, false);
  EXPECT_TRUE(ser::WaitForSchedulerWork(core, 0xFFFFFFFF));
  // A timed job already due shortens any limit to 0: a time-out at once.
  const uint32_t t = MakeJob(1, "T", sched::kJobDelayed, 0);
  sched::ScheduleJob(core, t, false);
  EXPECT_TRUE(WakeSet());  // the event taken back
  ser::ClearSystemError();
  EXPECT_FALSE(ser::WaitForSchedulerWork(core, 60000));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_FALSE(ser::WaitForSchedulerWork(core, 0xFFFFFFFF));
}

}  // namespace
