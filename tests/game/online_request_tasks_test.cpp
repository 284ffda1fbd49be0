// Request tasks: the issue functions (a caller begun, one task made with its call id and the
// arguments in the documented order and scheduled; a caller already in progress refused with
// nothing made; no task or no block: the caller Failed 0x8001000D and false; the connect task's
// root check and its description record), and the ends of a task and its call (the task finished
// before the caller changes, a caller gone left alone, the default results, the abort step), the
// call answered on the spot and the calls of a lost connection.
#include <algorithm>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_begun_calls.h"
#include "game/online_refused_blocks.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/online_methods.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_task_completion.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

// Literal offsets of a request task: state +28, completion callback +16 and its argument +20,
// the armed step record {step +68, offset +72, descriptor +76}, call id +88, owner +92.
constexpr uint32_t kTaskCallback = 16, kTaskCallbackArgument = 20, kTaskState = 28,
                   kTaskStep = 68, kTaskDescriptor = 76, kTaskCallId = 88, kTaskOwner = 92,
                   kTaskSize = 96;
constexpr uint32_t kFinished = 5;
constexpr uint32_t kCancelled = 4;
constexpr uint32_t kNotStartedCode = 0x8001000D;
constexpr uint32_t kCachedFetchTaskSize = 240;
// The core's ready list count.
constexpr uint32_t kReadyCount = 92;

constexpr vdk::own::Block kRun = on::MethodRun(54, on::MethodGroup::kText);
constexpr uint32_t Double(uint32_t n) { return kRun.Address(48 + n); }
enum : uint32_t { kAllocHook, kReleaseHook, kStep, kOwnerSlot1, kTaskEnded };

constexpr uint32_t kPlace = 0x82760000;    // records the cases plant
constexpr uint32_t kOwnerTable = 0x82761000;

class OnlineRequestTasksTest : public RefusedBlocks<OnlineBegunCallsTest> {
 protected:
  void TearDown() override {
    rc::SetArgumentTaskMaker({});
    rc::SetParameterTaskMaker({});
    rc::SetConnectTaskMaker({});
    for (const uint32_t task : tasks_) {
      if (!on::shared_objects::CancelJob(core_, task))
        vdk::guest::CallMethod<void(uint32_t)>(2, task);
    }
    for (const uint32_t call : calls_) {
      FailIfInProgress(call);
      conn::DestroyCallContext(call);
      on::core_runtime::FrameworkRelease(call, on::core_runtime::AllocationCategory::kObject);
    }
    RefusedBlocks::TearDown();
  }

  uint32_t Context() {
    const uint32_t call = NewContext();
    calls_.push_back(call);
    return call;
  }
  uint32_t Begun() {
    const uint32_t call = BegunCall();
    calls_.push_back(call);
    return call;
  }

  // A request task of the plain timed-operation class with `call_id`, a double armed as its step;
  // one reference (the maker's, handed to the scheduler).
  uint32_t MakeTask(uint32_t call_id, uint32_t owner = 0) {
    const uint32_t task = on::core_runtime::FrameworkNew(kTaskSize, on::core_runtime::kNoSourceFile, 0);
    EXPECT_NE(task, 0u);
    on::core_runtime::TimedOperationInit(task, 0);
    PlantU32(task + kTaskCallId, call_id);
    PlantU32(task + kTaskOwner, owner);
    rc::ArmRequestStep(task, Double(kStep), 0x54070030);
    tasks_.push_back(task);
    return task;
  }
  uint32_t ReadyCount() const { return ReadU32(core_ + kReadyCount); }

  // Counts the framework's blocks of `size` made from now on.
  void CountBlocksOf(uint32_t size) {
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kAllocHook),
        [this, size](uint32_t total, uint32_t requested, uint32_t, uint32_t, uint32_t) {
          if (requested == size) ++counted_;
          return vdk::crt::Malloc(total);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        Double(kReleaseHook), [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
    on::core_runtime::SetFrameworkAllocHook(Double(kAllocHook));
    on::core_runtime::SetFrameworkReleaseHook(Double(kReleaseHook));
  }

  std::vector<uint32_t> tasks_;
  std::vector<uint32_t> calls_;
  uint32_t counted_ = 0;
};

TEST_F(OnlineRequestTasksTest, AnIssueBeginsTheCallerAndSchedulesOneTaskWithItsCallIdAndArguments) {
  std::vector<uint32_t> got;
  uint32_t made = 0;
  rc::SetArgumentTaskMaker([&](uint32_t call_id, uint32_t service, const uint32_t (&words)[10]) {
    got.assign({call_id, service});
    got.insert(got.end(), words, words + 10);
    return made = MakeTask(call_id);
  });
  const uint32_t caller = Context();
  const uint32_t before = ReadyCount();
  ASSERT_TRUE(rc::IssueTaskWithArguments(0x12340000, caller, 1, 2, 3, 4, 5));
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  const uint32_t id = ReadU32(caller + kCallId);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(got, (std::vector<uint32_t>{id, 0x12340000, 2, 3, 4, 5, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ReadU32(made + kTaskCallId), id);
  EXPECT_EQ(ReadyCount(), before + 1);
  // Issuing again with the same context while the first runs: refused, one task only.
  got.clear();
  EXPECT_FALSE(rc::IssueTaskWithArguments(0x12340000, caller, 1, 2, 3, 4, 5));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(ReadyCount(), before + 1);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
}

TEST_F(OnlineRequestTasksTest, ACallerAlreadyInProgressIsRefusedByEveryIssueAndNothingIsMade) {
  uint32_t asked = 0;
  rc::SetArgumentTaskMaker([&](uint32_t, uint32_t, const uint32_t (&)[10]) { return ++asked, 0u; });
  rc::SetParameterTaskMaker([&](uint32_t, uint32_t, uint32_t) { return ++asked, 0u; });
  rc::SetConnectTaskMaker([&](uint32_t, const uint32_t (&)[12]) { return ++asked, 0u; });
  const uint32_t caller = Begun();
  const uint32_t id = ReadU32(caller + kCallId);
  CountBlocksOf(kCachedFetchTaskSize);
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  PlantU32(kPlace, 0);
  EXPECT_FALSE(rc::IssueCachedObjectFetch(kPlace + 0x100, caller, 1, 2, kPlace));
  EXPECT_FALSE(rc::IssueTaskWithArguments(0, caller, 1, 2, 3, 4, 5));
  EXPECT_FALSE(rc::IssueTaskWithParameterRecord(0, caller, six));
  EXPECT_FALSE(rc::IssueConnectTask(caller, nine));
  EXPECT_EQ(asked, 0u);
  EXPECT_EQ(counted_, 0u);
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(caller + kCallId), id);
  EXPECT_TRUE(ended_.empty());
}

TEST_F(OnlineRequestTasksTest, ABegunCallerThatGetsNoTaskEndsFailedWithNotStartedAndTheAnswerIsFalse) {
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const uint32_t before = ReadyCount();
  // No makers installed (the default connect maker taken out).
  rc::SetConnectTaskMaker({});
  const uint32_t a = Context(), b = Context(), c = Context();
  EXPECT_FALSE(rc::IssueTaskWithArguments(0, a, 1, 2, 3, 4, 5));
  EXPECT_FALSE(rc::IssueTaskWithParameterRecord(0, b, six));
  EXPECT_FALSE(rc::IssueConnectTask(c, nine));
  for (const uint32_t call : {a, b, c}) {
    EXPECT_EQ(ReadU32(call + kState), kFailed);
    EXPECT_EQ(ReadU32(call + kResultCode), kNotStartedCode);
  }
  // A maker that answers no task, and a generic issue whose maker gives none.
  rc::SetParameterTaskMaker([](uint32_t, uint32_t, uint32_t) { return 0u; });
  const uint32_t d = Context();
  EXPECT_FALSE(rc::IssueTaskWithParameterRecord(0, d, six));
  EXPECT_EQ(ReadU32(d + kResultCode), kNotStartedCode);
  const uint32_t e = Context();
  EXPECT_FALSE(rc::IssueRequestTask(e, [](uint32_t) { return 0u; }));
  EXPECT_EQ(ReadU32(e + kState), kFailed);
  EXPECT_EQ(ReadyCount(), before);
}

TEST_F(OnlineRequestTasksTest, ACachedObjectFetchWhoseTaskGetsNoBlockFailsItsCallerWithNotStarted) {
  RefuseBlocksOf(kCachedFetchTaskSize, Double(kAllocHook), Double(kReleaseHook));
  // An owner: class, count 1, an empty cache, no proxy.
  const uint32_t owner = kPlace + 0x100;
  for (uint32_t i = 0; i < 20; i += 4) PlantU32(owner + i, 0);
  PlantU32(kPlace, 0x5A5A5A5A);
  const uint32_t caller = Context();
  EXPECT_FALSE(rc::IssueCachedObjectFetch(owner, caller, 7, 9, kPlace));
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
  // The slot is written only by a task that was made.
  EXPECT_EQ(ReadU32(kPlace), 0x5A5A5A5Au);
}

TEST_F(OnlineRequestTasksTest, AParameterRecordThatGetsNoBlockFailsTheCallerAndAsksNoMaker) {
  uint32_t asked = 0;
  rc::SetParameterTaskMaker([&](uint32_t, uint32_t, uint32_t) { return ++asked, 0u; });
  RefuseBlocksOf(24, Double(kAllocHook), Double(kReleaseHook));
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t caller = Context();
  EXPECT_FALSE(rc::IssueTaskWithParameterRecord(0, caller, six));
  EXPECT_EQ(asked, 0u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
}

TEST_F(OnlineRequestTasksTest, NullOrUnmappedObjectsAreRefusedWithoutTouchingGuestMemory) {
  // A fetch for no owner: the caller begun, then Failed with 0x8001000D; nothing else written.
  const uint32_t caller = Context();
  PlantU32(kPlace, 0x5A5A5A5A);
  EXPECT_FALSE(rc::IssueCachedObjectFetch(0, caller, 1, 2, kPlace));
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
  EXPECT_EQ(ReadU32(kPlace), 0x5A5A5A5Au);
  // No caller, or one outside guest memory: refused before anything.
  EXPECT_FALSE(rc::IssueRequestTask(0, [](uint32_t) { return 0u; }));
  EXPECT_FALSE(rc::IssueRequestTask(0x00000010, [](uint32_t) { return 0u; }));
  EXPECT_FALSE(rc::IssueConnectTaskFromRecord(0, Context()));
  EXPECT_FALSE(rc::BeginSessionCall(0, Context()));
  EXPECT_FALSE(rc::StartOwnerSettleTask(0));
  EXPECT_FALSE(rc::StartCallAndSucceed(0, 0x00000010));
}

TEST_F(OnlineRequestTasksTest, TheTaskIsMadeUnderTheMasterLockUnlessLockingIsSwitchedOff) {
  std::vector<bool> held;
  const auto maker = [&](uint32_t call_id) {
    held.push_back(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
    return MakeTask(call_id);
  };
  ASSERT_TRUE(rc::IssueRequestTask(Context(), maker));
  on::core_runtime::DisableFrameworkLocking();
  const bool issued = rc::IssueRequestTask(Context(), maker);
  on::core_runtime::EnableFrameworkLocking();
  EXPECT_TRUE(issued);
  EXPECT_EQ(held, (std::vector<bool>{true, false}));
}

TEST_F(OnlineRequestTasksTest, TheParameterTaskGetsTheSixWordsPackedInARecordOfItsOwn) {
  std::vector<uint32_t> words;
  uint32_t service = 0, record = 0;
  rc::SetParameterTaskMaker([&](uint32_t call_id, uint32_t s, uint32_t r) {
    service = s;
    record = r;
    for (uint32_t i = 0; i < 6; ++i) words.push_back(ReadU32(r + 4 * i));
    on::core_runtime::FrameworkDelete(r);  // the task owns it; this one gives it back at once
    return MakeTask(call_id);
  });
  const uint32_t six[6] = {11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(rc::IssueTaskWithParameterRecord(0x43210000, Context(), six));
  EXPECT_EQ(service, 0x43210000u);
  EXPECT_NE(record, 0u);
  EXPECT_EQ(words, (std::vector<uint32_t>{11, 12, 13, 14, 15, 16}));
}

TEST_F(OnlineRequestTasksTest, TheConnectTaskGetsItsWordsWithTheConstantThreeAndIsRefusedWithoutALiveRoot) {
  std::vector<uint32_t> got;
  rc::SetConnectTaskMaker([&](uint32_t call_id, const uint32_t (&words)[12]) {
    got.assign(words, words + 12);
    return MakeTask(call_id);
  });
  const uint32_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(rc::IssueConnectTask(Context(), nine));
  EXPECT_EQ(got, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 3, 0, 0, 8, 9}));
  // A root whose count is 0 is not live: refused before the caller is begun.
  got.clear();
  PlantU32(kRoot + 4, 0);
  const uint32_t caller = Context();
  EXPECT_FALSE(rc::IssueConnectTask(caller, nine));
  PlantU32(kRoot + 4, 1);
  EXPECT_EQ(ReadU32(caller + kState), 0u);
  EXPECT_TRUE(got.empty());
}

TEST_F(OnlineRequestTasksTest, TheConnectDescriptionIsFedWithCopiesOfItsStringsAndItsFieldsAddresses) {
  // The record: first string +0, address +4, u16 +8, second string +12, F1 +16, F2 +20, W1..W3
  // +24, +28, +32.
  const uint32_t record = kPlace + 0x200;
  PlantString(kPlace + 0x300, "first");
  PlantString(kPlace + 0x340, "second");
  PlantU32(record + 0, kPlace + 0x300);
  PlantU32(record + 4, 0xA0A0A0A0);
  PlantU16(record + 8, 0x1234);
  PlantU32(record + 12, kPlace + 0x340);
  PlantU32(record + 16, 0xF1);
  PlantU32(record + 20, 0xF2);
  PlantU32(record + 24, 0x01);
  PlantU32(record + 28, 0x02);
  PlantU32(record + 32, 0x03);
  std::vector<uint32_t> got;
  std::string first, second;
  rc::SetConnectTaskMaker([&](uint32_t call_id, const uint32_t (&words)[12]) {
    got.assign(words, words + 12);
    second = ReadString(words[0]);
    first = ReadString(words[4]);
    return MakeTask(call_id);
  });
  ASSERT_TRUE(rc::IssueConnectTaskFromRecord(record, Context()));
  ASSERT_EQ(got.size(), 12u);
  EXPECT_NE(got[0], kPlace + 0x340);  // a copy
  EXPECT_EQ(second, "second");
  EXPECT_EQ(got[1], record + 4);
  EXPECT_EQ(got[2], 0x1234u);
  EXPECT_EQ(got[3], record + 16);
  EXPECT_NE(got[4], kPlace + 0x300);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(got[5], 0x01u);
  EXPECT_EQ(got[6], record + 20);
  EXPECT_EQ(got[7], 3u);
  EXPECT_EQ(got[10], 0x02u);
  EXPECT_EQ(got[11], 0x03u);
}

// --- Ends of tasks and calls -------------------------------------------------------------------

TEST_F(OnlineRequestTasksTest, CompleteRequestCallFinishesTheTaskFirstThenStoresTheResultInTheCaller) {
  const uint32_t caller = Begun();
  const uint32_t task = MakeTask(ReadU32(caller + kCallId));
  // The task's completion callback sees its caller still InProgress.
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t, uint32_t)>(Double(kTaskEnded), [&](uint32_t, uint32_t) {
    seen.push_back(ReadU32(caller + kState));
  });
  PlantU32(task + kTaskCallback, Double(kTaskEnded));
  PlantResult(kNotStartedCode);
  const uint32_t result = kPlace + 0x400;
  PlantU32(result, kNotStartedCode);
  PlantU32(result + 4, 0);
  PlantU32(result + 8, 27);
  rc::CompleteRequestCall(task, kFailed, result);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kInProgress}));
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
  // An id never registered: only the task is finished.
  const uint32_t other = MakeTask(0x77777777);
  rc::CompleteRequestCallB(other, kSucceeded, result);
  EXPECT_EQ(ReadU32(other + kTaskState), kFinished);
}

TEST_F(OnlineRequestTasksTest, TheDefaultCompletionsGiveTheDefaultSuccessAndFailure) {
  const uint32_t good = Begun(), bad = Begun(), other = Begun();
  rc::CompleteRequestCallDefault(MakeTask(ReadU32(good + kCallId)), kSucceeded);
  rc::CompleteRequestCallDefault(MakeTask(ReadU32(bad + kCallId)), kFailed);
  EXPECT_EQ(ReadU32(good + kState), kSucceeded);
  EXPECT_EQ(ReadU32(good + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(bad + kState), kFailed);
  EXPECT_EQ(ReadU32(bad + kResultCode), 0x80010001u);
  // A state other than 2 and 3 only finishes the task.
  const uint32_t task = MakeTask(ReadU32(other + kCallId));
  rc::CompleteRequestCallDefault(task, kCancelled);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(other + kState), kInProgress);
}

TEST_F(OnlineRequestTasksTest, TheAbortStepTellsTheOwnerFinishesTheTaskAndLeavesAnEndedCallerAlone) {
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(Double(kOwnerSlot1), [&](uint32_t owner) { told.push_back(owner); });
  PlantU32(kOwnerTable + 4, Double(kOwnerSlot1));
  const uint32_t owner = kPlace + 0x500;
  PlantU32(owner, kOwnerTable);
  // A caller that already succeeded stays Succeeded.
  const uint32_t caller = Begun();
  const uint32_t task = MakeTask(ReadU32(caller + kCallId), owner);
  PlantResult(0x00010001);
  conn::MarkCallSucceeded(caller, kResult);
  rc::AbortRequestCall(task);
  EXPECT_EQ(told, (std::vector<uint32_t>{owner}));
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  // A pending caller ends Failed with the default failure; an owner of 0 is not called.
  const uint32_t pending = Begun();
  const uint32_t second = MakeTask(ReadU32(pending + kCallId), 0);
  vdk::guest::Call<void(uint32_t)>(rc::kAbortRequestCallEntry.kAddress, second);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(ReadU32(pending + kState), kFailed);
  EXPECT_EQ(ReadU32(pending + kResultCode), 0x80010001u);
}

TEST_F(OnlineRequestTasksTest, ACallAnsweredOnTheSpotSucceedsEachTimeButNotWhileInProgress) {
  const uint32_t call = Context();
  EXPECT_TRUE(rc::StartCallAndSucceed(0, call));
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
  EXPECT_TRUE(rc::StartCallAndSucceed(0, call));
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  const uint32_t running = Begun();
  const uint32_t id = ReadU32(running + kCallId);
  EXPECT_FALSE(rc::StartCallAndSucceed(0, running));
  EXPECT_EQ(ReadU32(running + kState), kInProgress);
  EXPECT_EQ(ReadU32(running + kCallId), id);
  EXPECT_FALSE(rc::StartCallAndSucceed(0, 0));
}

TEST_F(OnlineRequestTasksTest, ALostConnectionFailsItsCallsAndThoseOfItsPeerKeyOnly) {
  // A transport connection (512 bytes, its second registration word at +96).
  const uint32_t connection =
      on::core_runtime::FrameworkNew(512, on::core_runtime::kNoSourceFile, 0);
  for (uint32_t i = 0; i < 512; i += 4) PlantU32(connection + i, 0);
  const uint32_t sent = Begun(), keyed = Begun(), elsewhere = Begun();
  PlantU32(sent + kConnection, connection);
  PlantU32(keyed + kConnection, 0x82FF0000);
  PlantU32(keyed + kConnectionWord, 0x99);
  PlantU32(elsewhere + kConnection, 0x82FF0000);
  // Peer key 0: only the calls sent on the connection itself.
  rc::FailCallsOfConnection(0, connection);
  EXPECT_EQ(ReadU32(sent + kState), kFailed);
  EXPECT_EQ(ReadU32(sent + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(keyed + kState), kInProgress);
  // With its peer key 0x99 the call recorded with that key fails too.
  PlantU32(connection + 96, 0x99);
  rc::FailCallsOfConnectionB(0, connection);
  EXPECT_EQ(ReadU32(keyed + kState), kFailed);
  EXPECT_EQ(ReadU32(keyed + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(elsewhere + kState), kInProgress);
  rc::FailCallsOfConnection(0, 0);
  on::core_runtime::FrameworkDelete(connection);
}

}  // namespace

// --- The web request task's class ------------------------------------------------------------

namespace {

// Literal offsets of the web request task: the timed operation's final word +84, the texts +96
// and +100, the task's call +104, the reply target +184, the flag +188, the result object +200
// (208 bytes); its class's slots 0 and 14.
constexpr uint32_t kWebFinalWord = 84, kWebFirstText = 96, kWebSecondText = 100, kWebCall = 104,
                   kWebTarget = 184, kWebResultObject = 200, kWebTaskSize = 208;

class OnlineWebRequestTaskClassTest : public OnlineRequestTasksTest {
 protected:
  // A task as its maker builds it, holding a counted object (a pooled buffer) as its result.
  uint32_t MakeWebTask(uint32_t call_id) {
    const uint32_t task =
        on::core_runtime::FrameworkNew(kWebTaskSize, on::core_runtime::kNoSourceFile, 0);
    PlantString(kPlace + 0x600, "player");
    on::strings::StringFromCString(kPlace + 0x700, kPlace + 0x600);
    rc::ConstructRequestTaskBase(task, call_id, 0x82FF1000, kPlace + 0x700, 0);
    on::strings::StringDestroy(kPlace + 0x700);
    PlantU32(task, rc::WebRequestTaskTable());
    conn::ConstructCallContext(task + kWebCall);
    object_ = on::shared_objects::PooledBufferObjectAlloc();
    on::shared_objects::PooledBufferCreate(object_, 16);
    on::call_handlers::InitCountedRef(task + kWebResultObject, object_);
    return task;
  }
  uint32_t object_ = 0;
};

TEST_F(OnlineWebRequestTaskClassTest, TheBaseKeepsCopiesAndTheFinishEndsTheCallerAndDropsTheObject) {
  const uint32_t caller = Begun();
  const uint32_t task = MakeWebTask(ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(task + kTaskCallId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadU32(task + kWebFinalWord), 4u);
  EXPECT_EQ(ReadString(ReadU32(task + kWebFirstText)), "player");
  EXPECT_EQ(ReadString(ReadU32(task + kWebSecondText)), "");
  EXPECT_EQ(ReadU32(task + kWebTarget), 0x82FF1000u);
  EXPECT_EQ(ReadU32(object_ + 4), 2u);
  // Slot 14, as the reply step ends the task.
  const uint32_t result = kPlace + 0x800;
  PlantU32(result, 0x800A0005);
  PlantU32(result + 4, 0);
  PlantU32(result + 8, 27);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(14, task, result);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x800A0005u);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(task + kWebResultObject), 0u);
  EXPECT_EQ(ReadU32(object_ + 4), 1u);
  // Slot 0 with flags 1: the task's call destroyed, the texts freed, the block given back.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
  on::foundation::RefCountedReleaseCall(object_);
}

TEST_F(OnlineWebRequestTaskClassTest, ATaskWithNoStepArmedEndsItsCallerNotStarted) {
  const uint32_t caller = Begun();
  const uint32_t task = MakeWebTask(ReadU32(caller + kCallId));
  vdk::guest::CallMethod<uint32_t(uint32_t)>(3, task);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
  on::foundation::RefCountedReleaseCall(object_);
}

TEST_F(OnlineWebRequestTaskClassTest, AFinishAfterTheCallerWasCancelledOnlyEndsTheTask) {
  const uint32_t caller = Begun();
  const uint32_t task = MakeWebTask(ReadU32(caller + kCallId));
  conn::SetCallContextStateDefault(caller, kCancelled);
  PlantResult(0x00010001);
  rc::FinishRequestTask(task, kResult);
  EXPECT_EQ(ReadU32(caller + kState), kCancelled);
  EXPECT_EQ(ReadU32(task + kTaskState), kFinished);
  EXPECT_EQ(ReadU32(object_ + 4), 1u);
  // The destructor releases an object still held.
  on::call_handlers::InitCountedRef(task + kWebResultObject, object_);
  EXPECT_EQ(ReadU32(object_ + 4), 2u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
  EXPECT_EQ(ReadU32(object_ + 4), 1u);
  on::foundation::RefCountedReleaseCall(object_);
}

TEST_F(OnlineRequestTasksTest, AParameterRecordNoTaskTakesIsGivenBack) {
  // The framework's blocks of 24 bytes made, and every block given back, from now on (the hooks
  // stay until the fixture's reset, so the lists outlive the case's frame).
  const auto made = std::make_shared<std::vector<uint32_t>>();
  const auto given_back = std::make_shared<std::vector<uint32_t>>();
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      Double(kAllocHook), [made](uint32_t total, uint32_t requested, uint32_t, uint32_t, uint32_t) {
        const uint32_t block = vdk::crt::Malloc(total);
        if (requested == 24) made->push_back(block);
        return block;
      });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      Double(kReleaseHook), [given_back](uint32_t block, uint32_t, uint32_t) {
        given_back->push_back(block);
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkAllocHook(Double(kAllocHook));
  on::core_runtime::SetFrameworkReleaseHook(Double(kReleaseHook));
  uint32_t asked = 0;
  rc::SetParameterTaskMaker([&](uint32_t, uint32_t, uint32_t) { return ++asked, 0u; });
  const uint32_t six[6] = {1, 2, 3, 4, 5, 6};
  const uint32_t caller = Context();
  EXPECT_FALSE(rc::IssueTaskWithParameterRecord(0, caller, six));
  EXPECT_EQ(asked, 1u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), kNotStartedCode);
  ASSERT_EQ(made->size(), 1u);
  EXPECT_NE(std::find(given_back->begin(), given_back->end(), made->front()), given_back->end());
}

TEST_F(OnlineRequestTasksTest, TheReadyAgainCallbackMakesItsTaskReady) {
  // The callback's argument word names the task: a task waiting for its call becomes Ready (3).
  const uint32_t task = MakeTask(5);
  PlantU32(task + kTaskState, 2);
  PlantU32(kPlace, task);
  vdk::guest::Call<void(uint32_t, uint32_t)>(rc::kReadyAgainCallbackEntry.kAddress, 0, kPlace);
  EXPECT_EQ(ReadU32(task + kTaskState), 3u);
  // A null task word changes nothing.
  PlantU32(kPlace, 0);
  vdk::guest::Call<void(uint32_t, uint32_t)>(rc::kReadyAgainCallbackEntry.kAddress, 0, kPlace);
  EXPECT_EQ(ReadU32(task + kTaskState), 3u);
}

}  // namespace
