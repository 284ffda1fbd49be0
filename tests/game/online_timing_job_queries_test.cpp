// Job scheduler queries and held jobs: a job queued in the deadline queue or a list is found, a
// held job is neither found nor counted, jobs are counted by owner, and releasing a held job
// drops exactly one reference (a job linked already is refused by the held list).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/strings/jobs/job_queries.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace strings = tavo::online::strings;

constexpr uint32_t kScheduler = 0x82600000;  // 76 bytes
constexpr uint32_t kReady = 4, kWaiting = 20, kHeld = 36, kFourth = 52, kQueue = 68;
constexpr uint32_t kHeadNode = 0x82600100;  // the deadline queue's head node
constexpr uint32_t kNode = 0x82600140;      // one node: links, then {deadline, job} at +16
constexpr uint32_t kJobs = 0x82601000;      // jobs of 64 bytes: table, count, next, prev, .. owner
constexpr uint32_t kJobTable = 0x82602000;
constexpr uint32_t kRelease = 0x82100200;
constexpr uint32_t kOwnerA = 0x82700000, kOwnerB = 0x82700100;

constexpr uint32_t Job(uint32_t i) {
  return kJobs + 64 * i;
}

class OnlineTimingJobQueriesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t i = 0; i < 76; i += 4)
      PlantU32(kScheduler + i, 0);
    core::CriticalSectionHolderInit(kScheduler);
    PlantU32(kJobTable + 8, kRelease);
    RegisterDouble<void(uint32_t)>(kRelease, [this](uint32_t job) {
      released_.push_back(job);
      PlantU32(job + 4, ReadU32(job + 4) - 1);
    });
    for (uint32_t i = 0; i < 8; ++i) {
      for (uint32_t w = 0; w < 64; w += 4)
        PlantU32(Job(i) + w, 0);
      PlantU32(Job(i), kJobTable);
      PlantU32(Job(i) + 4, 1);
    }
    // An empty deadline queue: the head node links to itself.
    PlantTreeHead(0);
  }
  void TearDown() override {
    core::CriticalSectionRelease(kScheduler);
    OnlineTest::TearDown();
  }

  void PlantTreeHead(uint32_t nodes) {
    const uint32_t root = nodes == 0 ? kHeadNode : kNode;
    PlantU32(kHeadNode, root);
    PlantU32(kHeadNode + 4, root);
    PlantU32(kHeadNode + 8, root);
    PlantU8(kHeadNode + 13, 1);
    PlantU32(kScheduler + kQueue, kHeadNode);
    PlantU32(kScheduler + kQueue + 4, nodes);
  }

  // The deadline queue holding `job` alone.
  void QueueWithDeadline(uint32_t job, uint64_t deadline) {
    PlantTreeHead(1);
    PlantU32(kNode, kHeadNode);
    PlantU32(kNode + 4, kHeadNode);
    PlantU32(kNode + 8, kHeadNode);
    PlantU8(kNode + 12, 1);
    PlantU8(kNode + 13, 0);
    PlantU64(kNode + 16, deadline);
    PlantU32(kNode + 24, job);
  }

  void Append(uint32_t list, uint32_t job) {
    core::IntrusiveListAppend<core::ListLinks::kWords3And4>(kScheduler + list, job);
  }
  void SetOwner(uint32_t job, uint32_t owner) { PlantU32(job + 24, owner); }

  std::vector<uint32_t> released_;
};

TEST_F(OnlineTimingJobQueriesTest, AJobInTheDeadlineQueueOrAListIsQueued) {
  QueueWithDeadline(Job(0), 900);
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(0)));
  EXPECT_FALSE(strings::IsJobQueued(kScheduler, Job(1)));
  // The worker moves it to the ready list: still queued.
  PlantTreeHead(0);
  Append(kReady, Job(0));
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(0)));
  Append(kWaiting, Job(2));
  Append(kFourth, Job(3));
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(2)));
  EXPECT_TRUE(strings::IsJobQueued(kScheduler, Job(3)));
}

TEST_F(OnlineTimingJobQueriesTest, AHeldJobIsNeitherQueuedNorCounted) {
  SetOwner(Job(4), kOwnerA);
  strings::HoldJob(kScheduler, Job(4));
  EXPECT_EQ(ReadU32(kScheduler + kHeld), Job(4));
  EXPECT_EQ(ReadU32(kScheduler + kHeld + 12), 1u);
  EXPECT_FALSE(strings::IsJobQueued(kScheduler, Job(4)));
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, kOwnerA), 0u);
}

TEST_F(OnlineTimingJobQueriesTest, JobsAreCountedByOwnerOverEveryQueue) {
  for (const uint32_t i : {0u, 1u, 2u, 3u})
    SetOwner(Job(i), kOwnerA);
  SetOwner(Job(5), kOwnerB);
  Append(kReady, Job(0));
  Append(kWaiting, Job(1));
  QueueWithDeadline(Job(2), 100);
  Append(kFourth, Job(5));
  strings::HoldJob(kScheduler, Job(3));
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, kOwnerA), 3u);
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, kOwnerB), 1u);
  EXPECT_EQ(strings::CountJobsOfOwner(kScheduler, 0x82700200), 0u);
}

TEST_F(OnlineTimingJobQueriesTest, ReleasingAHeldJobDropsExactlyOneReference) {
  strings::HoldJob(kScheduler, Job(0));
  strings::HoldJob(kScheduler, Job(1));
  strings::ReleaseHeldJob(kScheduler, Job(2));  // not held: nothing
  EXPECT_TRUE(released_.empty());
  strings::ReleaseHeldJob(kScheduler, Job(1));
  EXPECT_EQ(released_, std::vector<uint32_t>{Job(1)});
  EXPECT_EQ(ReadU32(Job(1) + 4), 0u);
  EXPECT_EQ(ReadU32(kScheduler + kHeld), Job(0));
  EXPECT_EQ(ReadU32(kScheduler + kHeld + 4), Job(0));
  EXPECT_EQ(ReadU32(kScheduler + kHeld + 12), 1u);
  EXPECT_EQ(ReadU32(Job(1) + 8), 0u);
  EXPECT_EQ(ReadU32(Job(1) + 12), 0u);
  strings::ReleaseHeldJob(kScheduler, Job(1));
  EXPECT_EQ(released_.size(), 1u);
}

TEST_F(OnlineTimingJobQueriesTest, AJobLinkedAlreadyIsRefusedByTheHeldList) {
  Append(kReady, Job(0));
  Append(kReady, Job(1));
  strings::HoldJob(kScheduler, Job(1));  // its prev is set
  strings::HoldJob(kScheduler, Job(2));
  strings::HoldJob(kScheduler, Job(2));  // the held list's only element
  EXPECT_EQ(ReadU32(kScheduler + kHeld), Job(2));
  EXPECT_EQ(ReadU32(kScheduler + kHeld + 12), 1u);
  EXPECT_EQ(ReadU32(kScheduler + kReady + 4), Job(1));
  EXPECT_EQ(ReadU32(kScheduler + kReady + 12), 2u);
}

}  // namespace
