// Completion callbacks of a call context: the order of plain callbacks, the argument read when
// added, object entries by outcome, the completion delegate and completion methods, and the
// clean-up of entries that never ran.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_jobs_fixture.h"
#include "online/collections/container_lists.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace sched = tavo::online::shared_objects;
using Names = std::vector<std::string>;

// Builds a call context by hand in guest memory: its function table at +0, reference count at +4,
// outcome state at +12 and the list of completion entries at +16, whose entry count is read at
// +20. The functions the entries lead to are doubles that append a line to calls_, so a case adds
// entries, sets the state, runs or clears the list and compares calls_ to see what ran and in
// which order.
class OnlineJobsCompletionTest : public OnlineJobsTest {
 protected:
  static constexpr uint32_t kContext = 0x82720000;
  static constexpr uint32_t kContextTable = 0x82720100;
  static constexpr uint32_t kArgument = 0x82720200;
  static constexpr uint32_t kObjectTable = 0x82720300;
  static constexpr uint32_t kObjects = 0x82720400;  // 16 bytes apart
  static constexpr uint32_t kCallback = kRun.Address(50);
  static constexpr uint32_t kContextAddRef = kRun.Address(51);
  static constexpr uint32_t kContextRelease = kRun.Address(52);
  static constexpr uint32_t kObjectDelete = kRun.Address(53);
  static constexpr uint32_t kObjectAction = kRun.Address(54);

  void SetUp() override {
    OnlineJobsTest::SetUp();
    PlantU32(kContextTable + 4, kContextAddRef);
    PlantU32(kContextTable + 8, kContextRelease);
    PlantU32(kContext, kContextTable);
    PlantU32(kContext + 4, 1);
    // The list must be set up before a case adds an entry; TearDown destroys it while the base
    // fixture is still up.
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kContext + 16));
    PlantU32(kObjectTable, kObjectDelete);
    PlantU32(kObjectTable + 4, kObjectAction);
    // These two doubles keep a real count in the context's word at +4, which starts at 1.
    RegisterDouble<uint32_t(uint32_t)>(kContextAddRef, [this](uint32_t c) {
      PlantU32(c + 4, ReadU32(c + 4) + 1);
      return c;
    });
    RegisterDouble<void(uint32_t)>(kContextRelease,
                                   [this](uint32_t c) { PlantU32(c + 4, ReadU32(c + 4) - 1); });
    RegisterDouble<void(uint32_t, uint32_t)>(
        kCallback, [this](uint32_t context, uint32_t argument) {
          // The argument arrives as an address, and the value logged is the word found there when
          // the callback runs.
          EXPECT_EQ(context, kContext);
          calls_.push_back("callback " + std::to_string(ReadU32(argument)));
        });
    // Only logs the deletion and leaves the object's memory as it was, so a second delete of the
    // same object would show up as a second line.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kObjectDelete, [this](uint32_t o, uint32_t f) {
      calls_.push_back("delete " + std::to_string(ReadU32(o + 4)) + " flags " + std::to_string(f));
      return o;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kObjectAction, [this](uint32_t o, uint32_t p) {
      EXPECT_EQ(ReadU32(p), o);  // called with the address of its argument word
      calls_.push_back("action " + std::to_string(ReadU32(o + 4)));
    });
  }
  void TearDown() override {
    tavo::online::collections::ContainerListDestroy(kContext + 16);
    OnlineJobsTest::TearDown();
  }

  // The cases use 2 for success, 3 for failure and 4 for cancellation.
  void SetState(uint32_t state) { PlantU32(kContext + 12, state); }
  uint32_t Object(uint32_t id) {
    // The id picks the slot and is also stored at +4 for the log: id 5 lies at kObjects + 80.
    const uint32_t object = kObjects + 16 * id;
    PlantU32(object, kObjectTable);
    PlantU32(object + 4, id);
    return object;
  }
  void AddCallback(uint32_t value, bool at_end) {
    PlantU32(kArgument, value);
    sched::AddCompletionCallback(kContext, kCallback, kArgument, at_end);
    // An entry that kept the address instead of the value would log "callback 57005".
    PlantU32(kArgument, 0xDEAD);  // the caller's variable changes afterwards
  }
  uint32_t Entries() const { return ReadU32(kContext + 20); }

  std::vector<std::string> calls_;
};

TEST_F(OnlineJobsCompletionTest, CallbacksRunInListOrderWithTheirValueAtAddTime) {
  AddCallback(1, true);
  AddCallback(2, true);
  AddCallback(3, true);
  AddCallback(4, false);  // at the front: before every entry already there
  EXPECT_EQ(Entries(), 4u);
  SetState(3);
  sched::RunCompletionCallbacks(kContext);
  EXPECT_EQ(calls_, (Names{"callback 4", "callback 1", "callback 2", "callback 3"}));
  // Running does not empty the list: a second end runs them again.
  calls_.clear();
  sched::RunCompletionCallbacks(kContext);
  EXPECT_EQ(calls_.size(), 4u);
}

TEST_F(OnlineJobsCompletionTest, ObjectEntriesByOutcome) {
  struct Case {
    const char* name;
    uint32_t state;
    bool only_on_success;
    Names calls;
  };
  // The outcome decides only whether the action runs. The delete comes in every case, and after
  // the action, which still needs the object.
  const Case cases[] = {
      {"success only, failed", 3, true, {"delete 5 flags 1"}},
      {"success only, succeeded", 2, true, {"action 5", "delete 5 flags 1"}},
      {"always, cancelled", 4, false, {"action 5", "delete 5 flags 1"}},
      {"always, failed", 3, false, {"action 5", "delete 5 flags 1"}},
  };
  for (const Case& c : cases) {
    tavo::online::collections::ContainerListClear(kContext + 16);
    calls_.clear();
    sched::AddCompletionObject(kContext, Object(5), c.only_on_success, true);
    SetState(c.state);
    sched::RunCompletionCallbacks(kContext);
    EXPECT_EQ(calls_, c.calls) << c.name;
    // The object is gone: a second run and the clean-up leave it alone.
    calls_.clear();
    sched::RunCompletionCallbacks(kContext);
    // The entry is still listed after its run, so this call has to remove it without deleting the
    // object again.
    sched::ClearCompletionCallbacks(kContext);
    EXPECT_TRUE(calls_.empty()) << c.name;
    EXPECT_EQ(Entries(), 0u);
  }
}

TEST_F(OnlineJobsCompletionTest, ClearDeletesObjectsThatNeverRan) {
  AddCallback(1, true);
  sched::AddCompletionObject(kContext, Object(6), false, true);
  sched::AddCompletionObject(kContext, Object(7), true, false);
  sched::ClearCompletionCallbacks(kContext);
  // Object 7 comes first because it was added at the front. The plain callback is dropped without
  // being called, and the success-only flag plays no part here.
  EXPECT_EQ(calls_, (Names{"delete 7 flags 1", "delete 6 flags 1"}));
  EXPECT_EQ(Entries(), 0u);
  sched::RunCompletionCallbacks(kContext);  // nothing left
  EXPECT_EQ(calls_.size(), 2u);
}

TEST_F(OnlineJobsCompletionTest, CreateDelegateHoldsTheTargetAndBindsTheCompletion) {
  const uint32_t job = MakeJob(0, "J", sched::kJobWaiting);
  const uint32_t delegate = sched::CreateDelegate(job, 0x1234);
  ASSERT_NE(delegate, 0u);
  // The delegate takes a reference on its target, raising the job's count from 1 to 2; deleting it
  // gives that reference back.
  EXPECT_EQ(Count(job), 2u);
  EXPECT_EQ(ReadU32(delegate), sched::DelegateTable());
  // The delegate's words in order: its table, the target job, the address of the function to call,
  // a zero, and the argument given to CreateDelegate.
  EXPECT_EQ(ReadU32(delegate + 4), job);
  EXPECT_EQ(ReadU32(delegate + 8), sched::kCompleteOperationFromRecordEntry.kAddress);
  EXPECT_EQ(ReadU32(delegate + 12), 0u);
  EXPECT_EQ(ReadU32(delegate + 16), 0x1234u);
  sched::DelegateDelete(delegate, 1);
  EXPECT_EQ(Count(job), 1u);
  EXPECT_EQ(State(job), sched::kJobWaiting);  // deleting does not complete it
}

TEST_F(OnlineJobsCompletionTest, CompletionMethodReadiesTheJobOnEveryOutcomeAfterEarlierEntries) {
  for (uint32_t state : {2u, 3u, 4u}) {
    // A run leaves its entries listed, so without this the callbacks of the previous state would
    // run again and spoil the expected names.
    tavo::online::collections::ContainerListClear(kContext + 16);
    calls_.clear();
    TakeLog();
    const uint32_t job = MakeJob(0, "J", sched::kJobWaiting);
    AddCallback(1, true);
    sched::AddCompletionMethod(job, kContext, 0);
    // Put at the front, this makes the order callback 2, callback 1, then the delegate, which
    // leaves no line in calls_ and shows only in the job's state, count and log.
    AddCallback(2, false);
    EXPECT_EQ(Count(job), 2u);  // the delegate keeps the job alive
    SetState(state);
    sched::RunCompletionCallbacks(kContext);
    EXPECT_EQ(State(job), sched::kJobReady) << state;
    EXPECT_EQ(Count(job), 1u) << state;  // the delegate is gone with its reference
    EXPECT_EQ(calls_, (Names{"callback 2", "callback 1"})) << state;
    EXPECT_EQ(TakeLog(), (Names{"release J"})) << state;
  }
}

TEST_F(OnlineJobsCompletionTest, CompletionOfAJobThatIsNoLongerWaitingLeavesItsState) {
  const uint32_t job = MakeJob(0, "J", sched::kJobWaiting);
  sched::AddCompletionMethod(job, kContext, 0);
  // The word at +28 is the job's state. Completion readies only a job that is still waiting, so
  // this one stays finished, yet the delegate's reference must still be dropped.
  PlantU32(job + 28, sched::kJobFinished);  // cancelled meanwhile
  SetState(4);
  sched::RunCompletionCallbacks(kContext);
  EXPECT_EQ(State(job), sched::kJobFinished);
  EXPECT_EQ(Count(job), 1u);
}

TEST_F(OnlineJobsCompletionTest, ReadiedJobMovesToTheRunQueueOnTheNextPromotion) {
  const uint32_t core = MakeCore();
  const uint32_t job = MakeJob(0, "J", sched::kJobWaiting);
  sched::AddCompletionMethod(job, kContext, 0);
  sched::ScheduleJob(core, job, false);
  SetState(2);
  // Completion changes the job's state but does not queue it; the promotion that follows moves it
  // from the list at 96 to the one at 80.
  sched::RunCompletionCallbacks(kContext);
  EXPECT_TRUE(sched::PromoteDueJobs(core));
  EXPECT_EQ(ListNames(80), (Names{"J"}));
  EXPECT_EQ(ListCount(96), 0u);
  EXPECT_EQ(TakeLog(), (Names{"release J"}));  // the delegate's; not polled
}

}  // namespace
