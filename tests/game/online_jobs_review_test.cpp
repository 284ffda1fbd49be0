// The job scheduler and the framework core against damaged job lists (links that loop back,
// links into memory the guest does not hold, neighbours that do not link back), jobs that cancel
// themselves while they run, and the queued jobs' reference counts: every walk ends, nothing is
// written outside guest memory, and no job is released more often than the scheduler holds it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_jobs_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/time/performance_clock.h"
#include "online/serialisation/teardown/core_teardown.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace sched = tavo::online::shared_objects;
namespace conn = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace core_rt = tavo::online::core_runtime;

using Names = std::vector<std::string>;

constexpr uint32_t kReady = 80;
constexpr uint32_t kWaiting = 96;
constexpr uint32_t kStanding = 112;
constexpr uint32_t kDeferred = 128;
constexpr uint32_t kNow = 0x82710000;
constexpr uint32_t kUnheld = 0x10;  // no guest memory there

class OnlineJobsReviewTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    MakeCore();
    WakeSet();
  }

  // Plants a list {head, tail, end 0, count} at the core's `offset`.
  void PlantList(uint32_t offset, uint32_t head, uint32_t tail, uint32_t count) {
    PlantU32(core_ + offset, head);
    PlantU32(core_ + offset + 4, tail);
    PlantU32(core_ + offset + 8, 0);
    PlantU32(core_ + offset + 12, count);
  }
  void ClearList(uint32_t offset) { PlantList(offset, 0, 0, 0); }
  void Link(uint32_t job, uint32_t next, uint32_t prev) {
    PlantU32(job + 8, next);
    PlantU32(job + 12, prev);
  }

  // How often each job was destroyed (its count reached 0) in the log.
  std::map<std::string, int> Destroyed(const Names& log) const {
    std::map<std::string, int> out;
    for (const std::string& line : log)
      if (line.rfind("destroyed ", 0) == 0) ++out[line.substr(10)];
    return out;
  }
};

// The shapes of damaged lists: three jobs A, B, C with their links as planted.
enum class Shape {
  kLoopAfterLeadIn,  // A -> B -> C -> B, each prev link naming the job before it
  kSelfLoop,         // A -> A
  kPrevUnheld,       // A alone, its prev link into unheld memory
  kNextUnheld,       // A -> unheld memory
  kNeighbourDisowns  // A -> B, but B's prev names C
};

struct HostileCase {
  const char* name;
  Shape shape;
  uint32_t list;  // the core's list offset
};

class OnlineJobsReviewHostileTest : public OnlineJobsReviewTest,
                                    public ::testing::WithParamInterface<HostileCase> {
 protected:
  // Plants the shape on the list with a forged count; the jobs in `state`, each count 1.
  std::vector<uint32_t> PlantShape(Shape shape, uint32_t list, uint32_t state) {
    const uint32_t a = MakeJob(0, "A", state);
    const uint32_t b = MakeJob(1, "B", state);
    const uint32_t c = MakeJob(2, "C", state);
    switch (shape) {
      case Shape::kLoopAfterLeadIn:
        Link(a, b, 0);
        Link(b, c, a);
        Link(c, b, b);
        PlantList(list, a, c, 1000);
        break;
      case Shape::kSelfLoop:
        Link(a, a, 0);
        PlantList(list, a, a, 1000);
        break;
      case Shape::kPrevUnheld:
        Link(a, 0, kUnheld);
        PlantList(list, a, a, 1);
        break;
      case Shape::kNextUnheld:
        Link(a, kUnheld, 0);
        PlantList(list, a, a, 5);
        break;
      case Shape::kNeighbourDisowns:
        Link(a, b, 0);
        Link(b, 0, c);
        PlantList(list, a, b, 2);
        break;
    }
    return {a, b, c};
  }

  void ExpectEachReleasedAtMostOnce(const std::vector<uint32_t>& jobs) {
    const Names log = TakeLog();
    for (const auto& [name, times] : Destroyed(log))
      EXPECT_EQ(times, 1) << name;
    for (uint32_t job : jobs)
      EXPECT_LE(Count(job), 1u) << NameOf(job);  // never wrapped below 0
  }
};

// The walk of the damaged list by its owner: the waiting pass (finished jobs), the ready jobs'
// run (each job runs once and finishes), the re-queueing of the deferred jobs at the end of a
// pass (finished jobs), the teardown's release of the standing jobs.
TEST_P(OnlineJobsReviewHostileTest, WalkOfADamagedListEndsAndReleasesNoJobTwice) {
  const HostileCase& c = GetParam();
  const uint32_t state = c.list == kReady      ? sched::kJobReady
                         : c.list == kStanding ? sched::kJobNew
                                               : sched::kJobFinished;
  const auto jobs = PlantShape(c.shape, c.list, state);
  if (c.list == kWaiting) {
    EXPECT_FALSE(sched::PromoteDueJobs(core_));
  } else if (c.list == kStanding) {
    ser::FrameworkCoreDestroy(core_);
  } else {
    conn::RunReadyJobs(core_, 0, 0);
  }
  const Names log = TakeLog();
  std::map<std::string, int> runs;
  for (const std::string& line : log)
    if (line.rfind("run ", 0) == 0) ++runs[line.substr(4)];
  for (const auto& [name, times] : runs)
    EXPECT_EQ(times, 1) << name;
  for (const auto& [name, times] : Destroyed(log))
    EXPECT_EQ(times, 1) << name;
  for (uint32_t job : jobs)
    EXPECT_LE(Count(job), 1u) << NameOf(job);  // never wrapped below 0
  if (c.list == kStanding) {
    for (uint32_t list : {kReady, kWaiting, kStanding, kDeferred})
      EXPECT_EQ(ReadU32(core_ + list + 12), 0u);
    core_rt::FrameworkRelease(core_, core_rt::AllocationCategory::kObject);
    core_ = 0;
    return;
  }
  for (uint32_t list : {kReady, kWaiting, kDeferred})
    ClearList(list);
}

TEST_P(OnlineJobsReviewHostileTest, CancelOnADamagedListWritesOnlyThroughSoundLinks) {
  const HostileCase& c = GetParam();
  const auto jobs = PlantShape(c.shape, c.list, sched::kJobReady);
  // Each job cancelled in turn: a job found on the list goes once; nothing else happens.
  for (uint32_t job : jobs)
    sched::CancelJob(core_, job);
  for (uint32_t job : jobs)
    sched::CancelJob(core_, job);
  ExpectEachReleasedAtMostOnce(jobs);
  if (c.list == kStanding) {
    EXPECT_TRUE(TakeLog().empty());
  }
  ClearList(c.list);
}

const HostileCase kHostileCases[] = {
    {"WaitingLoop", Shape::kLoopAfterLeadIn, kWaiting},
    {"WaitingSelf", Shape::kSelfLoop, kWaiting},
    {"WaitingPrevUnheld", Shape::kPrevUnheld, kWaiting},
    {"WaitingNextUnheld", Shape::kNextUnheld, kWaiting},
    {"WaitingDisowned", Shape::kNeighbourDisowns, kWaiting},
    {"ReadyLoop", Shape::kLoopAfterLeadIn, kReady},
    {"ReadySelf", Shape::kSelfLoop, kReady},
    {"ReadyPrevUnheld", Shape::kPrevUnheld, kReady},
    {"ReadyNextUnheld", Shape::kNextUnheld, kReady},
    {"ReadyDisowned", Shape::kNeighbourDisowns, kReady},
    {"StandingLoop", Shape::kLoopAfterLeadIn, kStanding},
    {"StandingSelf", Shape::kSelfLoop, kStanding},
    {"StandingPrevUnheld", Shape::kPrevUnheld, kStanding},
    {"StandingNextUnheld", Shape::kNextUnheld, kStanding},
    {"StandingDisowned", Shape::kNeighbourDisowns, kStanding},
    {"DeferredLoop", Shape::kLoopAfterLeadIn, kDeferred},
    {"DeferredSelf", Shape::kSelfLoop, kDeferred},
    {"DeferredPrevUnheld", Shape::kPrevUnheld, kDeferred},
    {"DeferredNextUnheld", Shape::kNextUnheld, kDeferred},
    {"DeferredDisowned", Shape::kNeighbourDisowns, kDeferred},
};
INSTANTIATE_TEST_SUITE_P(OnlineJobsReviewShapes, OnlineJobsReviewHostileTest,
                         ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& shape) {
                           return std::string(shape.param.name);
                         });

TEST_F(OnlineJobsReviewTest, SchedulingOntoAListWhoseEndLinkIsUnheldQueuesNothingButWakes) {
  const uint32_t a = MakeJob(0, "A", sched::kJobReady);
  PlantList(kReady, a, kUnheld, 1);  // the tail names memory the guest does not hold
  const uint32_t j = MakeJob(1, "J", sched::kJobNew);
  sched::ScheduleJob(core_, j, false);
  EXPECT_TRUE(WakeSet());
  EXPECT_EQ(ListCount(kReady), 1u);
  PlantList(kReady, kUnheld, a, 1);  // and the head, for a job queued at the front
  const uint32_t k = MakeJob(2, "K", sched::kJobWaiting);
  PlantList(kWaiting, kUnheld, kUnheld, 1);
  sched::ScheduleJob(core_, k, true);
  EXPECT_TRUE(WakeSet());
  EXPECT_EQ(ListCount(kWaiting), 1u);
  // A job that is no record at all: nothing queued, the wake-up still set.
  sched::ScheduleJob(core_, 0, false);
  sched::ScheduleJob(core_, kUnheld, true);
  EXPECT_TRUE(WakeSet());
  ClearList(kReady);
  ClearList(kWaiting);
}

// A job that cancels itself while it runs (the pump has taken it and is running it): the run's
// own filing keeps the scheduler's reference, so the job is released once in all.
TEST_F(OnlineJobsReviewTest, AJobCancellingItselfWhileItRunsIsReleasedOnce) {
  struct Case {
    int32_t run_state;
    uint32_t queued_after;  // jobs the scheduler still holds after the pass
  };
  for (const Case& c : {Case{static_cast<int32_t>(sched::kJobFinished), 0u},
                        Case{static_cast<int32_t>(sched::kJobDelayed), 1u}}) {
    const uint32_t j = MakeJob(0, "J", sched::kJobNew, 5000);
    bool cancelled = true;
    ScriptOf(j).run_state = c.run_state;
    ScriptOf(j).on_run = [this, j, &cancelled] { cancelled = sched::CancelJob(core_, j); };
    sched::ScheduleJob(core_, j, false);
    conn::RunReadyJobs(core_, 0, 0);
    EXPECT_FALSE(cancelled) << c.run_state;  // running: no longer the scheduler's to take back
    const Names log = TakeLog();
    EXPECT_LE(Destroyed(log)["J"], 1) << c.run_state;
    EXPECT_EQ(sched::CountQueuedJobs(core_), c.queued_after) << c.run_state;
    EXPECT_EQ(Count(j), c.queued_after) << c.run_state;
    if (c.queued_after != 0) {
      EXPECT_TRUE(sched::CancelJob(core_, j));  // back in the timed map: taken back once
      EXPECT_EQ(Count(j), 0u);
      EXPECT_EQ(sched::CountQueuedJobs(core_), 0u);
    }
  }
}

// The references of queued jobs through a full life: each job is destroyed exactly once, by
// the scheduler, whichever way it leaves.
TEST_F(OnlineJobsReviewTest, EveryQueuedJobIsReleasedExactlyOnceWhicheverWayItLeaves) {
  const uint32_t finished = MakeJob(0, "F", sched::kJobNew);
  const uint32_t timed = MakeJob(1, "T", sched::kJobNew);
  ScriptOf(timed).run_state = static_cast<int32_t>(sched::kJobDelayed);
  ScriptOf(timed).run_delay = 10;
  const uint32_t waiter = MakeJob(2, "W", sched::kJobWaiting);
  ScriptOf(waiter).poll_state = static_cast<int32_t>(sched::kJobFinished);
  const uint32_t deferred = MakeJob(3, "D", sched::kJobNew);
  PlantU8(deferred + 50, 0);  // unmarked: skipped by a marked-only pass
  for (uint32_t job : {finished, timed, waiter, deferred})
    sched::ScheduleJob(core_, job, false);
  conn::RunReadyJobs(core_, 0, conn::kRunMarkedJobs);
  EXPECT_EQ(Count(finished), 0u);
  EXPECT_EQ(Count(waiter), 0u);
  EXPECT_EQ(Count(timed), 1u);     // in the timed map
  EXPECT_EQ(Count(deferred), 1u);  // back on the ready list
  EXPECT_EQ(ListNames(kReady), (Names{"D"}));
  SetTime(1010);
  ScriptOf(timed).run_state = static_cast<int32_t>(sched::kJobFinished);
  conn::RunReadyJobs(core_, 0, 0);
  EXPECT_EQ(Count(timed), 0u);
  EXPECT_EQ(Count(deferred), 0u);
  EXPECT_EQ(sched::CountQueuedJobs(core_), 0u);
  const auto destroyed = Destroyed(TakeLog());
  EXPECT_EQ(destroyed, (std::map<std::string, int>{{"D", 1}, {"F", 1}, {"T", 1}, {"W", 1}}));
}

// A deferred list whose head names memory the guest does not hold: a job the pass skips is not
// linked in front of it; the damaged list is given up (reported) and the job comes back to the
// ready list once.
TEST_F(OnlineJobsReviewTest, ASkippedJobIsNotLinkedInFrontOfADamagedDeferredList) {
  PlantList(kDeferred, kUnheld, kUnheld, 1);
  const uint32_t j = MakeJob(0, "J", sched::kJobNew);
  PlantU8(j + 50, 0);  // unmarked: skipped by a marked-only pass
  sched::ScheduleJob(core_, j, false);
  conn::RunReadyJobs(core_, 0, conn::kRunMarkedJobs);
  EXPECT_EQ(ListNames(kReady), (Names{"J"}));
  EXPECT_EQ(ListCount(kReady), 1u);
  EXPECT_EQ(ListCount(kDeferred), 0u);
  EXPECT_EQ(Count(j), 1u);
  EXPECT_EQ(TakeLog(), (Names{"release J"}));  // the pass's own reference only
}

// The idle wait counts the deferred jobs too: with one deferred job it waits until its limit has
// passed on the framework clock (moved on by this thread while it waits) and reports the expired
// wait.
TEST_F(OnlineJobsReviewTest, IdleWaitCountsDeferredJobsAndGivesUpPastItsLimit) {
  const uint32_t d = MakeJob(0, "D", sched::kJobReady);
  PlantList(kDeferred, d, d, 1);
  auto waiter = std::async(std::launch::async, [this] {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) return 0u;
    ser::ClearSystemError();
    conn::WaitForCoreIdle(core_);
    return ser::GetLastSystemError();
  });
  uint64_t time = 1000;
  for (int i = 0;
       i < 300 && waiter.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
       ++i) {
    time += 31000;
    SetTime(time);
  }
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(waiter.get(), ser::kSystemErrorWaitExpired);
  EXPECT_EQ(Count(d), 1u);  // waited on, not touched
  ClearList(kDeferred);
}

}  // namespace

namespace {

// Damaged timed maps: the passes over them (promotion, cancellation, the idle wait, the count,
// the teardown) end without writing through the damage, and release each job at most once.
enum class TreeDamage {
  kParentUnheld,     // the earliest node's parent link leaves guest memory
  kRightLoop,        // the earliest node's right link names itself
  kSizeForged,       // one node, a size of a million
  kEarliestIsNoNode  // the head's smallest link names a block of zeros
};

class OnlineJobsReviewTimedTest : public OnlineJobsReviewTest,
                                  public ::testing::WithParamInterface<TreeDamage> {
 protected:
  static constexpr uint32_t kZeros = 0x82760000;

  // Two timed jobs T1 (deadline 1100) and T2 (1200), then the damage.
  std::vector<uint32_t> PlantDamagedMap(TreeDamage damage) {
    const uint32_t t1 = MakeJob(0, "T1", sched::kJobDelayed, 100);
    const uint32_t t2 = MakeJob(1, "T2", sched::kJobDelayed, 200);
    sched::ScheduleJob(core_, t1, false);
    sched::ScheduleJob(core_, t2, false);
    const uint32_t head = ReadU32(core_ + 144);
    const uint32_t earliest = ReadU32(head);
    switch (damage) {
      case TreeDamage::kParentUnheld:
        PlantU32(earliest + 4, kUnheld);
        PlantU32(core_ + 148, 1000);
        break;
      case TreeDamage::kRightLoop:
        PlantU32(earliest + 8, earliest);
        PlantU32(core_ + 148, 0xFFFFFFFF);
        break;
      case TreeDamage::kSizeForged:
        PlantU32(core_ + 148, 1000000);
        break;
      case TreeDamage::kEarliestIsNoNode:
        for (uint32_t offset = 0; offset < 32; offset += 4)
          PlantU32(kZeros + offset, 0);
        PlantU32(head, kZeros);
        break;
    }
    return {t1, t2};
  }
};

TEST_P(OnlineJobsReviewTimedTest, PassesOverADamagedTimedMapEndAndReleaseNoJobTwice) {
  const auto jobs = PlantDamagedMap(GetParam());
  const uint32_t stranger = MakeJob(2, "X", sched::kJobDelayed);
  EXPECT_FALSE(sched::CancelJob(core_, stranger));
  sched::CountQueuedJobs(core_);
  SetTime(5000);
  sched::PromoteDueJobs(core_);
  conn::RunScheduler(core_, 0, conn::kRunWaitWhenIdle);
  sched::CancelJob(core_, jobs[0]);
  sched::CancelJob(core_, jobs[1]);
  ser::WaitForSchedulerWork(core_, 0);
  ser::FrameworkCoreDestroy(core_);
  for (const auto& [name, times] : Destroyed(TakeLog()))
    EXPECT_EQ(times, 1) << name;
  for (uint32_t job : jobs)
    EXPECT_LE(Count(job), 1u) << NameOf(job);
  core_rt::FrameworkRelease(core_, core_rt::AllocationCategory::kObject);
  core_ = 0;
}

INSTANTIATE_TEST_SUITE_P(OnlineJobsReviewTimedMaps, OnlineJobsReviewTimedTest,
                         ::testing::Values(TreeDamage::kParentUnheld, TreeDamage::kRightLoop,
                                           TreeDamage::kSizeForged, TreeDamage::kEarliestIsNoNode));

}  // namespace

namespace {

// A call context's completion list with damaged links: its run calls each entry at most once
// and ends, and its clean-up ends.
enum class ListDamage { kSecondLinksToItself, kSecondLinksOutside, kSizeForged };

class OnlineJobsReviewCompletionTest : public OnlineJobsTest,
                                       public ::testing::WithParamInterface<ListDamage> {
 protected:
  static constexpr uint32_t kContext = 0x82780000;
  static constexpr uint32_t kArguments = 0x82780100;
  static constexpr uint32_t kCallback = kRun.Address(50);

  void SetUp() override {
    OnlineJobsTest::SetUp();
    for (uint32_t offset = 0; offset < 40; offset += 4)
      PlantU32(kContext + offset, 0);
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kContext + 16));
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCallback, [this](uint32_t, uint32_t argument) { ++calls_[ReadU32(argument)]; });
  }
  std::map<uint32_t, int> calls_;
};

TEST_P(OnlineJobsReviewCompletionTest, DamagedCompletionListRunsEachEntryAtMostOnceAndEnds) {
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kArguments + 4 * i, 10 + i);
    sched::AddCompletionCallback(kContext, kCallback, kArguments + 4 * i, true);
  }
  const uint32_t head = ReadU32(kContext + 16);
  const uint32_t second = ReadU32(ReadU32(head));
  const uint32_t third = ReadU32(second);
  switch (GetParam()) {
    case ListDamage::kSecondLinksToItself:
      PlantU32(second, second);
      PlantU32(kContext + 20, 1000);
      break;
    case ListDamage::kSecondLinksOutside:
      PlantU32(second, kUnheld);
      break;
    case ListDamage::kSizeForged:
      PlantU32(kContext + 20, 0xFFFFFFFF);
      break;
  }
  sched::RunCompletionCallbacks(kContext);
  for (const auto& [argument, times] : calls_)
    EXPECT_EQ(times, 1) << argument;
  EXPECT_EQ(calls_.count(10), 1u);
  // The list is mended back before its clean-up (its storage is the list's own to free).
  PlantU32(second, third);
  PlantU32(kContext + 20, 3);
  sched::ClearCompletionCallbacks(kContext);
  EXPECT_EQ(ReadU32(kContext + 20), 0u);
  tavo::online::collections::ContainerListDestroy(kContext + 16);
}

INSTANTIATE_TEST_SUITE_P(OnlineJobsReviewCompletionLists, OnlineJobsReviewCompletionTest,
                         ::testing::Values(ListDamage::kSecondLinksToItself,
                                           ListDamage::kSecondLinksOutside,
                                           ListDamage::kSizeForged));

}  // namespace

namespace {

// A counter that moves on by `step` milliseconds at every reading.
class OnlineJobsReviewAdvancingCounter final
    : public tavo::online::foundation::PerformanceCounterSource {
 public:
  OnlineJobsReviewAdvancingCounter(uint64_t start, uint64_t step) : counter_(start), step_(step) {}
  uint64_t Counter() const override { return counter_.fetch_add(step_); }
  uint64_t Frequency() const override { return 1000; }

 private:
  mutable std::atomic<uint64_t> counter_;
  uint64_t step_;
};

// An idle run that waits when idle, on a clock that moves on at every reading: whatever reading
// the run's limit passes between (the check for time left and the wait's own reading), the wait
// is for what is left or nothing, never an unlimited one.
TEST_F(OnlineJobsReviewTest, AnIdleRunWhoseLimitPassesJustBeforeItsWaitDoesNotWaitForEver) {
  for (int32_t limit = 1; limit <= 40; ++limit) {
    OnlineJobsReviewAdvancingCounter counter(counter_->Counter(), 2);
    tavo::online::foundation::SetPerformanceCounterSource(&counter);
    auto run = std::async(std::launch::async, [this, limit] {
      vdk::runtime::GuestThreadScope guest;
      if (!guest.ok()) return;
      conn::RunScheduler(core_, limit, conn::kRunWaitWhenIdle);
    });
    const bool returned = run.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!returned) {
      // Set the wake-up event: the run's time is up, so it ends.
      core_rt::SlotTableSignal(core_ + 16, ReadU32(core_ + 52));
      run.wait_for(std::chrono::seconds(30));
    }
    tavo::online::foundation::SetPerformanceCounterSource(&*counter_);
    ASSERT_TRUE(returned) << "limit " << limit;
  }
}

}  // namespace
