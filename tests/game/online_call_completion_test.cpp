// Call completion: completing a registered call by id (from a result code, from a polling job's
// end, from a reply), the expiry sweep at its deadline and the sweep of a connection that went
// away, in call-id order and outside the master lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_begun_calls.h"
#include "game/online_driven_clock.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/strings/jobs/timed_operations.h"

namespace {

namespace on = tavo::online;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;

// Guest addresses the tests plant by hand. Completing a reply takes the call id by address, so
// kIdWord holds the id itself; kOwner is an object whose first word points at kOwnerTable, and
// kReply is the record that names that owner.
constexpr uint32_t kIdWord = 0x82750020;
constexpr uint32_t kOwnerTable = 0x82751000;
constexpr uint32_t kOwner = 0x82751100;
constexpr uint32_t kReply = 0x82751200;

// The base's BegunCall gives a registered call in progress whose completion callback sits at
// DoubleAddress(0). That callback notes each end in ended_ and whether the master lock was held in
// held_master_, so tests count ends by the size of ended_.
class OnlineCallCompletionTest : public OnlineBegunCallsTest {};

// The code alone picks the end state here: the two codes with the top bit clear (0x00010001,
// 0x00010002) give Succeeded, the two with it set (0x80010001, 0x8001000B) give Failed.
TEST_F(OnlineCallCompletionTest, AResultCodeDecidesSucceededOrFailed) {
  struct Case {
    uint32_t code;
    uint32_t state;
  };
  for (const Case& c : {Case{0x00010001, kSucceeded}, Case{0x00010002, kSucceeded},
                        Case{0x80010001, kFailed}, Case{0x8001000B, kFailed}}) {
    const uint32_t call = BegunCall();
    // The id has to be read before completing, because completion zeroes the record's id word and
    // the lookup at the end still needs the old value.
    const uint32_t id = ReadU32(call + kCallId);
    PlantResult(c.code);
    EXPECT_TRUE(con::CompletePendingCall(id, kResult)) << std::hex << c.code;
    EXPECT_EQ(ReadU32(call + kState), c.state) << std::hex << c.code;
    EXPECT_EQ(ReadU32(call + kResultCode), c.code);
    EXPECT_EQ(ReadU32(call + kCallId), 0u);
    EXPECT_EQ(ser::LookUpPendingCall(table_, id), 0u);
  }
}

TEST_F(OnlineCallCompletionTest, AnIdNoLongerRegisteredChangesNothing) {
  const uint32_t call = BegunCall();
  const uint32_t id = ReadU32(call + kCallId);
  PlantResult(0x80010001);
  ASSERT_TRUE(con::CompletePendingCall(id, kResult));
  // One end so far; the same count after the two refused completions shows that neither ran the
  // callback again.
  ASSERT_EQ(ended_.size(), 1u);
  // The second completion finds no entry: neither the state, the result nor the callbacks move.
  PlantResult(0x00010001);
  EXPECT_FALSE(con::CompletePendingCall(id, kResult));
  EXPECT_FALSE(con::CompletePendingCall(0x7777, kResult));
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
  EXPECT_EQ(ended_.size(), 1u);
}

// Finishing the job does not depend on finding the call. In both rounds the job goes from state 4
// to 5 and its completion function runs once; only in the first round does a call still answer to
// the id.
TEST_F(OnlineCallCompletionTest, AJobCallStillFinishesTheJobWhenItsIdIsGone) {
  const uint32_t job = on::core_runtime::FrameworkAllocate(80, on::core_runtime::AllocationCategory::kObject);
  on::strings::CallJobInit(job, 0, 0, 0, -1, 0);
  std::vector<std::pair<uint32_t, uint32_t>> finished;
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [&](uint32_t op, uint32_t argument) {
    finished.emplace_back(op, argument);
  });
  PlantResult(0x00010001);
  for (const bool registered : {true, false}) {
    const uint32_t call = BegunCall();
    const uint32_t id = ReadU32(call + kCallId);
    // The result planted here is a success code, yet the call ends Failed: marking a call directly
    // sets the state the function names, and only completion by id derives the state from the
    // code.
    if (!registered) con::MarkCallFailed(call, kResult);  // unregistered: the id names nothing
    PlantU32(job + kPollCallId, id);
    // The same job serves both rounds and the first leaves it in state 5, so it is put back to 4
    // before each completion.
    PlantU32(job + kJobState, 4);
    PlantU32(job + kJobCallback, DoubleAddress(1));
    finished.clear();
    con::CompleteJobCall(job, kResult);
    // In the second round the success code finds no registered call, so the earlier Failed state
    // must survive it.
    EXPECT_EQ(ReadU32(call + kState), registered ? kSucceeded : kFailed);
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, job);
    // The completion function gets the address of the context field inside the job, not the value
    // stored there.
    EXPECT_EQ(finished[0].second, job + kJobCallbackContext);
  }
  // A job without a completion function only changes state.
  PlantU32(job + kJobCallback, 0);
  PlantU32(job + kJobState, 4);
  finished.clear();
  con::CompleteJobCall(job, kResult);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_TRUE(finished.empty());
  on::core_runtime::FrameworkDelete(job);
}

TEST_F(OnlineCallCompletionTest, AReplyCompletesItsCallUnderTheLockAndIsHandedToItsOwner) {
  // Slot 18 of the owner's method table, 72 bytes in, is the one a reply is handed to. It is
  // reached from the record: the word at +4 gives the owner, and the owner's first word gives the
  // table.
  PlantU32(kOwnerTable + 4 * 18, DoubleAddress(2));
  PlantU32(kOwner, kOwnerTable);
  PlantU32(kReply, 0);
  PlantU32(kReply + 4, kOwner);
  std::vector<std::pair<uint32_t, uint32_t>> handed;
  std::vector<uint32_t> state_when_handed;
  // Declared ahead of the double because the lambda captures it by reference and reads the call's
  // state through it when the reply is handed over; it is filled in before the first completion.
  uint32_t call = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(2), [&](uint32_t owner, uint32_t record) {
    handed.emplace_back(owner, record);
    // Taken inside the handover, this pins the order: the call has already moved to Failed by the
    // time its owner is told, and both happen while the master lock is held.
    state_when_handed.push_back(ReadU32(call + kState));
    EXPECT_TRUE(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
  });
  call = BegunCall();
  PlantU32(kIdWord, ReadU32(call + kCallId));
  PlantResult(0x80010001);
  con::CompleteReplyCall(kReply, kResult, kIdWord);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], std::make_pair(kOwner, kReply));
  EXPECT_EQ(state_when_handed[0], kFailed);
  // The callbacks ran once the lock was left.
  ASSERT_EQ(held_master_.size(), 1u);
  EXPECT_FALSE(held_master_[0]);
  // The id is gone: the owner is still told, the call keeps its end.
  PlantResult(0x00010001);
  con::CompleteReplyCall(kReply, kResult, kIdWord);
  // The owner hears of both replies, although only the first one found a call to complete.
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
}

// The sweep compares strictly. With a deadline of 5000 the call survives sweeps at 4999 and 5000
// and fails at 5001. A deadline of 0 means none, so the untimed call outlasts even the largest
// time tried.
TEST_F(OnlineCallCompletionTest, ACallExpiresOnlyOnceTheClockIsPastItsDeadline) {
  DrivenCounter clock;
  clock.SetFrameworkTime(1000);
  const uint32_t timed = BegunCall();
  const uint32_t untimed = BegunCall();
  PlantU64(timed + kDeadline, 5000);
  PlantU64(untimed + kDeadline, 0);
  struct Step {
    uint64_t now;
    uint32_t timed_state;
  };
  // The last step sweeps again long after the expiry; since ended_ holds the timed call once at
  // the end, a call that has expired is not ended a second time.
  for (const Step& step : {Step{4999, kInProgress}, Step{5000, kInProgress},
                           Step{5001, kFailed}, Step{0xFFFFFFFFFFFFull, kFailed}}) {
    clock.SetFrameworkTime(step.now);
    con::ExpireTimedOutCalls(table_);
    EXPECT_EQ(ReadU32(timed + kState), step.timed_state) << step.now;
    EXPECT_EQ(ReadU32(untimed + kState), kInProgress) << step.now;
  }
  // The sweep supplies this result itself, as the test plants none: code 0x8001000B with 27 in the
  // line word.
  EXPECT_EQ(ReadU32(timed + kResultCode), 0x8001000Bu);
  EXPECT_EQ(ReadU32(timed + kResultLine), 27u);
  EXPECT_EQ(ReadU32(timed + kCallId), 0u);
  EXPECT_EQ(ended_, std::vector<uint32_t>{timed});
  EXPECT_EQ(ser::CountPendingCalls(table_), 1u);
}

// A call is hit when its connection is the lost one or when its connection word equals the second
// binding. A second binding of 0 leaves call 1 alone, while kBinding adds it to the sweep although
// its connection is kOther.
TEST_F(OnlineCallCompletionTest, ALostConnectionFailsItsCallsInIdOrderInOneSweep) {
  constexpr uint32_t kLost = 0x82760000;
  constexpr uint32_t kOther = 0x82760100;
  constexpr uint32_t kBinding = 0x82760200;
  struct Case {
    uint32_t second_binding;
    std::vector<int> failed;  // indices of the calls below
  };
  for (const Case& c : {Case{0, {0, 2}}, Case{kBinding, {0, 1, 2}}}) {
    ended_.clear();
    held_master_.clear();
    // 0 and 2 on the lost connection, 1 on another connection with the binding, 3 on another
    // connection, 4 on the lost connection but already ended.
    std::vector<uint32_t> calls;
    for (int i = 0; i < 5; ++i) calls.push_back(BegunCall());
    const uint32_t connections[5] = {kLost, kOther, kLost, kOther, kLost};
    for (int i = 0; i < 5; ++i) {
      PlantU32(calls[i] + kConnection, connections[i]);
      // The word 0x1234 equals neither binding the cases pass, so calls 0 and 2 can only be picked
      // by their connection, and call 3 by nothing.
      PlantU32(calls[i] + kConnectionWord, i == 1 ? kBinding : 0x1234);
    }
    PlantResult(0x00010001);
    con::MarkCallSucceeded(calls[4], kResult);
    // Ending call 4 by hand has just run its callback, so the records are emptied again; otherwise
    // that end would be counted as part of the sweep.
    ended_.clear();
    held_master_.clear();
    con::FailCallsOnConnection(table_, kLost, c.second_binding);
    std::vector<uint32_t> expected;
    for (const int i : c.failed) expected.push_back(calls[i]);
    // Comparing whole vectors checks the order as well as the set. The calls were begun one after
    // another, so ascending id order is the order of their indices, for instance 0, 1, 2 in the
    // second case.
    EXPECT_EQ(ended_, expected);
    for (const bool held : held_master_) EXPECT_FALSE(held);
    for (const int i : c.failed) {
      EXPECT_EQ(ReadU32(calls[i] + kState), kFailed);
      EXPECT_EQ(ReadU32(calls[i] + kResultCode), 0x80010004u);
      EXPECT_EQ(ReadU32(calls[i] + kResultLine), 27u);
    }
    EXPECT_EQ(ReadU32(calls[3] + kState), kInProgress);
    EXPECT_EQ(ReadU32(calls[4] + kState), kSucceeded);
    if (c.second_binding == 0) {
      EXPECT_EQ(ReadU32(calls[1] + kState), kInProgress);
    }
    // What is left InProgress goes now, so the next case starts with an empty table.
    con::FailCallsOnConnection(table_, kOther, 0);
    EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  }
}

// The sweep runs callbacks outside the lock, so a callback may end a call the same sweep was still
// going to fail. That call must keep the end it got first and run its callback only once.
TEST_F(OnlineCallCompletionTest, ACallbackEndingTheNextCallDoesNotTripTheSweep) {
  constexpr uint32_t kLost = 0x82760000;
  const uint32_t first = BegunCall();
  const uint32_t second = BegunCall();
  PlantU32(first + kConnection, kLost);
  PlantU32(second + kConnection, kLost);
  // The first call's callback ends the second: the sweep must not end it again.
  std::vector<uint32_t> ends;
  // Registering at DoubleAddress(0) replaces the base's recorder for both calls, so ends takes the
  // place of ended_ in this test.
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [&](uint32_t record, uint32_t) {
    ends.push_back(record);
    // Only the first call's end acts on the second. Ending the second runs this same callback
    // again, nested, and there it only records, which gives the order first, second.
    if (record == first) {
      PlantResult(0x00010001);
      con::MarkCallSucceeded(second, kResult);
    }
  });
  con::FailCallsOnConnection(table_, kLost, 0);
  EXPECT_EQ(ends, (std::vector<uint32_t>{first, second}));
  EXPECT_EQ(ReadU32(first + kState), kFailed);
  EXPECT_EQ(ReadU32(second + kState), kSucceeded);
}

TEST_F(OnlineCallCompletionTest, AReplyPayloadIsKeptInTheOutputAndTheOperationAlwaysFinishes) {
  // The operation: its base, time budget, call id at +64 and output record at +68.
  constexpr uint32_t kOperation = 0x82752000;
  constexpr uint32_t kOutput = 0x82752100;
  constexpr uint32_t kHolder = 0x82752200;
  constexpr uint32_t kBytes = 0x82752300;
  PlantBytes(kBytes, std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x01});
  struct Case {
    bool registered;
    bool root_live;
    uint32_t state;
    uint32_t output_length;
  };
  // Three ways a reply can arrive: the call is registered and all five bytes are kept; the id is
  // already gone and the output stays empty; there is no live framework root, so the call stays in
  // progress and the output stays empty. The operation finishes in all three.
  for (const Case& c : {Case{true, true, kSucceeded, 5}, Case{false, true, kFailed, 0},
                        Case{true, false, kInProgress, 0}}) {
    const uint32_t call = BegunCall();
    const uint32_t id = ReadU32(call + kCallId);
    if (!c.registered) {
      PlantResult(0x80010001);
      con::MarkCallFailed(call, kResult);
    }
    on::core_runtime::AsyncOperationInit(kOperation, 0);
    PlantU64(kOperation + 56, 0);
    PlantU32(kOperation + 64, id);
    PlantU32(kOperation + 68, kOutput);
    std::vector<uint32_t> finished;
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(1), [&](uint32_t op, uint32_t) {
      finished.push_back(op);
    });
    PlantU32(kOperation + 16, DoubleAddress(1));
    on::core_runtime::ByteArrayInit(kOutput);
    on::core_runtime::ByteArrayFromBytes(kHolder, kBytes, 5);
    if (!c.root_live) PlantU32(kRoot + 4, 0);
    con::CompleteCallFromReply(kOperation, kHolder);
    // The root comes back before the checks and the cleanup, since the third case's call is still
    // to be ended below.
    PlantU32(kRoot + 4, 1);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(ReadU32(kOperation + 28), 5u);
    EXPECT_EQ(finished, std::vector<uint32_t>{kOperation});
    const uint32_t first = ReadU32(kOutput + 8);
    // The output's words at +8 and +12 are the start and end of its bytes, so their difference is
    // the length kept: 5 or 0.
    EXPECT_EQ(ReadU32(kOutput + 12) - first, c.output_length);
    if (c.output_length == 5) {
      EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
      EXPECT_EQ(ReadU32(first), 0xDEADBEEFu);
      EXPECT_EQ(ReadU8(first + 4), 0x01u);
    }
    // Only the case without a root reaches this with a call in progress. It is ended with its own
    // stored result as the input, so it does not stay registered after the test.
    if (ReadU32(call + kState) == kInProgress) con::MarkCallFailed(call, call + kResultCode);
    on::core_runtime::ByteArrayDestroy(kOutput);
    on::core_runtime::ByteArrayDestroy(kHolder);
  }
}

// Two threads race to end the same 200 calls, one by id with a success code and one by sweeping
// the connection. Whichever gets to a call first decides its end, and the loser must leave it
// alone.
TEST_F(OnlineCallCompletionTest, ASweepAndCompletionsOnAnotherThreadEndEachCallOnce) {
  constexpr uint32_t kLost = 0x82760000;
  constexpr int kCount = 200;
  std::vector<uint32_t> calls;
  std::vector<uint32_t> ids;
  for (int i = 0; i < kCount; ++i) {
    calls.push_back(BegunCall());
    ids.push_back(ReadU32(calls.back() + kCallId));
    PlantU32(calls.back() + kConnection, kLost);
  }
  std::map<uint32_t, std::atomic<int>> ends;
  // Each entry exists before the second thread starts. The callback can run on either thread and
  // only looks entries up, so the map's structure is never changed concurrently; the atomic
  // counters take care of the increments.
  for (const uint32_t call : calls) ends[call].store(0);
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [&](uint32_t record, uint32_t) {
    ends.at(record).fetch_add(1);
  });
  // Planted once before the thread starts and not written again, because the completing thread
  // reads this result for each id.
  PlantResult(0x00010001);
  std::thread completer([&] {
    vdk::runtime::GuestThreadScope guest;
    for (const uint32_t id : ids) con::CompletePendingCall(id, kResult);
  });
  // Repeated sweeps widen the overlap with the other thread. The loop stops when the table is
  // empty and after 50 passes at the latest, so it cannot spin forever; the sweep after the join
  // picks up what might be left.
  for (int pass = 0; pass < 50 && ser::CountPendingCalls(table_) != 0; ++pass)
    con::FailCallsOnConnection(table_, kLost, 0);
  completer.join();
  con::FailCallsOnConnection(table_, kLost, 0);
  EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  for (const uint32_t call : calls) {
    EXPECT_EQ(ends.at(call).load(), 1) << std::hex << call;
    const uint32_t state = ReadU32(call + kState);
    EXPECT_TRUE(state == kSucceeded || state == kFailed);
    // State and code must come from the same winner: Succeeded with the completer's 0x00010001, or
    // Failed with the sweep's 0x80010004. A mixed pair would mean two ends had interleaved.
    EXPECT_EQ(ReadU32(call + kResultCode), state == kSucceeded ? 0x00010001u : 0x80010004u);
  }
}

}  // namespace
