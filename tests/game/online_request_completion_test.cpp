// Completion of pending calls from request operations: the end state each completion gives the
// context found by the operation's call id (the first failing result, the callback order), an
// operation whose context is gone (only the operation finished), the class whose id is in its
// second word, and the recorded calls of a map (only the pending one gets the object).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_begun_calls.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/collections/container_trees.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/async/operation.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/word_key_trees.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace con = tavo::online::connections;

// Planted places. Literal offsets of an operation: its callback +16, callback context +20, state
// +28; after the 56 bytes of the plain operation: the call id +56, the completion target +60, the
// own result +64 (the test's class), a second call id +60 (the class that keeps it there).
constexpr uint32_t kOperation = 0x82760000;
constexpr uint32_t kTarget = 0x82760100;
constexpr uint32_t kTargetTable = 0x82760140;
constexpr uint32_t kGiven = 0x82760200;
constexpr uint32_t kHolder = 0x82760300;
constexpr uint32_t kEntry = 0x82760380;
constexpr uint32_t kSlots = 0x82760400;
constexpr uint32_t kCounted = 0x82760500;
constexpr uint32_t kCountedTable = 0x82760540;
constexpr rc::RequestOperationShape kShape{56, 64, 60};

class OnlineRequestCompletionTest : public OnlineBegunCallsTest {
 protected:
  void SetUp() override {
    OnlineBegunCallsTest::SetUp();
    // The operation's completion callback records the state of the context it serves then.
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(2), [this](uint32_t op, uint32_t) {
      events_.push_back("finished");
      state_at_finish_ = context_ != 0 ? ReadU32(context_ + kState) : 0;
      EXPECT_EQ(ReadU32(op + 28), 5u);
    });
    RegisterDouble<void(uint32_t)>(DoubleAddress(3), [this](uint32_t target) {
      EXPECT_EQ(target, kTarget);
      events_.push_back("target");
    });
    RegisterDouble<void(uint32_t)>(DoubleAddress(4), [this](uint32_t) { ++destroyed_; });
  }
  // A fresh operation of the test's class serving `context` (0: an id nobody has).
  void NewOperation(uint32_t context, uint32_t own_code = 0x00010001) {
    context_ = context;
    on::core_runtime::AsyncOperationInit(kOperation, 0);
    PlantU32(kOperation + 16, DoubleAddress(2));
    PlantU32(kOperation + 56, context != 0 ? ReadU32(context + kCallId) : 0x7777);
    PlantU32(kOperation + 60, 0);
    PlantU32(kOperation + 64, own_code);
    PlantU32(kOperation + 68, 0);
    PlantU32(kOperation + 72, 27);
    events_.clear();
  }
  void PlantGiven(uint32_t code) {
    PlantU32(kGiven, code);
    PlantU32(kGiven + 4, 0);
    PlantU32(kGiven + 8, 41);
  }

  uint32_t context_ = 0;
  uint32_t state_at_finish_ = 0;
  int destroyed_ = 0;
  std::vector<std::string> events_;
};

TEST_F(OnlineRequestCompletionTest, CompleteOperationCallReportsTheFirstFailingResult) {
  struct Case {
    const char* what;
    uint32_t given;
    uint32_t own;
    uint32_t state;
    uint32_t code;
  };
  const Case cases[] = {
      {"both succeed", 0x00010001, 0x00010001, kSucceeded, 0x00010001},
      {"the own result failed", 0x00010001, 0x80010001, kFailed, 0x80010001},
      {"both failed: the given one", 0x80010002, 0x80010003, kFailed, 0x80010002},
      {"the given one failed", 0x8001000D, 0x00010001, kFailed, 0x8001000D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t call = BegunCall();
    NewOperation(call, c.own);
    PlantGiven(c.given);
    rc::CompleteOperationCall(kOperation, kShape, kGiven);
    EXPECT_EQ(ReadU32(call + kState), c.state);
    EXPECT_EQ(ReadU32(call + kResultCode), c.code);
    EXPECT_EQ(ReadU32(kOperation + 28), 5u);
    // The context ended first, then the operation.
    EXPECT_EQ(state_at_finish_, c.state);
  }
}

TEST_F(OnlineRequestCompletionTest, TheOtherCompletionsEndTheContextInTheirOrder) {
  // With a result pointer: its code decides.
  for (const uint32_t code : {0x00010001u, 0x80010004u}) {
    const uint32_t call = BegunCall();
    NewOperation(call);
    PlantGiven(code);
    rc::CompleteOperationCallWithResult(kOperation, kShape, kGiven);
    EXPECT_EQ(ReadU32(call + kState), code == 0x00010001 ? kSucceeded : kFailed);
    EXPECT_EQ(ReadU32(call + kResultCode), code);
    EXPECT_EQ(ReadU32(call + kResultLine), 41u);
  }
  // Finished first: the callback sees the context InProgress; then Cancelled with r stored.
  uint32_t call = BegunCall();
  NewOperation(call);
  PlantGiven(0x80010009);
  rc::FinishOperationSetCallState(kOperation, kShape, kCancelled, kGiven);
  EXPECT_EQ(state_at_finish_, kInProgress);
  EXPECT_EQ(ReadU32(call + kState), kCancelled);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010009u);
  // The completion target's slot 1, the operation, then the context Succeeded {0x00010001}.
  call = BegunCall();
  NewOperation(call);
  PlantU32(kTarget, kTargetTable);
  PlantU32(kTargetTable + 4, DoubleAddress(3));
  PlantU32(kOperation + 60, kTarget);
  rc::FinishOperationSucceeded(kOperation, kShape);
  EXPECT_EQ(events_, (std::vector<std::string>{"target", "finished"}));
  EXPECT_EQ(state_at_finish_, kInProgress);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
  // The class with its call id in the second word: the context first, then the operation.
  call = BegunCall();
  NewOperation(call);
  PlantU32(kOperation + 60, ReadU32(call + kCallId));
  PlantU32(kOperation + 56, 0x7777);
  PlantGiven(0x00010001);
  rc::SetOperationCallStateAndFinish(kOperation, kShape, kSucceeded, kGiven);
  EXPECT_EQ(state_at_finish_, kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultLine), 41u);
}

TEST_F(OnlineRequestCompletionTest, AContextNoLongerPendingOnlyFinishesTheOperation) {
  const uint32_t call = BegunCall();
  ASSERT_TRUE(con::RequestCallState(call, kCancelled));
  const size_t ends = ended_.size();
  PlantGiven(0x00010001);
  const auto run = [&](auto complete) {
    NewOperation(call);
    PlantU32(kOperation + 56, 0);  // the cancelled context's id was given back
    complete();
    EXPECT_EQ(ReadU32(kOperation + 28), 5u);
    EXPECT_EQ(events_, (std::vector<std::string>{"finished"}));
  };
  run([] { rc::CompleteOperationCall(kOperation, kShape, kGiven); });
  run([] { rc::CompleteOperationCallWithResult(kOperation, kShape, kGiven); });
  run([] { rc::FinishOperationSetCallState(kOperation, kShape, kFailed, kGiven); });
  run([] { rc::FinishOperationSucceeded(kOperation, kShape); });
  run([] { rc::SetOperationCallStateAndFinish(kOperation, kShape, kFailed, kGiven); });
  EXPECT_EQ(ReadU32(call + kState), kCancelled);
  EXPECT_EQ(ended_.size(), ends);
  EXPECT_EQ(rc::FindPendingCallContext(0x7777), 0u);
}

TEST_F(OnlineRequestCompletionTest, OnlyTheRecordedCallsStillPendingGetTheObject) {
  // Three recorded ids: one pending, one cancelled, one nobody has.
  const uint32_t pending = BegunCall();
  const uint32_t cancelled = BegunCall();
  const uint32_t cancelled_id = ReadU32(cancelled + kCallId);
  ASSERT_TRUE(con::RequestCallState(cancelled, kCancelled));
  ASSERT_TRUE(on::collections::ContainerTreeInit(kHolder + 4));
  const uint32_t ids[] = {ReadU32(pending + kCallId), cancelled_id, 0x7777};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kSlots + 4 * i, 0);
    PlantU32(kEntry, ids[i]);
    PlantU32(kEntry + 4, kSlots + 4 * i);
    on::serialisation::WordTreeInsert(kHolder + 4, kEntry, 8);
  }
  // The counted object: its class (slot 1 its self-destruction) and the test's reference.
  PlantU32(kCounted, kCountedTable);
  PlantU32(kCounted + 4, 1);
  PlantU32(kCountedTable + 4, DoubleAddress(4));
  PlantGiven(0x80010004);
  rc::CompleteRecordedCalls(kHolder, kGiven, kCounted);
  EXPECT_EQ(ReadU32(pending + kState), kFailed);
  EXPECT_EQ(ReadU32(pending + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(cancelled + kState), kCancelled);
  EXPECT_EQ(ReadU32(kSlots), kCounted);
  EXPECT_EQ(ReadU32(kSlots + 4), 0u);
  EXPECT_EQ(ReadU32(kSlots + 8), 0u);
  // The test's reference and the slot's: the operation gave its own back.
  EXPECT_EQ(ReadU32(kCounted + 4), 2u);
  EXPECT_EQ(destroyed_, 0);
  // No object: a pending call's word is emptied and what it held released.
  const uint32_t again = BegunCall();
  PlantU32(kEntry, ReadU32(again + kCallId));
  PlantU32(kEntry + 4, kSlots);
  on::serialisation::WordTreeInsert(kHolder + 4, kEntry, 8);
  PlantGiven(0x00010001);
  rc::CompleteRecordedCalls(kHolder, kGiven, 0);
  EXPECT_EQ(ReadU32(again + kState), kSucceeded);
  EXPECT_EQ(ReadU32(kSlots), 0u);
  EXPECT_EQ(ReadU32(kCounted + 4), 1u);
  EXPECT_EQ(destroyed_, 0);
  on::collections::ContainerTreeDestroy(kHolder + 4);
}

}  // namespace
