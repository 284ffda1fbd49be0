// The session-bound tasks' completion against a scripted session service: a failure with a session
// waits for one more run of the session sub-task and is re-evaluated when it has ended; a success
// gives the caller the holder's session (even a null one); the caller's result slot gets the final
// result either way; no session, or a sub-task that cannot start, reports at once; a caller gone
// gets nothing. The reply checks of both families (abort, a good reply refreshing the session, a
// failed request). The session holder's start and its owner-settle task.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_begun_calls.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/online_methods.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/request_tasks/session_retry.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

// Literal offsets of the two families' tasks (first / second): call id +88, out slot +96 / +92,
// retry context +104, request call +176 (its state +188), reply result +272, final result +284,
// holder +296, caller result slot +300, abort byte +304 / +320.
constexpr uint32_t kTaskState = 28, kTaskDelay = 32, kTaskStep = 68, kTaskDescriptor = 76,
                   kTaskCallId = 88, kRetry = 104, kRequest = 176, kReplyResult = 272,
                   kFinalResult = 284, kHolder = 296, kCallerResult = 300;
struct FamilyOffsets {
  uint32_t out_slot, abort, size;
};
constexpr FamilyOffsets kFirst{96, 304, 312}, kSecond{92, 320, 328};
// The holder: external start +0, argument +4, flag +8, own context +12, caller +84, session +88,
// first slot +92, retry slot +96, start slot +100 (104 bytes). The session record: first marker
// +8, sub-record +12, second marker +16; the handler's marker +8.
constexpr uint32_t kHolderFlag = 8, kHolderOwnCall = 12, kHolderCaller = 84, kHolderSession = 88,
                   kFirstSlot = 92, kRetrySlot = 96, kStartSlot = 100, kHolderSize = 104;
constexpr uint32_t kSessionFirstMarker = 8, kSessionSubRecord = 12, kHandlerMarker = 8;
// The owner-settle task: holder +88, call id +92, its context +96 (168 bytes).
constexpr uint32_t kSettleHolder = 88, kSettleCallId = 92;
constexpr uint32_t kWaitDelay = 1, kWaitDone = 2, kReady = 3, kFinished = 5;

constexpr vdk::own::Block kRun = on::MethodRun(54, on::MethodGroup::kText);
constexpr uint32_t Double(uint32_t n) { return kRun.Address(48 + n); }
enum : uint32_t { kNextFirst, kNextSecond, kSettleContinue, kSessionStart, kExternalStart };

constexpr uint32_t kPlace = 0x82770000;
constexpr uint32_t kSession = kPlace + 0x000;
constexpr uint32_t kSubRecord = kPlace + 0x040;
constexpr uint32_t kHandler = kPlace + 0x080;
constexpr uint32_t kOutSlot = kPlace + 0x0C0;
constexpr uint32_t kCallerResultSlot = kPlace + 0x100;
constexpr uint32_t kHolderAt = kPlace + 0x200;

struct Started {
  uint32_t holder, retry, session;
};

class OnlineSessionRetryTest : public OnlineBegunCallsTest {
 protected:
  void SetUp() override {
    OnlineBegunCallsTest::SetUp();
    for (uint32_t i = 0; i < kHolderSize; i += 4) PlantU32(kHolderAt + i, 0);
    conn::ConstructCallContext(kHolderAt + kHolderOwnCall);
    PlantU32(kSession + 4, 1);
    PlantU32(kSession + kSessionSubRecord, kSubRecord);
    PlantU32(kSubRecord + 4, 0x5B5B5B5B);
    PlantU32(kHandler + kHandlerMarker, 0x0C0FFEE0);
    PlantU32(kHolderAt + kHolderSession, kSession);
    PlantU32(kOutSlot, 0xA5A5A5A5);
    rc::SessionRetryServices services;
    services.start_subtask = [this](uint32_t holder, uint32_t retry, uint32_t session) {
      started_.push_back({holder, retry, session});
      if (!subtask_starts_) return false;
      return conn::BeginCall(retry);
    };
    services.session_handler = [](uint32_t) { return kHandler; };
    services.refresh_session = [this](uint32_t word, uint32_t session) {
      refreshed_.push_back({word, session});
    };
    services.first_next_step = Double(kNextFirst);
    services.second_next_step = Double(kNextSecond);
    rc::SetSessionRetryServices(services);
    RegisterDouble<void(uint32_t)>(Double(kNextFirst), [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(Double(kNextSecond), [](uint32_t) {});
  }
  void TearDown() override {
    rc::SetSessionRetryServices({});
    rc::SetOwnerSettleSteps({});
    for (const uint32_t task : tasks_) {
      FailIfInProgress(task + kRetry);
      conn::DestroyCallContext(task + kRetry);
      on::client_proxies::DestroyClientCall(task + kRequest);
      on::core_runtime::FrameworkDelete(task);
    }
    for (const uint32_t slot : {kFirstSlot, kRetrySlot, kStartSlot}) {
      const uint32_t task = ReadU32(kHolderAt + slot);
      if (task == 0 || slot != kStartSlot) continue;
      on::shared_objects::CancelJob(core_, task);
      vdk::guest::CallMethod<void(uint32_t)>(2, task);
    }
    FailIfInProgress(kHolderAt + kHolderOwnCall);
    conn::DestroyCallContext(kHolderAt + kHolderOwnCall);
    for (const uint32_t call : calls_) FailIfInProgress(call);
    OnlineBegunCallsTest::TearDown();
  }

  uint32_t Begun() {
    const uint32_t call = BegunCall();
    calls_.push_back(call);
    return call;
  }
  // A task of the family serving `caller`, its request call Idle, its results the default failure.
  uint32_t Task(const FamilyOffsets& family, uint32_t caller) {
    const uint32_t task =
        on::core_runtime::FrameworkNew(family.size, on::core_runtime::kNoSourceFile, 0);
    for (uint32_t i = 0; i < family.size; i += 4) PlantU32(task + i, 0);
    on::core_runtime::TimedOperationInit(task, 0);
    PlantU32(task + kTaskCallId, ReadU32(caller + kCallId));
    PlantU32(task + family.out_slot, kOutSlot);
    conn::ConstructCallContext(task + kRetry);
    on::client_proxies::ConstructClientCall(task + kRequest, 0);
    PlantU32(task + kHolder, kHolderAt);
    PlantU32(task + kCallerResult, kCallerResultSlot);
    tasks_.push_back(task);
    return task;
  }
  uint32_t Result(uint32_t code) {
    const uint32_t at = kPlace + 0x180;
    PlantU32(at, code);
    PlantU32(at + 4, 0);
    PlantU32(at + 8, 27);
    return at;
  }
  void EndRetry(uint32_t task) {
    PlantResult(0x00010001);
    conn::MarkCallSucceeded(task + kRetry, kResult);
  }

  std::vector<uint32_t> tasks_;
  std::vector<uint32_t> calls_;
  std::vector<Started> started_;
  std::vector<std::pair<uint32_t, uint32_t>> refreshed_;
  bool subtask_starts_ = true;
};

TEST_F(OnlineSessionRetryTest, AFailureWithASessionWaitsForTheSubtaskAndIsReportedWhenItCannotRunAgain) {
  const uint32_t caller = Begun();
  const uint32_t task = Task(kFirst, caller);
  rc::CompleteWithSessionRetry(task, Result(0x80010004));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].holder, kHolderAt);
  EXPECT_EQ(started_[0].retry, task + kRetry);
  EXPECT_EQ(started_[0].session, kSession);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(task + kTaskState), kWaitDone);
  EXPECT_EQ(ReadU32(task + kTaskStep), rc::kRetryMethodFirstFamilyEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kTaskDescriptor), 0x54070006u);
  EXPECT_EQ(ReadU32(task + kFinalResult), 0x80010004u);
  // The sub-task ends: the task is ready and its retry method runs; this time no sub-task starts.
  EndRetry(task);
  EXPECT_EQ(ReadU32(task + kTaskState), kReady);
  subtask_starts_ = false;
  rc::RunRequestTaskStep(task);
  EXPECT_EQ(started_.size(), 2u);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(kCallerResultSlot), 0x80010004u);
  EXPECT_EQ(ReadU32(kOutSlot), 0xA5A5A5A5u);  // a failure gives no session
}

TEST_F(OnlineSessionRetryTest, ASuccessGivesTheHoldersSessionEvenANullOneAndTheResultSlotTheResult) {
  const uint32_t caller = Begun();
  rc::CompleteWithSessionRetry(Task(kFirst, caller), Result(0x00010001));
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(kOutSlot), kSession);
  EXPECT_EQ(ReadU32(kSession + 4), 1u);  // no reference added
  EXPECT_EQ(ReadU32(kCallerResultSlot), 0x00010001u);
  // The second family, its out slot one word earlier, a holder without a session.
  PlantU32(kHolderAt + kHolderSession, 0);
  PlantU32(kOutSlot, 0xA5A5A5A5);
  const uint32_t second = Begun();
  rc::CompleteWithSessionRetryB(Task(kSecond, second), Result(0x00010001));
  EXPECT_EQ(ReadU32(second + kState), kSucceeded);
  EXPECT_EQ(ReadU32(kOutSlot), 0u);
}

TEST_F(OnlineSessionRetryTest, WithoutASessionOrASubtaskThatStartsTheFailureIsReportedAtOnce) {
  // A sub-task still running: the starter refuses.
  subtask_starts_ = false;
  const uint32_t a = Begun();
  rc::CompleteWithSessionRetryB(Task(kSecond, a), Result(0x80030065));
  EXPECT_EQ(started_.size(), 1u);
  EXPECT_EQ(ReadU32(a + kState), kFailed);
  EXPECT_EQ(ReadU32(a + kResultCode), 0x80030065u);
  // No session: the starter is not asked.
  PlantU32(kHolderAt + kHolderSession, 0);
  const uint32_t b = Begun();
  const uint32_t task = Task(kFirst, b);
  rc::CompleteWithSessionRetry(task, Result(0x80010001));
  EXPECT_EQ(started_.size(), 1u);
  EXPECT_EQ(ReadU32(b + kState), kFailed);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  // No starter installed at all.
  rc::SetSessionRetryServices({});
  PlantU32(kHolderAt + kHolderSession, kSession);
  const uint32_t c = Begun();
  rc::CompleteWithSessionRetry(Task(kFirst, c), Result(0x80010001));
  EXPECT_EQ(ReadU32(c + kState), kFailed);
}

TEST_F(OnlineSessionRetryTest, ACallerGoneGetsNothingAndTheTaskStillFinishes) {
  const uint32_t caller = Begun();
  const uint32_t task = Task(kFirst, caller);
  PlantResult(0x00010001);
  conn::MarkCallSucceeded(caller, kResult);  // ended elsewhere: its id is no longer registered
  PlantU32(kCallerResultSlot, 0x77777777);
  rc::CompleteWithSessionRetry(task, Result(0x00010001));
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(kOutSlot), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kCallerResultSlot), 0x77777777u);
}

TEST_F(OnlineSessionRetryTest, TheReplyChecksAbortRefreshAndMoveOnOrReportTheReplysResult) {
  // An aborted task (either family) reports 0x80010004 once its retry cannot run.
  subtask_starts_ = false;
  for (const FamilyOffsets* family : {&kFirst, &kSecond}) {
    const uint32_t caller = Begun();
    const uint32_t task = Task(*family, caller);
    PlantU8(task + family->abort, 1);
    vdk::guest::Call<void(uint32_t)>(family == &kFirst ? rc::kCheckSessionReplyStepEntry.kAddress
                                                       : rc::kCheckSessionReplyStepBEntry.kAddress,
                                     task);
    EXPECT_EQ(ReadU32(caller + kState), kFailed);
    EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010004u);
  }
  // A good reply: the handler's marker into the session's first marker, the refresh given the
  // sub-record's second word and the session, the family's next step armed.
  const uint32_t caller = Begun();
  const uint32_t task = Task(kSecond, caller);
  PlantU32(task + kRequest + kState, kSucceeded);
  PlantU32(task + kReplyResult, 0x00010001);
  rc::CheckSessionReplyStepB(task);
  EXPECT_EQ(ReadU32(kSession + kSessionFirstMarker), 0x0C0FFEE0u);
  ASSERT_EQ(refreshed_.size(), 1u);
  EXPECT_EQ(refreshed_[0], std::make_pair(0x5B5B5B5Bu, kSession));
  EXPECT_EQ(ReadU32(task + kTaskStep), Double(kNextSecond));
  EXPECT_EQ(ReadU32(task + kTaskState), kReady);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  // A request call that failed: the reply's result reported.
  const uint32_t other = Begun();
  const uint32_t failed = Task(kFirst, other);
  PlantU32(failed + kRequest + kState, kFailed);
  PlantU32(failed + kReplyResult, 0x8003006A);
  rc::CheckSessionReplyStep(failed);
  EXPECT_EQ(ReadU32(other + kState), kFailed);
  EXPECT_EQ(ReadU32(other + kResultCode), 0x8003006Au);
  EXPECT_EQ(refreshed_.size(), 1u);
}

// --- The holder's start and the owner-settle task --------------------------------------------

TEST_F(OnlineSessionRetryTest, ASessionCallStartsOneOwnerSettleTaskThatMovesOnWhenNothingRuns) {
  rc::OwnerSettleSteps steps;
  steps.session_start = Double(kSessionStart);
  rc::SetOwnerSettleSteps(steps);
  RegisterDouble<void(uint32_t)>(Double(kSessionStart), [](uint32_t) {});
  const uint32_t caller = NewContext();
  calls_.push_back(caller);
  ASSERT_TRUE(rc::BeginSessionCall(kHolderAt, caller));
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(kHolderAt + kHolderCaller), caller);
  const uint32_t settle = ReadU32(kHolderAt + kStartSlot);
  ASSERT_NE(settle, 0u);
  EXPECT_EQ(ReadU32(settle + kSettleHolder), kHolderAt);
  EXPECT_EQ(ReadU32(settle + kSettleCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(settle + 4), 2u);  // the holder's and the scheduler's
  EXPECT_EQ(ReadU32(settle + kTaskStep), rc::kOwnerSettleStepEntry.kAddress);
  // While it has not finished a second start is refused; an already begun caller too.
  EXPECT_FALSE(rc::StartOwnerSettleTask(kHolderAt));
  EXPECT_FALSE(rc::BeginSessionCall(kHolderAt, caller));
  // Nothing runs in the holder's slots: the session-start step is armed.
  rc::RunRequestTaskStep(settle);
  EXPECT_EQ(ReadU32(settle + kTaskStep), Double(kSessionStart));
  EXPECT_EQ(ReadU32(settle + kTaskDescriptor), 0x5407000Fu);
}

TEST_F(OnlineSessionRetryTest, TheSettleStopsTheFirstSlotsTaskAndPollsWhileTheRetrySlotRuns) {
  std::vector<uint32_t> stopped;
  rc::OwnerSettleSteps steps;
  steps.settle_continue = Double(kSettleContinue);
  steps.session_start = Double(kSessionStart);
  steps.stop_task = [&](uint32_t task) { stopped.push_back(task); };
  rc::SetOwnerSettleSteps(steps);
  const uint32_t caller = NewContext();
  calls_.push_back(caller);
  ASSERT_TRUE(rc::BeginSessionCall(kHolderAt, caller));
  const uint32_t settle = ReadU32(kHolderAt + kStartSlot);
  // Jobs in the first and retry slots: planted operations that have not finished (state 2).
  const uint32_t first = kPlace + 0x400, retry = kPlace + 0x500;
  for (uint32_t i = 0; i < 88; i += 4) PlantU32(first + i, 0), PlantU32(retry + i, 0);
  PlantU32(first + kTaskState, kWaitDone);
  PlantU32(retry + kTaskState, kWaitDone);
  PlantU32(kHolderAt + kFirstSlot, first);
  PlantU32(kHolderAt + kRetrySlot, retry);
  rc::RunRequestTaskStep(settle);
  EXPECT_EQ(stopped, (std::vector<uint32_t>{first}));
  EXPECT_EQ(ReadU32(settle + kTaskStep), Double(kSettleContinue));
  // The first task finished, the retry slot's still runs: the step polls every 100 ms.
  PlantU32(first + kTaskState, kFinished);
  rc::ArmNextRequestStep(settle, rc::kOwnerSettleStepEntry.kAddress, 0x54070008);
  for (int pass = 0; pass < 3; ++pass) {
    rc::RunRequestTaskStep(settle);
    EXPECT_EQ(ReadU32(settle + kTaskState), kWaitDelay);
    EXPECT_EQ(ReadU32(settle + kTaskDelay), 100u);
    EXPECT_EQ(ReadU32(settle + kTaskStep), rc::kOwnerSettleStepEntry.kAddress);
  }
  PlantU32(kHolderAt + kFirstSlot, 0);
  PlantU32(kHolderAt + kRetrySlot, 0);
}

TEST_F(OnlineSessionRetryTest, WithTheExternalStartFlagTheSettleWaitsForTheExternalStartToEnd) {
  std::vector<std::pair<uint32_t, uint32_t>> external;
  RegisterDouble<void(uint32_t, uint32_t)>(Double(kExternalStart), [&](uint32_t call, uint32_t arg) {
    external.push_back({call, arg});
    conn::BeginCall(call);
  });
  PlantU32(kHolderAt + 0, Double(kExternalStart));
  PlantU32(kHolderAt + 4, 0x4242);
  PlantU8(kHolderAt + kHolderFlag, 1);
  const uint32_t caller = NewContext();
  calls_.push_back(caller);
  ASSERT_TRUE(rc::BeginSessionCall(kHolderAt, caller));
  ASSERT_EQ(external.size(), 1u);
  EXPECT_EQ(external[0], std::make_pair(kHolderAt + kHolderOwnCall, 0x4242u));
  EXPECT_EQ(ReadU32(kHolderAt + kStartSlot), 0u);
  // The external start ends: the owner-settle task is made.
  PlantResult(0x00010001);
  conn::MarkCallSucceeded(kHolderAt + kHolderOwnCall, kResult);
  EXPECT_NE(ReadU32(kHolderAt + kStartSlot), 0u);
}

}  // namespace

namespace {

TEST_F(OnlineSessionRetryTest, ASessionThatStaysInPlaceIsRetriedABoundedNumberOfTimes) {
  const uint32_t caller = Begun();
  const uint32_t task = Task(kFirst, caller);
  rc::CompleteWithSessionRetry(task, Result(0x80010001));
  // Each sub-task run ends and leaves the session: the retry method asks again, up to the bound.
  for (uint32_t run = 1; run <= rc::kMostSessionRetries && ReadU32(task + kTaskState) != kFinished;
       ++run) {
    EndRetry(task);
    rc::RunRequestTaskStep(task);
  }
  EXPECT_EQ(started_.size(), rc::kMostSessionRetries);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010001u);
}

TEST_F(OnlineSessionRetryTest, ANewSettleTaskGivesBackTheHoldersReferenceOnAFinishedOne) {
  rc::OwnerSettleSteps steps;
  steps.session_start = Double(kSessionStart);
  rc::SetOwnerSettleSteps(steps);
  RegisterDouble<void(uint32_t)>(Double(kSessionStart), [](uint32_t) {});
  ASSERT_TRUE(rc::StartOwnerSettleTask(kHolderAt));
  const uint32_t old = ReadU32(kHolderAt + kStartSlot);
  ASSERT_NE(old, 0u);
  // Out of the scheduler and finished; this test keeps a reference of its own besides the
  // holder's.
  ASSERT_TRUE(on::shared_objects::CancelJob(core_, old));
  vdk::guest::CallMethod<void(uint32_t)>(1, old);
  ASSERT_EQ(ReadU32(old + 4), 2u);
  PlantU32(old + kTaskState, kFinished);
  ASSERT_TRUE(rc::StartOwnerSettleTask(kHolderAt));
  EXPECT_NE(ReadU32(kHolderAt + kStartSlot), old);
  EXPECT_EQ(ReadU32(old + 4), 1u);  // the holder's reference given back
  vdk::guest::CallMethod<void(uint32_t)>(2, old);
}

TEST_F(OnlineSessionRetryTest, TheRetryCountLeavesTheFirstFamilysOwnerWordAlone) {
  // The word after the call id is a request task's owner: an owner there is neither changed nor
  // taken for a count that would stop the retry.
  const uint32_t caller = Begun();
  const uint32_t task = Task(kFirst, caller);
  PlantU32(task + 92, 0x82ABCDE0);
  rc::CompleteWithSessionRetry(task, Result(0x80010001));
  EXPECT_EQ(started_.size(), 1u);
  EXPECT_EQ(ReadU32(task + kTaskState), kWaitDone);
  EXPECT_EQ(ReadU32(task + 92), 0x82ABCDE0u);
  for (uint32_t run = 1; run <= rc::kMostSessionRetries && ReadU32(task + kTaskState) != kFinished;
       ++run) {
    EndRetry(task);
    rc::RunRequestTaskStep(task);
  }
  EXPECT_EQ(started_.size(), rc::kMostSessionRetries);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(task + 92), 0x82ABCDE0u);
}

}  // namespace
