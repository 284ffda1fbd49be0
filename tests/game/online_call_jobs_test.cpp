// Call jobs and request start: the call job's failure and cancellation, the polling job's run
// step against its deadline, the owner job's scheduling (and a job that cannot be made) and
// destruction, and a call started on a network host with and without an answer at once.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/call_jobs.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/jobs/timed_operations.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;

// The call job's and owner job's words.
constexpr uint32_t kCallJobId = 56;
// What this word holds depends on the job: a call job keeps its request here, and an owner job
// keeps the address of its owner block. Cancelling a call job zeroes it once the request is handed
// back.
constexpr uint32_t kCallJobOwner = 60;
constexpr uint32_t kCallJobFlag = 64;
constexpr uint32_t kCallJobLast = 68;
// The core's ready list: its count.
constexpr uint32_t kReadyCount = 92;

constexpr uint32_t kRequestOwnerTable = 0x82751000;
constexpr uint32_t kRequestOwner = 0x82751100;
constexpr uint32_t kRequest = 0x82751200;
constexpr uint32_t kRequestTable = 0x82751300;
constexpr uint32_t kHost = 0x82751400;
constexpr uint32_t kHostTable = 0x82751500;
// The second word doubles as the in-flight marker: it is zero while no job runs and holds the
// job's address once one is scheduled.
constexpr uint32_t kJobOwner = 0x82751600;  // {target, job link}
constexpr uint32_t kTarget = 0x82751700;

// Plants a fake request whose owner records hand-backs in handed_, and a job callback that records
// completions in finished_. Doubles 0 and 1 are taken by SetUp, so the tests number their own from
// 2 upwards.
class OnlineCallJobsTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The request: its second word its owner, whose slot 18 records what is handed back.
    PlantU32(kRequestOwner, kRequestOwnerTable);
    // Table slots are four bytes wide, so slot 18 sits 72 bytes into the table.
    PlantU32(kRequestOwnerTable + 4 * 18, DoubleAddress(0));
    PlantU32(kRequest, kRequestTable);
    PlantU32(kRequest + 4, kRequestOwner);
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t owner,
                                                                      uint32_t record) {
      handed_.emplace_back(owner, record);
    });
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [this](uint32_t job,
                                                                      uint32_t argument) {
      // Keeps the callback's raw arguments; the second is the address of the job's context word,
      // not the value stored there.
      finished_.emplace_back(job, argument);
    });
  }

  uint32_t BegunCall() {
    // The id at +48 stays zero until BeginCall succeeds, so a job that copies the call's id has to
    // be built after this.
    const uint32_t call = NewContext();
    EXPECT_TRUE(con::BeginCall(call));
    return call;
  }

  // A call job for `call` (the core runtime's constructor) holding `request`, with the
  // completion double.
  uint32_t NewCallJob(uint32_t call, uint32_t request) {
    // 72 bytes end exactly after the last word, at +68. The caller owns the job, and the call must
    // already be begun because its id is copied into the job.
    const uint32_t job =
        on::core_runtime::FrameworkAllocate(72, on::core_runtime::AllocationCategory::kObject);
    on::core_runtime::CallJobInit(job, ReadU32(call + kCallId), request, 0);
    PlantU32(job + kJobCallback, DoubleAddress(1));
    return job;
  }

  std::vector<std::pair<uint32_t, uint32_t>> handed_;
  std::vector<std::pair<uint32_t, uint32_t>> finished_;
};

TEST_F(OnlineCallJobsTest, AFailedOrCancelledCallJobEndsItsCallAndFinishes) {
  struct Case {
    void (*end)(uint32_t);
    uint32_t state;
    uint32_t code;
    bool hands_back;
  };
  // Failing leaves the request with the job, while cancelling gives it back to its owner. That
  // difference is why hands_back is false in the first row and true in the second.
  for (const Case& c : {Case{&con::FailCallJob, kFailed, 0x80050002, false},
                        Case{&con::CancelCallJob, kCancelled, 0x80010004, true}}) {
    handed_.clear();
    finished_.clear();
    const uint32_t call = BegunCall();
    const uint32_t job = NewCallJob(call, kRequest);
    c.end(job);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(ReadU32(call + kResultCode), c.code);
    EXPECT_EQ(ReadU32(call + kResultLine), 27u);
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_EQ(finished_[0], std::make_pair(job, job + kJobCallbackContext));
    if (c.hands_back) {
      ASSERT_EQ(handed_.size(), 1u);
      EXPECT_EQ(handed_[0], std::make_pair(kRequestOwner, kRequest));
      EXPECT_EQ(ReadU32(job + kCallJobOwner), 0u);
    } else {
      EXPECT_TRUE(handed_.empty());
    }
    // Its id no longer registered: a second end changes nothing but still finishes the job.
    finished_.clear();
    // The job still carries the old call id, but the lookup finds no call, so the recorded state
    // must survive. The callback runs again all the same, so finishing does not depend on finding
    // the call.
    c.end(job);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(finished_.size(), 1u);
    on::core_runtime::FrameworkDelete(job);
  }
}

// The rows pin two rules. The deadline is exclusive: at 20000 the job polls again, at 20001 it
// fails with 0x8001000B. The operation's own end is looked at before the deadline: at 30000, long
// past it, an ended operation still succeeds.
TEST_F(OnlineCallJobsTest, APollingJobEndsByItsOperationOrItsDeadline) {
  DrivenCounter clock;
  constexpr uint64_t kDeadlineMs = 20000;
  struct Case {
    bool ended;
    bool well;
    uint64_t now;
    uint32_t job_state;
    uint32_t call_state;
    uint32_t code;
  };
  // In the order of the framework clock, which never goes back.
  for (const Case& c : {Case{true, false, 1000, 5, kFailed, 0x80010001},
                        Case{false, false, kDeadlineMs, 1, kInProgress, 0x80010001},
                        Case{false, false, kDeadlineMs + 1, 5, kFailed, 0x8001000B},
                        Case{true, true, 30000, 5, kSucceeded, 0x00010001}}) {
    clock.SetFrameworkTime(c.now);
    finished_.clear();
    std::vector<uint32_t> checked;
    // Registered anew in each round because the lambdas capture this round's row and its checked
    // vector by reference.
    RegisterDouble<uint8_t(uint32_t)>(DoubleAddress(2), [&](uint32_t argument) {
      checked.push_back(argument);
      return static_cast<uint8_t>(c.ended);
    });
    RegisterDouble<uint8_t(uint32_t)>(DoubleAddress(3), [&](uint32_t argument) {
      checked.push_back(argument);
      return static_cast<uint8_t>(c.well);
    });
    const uint32_t call = BegunCall();
    // 80 bytes leave room for the 64-bit deadline at +72, the last field planted below.
    const uint32_t job =
        on::core_runtime::FrameworkAllocate(80, on::core_runtime::AllocationCategory::kObject);
    on::strings::CallJobInit(job, DoubleAddress(2), DoubleAddress(3), 0x5150, -1, 0);
    PlantU32(job + kJobTable, con::PollingJobTable());
    PlantU32(job + kPollCallId, ReadU32(call + kCallId));
    PlantU64(job + kPollDeadline, kDeadlineMs);
    PlantU32(job + kJobCallback, DoubleAddress(1));
    // Through the scheduler: the job's step slot is the run step.
    on::shared_objects::ScheduleJob(core_, job, false);
    con::RunReadyJobs(core_, 0, 0);
    EXPECT_EQ(ReadU32(call + kState), c.call_state) << c.now;
    EXPECT_EQ(ReadU32(call + kResultCode), c.code) << c.now;
    // The first routine asks whether the operation has ended, and the second, whether it went
    // well, is asked only after a yes. Both receive the address of the argument block inside the
    // job, so an ended operation logs that address twice.
    const std::vector<uint32_t> expected_checks =
        c.ended ? std::vector<uint32_t>{job + kPollArgument, job + kPollArgument}
                : std::vector<uint32_t>{job + kPollArgument};
    EXPECT_EQ(checked, expected_checks);
    if (c.job_state == 5) {
      EXPECT_EQ(finished_.size(), 1u);
    } else {
      // Polled again 100 ms later: the job waits in the timed map, the call in progress.
      EXPECT_EQ(ReadU32(job + kJobState), 1u);
      EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
      EXPECT_TRUE(finished_.empty());
      // Without this the job would stay in the timed map, due at about 20100, and could run during
      // the 30000 row and add to that row's records.
      EXPECT_TRUE(on::shared_objects::CancelJob(core_, job));
      con::MarkCallFailed(call, call + kResultCode);
    }
  }
}

TEST_F(OnlineCallJobsTest, AnOwnerJobStartsOnlyForKindThreeATargetAndNoJobInFlight) {
  struct Case {
    uint32_t kind;
    uint32_t target;
    uint32_t link;
  };
  // Each row breaks one condition and keeps the other two: a kind other than 3, no target, then a
  // link already set.
  for (const Case& c : {Case{2, kTarget, 0}, Case{3, 0, 0}, Case{3, kTarget, 0x82752000}}) {
    PlantU32(kJobOwner, c.target);
    PlantU32(kJobOwner + 4, c.link);
    const uint32_t call = NewContext();
    EXPECT_FALSE(con::ScheduleOwnerJob(kJobOwner, call, c.kind, 0x77));
    // State 0 and id 0 show that the conditions are tested before the call is begun, so a refusal
    // leaves the context ready for use.
    EXPECT_EQ(ReadU32(call + kState), 0u);
    EXPECT_EQ(ReadU32(call + kCallId), 0u);
    EXPECT_EQ(ReadU32(kJobOwner + 4), c.link);
    EXPECT_EQ(ReadU32(core_ + kReadyCount), 0u);
  }
}

TEST_F(OnlineCallJobsTest, AnOwnerJobIsQueuedWithItsCallAndClearsItsLinkWhenDeleted) {
  PlantU32(kJobOwner, kTarget);
  PlantU32(kJobOwner + 4, 0);
  const uint32_t call = NewContext();
  ASSERT_TRUE(con::ScheduleOwnerJob(kJobOwner, call, 3, 0x77));
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  const uint32_t job = ReadU32(kJobOwner + 4);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadU32(job + kJobTable), con::OwnerJobTable());
  EXPECT_EQ(ReadU32(job + kJobCount), 1u);
  EXPECT_EQ(ReadU32(job + kJobOwnerWord), 0x77u);
  EXPECT_EQ(ReadU32(job + kJobState), 3u);  // New, made Ready by the queue
  EXPECT_EQ(ReadU32(job + kJobDelay), 0u);
  EXPECT_EQ(ReadU8(job + kJobGroupFlag), 1u);
  EXPECT_EQ(ReadU32(job + kCallJobId), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU32(job + kCallJobOwner), kJobOwner);
  EXPECT_EQ(ReadU8(job + kCallJobFlag), 0u);
  EXPECT_EQ(ReadU32(job + kCallJobLast), 0u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), 1u);
  // A second call while the job is in flight starts nothing.
  const uint32_t second = NewContext();
  // The link set by the first job is what refuses this one; the kind and the target are still
  // valid.
  EXPECT_FALSE(con::ScheduleOwnerJob(kJobOwner, second, 3, 0x77));
  EXPECT_EQ(ReadU32(second + kState), 0u);
  // Taken back and released by the scheduler, the job is deleted through its slot 0.
  ASSERT_TRUE(on::shared_objects::CancelJob(core_, job));
  // Deleting the job zeroes the owner's link, which is the condition for scheduling another. The
  // owner block must therefore outlive its job.
  EXPECT_EQ(ReadU32(kJobOwner + 4), 0u);
  con::MarkCallFailed(call, call + kResultCode);
}

TEST_F(OnlineCallJobsTest, AnOwnerJobThatCannotBeMadeFailsTheBegunCall) {
  PlantU32(kJobOwner, kTarget);
  PlantU32(kJobOwner + 4, 0);
  const uint32_t call = NewContext();
  // Objects are refused; container nodes (the call's registration) are served.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(4), [](uint32_t total, uint32_t, uint32_t, uint32_t, uint32_t category) {
        // Returning zero makes the allocation fail. Other categories must still succeed, or the
        // call could not be registered and the test would stop short of the job's allocation.
        return category == 3 ? 0u : vdk::crt::Malloc(total);
      });
  // Installed after NewContext, so that the context itself can be allocated, and removed right
  // after the one call under test so that later allocations are served normally.
  on::core_runtime::SetFrameworkAllocHook(DoubleAddress(4));
  const bool started = con::ScheduleOwnerJob(kJobOwner, call, 3, 0x77);
  on::core_runtime::SetFrameworkAllocHook(0);
  EXPECT_FALSE(started);
  // Failed rather than 0: the call is begun before the job is allocated, so a failed allocation
  // has to end the call and take its id out of the pending table.
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80050002u);
  EXPECT_EQ(ReadU32(call + kCallId), 0u);
  EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  EXPECT_EQ(ReadU32(kJobOwner + 4), 0u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), 0u);
}

TEST_F(OnlineCallJobsTest, ARequestOnANetworkHostIsAnsweredAtOnceLaterOrNotSent) {
  PlantU32(kHost, kHostTable);
  PlantU32(kHostTable + 4 * 6, DoubleAddress(5));
  PlantU32(kRequestTable + 4 * 24, DoubleAddress(6));
  RegisterDouble<uint32_t(uint32_t)>(DoubleAddress(5), [](uint32_t) { return kTarget; });
  struct Sent {
    uint32_t request, routine, id, target, wait;
  };
  std::vector<Sent> sent;
  uint32_t answer_code = 0;
  uint8_t at_once = 0;
  // The send double returns its result through the first pointer as three words and reports
  // through the answered pointer whether the reply is already there. The id also arrives by
  // pointer, so it is read during the call and stored by value.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      DoubleAddress(6), [&](uint32_t out, uint32_t request, uint32_t routine, uint32_t id_pointer,
                            uint32_t target, uint32_t answered, uint32_t wait) {
        sent.push_back({request, routine, ReadU32(id_pointer), target, wait});
        PlantU32(out, answer_code);
        PlantU32(out + 4, 0);
        PlantU32(out + 8, 27);
        PlantU8(answered, at_once);
      });
  struct Case {
    uint32_t code;
    uint8_t at_once;
    bool started;
    uint32_t state;
    size_t handed;
  };
  // The request goes back once the host is done with it: at once when answered or refused, later
  // when the reply is pending. A refused send returns false but leaves the call in progress, so
  // ending it falls to the caller.
  for (const Case& c : {Case{0x00010001, 1, true, kSucceeded, 1},
                        Case{0x00010001, 0, true, kInProgress, 0},
                        Case{0x80010001, 0, false, kInProgress, 1}}) {
    answer_code = c.code;
    at_once = c.at_once;
    sent.clear();
    handed_.clear();
    const uint32_t call = NewContext();
    EXPECT_EQ(con::StartNetworkHostRequest(kHost, call, kRequest), c.started);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(handed_.size(), c.handed);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].request, kRequest);
    EXPECT_EQ(sent[0].routine, con::kCompleteReplyCallEntry.kAddress);
    EXPECT_NE(sent[0].id, 0u);
    EXPECT_EQ(sent[0].target, kTarget);
    EXPECT_EQ(sent[0].wait, 5000u);
    if (c.state == kInProgress && c.started) {
      // The reply comes later through the routine: the call completes, the request goes back.
      EXPECT_EQ(sent[0].id, ReadU32(call + kCallId));
      constexpr uint32_t kIdWord = 0x82751800;
      constexpr uint32_t kReplyResult = 0x82751810;
      // The reply routine takes the id and the result by address, so both are planted in guest
      // memory first.
      PlantU32(kIdWord, sent[0].id);
      PlantU32(kReplyResult, 0x00010001);
      PlantU32(kReplyResult + 4, 0);
      PlantU32(kReplyResult + 8, 27);
      vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(sent[0].routine, kRequest,
                                                           kReplyResult, kIdWord);
      EXPECT_EQ(ReadU32(call + kState), kSucceeded);
      // This row started with no hand-back, so the single entry comes from the reply routine.
      EXPECT_EQ(handed_.size(), 1u);
    }
    // Applies to the refused row, whose call would otherwise stay registered after the round.
    if (ReadU32(call + kState) == kInProgress) con::MarkCallFailed(call, call + kResultCode);
  }
  // A call already in progress is not started again and nothing is sent.
  const uint32_t busy = BegunCall();
  // The last row left one entry in sent, which would hide whether the busy call sent anything.
  sent.clear();
  EXPECT_FALSE(con::StartNetworkHostRequest(kHost, busy, kRequest));
  EXPECT_TRUE(sent.empty());
  con::MarkCallFailed(busy, busy + kResultCode);
  // No request, or a host without a class: nothing is begun or sent.
  const uint32_t idle = NewContext();
  // A zero first word stands for a host without a class table. Each refusal below has one bad
  // argument, and the context stays at state 0 through both.
  PlantU32(kHost + 0x40, 0);
  EXPECT_FALSE(con::StartNetworkHostRequest(kHost, idle, 0));
  EXPECT_FALSE(con::StartNetworkHostRequest(kHost + 0x40, idle, kRequest));
  EXPECT_EQ(ReadU32(idle + kState), 0u);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
