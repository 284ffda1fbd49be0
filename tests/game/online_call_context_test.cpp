// The call context: construction, the state machine's side effects in order (unregistration
// before hook 4, callbacks outside the master lock, release on end), reset, start and begin,
// guarded requests, destruction, result words and posted payload jobs.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace on = tavo::online;
namespace ser = tavo::online::serialisation;
namespace con = tavo::online::connections;

// Byte offsets into the call context's guest record. The tests read and plant these words
// directly, so a change of the record's layout has to be repeated here.
constexpr uint32_t kCountOffset = 4;
constexpr uint32_t kFlags = 8;
constexpr uint32_t kState = 12;
constexpr uint32_t kCallbackCount = 20;
// Start and end addresses of the result words; their difference is a size in bytes, so four words
// read as 16.
constexpr uint32_t kWordsFirst = 24;
constexpr uint32_t kWordsLast = 28;
constexpr uint32_t kResultCode = 36;
constexpr uint32_t kResultLine = 44;
constexpr uint32_t kCallId = 48;
constexpr uint32_t kDeadline = 64;
// The core's ready list (its first job, then its count 12 bytes on).
constexpr uint32_t kReadyList = 80;
// Works out to 92 bytes into the core.
constexpr uint32_t kReadyCount = kReadyList + 12;

constexpr uint32_t kUserWord = 0x82750000;
constexpr uint32_t kResult = 0x82750010;
constexpr uint32_t kDerivedTable = 0x82751000;

class OnlineCallsContextTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU32(kUserWord, 0x5150);
    PlantU32(kResult, 0x00010001);
    PlantU32(kResult + 4, 0);
    // The third word of a result is its line. It matches the context, where the line sits 8 bytes
    // after the code (44 against 36).
    PlantU32(kResult + 8, 27);
  }

  // A callback double that records the context, its user word and whether the master lock was
  // held while it ran.
  void AddRecordingCallback(uint32_t context) {
    RegisterDouble<void(uint32_t, uint32_t)>(
        DoubleAddress(0), [this](uint32_t record, uint32_t word_pointer) {
          ran_.push_back(record);
          // The callback is handed the address of its user word, so the value is read at the
          // moment it runs and not when it was added.
          words_.push_back(ReadU32(word_pointer));
          held_master_.push_back(
              on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
        });
    on::shared_objects::AddCompletionCallback(context, DoubleAddress(0), kUserWord, true);
  }

  // A context whose class is the call context's with slots 0, 4, 5 and 6 replaced by doubles
  // that record their calls in `events_`.
  uint32_t NewDerivedContext() {
    // The context is constructed normally first and gets its new table last, once the copied slots
    // are replaced and their doubles registered. No hook can then land on a slot that is not
    // ready.
    const uint32_t record = NewContext();
    // Copying the whole table keeps the slots that are not replaced working as the real class has
    // them.
    PlantTableCopy(kDerivedTable, ReadU32(record), on::connections::kCallContextSlotCount);
    PlantU32(kDerivedTable + 4 * 0, DoubleAddress(1));
    PlantU32(kDerivedTable + 4 * 4, DoubleAddress(2));
    PlantU32(kDerivedTable + 4 * 5, DoubleAddress(3));
    PlantU32(kDerivedTable + 4 * 6, DoubleAddress(4));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAddress(1), [this](uint32_t r, uint32_t f) {
      events_.push_back("delete " + std::to_string(f));
      // This double stands in for the deleting slot, so it has to destroy the context itself. It
      // does not free the record's memory.
      con::DestroyCallContext(r);
      return r;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAddress(2), [this](uint32_t r, uint32_t state, uint32_t, uint32_t store) {
          // The id is read while the hook runs, which lets the event text show whether the call
          // was already unregistered at that point.
          events_.push_back("hook4 " + std::to_string(state) + " id " +
                            std::to_string(ReadU32(r + kCallId)) + " store " +
                            std::to_string(store));
        });
    RegisterDouble<void(uint32_t)>(DoubleAddress(3), [this](uint32_t r) {
      events_.push_back("hook5 " + std::to_string(ReadU32(r + kState)));
    });
    RegisterDouble<void(uint32_t)>(DoubleAddress(4), [this](uint32_t r) {
      events_.push_back("hook6 " + std::to_string(ReadU32(r + kState)));
    });
    PlantU32(record, kDerivedTable);
    return record;
  }

  std::vector<uint32_t> ran_;
  std::vector<uint32_t> words_;
  std::vector<bool> held_master_;
  std::vector<std::string> events_;
};

// A context starts out holding one reference and a failure code, so a call that never got a result
// does not read as a success.
TEST_F(OnlineCallsContextTest, AFreshContextIsIdleWithTheDefaultFailure) {
  const uint32_t record = NewContext();
  EXPECT_EQ(ReadU32(record + kCountOffset), 1u);
  EXPECT_EQ(ReadU32(record + kFlags), 0u);
  EXPECT_EQ(ReadU32(record + kState), 0u);
  EXPECT_EQ(ReadU32(record + kCallbackCount), 0u);
  EXPECT_EQ(ReadU32(record + kWordsFirst), 0u);
  EXPECT_EQ(ReadU32(record + kResultCode), 0x80010001u);
  EXPECT_EQ(ReadU32(record + kResultLine), 27u);
  EXPECT_EQ(ReadU32(record + kCallId), 0u);
  EXPECT_EQ(ReadU64(record + kDeadline), 0u);
}

TEST_F(OnlineCallsContextTest, OnlyTheTableOfTransitionsIsAllowed) {
  // from 0: to 1; from 1: to 2, 3, 4; from 2, 3, 4: to 0.
  const bool allowed[5][5] = {{false, true, false, false, false},
                              {false, false, true, true, true},
                              {true, false, false, false, false},
                              {true, false, false, false, false},
                              {true, false, false, false, false}};
  // Tries all 25 pairs of states; a failure prints from and to side by side, so "13" means from 1
  // to 3.
  for (uint32_t from = 0; from < 5; ++from) {
    for (uint32_t to = 0; to < 5; ++to) {
      EXPECT_EQ(con::IsCallStateTransitionAllowed(from, to), allowed[from][to]) << from << to;
    }
  }
  // A state past the last one is refused instead of being looked up.
  EXPECT_FALSE(con::IsCallStateTransitionAllowed(5, 0));
}

TEST_F(OnlineCallsContextTest, EndingACallRunsItsStepsInOrderWithTheLockLeftForCallbacks) {
  const uint32_t record = NewDerivedContext();
  ASSERT_TRUE(con::BeginCall(record));
  AddRecordingCallback(record);
  const uint32_t id = ReadU32(record + kCallId);
  ASSERT_NE(id, 0u);
  // Drops whatever the hooks recorded while the call was begun, so that only the steps of its end
  // are compared.
  events_.clear();
  con::MarkCallSucceeded(record, kResult);
  // Unregistered before hook 4 runs: the hook sees call id 0.
  EXPECT_EQ(events_, (std::vector<std::string>{"hook4 2 id 0 store 1", "hook6 2", "hook5 2"}));
  EXPECT_EQ(ser::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(ReadU32(record + kState), 2u);
  EXPECT_EQ(ReadU32(record + kResultCode), 0x00010001u);
  EXPECT_EQ(ran_, std::vector<uint32_t>{record});
  EXPECT_EQ(words_, std::vector<uint32_t>{0x5150});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
}

// An end under the master lock splits in two. Unregistration, hook 4 and hook 6 happen at once;
// the completion callbacks and hook 5 wait until the lock scope closes, so callbacks still run
// without the lock.
TEST_F(OnlineCallsContextTest, ACallEndedUnderTheMasterLockRunsItsEndStepsOnceTheLockIsLeft) {
  const uint32_t record = NewDerivedContext();
  ASSERT_TRUE(con::BeginCall(record));
  AddRecordingCallback(record);
  events_.clear();
  {
    const con::MasterLockScope lock;  // as a job the scheduler runs holds it
    con::MarkCallSucceeded(record, kResult);
    // Checked inside the scope on purpose: after the closing brace the postponed steps have run
    // and the split could no longer be seen.
    EXPECT_TRUE(ran_.empty());
    EXPECT_EQ(events_, (std::vector<std::string>{"hook4 2 id 0 store 1", "hook6 2"}));
  }
  EXPECT_EQ(ran_, std::vector<uint32_t>{record});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
  EXPECT_EQ(events_, (std::vector<std::string>{"hook4 2 id 0 store 1", "hook6 2", "hook5 2"}));
  EXPECT_EQ(ReadU32(record + kCountOffset), 1u);  // the reference kept meanwhile is given back
}

// Going from 0 to 2 is not in the table of allowed transitions, yet marking does it. The
// transition check therefore does not guard the marking functions, and a call that never began
// still runs its callbacks.
TEST_F(OnlineCallsContextTest, MarkingAnIdleContextSucceededRunsTheCallbacksWithoutTheTable) {
  const uint32_t record = NewContext();
  AddRecordingCallback(record);
  con::MarkCallSucceeded(record, kResult);
  EXPECT_EQ(ReadU32(record + kState), 2u);
  EXPECT_EQ(ran_.size(), 1u);
  EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  // The next id to hand out is still 1, so no id was used up on the way.
  EXPECT_EQ(ReadU32(table_ + 36), 1u);
}

TEST_F(OnlineCallsContextTest, BeginningAnEndedCallResetsItAndRegistersANewId) {
  const uint32_t record = NewContext();
  ASSERT_TRUE(con::BeginCall(record));
  // A deadline and a callback are left on the ended record so that the second begin has something
  // to clear.
  PlantU64(record + kDeadline, 40000);
  AddRecordingCallback(record);
  con::SetCallContextStateDefault(record, 3);
  ASSERT_EQ(ran_.size(), 1u);
  ASSERT_TRUE(con::BeginCall(record));
  EXPECT_EQ(ReadU32(record + kState), 1u);
  EXPECT_EQ(ReadU32(record + kCallbackCount), 0u);
  EXPECT_EQ(ReadU64(record + kDeadline), 0u);
  // The first begin took id 1. The second takes 2, so an ended call does not get its old id back.
  EXPECT_EQ(ReadU32(record + kCallId), 2u);
  EXPECT_EQ(ReadU32(record + kResultCode), 0x80010001u);
  EXPECT_EQ(ser::LookUpPendingCall(table_, 2), record);
}

TEST_F(OnlineCallsContextTest, StartingOrBeginningACallInProgressChangesNothing) {
  const uint32_t record = NewContext();
  ASSERT_TRUE(con::BeginCall(record));
  EXPECT_FALSE(con::BeginCall(record));
  EXPECT_FALSE(con::StartCallContext(record));
  // The id is still the first one and the table still holds one entry, so the refused begin did
  // not register the record twice.
  EXPECT_EQ(ReadU32(record + kCallId), 1u);
  EXPECT_EQ(ser::CountPendingCalls(table_), 1u);
}

TEST_F(OnlineCallsContextTest, ResetRefusesACallInProgress) {
  const uint32_t record = NewContext();
  ASSERT_TRUE(con::BeginCall(record));
  // Cleared first so that the code read below can only come from the refused reset.
  ser::ClearSystemError();
  EXPECT_FALSE(con::ResetCallContext(record));
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Eu);
  EXPECT_EQ(ReadU32(record + kState), 1u);
  const uint32_t idle = NewContext();
  EXPECT_TRUE(con::ResetCallContext(idle));
}

TEST_F(OnlineCallsContextTest, CancelRequestsFollowTheStateAndTheLockedFlag) {
  const uint32_t idle = NewContext();
  // An idle call has nothing to cancel: the request is refused, and from 0 only state 1 is
  // allowed.
  EXPECT_FALSE(con::RequestCallState(idle, 4));
  EXPECT_EQ(ReadU32(idle + kState), 0u);

  const uint32_t running = NewContext();
  ASSERT_TRUE(con::BeginCall(running));
  AddRecordingCallback(running);
  EXPECT_TRUE(con::RequestCallState(running, 4));
  EXPECT_EQ(ReadU32(running + kState), 4u);
  EXPECT_EQ(ran_, std::vector<uint32_t>{running});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
  EXPECT_EQ(ReadU32(running + kCallId), 0u);
  EXPECT_TRUE(con::RequestCallState(running, 0));  // ended: true, unchanged
  // The transition from 4 to 0 is allowed by the table, but a request on an ended call does not
  // make it. It answers true and leaves the state at 4.
  EXPECT_EQ(ReadU32(running + kState), 4u);

  const uint32_t locked = NewContext();
  ASSERT_TRUE(con::BeginCall(locked));
  // With the locked flag set the same request that cancelled the running call is refused, and the
  // call stays in progress.
  PlantU32(locked + kFlags, on::connections::kCallStateLocked);
  EXPECT_FALSE(con::RequestCallState(locked, 4));
  EXPECT_EQ(ReadU32(locked + kState), 1u);
}

TEST_F(OnlineCallsContextTest, ACallReleasedOnEndIsDestroyedAfterItsCallbacksAndHookFive) {
  const uint32_t record = NewDerivedContext();
  // The flag is planted before the begin and still takes effect at the end, so beginning an idle
  // call keeps it.
  PlantU32(record + kFlags, on::connections::kCallReleaseOnEnd);
  ASSERT_TRUE(con::BeginCall(record));
  events_.clear();
  con::MarkCallFailed(record, kResult);
  // The delete comes last, with argument 1, because hook 5 still needs a whole record. From here
  // on only events_ is looked at, as the record has been destroyed.
  EXPECT_EQ(events_, (std::vector<std::string>{"hook4 3 id 0 store 1", "hook6 3", "hook5 3",
                                               "delete 1"}));
}

TEST_F(OnlineCallsContextTest, DestroyingACallInProgressCancelsAndUnregistersIt) {
  const uint32_t record = NewContext();
  ASSERT_TRUE(con::BeginCall(record));
  AddRecordingCallback(record);
  // Destroying a running call ends it first: its callback runs outside the master lock and its
  // table entry goes, so the table is not left pointing at a dead record.
  con::DestroyCallContext(record);
  EXPECT_EQ(ran_, std::vector<uint32_t>{record});
  EXPECT_EQ(held_master_, std::vector<bool>{false});
  EXPECT_EQ(ser::CountPendingCalls(table_), 0u);
  EXPECT_EQ(ReadU32(record + kCountOffset), 0u);
}

TEST_F(OnlineCallsContextTest, ResultWordsGrowWithZerosAndRefuseAHugeIndex) {
  const uint32_t record = NewContext();
  PlantU32(kUserWord, 0xABCD);
  // Writing index 3 into an empty list needs four words, 16 bytes. Words 0 to 2 are filled with
  // zeros, and the value is passed by address.
  con::SetCallResultWord(record, 3, kUserWord);
  const uint32_t first = ReadU32(record + kWordsFirst);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(ReadU32(record + kWordsLast) - first, 16u);
  EXPECT_EQ(ReadU32(first + 0), 0u);
  EXPECT_EQ(ReadU32(first + 8), 0u);
  EXPECT_EQ(ReadU32(first + 12), 0xABCDu);
  con::SetCallResultWord(record, 0, kUserWord);
  // Writing a lower index neither shrinks nor moves the list: the start address read earlier is
  // still good and word 3 keeps its value.
  EXPECT_EQ(ReadU32(first), 0xABCDu);
  // Index 0x40000000 times 4 bytes is 0x100000000, which no longer fits in 32 bits. The write is
  // dropped and the list keeps its 16 bytes.
  con::SetCallResultWord(record, 0x40000000, kUserWord);
  EXPECT_EQ(ReadU32(record + kWordsLast) - ReadU32(record + kWordsFirst), 16u);
  con::DestroyCallContext(record);
}

TEST_F(OnlineCallsContextTest, PostingATextQueuesOneJobCarryingTheCallId) {
  const uint32_t record = NewContext();
  constexpr uint32_t kText = 0x82752000;
  PlantString(kText, "");
  // The count is taken beforehand and compared as a difference, so jobs already waiting in the
  // core do not matter.
  const uint32_t ready_before = ReadU32(core_ + kReadyCount);
  EXPECT_TRUE(con::PostCallPayloadText(record, 0, kText, 1, 2, 3, 9));
  EXPECT_EQ(ReadU32(record + kState), 1u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready_before + 1);
  const uint32_t job = ReadU32(core_ + kReadyList);
  ASSERT_NE(job, 0u);
  // The job carries the id and not the record's address. The id was drawn while posting, since the
  // call was idle before.
  EXPECT_EQ(ReadU32(job + 56), ReadU32(record + kCallId));
  EXPECT_EQ(ReadU32(job + 116), 3u);
  // Already in progress: nothing more is posted.
  EXPECT_FALSE(con::PostCallPayloadText(record, 0, kText, 1, 2, 3, 9));
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready_before + 1);
}

}  // namespace
