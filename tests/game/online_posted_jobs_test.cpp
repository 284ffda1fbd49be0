// Posted jobs: construction (attached to the holder's held object, the target counted, the task
// with its default failure), the destruction order (target released once, before the detach), the
// job operation's deleting destructor, the task's operations, and the detach-suppression switch.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/client_proxies/jobs/posted_jobs.h"
#include "online/client_proxies/small_object_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"

namespace posted_jobs_test {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;

// Literal offsets: the operation's count at +4; the job's host +56, holder +60, start time +64,
// reserved +72; the task at +80 (its argument +12, result +32 of the task), the target at +124.
constexpr uint32_t kCount = 4, kHost = 56, kHolder = 60, kStartTime = 64, kReserved = 72;
// The target field is 44 bytes into the task, so it is the last word of both: 124 + 4 gives the
// job size of 128.
constexpr uint32_t kTask = 80, kTaskArgument = 12, kTaskResult = 32, kTargetField = 124;
constexpr uint32_t kJobSize = 128;

constexpr uint32_t kHolderRecord = 0x82700000, kHeld = 0x82700010, kHeldTable = 0x82700100;
constexpr uint32_t kTarget = 0x82700200, kTargetTable = 0x82700300, kHostRecord = 0x82700400;
// Entry n past the first test entry of the small-object methods; SetUp registers a double at 0 to
// 3 and plants these addresses in the class tables.
constexpr uint32_t Double(uint32_t n) {
  return cp::kSmallObjectMethods.Address(cp::kFirstSmallObjectTestEntry + n);
}

// Stands in for a holder, its held object and a target, and records their calls in events_ as
// text, so one comparison checks both which calls came and in what order.
class OnlinePostedJobsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The comparison is added as a digit: "attach 1" means both arguments were right, "attach 0"
    // that one was wrong.
    RegisterDouble<void(uint32_t, uint32_t)>(Double(0), [this](uint32_t held, uint32_t holder) {
      events_.push_back("attach " + std::to_string(held == kHeld && holder == kHolderRecord));
    });
    RegisterDouble<void(uint32_t, uint32_t)>(Double(1), [this](uint32_t held, uint32_t holder) {
      events_.push_back("detach " + std::to_string(held == kHeld && holder == kHolderRecord));
    });
    // The answer is a fixed 2 and no count is kept, so the balance of references is judged from
    // the events alone.
    RegisterDouble<uint32_t(uint32_t)>(Double(2), [this](uint32_t) {
      events_.push_back("addref");
      return 2u;
    });
    RegisterDouble<void(uint32_t)>(Double(3), [this](uint32_t) { events_.push_back("release"); });
    // Table slots are four bytes wide: attach is slot 7 at +28, detach slot 18 at +72.
    PlantU32(kHeldTable + 4 * 7, Double(0));
    PlantU32(kHeldTable + 4 * 18, Double(1));
    PlantU32(kHeld, kHeldTable);
    PlantU32(kHolderRecord, 0);
    PlantU32(kHolderRecord + 4, kHeld);
    PlantU32(kTargetTable + 4, Double(2));
    PlantU32(kTargetTable + 8, Double(3));
    PlantU32(kTarget, kTargetTable);
    // TearDown frees this block, so the tests destroy the job in place and pass 0 to the deleting
    // destructors, which leaves the storage readable afterwards.
    job_ = cr::FrameworkNew(kJobSize, cr::kNoSourceFile, 0);
  }
  void TearDown() override {
    cr::FrameworkDelete(job_);
    OnlineTest::TearDown();
  }

  uint32_t job_ = 0;
  std::vector<std::string> events_;
};

TEST_F(OnlinePostedJobsTest, AJobAttachesCountsItsTargetAndStartsItsTaskFailed) {
  cp::ConstructPostedJob(job_, kHostRecord, kHolderRecord, kTarget);
  EXPECT_EQ(events_, (std::vector<std::string>{"attach 1", "addref"}));
  EXPECT_EQ(ReadU32(job_), cp::PostedJobTable());
  EXPECT_EQ(ReadU32(job_ + kCount), 1u);
  EXPECT_EQ(ReadU32(job_ + kHost), kHostRecord);
  EXPECT_EQ(ReadU32(job_ + kHolder), kHolderRecord);
  // Read as 64 bits, the reserved field covers +72 to +79 and ends where the task begins.
  EXPECT_EQ(ReadU64(job_ + kReserved), 0u);
  EXPECT_EQ(ReadU32(job_ + kTargetField), kTarget);
  const uint32_t task = job_ + kTask;
  EXPECT_EQ(ReadU32(task), cp::JobTaskTable());
  EXPECT_EQ(ReadU32(task + kTaskArgument), 0u);
  // The result is a failure from the start, so a task that has not run does not read as a success.
  EXPECT_EQ(ReadU32(task + kTaskResult), 0x80010001u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(cp::kJobTaskKindSlot, task), 19u);
  EXPECT_EQ(ReadString(vdk::guest::CallMethod<uint32_t(uint32_t)>(cp::kJobTaskNameSlot, task)),
            cp::kJobTaskName);
}

TEST_F(OnlinePostedJobsTest, DestructionReleasesTheTargetOnceBeforeTheDetach) {
  cp::ConstructPostedJob(job_, kHostRecord, kHolderRecord, kTarget);
  // Drops the construction's "attach 1" and "addref", leaving the comparison below to cover
  // destruction alone.
  events_.clear();
  cp::DestroyPostedJob(job_);
  EXPECT_EQ(events_, (std::vector<std::string>{"release", "detach 1"}));
  EXPECT_EQ(ReadU32(job_ + kTargetField), 0u);
  // Each part is left with the table of its base class: the task with the task base's, the job
  // with the ref-counted object's.
  EXPECT_EQ(ReadU32(job_ + kTask), cp::JobTaskBaseTable());
  EXPECT_EQ(ReadU32(job_), fnd::RefCountedTable());
  EXPECT_EQ(ReadU32(job_ + kCount), 0u);
}

TEST_F(OnlinePostedJobsTest, TheSuppressionSwitchKeepsTheHolderOutOfIt) {
  // Set before construction because the switch also holds back the attach: the events below have
  // neither attach nor detach, while the target is still counted and released.
  cp::SetJobDetachSuppressed(true);
  cp::ConstructPostedJob(job_, kHostRecord, kHolderRecord, kTarget);
  EXPECT_EQ(ReadU64(job_ + kStartTime), 0u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, job_, 0);  // the posted job's slot 0
  EXPECT_EQ(events_, (std::vector<std::string>{"addref", "release"}));
  // The switch takes no job, so it outlives this one and has to be put back for later tests.
  cp::SetJobDetachSuppressed(false);
}

TEST_F(OnlinePostedJobsTest, TheJobOperationsDeletingDestructorDetachesAndResets) {
  // With a null target there is no reference to give back, so the operation's destructor can be
  // called directly.
  cp::ConstructPostedJob(job_, kHostRecord, kHolderRecord, 0);
  events_.clear();
  EXPECT_EQ(cp::DeleteJobOperation(job_, 0), job_);
  EXPECT_EQ(events_, (std::vector<std::string>{"detach 1"}));
  EXPECT_EQ(ReadU32(job_), fnd::RefCountedTable());

  // A holder without a held object is not told.
  PlantU32(kHolderRecord + 4, 0);
  cp::ConstructPostedJob(job_, kHostRecord, kHolderRecord, 0);
  cp::DestroyPostedJob(job_);
  // The events were not cleared after the first job, so a single entry shows that the second one
  // caused no attach, detach, addref or release.
  EXPECT_EQ(events_, (std::vector<std::string>{"detach 1"}));
}

}  // namespace posted_jobs_test
