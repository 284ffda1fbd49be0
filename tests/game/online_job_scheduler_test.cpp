// The job scheduler on a framework core: queueing by state, promotion of timed and waiting jobs,
// one job step, standing jobs, cancellation of each state, the queued count, and walks over
// damaged lists that must end.
#include <chrono>
#include <cstdint>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_jobs_fixture.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/jobs/job_queries.h"

namespace {

namespace sched = tavo::online::shared_objects;
namespace conn = tavo::online::connections;
namespace core_rt = tavo::online::core_runtime;

using Names = std::vector<std::string>;
using Timed = std::vector<std::pair<uint64_t, std::string>>;

constexpr uint32_t kReady = 80;
constexpr uint32_t kWaiting = 96;
constexpr uint32_t kStanding = 112;
constexpr uint32_t kDeferred = 128;

class OnlineJobsSchedulerTest : public OnlineJobsTest {
 protected:
  void SetUp() override {
    OnlineJobsTest::SetUp();
    MakeCore();
    WakeSet();  // construction leaves the event clear; make sure
  }

  // A time value in guest memory for RunJob and RunStandingJobs.
  static constexpr uint32_t kNow = 0x82710000;
};

TEST_F(OnlineJobsSchedulerTest, ConstructionSetsTheCoreFields) {
  EXPECT_EQ(ReadU32(core_ + 4), 0u);  // current job
  EXPECT_EQ(ReadU8(core_ + 8), 0u);   // has current job
  const uint32_t pool = ReadU32(core_ + 12);
  ASSERT_NE(pool, 0u);                   // a pool of its own
  EXPECT_EQ(ReadU32(pool + 48), core_);  // owned by the core
  EXPECT_EQ(ReadU32(pool + 24), 2u);     // stopped
  EXPECT_NE(ReadU32(core_ + 52), 0u);    // registered with its event set
  EXPECT_EQ(core_rt::RankOfLock(core_ + 56), core_rt::LockRank::kMaster);
  EXPECT_NE(ReadU32(core_ + 76), 0u);  // the scheduler lock's critical section
  EXPECT_EQ(core_rt::RankOfLock(core_ + 76), core_rt::LockRank::kObject);
  EXPECT_EQ(ReadU32(core_ + 56 + 8), 8u);  // master lock's argument
  for (uint32_t list : {kReady, kWaiting, kStanding, kDeferred})
    for (uint32_t word = 0; word < 16; word += 4)
      EXPECT_EQ(ReadU32(core_ + list + word), 0u);
  EXPECT_NE(ReadU32(core_ + 144), 0u);  // the timed map's head node
  EXPECT_EQ(ReadU32(core_ + 148), 0u);
  EXPECT_EQ(ReadU8(core_ + 152), 0u);
  EXPECT_EQ(ReadU32(core_ + 248), 0u);  // instance number, multi-instance mode off
  EXPECT_EQ(ReadU32(core_ + 252), 0u);  // run gate 0, 0, 1, 0
  EXPECT_EQ(ReadU32(core_ + 256), 0u);
  EXPECT_EQ(ReadU32(core_ + 260), 1u);
  EXPECT_EQ(ReadU32(core_ + 264), 0u);
  for (uint32_t byte = 368; byte < 373; ++byte)
    EXPECT_EQ(ReadU8(core_ + byte), 0u) << byte;
}

TEST_F(OnlineJobsSchedulerTest, ScheduleFilesEachStateAndAlwaysWakes) {
  const uint32_t a = MakeJob(0, "A", sched::kJobNew);
  const uint32_t b = MakeJob(1, "B", sched::kJobNew);
  const uint32_t c = MakeJob(2, "C", sched::kJobReady);
  const uint32_t w = MakeJob(3, "W", sched::kJobWaiting);
  const uint32_t w2 = MakeJob(4, "W2", sched::kJobWaiting);
  const uint32_t t = MakeJob(5, "T", sched::kJobDelayed, 250);
  const uint32_t late = MakeJob(6, "N", sched::kJobDelayed, static_cast<uint32_t>(-500));

  sched::ScheduleJob(core_, a, false);
  EXPECT_EQ(State(a), sched::kJobReady);
  EXPECT_TRUE(WakeSet());
  sched::ScheduleJob(core_, b, true);  // a new job at the front is the next to run
  sched::ScheduleJob(core_, c, false);
  EXPECT_EQ(ListNames(kReady), (Names{"B", "A", "C"}));
  EXPECT_EQ(ListCount(kReady), 3u);
  sched::ScheduleJob(core_, w, false);
  sched::ScheduleJob(core_, w2, true);
  EXPECT_EQ(ListNames(kWaiting), (Names{"W2", "W"}));
  sched::ScheduleJob(core_, t, true);  // to-front does not matter for timed jobs
  sched::ScheduleJob(core_, late, false);
  EXPECT_EQ(TimedJobs(), (Timed{{500, "N"}, {1250, "T"}}));  // now 1000, delays 250 and -500
  EXPECT_EQ(State(t), sched::kJobDelayed);
  EXPECT_TRUE(WakeSet());

  // Running, finished and unknown states queue nothing but still wake the scheduler.
  for (uint32_t state : {4u, 5u, 9u}) {
    const uint32_t job = MakeJob(7, "X", state);
    sched::ScheduleJob(core_, job, false);
    EXPECT_TRUE(WakeSet()) << state;
    EXPECT_EQ(State(job), state);
    EXPECT_EQ(ReadU32(job + 8), 0u);
  }
  EXPECT_EQ(sched::CountQueuedJobs(core_), 3u + 2u + 0u + 2u);
  EXPECT_TRUE(TakeLog().empty());  // no reference was added or dropped
}

TEST_F(OnlineJobsSchedulerTest, DeadlinePassPromotesInDeadlineAndInsertionOrder) {
  const uint32_t a = MakeJob(0, "A", sched::kJobDelayed, 0);
  const uint32_t b = MakeJob(1, "B", sched::kJobDelayed, 0);
  const uint32_t c = MakeJob(2, "C", sched::kJobDelayed, 100);
  const uint32_t now_due = MakeJob(3, "D", sched::kJobDelayed, static_cast<uint32_t>(-500));
  for (uint32_t job : {a, b, c, now_due})
    sched::ScheduleJob(core_, job, false);
  WakeSet();

  EXPECT_TRUE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(ListNames(kReady), (Names{"D", "A", "B"}));  // equal deadlines in scheduling order
  EXPECT_EQ(State(a), sched::kJobReady);
  EXPECT_EQ(TimedJobs(), (Timed{{1100, "C"}}));
  EXPECT_FALSE(sched::PromoteDueJobs(core_));  // C is not due yet
  SetTime(1100);
  EXPECT_TRUE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(ListNames(kReady), (Names{"D", "A", "B", "C"}));
  EXPECT_TRUE(TimedJobs().empty());
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OnlineJobsSchedulerTest, FinishedTimedJobIsReleasedWhateverItsDeadline) {
  const uint32_t f = MakeJob(0, "F", sched::kJobDelayed, 60000);
  sched::ScheduleJob(core_, f, false);
  PlantU32(f + 28, sched::kJobFinished);       // finished while waiting for its deadline
  EXPECT_FALSE(sched::PromoteDueJobs(core_));  // it only released a job
  EXPECT_EQ(TakeLog(), (Names{"release F", "destroyed F"}));
  EXPECT_TRUE(TimedJobs().empty());
}

TEST_F(OnlineJobsSchedulerTest, EarlyReadinessAsksEachTimedJobUpToTheFirstNotDue) {
  const uint32_t yes = MakeJob(0, "Y", sched::kJobDelayed, 5000);
  const uint32_t no = MakeJob(1, "N", sched::kJobDelayed, 6000);
  const uint32_t last = MakeJob(2, "L", sched::kJobDelayed, 7000);
  ScriptOf(yes).ready_early = 1;
  ScriptOf(last).ready_early = 1;
  for (uint32_t job : {yes, no, last})
    sched::ScheduleJob(core_, job, false);

  EXPECT_FALSE(sched::PromoteDueJobs(core_));  // switch off: nobody is asked
  EXPECT_TRUE(TakeLog().empty());
  PlantU8(core_ + 152, 1);
  EXPECT_TRUE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(TakeLog(), (Names{"early? Y", "early? N"}));  // N ends the pass
  EXPECT_EQ(ListNames(kReady), (Names{"Y"}));
  SetTime(7000);
  EXPECT_TRUE(sched::PromoteDueJobs(core_));  // N at its deadline, L asked first
  EXPECT_EQ(ListNames(kReady), (Names{"Y", "N", "L"}));
}

TEST_F(OnlineJobsSchedulerTest, WaitingPassPollsMovesAndReleases) {
  const uint32_t still = MakeJob(0, "S", sched::kJobWaiting);
  const uint32_t done = MakeJob(1, "D", sched::kJobWaiting);
  const uint32_t ready = MakeJob(2, "R", sched::kJobWaiting);
  const uint32_t finished = MakeJob(3, "F", sched::kJobWaiting);
  const uint32_t odd = MakeJob(4, "O", sched::kJobWaiting);
  ScriptOf(done).poll_state = sched::kJobReady;
  for (uint32_t job : {still, done, ready, finished, odd})
    sched::ScheduleJob(core_, job, false);
  PlantU32(ready + 28, sched::kJobReady);  // completed before the pass: not polled
  PlantU32(finished + 28, sched::kJobFinished);
  PlantU32(odd + 28, 7);  // a state the pass does not know stays in place

  EXPECT_TRUE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(TakeLog(), (Names{"poll S", "poll D", "release F", "destroyed F"}));
  EXPECT_EQ(ListNames(kReady), (Names{"D", "R"}));
  EXPECT_EQ(ListNames(kWaiting), (Names{"S", "O"}));
  EXPECT_EQ(ListCount(kWaiting), 2u);
}

TEST_F(OnlineJobsSchedulerTest, PromotionReleasesOnlyFinishedJobsAndAnswersFalse) {
  const uint32_t finished = MakeJob(0, "F", sched::kJobWaiting);
  sched::ScheduleJob(core_, finished, false);
  PlantU32(finished + 28, sched::kJobFinished);
  EXPECT_FALSE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(ListCount(kWaiting), 0u);
}

TEST_F(OnlineJobsSchedulerTest, RunJobStepsAReadyJobAndFilesItByItsNewState) {
  PlantU64(kNow, 4321);
  struct Case {
    const char* name;
    int32_t run_state;
    Names log;
    uint32_t ready, waiting, timed;
  };
  const Case cases[] = {
      {"finishes", 5, {"run J", "release J", "destroyed J"}, 0, 0, 0},
      {"delays", 1, {"run J"}, 0, 0, 1},
      {"waits", 2, {"run J"}, 0, 1, 0},
      {"again", 3, {"run J"}, 1, 0, 0},
      // Left running: the end step (slot 8) finishes it, then it is released.
      {"left running", -1, {"run J", "left-running J", "release J", "destroyed J"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    MakeCore();
    const uint32_t job = MakeJob(0, "J", sched::kJobReady);
    ScriptOf(job).run_state = c.run_state;
    sched::RunJob(core_, job, kNow);
    EXPECT_EQ(TakeLog(), c.log) << c.name;
    EXPECT_EQ(ReadU32(job + 36), 1u) << c.name;          // run count
    EXPECT_EQ(ReadU64(job + 40), 4321u) << c.name;       // last run time: the pass's time
    EXPECT_EQ(run_times_[job].back(), 4321u) << c.name;  // already set when Run ran
    EXPECT_EQ(ListCount(kReady), c.ready) << c.name;
    EXPECT_EQ(ListCount(kWaiting), c.waiting) << c.name;
    EXPECT_EQ(ReadU32(core_ + 148), c.timed) << c.name;
  }
}

TEST_F(OnlineJobsSchedulerTest, RunJobDoesNotRunAJobThatIsNotReady) {
  const uint32_t waiting = MakeJob(0, "W", sched::kJobWaiting);
  sched::RunJob(core_, waiting, kNow);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(ListNames(kWaiting), (Names{"W"}));  // filed again
  const uint32_t finished = MakeJob(1, "F", sched::kJobFinished);
  sched::RunJob(core_, finished, kNow);
  EXPECT_EQ(TakeLog(), (Names{"release F", "destroyed F"}));
  EXPECT_EQ(ReadU32(waiting + 36), 0u);
}

TEST_F(OnlineJobsSchedulerTest, StartNotificationPrecedesTheRun) {
  PlantU8(core_ + 369, 1);
  const uint32_t job = MakeJob(0, "J", sched::kJobReady);
  sched::RunJob(core_, job, kNow);
  EXPECT_EQ(TakeLog(), (Names{"starting J", "run J", "release J", "destroyed J"}));
}

TEST_F(OnlineJobsSchedulerTest, StandingJobsRunBySelectionAndReturnToNew) {
  // Standing jobs hold the list's reference; each run adds and drops one of its own.
  const uint32_t marked = MakeJob(0, "M", sched::kJobNew);
  const uint32_t plain = MakeJob(1, "P", sched::kJobNew);
  PlantU8(plain + 50, 0);
  // Linked by their owner's code: the list record and the links by hand.
  PlantU32(core_ + kStanding, marked);
  PlantU32(core_ + kStanding + 4, plain);
  PlantU32(core_ + kStanding + 12, 2);
  PlantU32(marked + 8, plain);
  PlantU32(plain + 12, marked);
  struct Case {
    uint32_t flags;
    Names log;
  };
  const Case cases[] = {
      {0, {"run M", "release M", "run P", "release P"}},
      {4, {"run M", "release M"}},
      {8, {"run P", "release P"}},
      {12, {"run M", "release M", "run P", "release P"}},
  };
  for (const Case& c : cases) {
    sched::RunStandingJobs(core_, kNow, c.flags);
    EXPECT_EQ(TakeLog(), c.log) << c.flags;
    EXPECT_EQ(State(marked), sched::kJobNew);
    EXPECT_EQ(State(plain), sched::kJobNew);
    EXPECT_EQ(Count(marked), 1u);
    EXPECT_EQ(Count(plain), 1u);
  }
  EXPECT_EQ(ListNames(kStanding), (Names{"M", "P"}));
}

TEST_F(OnlineJobsSchedulerTest, CancelTakesBackEachQueuedState) {
  const uint32_t t1 = MakeJob(0, "T1", sched::kJobDelayed, 100);
  const uint32_t t2 = MakeJob(1, "T2", sched::kJobDelayed, 100);
  const uint32_t r = MakeJob(2, "R", sched::kJobNew);
  const uint32_t w = MakeJob(3, "W", sched::kJobWaiting);
  for (uint32_t job : {t1, t2, r, w})
    sched::ScheduleJob(core_, job, false);
  WakeSet();

  // A timed job: its entry goes, the wake-up is set once, the job released once.
  EXPECT_TRUE(sched::CancelJob(core_, t2));
  EXPECT_TRUE(WakeSet());
  EXPECT_EQ(TimedJobs(), (Timed{{1100, "T1"}}));
  EXPECT_EQ(TakeLog(), (Names{"release T2", "destroyed T2"}));
  EXPECT_EQ(State(t2), sched::kJobDelayed);  // the state is not changed

  EXPECT_TRUE(sched::CancelJob(core_, r));
  EXPECT_FALSE(WakeSet());  // no wake-up for the lists
  EXPECT_TRUE(sched::CancelJob(core_, w));
  EXPECT_EQ(ListCount(kReady), 0u);
  EXPECT_EQ(ListCount(kWaiting), 0u);
  EXPECT_EQ(TakeLog(), (Names{"release R", "destroyed R", "release W", "destroyed W"}));

  // Not held, or held no longer: false, nothing released.
  EXPECT_FALSE(sched::CancelJob(core_, r));
  EXPECT_FALSE(sched::CancelJob(core_, MakeJob(4, "U", sched::kJobReady)));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(OnlineJobsSchedulerTest, CancelRemovesOnlyTheFirstOfTwoEntriesOfOneJob) {
  const uint32_t t = MakeJob(0, "T", sched::kJobDelayed, 100);
  PlantU32(t + 4, 2);
  sched::ScheduleJob(core_, t, false);
  sched::ScheduleJob(core_, t, false);
  EXPECT_TRUE(sched::CancelJob(core_, t));
  EXPECT_EQ(ReadU32(core_ + 148), 1u);
  EXPECT_EQ(Count(t), 1u);
}

TEST_F(OnlineJobsSchedulerTest, CancelLeavesStandingJobsAndFindsDeferredAndCurrentJobs) {
  const uint32_t s = MakeJob(0, "S", sched::kJobNew);
  PlantU32(core_ + kStanding, s);
  PlantU32(core_ + kStanding + 4, s);
  PlantU32(core_ + kStanding + 12, 1);
  EXPECT_FALSE(sched::CancelJob(core_, s));
  EXPECT_EQ(ListNames(kStanding), (Names{"S"}));

  const uint32_t d = MakeJob(1, "D", sched::kJobReady);
  PlantU32(core_ + kDeferred, d);
  PlantU32(core_ + kDeferred + 4, d);
  PlantU32(core_ + kDeferred + 12, 1);
  EXPECT_TRUE(sched::CancelJob(core_, d));
  EXPECT_EQ(ListCount(kDeferred), 0u);

  // The pass's current job: it holds the scheduler's reference and the pass's own.
  const uint32_t c = MakeJob(2, "C", sched::kJobReady);
  PlantU32(c + 4, 2);
  PlantU32(core_ + 4, c);
  PlantU8(core_ + 8, 1);
  EXPECT_TRUE(sched::CancelJob(core_, c));
  EXPECT_EQ(ReadU8(core_ + 8), 0u);
  EXPECT_FALSE(sched::CancelJob(core_, c));  // a second time: no longer to be run
  TakeLog();
  PlantU64(kNow, 5);
  conn::RunCurrentJob(core_, kNow);  // the pass skips it and drops its own reference
  EXPECT_EQ(TakeLog(), (Names{"release C", "destroyed C"}));
  EXPECT_EQ(ReadU32(core_ + 4), 0u);
}

TEST_F(OnlineJobsSchedulerTest, CountAddsReadyWaitingStandingAndTimedJobs) {
  EXPECT_EQ(sched::CountQueuedJobs(core_), 0u);
  PlantU32(core_ + kReady + 12, 0xFFFFFFFF);
  PlantU32(core_ + kWaiting + 12, 2);
  PlantU32(core_ + kStanding + 12, 3);
  PlantU32(core_ + kDeferred + 12, 100);         // not counted
  EXPECT_EQ(sched::CountQueuedJobs(core_), 4u);  // modulo 2^32
  PlantU32(core_ + kReady + 12, 0);
  PlantU32(core_ + kWaiting + 12, 0);
  PlantU32(core_ + kStanding + 12, 0);
  PlantU32(core_ + kDeferred + 12, 0);
}

TEST_F(OnlineJobsSchedulerTest, LoopingWaitingListEndsThePass) {
  // Two jobs whose links close into a loop under a forged count.
  const uint32_t a = MakeJob(0, "A", sched::kJobWaiting);
  const uint32_t b = MakeJob(1, "B", sched::kJobWaiting);
  PlantU32(core_ + kWaiting, a);
  PlantU32(core_ + kWaiting + 4, b);
  PlantU32(core_ + kWaiting + 12, 1000000);
  PlantU32(a + 8, b);
  PlantU32(b + 8, a);
  PlantU32(b + 12, a);
  PlantU32(a + 12, b);
  EXPECT_FALSE(sched::PromoteDueJobs(core_));
  const Names log = TakeLog();
  EXPECT_LE(log.size(), 8u);  // each polled a few times at most, then the guard ends the walk
  EXPECT_GE(log.size(), 2u);
  // A link into memory the guest does not hold ends it too.
  PlantU32(b + 8, 0x10);
  PlantU32(core_ + kWaiting + 12, 3);
  EXPECT_FALSE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(TakeLog(), (Names{"poll A", "poll B"}));
  PlantU32(core_ + kWaiting, 0);
  PlantU32(core_ + kWaiting + 4, 0);
  PlantU32(core_ + kWaiting + 12, 0);
}

TEST_F(OnlineJobsSchedulerTest, DamagedStandingListAndTimedMapEndTheirWalks) {
  const uint32_t a = MakeJob(0, "A", sched::kJobNew);
  PlantU32(core_ + kStanding, a);
  PlantU32(core_ + kStanding + 12, 50);
  PlantU32(a + 8, a);  // links to itself
  sched::RunStandingJobs(core_, kNow, 0);
  EXPECT_EQ(TakeLog(), (Names{"run A", "release A"}));
  PlantU32(core_ + kStanding, 0);
  PlantU32(core_ + kStanding + 12, 0);

  // A timed map whose count says more than it holds: the pass ends at the head.
  const uint32_t t = MakeJob(1, "T", sched::kJobDelayed, 0);
  sched::ScheduleJob(core_, t, false);
  PlantU32(core_ + 148, 40);
  EXPECT_TRUE(sched::PromoteDueJobs(core_));
  EXPECT_EQ(ListNames(kReady), (Names{"T"}));
}

TEST_F(OnlineJobsSchedulerTest, JobsScheduledFromTwoThreadsAreAllQueuedOnce) {
  constexpr uint32_t kEach = 400;
  const uint32_t jobs = tavo::online::core_runtime::FrameworkAllocate(
      2 * kEach * 56, tavo::online::core_runtime::AllocationCategory::kObject);
  ASSERT_NE(jobs, 0u);
  for (uint32_t i = 0; i < 2 * kEach; ++i) {
    for (uint32_t offset = 0; offset < 56; offset += 4)
      PlantU32(jobs + 56 * i + offset, 0);
    PlantU32(jobs + 56 * i, kJobTable);
    PlantU32(jobs + 56 * i + 4, 1);
  }
  auto schedule = [this, jobs](uint32_t first) {
    vdk::runtime::GuestThreadScope guest;
    if (!guest.ok()) return false;
    for (uint32_t i = first; i < first + kEach; ++i)
      sched::ScheduleJob(core_, jobs + 56 * i, (i & 1) != 0);
    return true;
  };
  auto one = std::async(std::launch::async, schedule, 0u);
  auto two = std::async(std::launch::async, schedule, kEach);
  ASSERT_EQ(one.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(two.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(one.get());
  EXPECT_TRUE(two.get());
  EXPECT_EQ(ListCount(kReady), 2 * kEach);
  // Every job once, linked both ways.
  std::set<uint32_t> seen;
  uint32_t previous = 0;
  for (uint32_t job = ReadU32(core_ + kReady); job != 0; job = ReadU32(job + 8)) {
    ASSERT_TRUE(seen.insert(job).second);
    EXPECT_EQ(ReadU32(job + 12), previous);
    EXPECT_EQ(State(job), sched::kJobReady);
    previous = job;
    if (seen.size() > 2 * kEach) break;
  }
  EXPECT_EQ(seen.size(), 2 * kEach);
  EXPECT_EQ(ReadU32(core_ + kReady + 4), previous);
  PlantU32(core_ + kReady, 0);
  PlantU32(core_ + kReady + 4, 0);
  PlantU32(core_ + kReady + 12, 0);
  tavo::online::core_runtime::FrameworkRelease(
      jobs, tavo::online::core_runtime::AllocationCategory::kObject);
}

TEST_F(OnlineJobsSchedulerTest, TheJobQueriesReadTheCoresScheduler) {
  const uint32_t scheduler = core_ + 76;
  const uint32_t r = MakeJob(0, "R", sched::kJobNew);
  const uint32_t t = MakeJob(1, "T", sched::kJobDelayed, 10);
  const uint32_t s = MakeJob(2, "S", sched::kJobNew);
  PlantU32(r + 24, 7);
  PlantU32(t + 24, 7);
  sched::ScheduleJob(core_, r, false);
  sched::ScheduleJob(core_, t, false);
  EXPECT_TRUE(tavo::online::strings::IsJobQueued(scheduler, r));
  EXPECT_TRUE(tavo::online::strings::IsJobQueued(scheduler, t));
  EXPECT_EQ(tavo::online::strings::CountJobsOfOwner(scheduler, 7), 2u);
  // The held list is the standing list: its jobs run at every scheduler run.
  tavo::online::strings::HoldJob(scheduler, s);
  EXPECT_EQ(ListNames(kStanding), (Names{"S"}));
  sched::RunStandingJobs(core_, kNow, 0);
  EXPECT_EQ(TakeLog(), (Names{"run S", "release S"}));
  EXPECT_TRUE(sched::CancelJob(core_, r));
  EXPECT_FALSE(tavo::online::strings::IsJobQueued(scheduler, r));
}

TEST_F(OnlineJobsSchedulerTest, CancelOfNewRunningAndFinishedJobs) {
  // New: never queued (scheduling makes it Ready), so nothing to take back.
  const uint32_t fresh = MakeJob(0, "N", sched::kJobNew);
  EXPECT_FALSE(sched::CancelJob(core_, fresh));
  // Running outside a pass (not queued by ScheduleJob): not held.
  const uint32_t running = MakeJob(1, "R", sched::kJobRunning);
  sched::ScheduleJob(core_, running, false);
  EXPECT_FALSE(sched::CancelJob(core_, running));
  // Finished while still on a list or in the timed map: taken back and released.
  const uint32_t waiting = MakeJob(2, "W", sched::kJobWaiting);
  const uint32_t timed = MakeJob(3, "T", sched::kJobDelayed, 50);
  sched::ScheduleJob(core_, waiting, false);
  sched::ScheduleJob(core_, timed, false);
  PlantU32(waiting + 28, sched::kJobFinished);
  PlantU32(timed + 28, sched::kJobFinished);
  EXPECT_TRUE(sched::CancelJob(core_, waiting));
  EXPECT_TRUE(sched::CancelJob(core_, timed));
  EXPECT_EQ(TakeLog(), (Names{"release W", "destroyed W", "release T", "destroyed T"}));
  EXPECT_EQ(sched::CountQueuedJobs(core_), 0u);
}

}  // namespace
