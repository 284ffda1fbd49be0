// The fallback call operation: construction (fields and class slots at literal offsets, the
// deadline from the client's time-out), the primary request and what its end reports (a success
// unchanged, other failure codes unchanged, 0x80030064 the single second attempt), the second
// attempt refused or failing, the repeated primary request failing with 0x80030064 again and then
// reported (no second fallback), the deadline step, and teardown with and without a sender.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/call_handlers/client/fallback_call_operation.h"
#include "online/call_handlers/client/request_records.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;

// Literal places: the service client (68 bytes: operation parameter +36, call time-out +40), the
// address record, the texts, the caller's result word, the derived class's table, results, the
// sender, the pass time.
constexpr uint32_t kClient = 0x82A30000;
constexpr uint32_t kAddress = 0x82A30100;
constexpr uint32_t kTexts = 0x82A30200;
constexpr uint32_t kChars = 0x82A30300;
constexpr uint32_t kResultWord = 0x82A30400;
constexpr uint32_t kDerivedTable = 0x82A30500;
constexpr uint32_t kEndResult = 0x82A30600;
constexpr uint32_t kSenderTable = 0x82A30700;
constexpr uint32_t kNow = 0x82A30800;

// Offsets of the operation (literal).
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpFlagA = 48;
constexpr uint32_t kOpFinalWord = 84;
constexpr uint32_t kOpOwnerWord = 88;
constexpr uint32_t kOpFirstText = 92;
constexpr uint32_t kOpParameter = 104;
constexpr uint32_t kOpResultWord = 108;
constexpr uint32_t kOpRequestWords = 112;
constexpr uint32_t kOpPrimaryCall = 120;
constexpr uint32_t kOpFallbackCall = 192;
constexpr uint32_t kOpSender = 288;
constexpr uint32_t kOpFallbackUsed = 292;
constexpr uint32_t kOpDeadline = 344;
constexpr uint32_t kOpClient = 352;
constexpr uint32_t kOpSize = 360;

constexpr uint32_t kTrigger = 0x80030064;

constexpr uint32_t Double(uint32_t n) {
  return ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry + n);
}

struct Reported {
  uint32_t code, location, line;
  bool operator==(const Reported&) const = default;
};

class OnlineFallbackCallTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    for (uint32_t i = 0; i < 68; i += 4) PlantU32(kClient + i, 0);
    PlantU32(kClient + 40, 0xFFFFFFFF);  // no time-out
    PlantU64(kNow, 0);
    Text(kTexts + 0, "dest-a");
    Text(kTexts + 4, "dest-b");
    Text(kTexts + 8, "dest-c");
    Text(kTexts + 12, "first");
    Text(kTexts + 16, "second");
    Text(kTexts + 20, "third");
    ch::ConstructRequestAddressFrom(kAddress, kTexts + 0, 77, kTexts + 4, kTexts + 8);
    // The derived class: the base's slots with slot 10 recording each result.
    RegisterDouble<void(uint32_t, uint32_t)>(Double(0), [this](uint32_t op, uint32_t result) {
      reported_.push_back({ReadU32(result), ReadU32(result + 4), ReadU32(result + 8)});
      PlantU32(op + kOpState, 5);
    });
    // The sender: slot 0 deletes it, slot 1 starts the fallback call when `sender_starts_`.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(1), [this](uint32_t sender, uint32_t flags) {
      sender_deletes_.push_back(flags);
      if ((flags & 1) != 0) on::core_runtime::FrameworkDelete(sender);
      return sender;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(2), [this](uint32_t, uint32_t call) {
      asked_.push_back(call);
      if (!sender_starts_) return 0u;
      return on::connections::BeginCall(call) ? 1u : 0u;
    });
    PlantU32(kSenderTable, Double(1));
    PlantU32(kSenderTable + 4, Double(2));
    ch::SetFallbackPrimaryRequestStarter([this](const ch::FallbackPrimaryRequest& request) {
      requests_.push_back(request);
      destinations_.push_back(ReadText(request.destination_text));
      return primary_starts_ && on::connections::BeginCall(request.call);
    });
  }
  void TearDown() override {
    ch::SetFallbackPrimaryRequestStarter(nullptr);
    ch::DestroyRequestAddress(kAddress);
    for (uint32_t i = 0; i < 24; i += 4) on::strings::StringDestroy(kTexts + i);
    OnlineCallsTest::TearDown();
  }

  void Text(uint32_t place, const std::string& text) {
    PlantString(kChars, text);
    on::strings::StringInitEmpty(place);
    on::strings::StringAssignCStr(place, kChars);
  }
  std::string ReadText(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  // A constructed operation of the derived class (its table a copy with slot 10 the double).
  uint32_t NewOperation() {
    const uint32_t op = on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
    PlantU32(kResultWord, 0xCCCCCCCC);
    EXPECT_EQ(ch::ConstructFallbackCallOperation(op, 0x0BADF00D, kClient, kAddress, kTexts + 12,
                                                 kTexts + 16, kTexts + 20, 32, kResultWord, 0x11,
                                                 0x22),
              op);
    PlantTableCopy(kDerivedTable, ch::FallbackCallOperationTable(), 11);
    PlantU32(kDerivedTable + 4 * 10, Double(0));
    PlantU32(op, kDerivedTable);
    return op;
  }
  void InstallSender(uint32_t op) {
    const uint32_t sender = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
    PlantU32(sender, kSenderTable);
    ch::SetFallbackSender(op, sender);
  }
  // One scheduler step of the operation (as a pass runs a Ready job).
  void Step(uint32_t op) {
    PlantU32(op + kOpState, 4);
    on::shared_objects::RunJobStep(op, kNow);
  }
  uint32_t State(uint32_t op) const { return ReadU32(op + kOpState); }
  // Ends the call with {code, location 5, line 9}.
  void End(uint32_t call, uint32_t code) {
    PlantU32(kEndResult, code);
    PlantU32(kEndResult + 4, 5);
    PlantU32(kEndResult + 8, 9);
    if ((code & 0x80000000u) == 0)
      on::connections::MarkCallSucceeded(call, kEndResult);
    else
      on::connections::MarkCallFailed(call, kEndResult);
  }
  // An operation with a sender whose primary call failed with the trigger and whose second
  // attempt has started (the operation waiting for the fallback call).
  uint32_t FallbackStarted() {
    const uint32_t op = NewOperation();
    InstallSender(op);
    Step(op);
    End(op + kOpPrimaryCall, kTrigger);
    Step(op);  // schedules the fallback
    Step(op);  // starts it
    return op;
  }
  void Delete(uint32_t op) {
    EXPECT_EQ(ReadU32(op + 4), 1u);  // no delegate left holding the operation
    EXPECT_EQ(ch::DeleteFallbackCallOperation(op, 1), op);
  }

  bool primary_starts_ = true;
  bool sender_starts_ = true;
  std::vector<Reported> reported_;
  std::vector<uint32_t> sender_deletes_;
  std::vector<uint32_t> asked_;
  std::vector<ch::FallbackPrimaryRequest> requests_;
  std::vector<std::string> destinations_;
};

TEST_F(OnlineFallbackCallTest, ConstructionKeepsTheArgumentsAndTheClassListsItsSteps) {
  const uint32_t op = NewOperation();
  EXPECT_EQ(ReadU32(op + kOpOwnerWord), 0x0BADF00Du);
  EXPECT_EQ(ReadText(op + kOpFirstText), "first");
  EXPECT_EQ(ReadText(op + kOpFirstText + 4), "second");
  EXPECT_EQ(ReadText(op + kOpFirstText + 8), "third");
  EXPECT_NE(ReadU32(op + kOpFirstText), ReadU32(kTexts + 12));  // copies of their own
  EXPECT_EQ(ReadU32(op + kOpParameter), 32u);
  EXPECT_EQ(ReadU32(op + kOpResultWord), kResultWord);
  EXPECT_EQ(ReadU32(kResultWord), 0u);
  EXPECT_EQ(ReadU32(op + kOpRequestWords), 0x11u);
  EXPECT_EQ(ReadU32(op + kOpRequestWords + 4), 0x22u);
  EXPECT_EQ(ReadU32(op + kOpPrimaryCall + 12), 0u);   // Idle
  EXPECT_EQ(ReadU32(op + kOpFallbackCall + 12), 0u);  // Idle
  EXPECT_EQ(ReadU32(op + kOpSender), 0u);
  EXPECT_EQ(ReadU8(op + kOpFallbackUsed), 0u);
  EXPECT_EQ(ReadU32(op + kOpClient), kClient);
  EXPECT_EQ(ReadU8(op + kOpFlagA), 1u);
  EXPECT_EQ(ReadU32(op + kOpFinalWord), 4u);
  EXPECT_EQ(ReadU32(op + 24), 2u);  // the base operation's owner word
  EXPECT_EQ(ReadU64(op + kOpDeadline), 0u);  // time-out -1: no deadline
  const uint32_t table = ch::FallbackCallOperationTable();
  EXPECT_EQ(ReadU32(table + 0), ch::kDeleteFallbackCallOperationEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), ch::kRunFallbackCallStepEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 40), ch::kFinishFallbackCallEntry.kAddress);
  Delete(op);  // no sender: nothing extra deleted
  EXPECT_TRUE(sender_deletes_.empty());

  // A time-out of 5,000 ms: the deadline 5,000 ms after now.
  PlantU32(kClient + 40, 5000);
  const uint64_t before = on::strings::CurrentTime();
  const uint32_t timed = NewOperation();
  const uint64_t after = on::strings::CurrentTime();
  EXPECT_GE(ReadU64(timed + kOpDeadline), before + 5000);
  EXPECT_LE(ReadU64(timed + kOpDeadline), after + 5000);
  InstallSender(timed);
  Delete(timed);
  EXPECT_EQ(sender_deletes_, (std::vector<uint32_t>{1}));
}

TEST_F(OnlineFallbackCallTest, APrimaryCallThatSucceedsReportsItsStoredResultUnchanged) {
  const uint32_t op = NewOperation();
  InstallSender(op);
  Step(op);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].call, op + kOpPrimaryCall);
  EXPECT_EQ(requests_[0].client, kClient);
  EXPECT_EQ(requests_[0].result_word, kResultWord);
  EXPECT_EQ(requests_[0].first_request_word, 0x11u);
  EXPECT_EQ(requests_[0].second_request_word, 0x22u);
  EXPECT_EQ(ReadText(requests_[0].first_text), "first");
  EXPECT_EQ(destinations_[0], "dest-a");  // the third entry's text A
  EXPECT_EQ(requests_[0].destination_number, 77u);
  EXPECT_EQ(State(op), 2u);  // waiting for the call
  EXPECT_TRUE(reported_.empty());
  End(op + kOpPrimaryCall, 0x00010001);
  EXPECT_EQ(State(op), 3u);  // made Ready by the call's end
  Step(op);
  EXPECT_EQ(reported_, (std::vector<Reported>{{0x00010001, 5, 9}}));
  EXPECT_TRUE(asked_.empty());
  Delete(op);
}

TEST_F(OnlineFallbackCallTest, EveryOtherFailureIsReportedUnchangedWithoutASecondAttempt) {
  for (const uint32_t code : {0x80010004u, 0x80010001u, 0x8001000Bu, 0x80030063u, 0x80030065u}) {
    SCOPED_TRACE(code);
    reported_.clear();
    const uint32_t op = NewOperation();
    InstallSender(op);
    Step(op);
    End(op + kOpPrimaryCall, code);
    Step(op);
    EXPECT_EQ(reported_, (std::vector<Reported>{{code, 5, 9}}));
    EXPECT_EQ(ReadU8(op + kOpFallbackUsed), 0u);
    Delete(op);
  }
  // A cancelled call too: its stored result.
  reported_.clear();
  const uint32_t op = NewOperation();
  InstallSender(op);
  Step(op);
  ASSERT_TRUE(on::connections::RequestCallState(op + kOpPrimaryCall, 4));
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_NE(reported_[0].code, kTrigger);
  Delete(op);
  EXPECT_TRUE(asked_.empty());
}

TEST_F(OnlineFallbackCallTest, TheTriggerCodeSchedulesOneSecondAttemptAndARefusedOneReportsNotStarted) {
  const uint32_t op = NewOperation();
  InstallSender(op);
  sender_starts_ = false;
  Step(op);
  End(op + kOpPrimaryCall, kTrigger);
  Step(op);
  EXPECT_TRUE(reported_.empty());  // nothing reported at once
  EXPECT_EQ(ReadU8(op + kOpFallbackUsed), 1u);
  EXPECT_TRUE(asked_.empty());
  Step(op);  // the fallback step
  EXPECT_EQ(asked_, (std::vector<uint32_t>{op + kOpFallbackCall}));
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Du);
  Delete(op);
}

TEST_F(OnlineFallbackCallTest, AfterASuccessfulFallbackTheRepeatedTriggerIsReported) {
  const uint32_t op = FallbackStarted();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(State(op), 2u);
  End(op + kOpFallbackCall, 0x00010001);
  Step(op);  // the fallback ended well: the primary call reset, the first step armed
  EXPECT_EQ(ReadU32(op + kOpPrimaryCall + 12), 0u);  // Idle
  EXPECT_TRUE(reported_.empty());
  Step(op);  // the primary request again
  EXPECT_EQ(requests_.size(), 2u);
  End(op + kOpPrimaryCall, kTrigger);
  Step(op);
  EXPECT_EQ(reported_, (std::vector<Reported>{{kTrigger, 5, 9}}));
  EXPECT_EQ(asked_.size(), 1u);  // no second fallback
  Delete(op);
}

TEST_F(OnlineFallbackCallTest, AFailedFallbackCallReportsItsOwnResult) {
  const uint32_t op = FallbackStarted();
  End(op + kOpFallbackCall, 0x80010004);
  Step(op);
  EXPECT_EQ(reported_, (std::vector<Reported>{{0x80010004, 5, 9}}));
  EXPECT_EQ(requests_.size(), 1u);
  Delete(op);
}

TEST_F(OnlineFallbackCallTest, WithoutASenderTheTriggerIsReportedUnchanged) {
  const uint32_t op = NewOperation();
  Step(op);
  End(op + kOpPrimaryCall, kTrigger);
  Step(op);
  EXPECT_EQ(reported_, (std::vector<Reported>{{kTrigger, 5, 9}}));
  Delete(op);
}

TEST_F(OnlineFallbackCallTest, APrimaryRequestThatDoesNotStartReportsNotStarted) {
  primary_starts_ = false;
  const uint32_t op = NewOperation();
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Du);
  Delete(op);
  // No starter installed at all.
  ch::SetFallbackPrimaryRequestStarter(nullptr);
  reported_.clear();
  const uint32_t other = NewOperation();
  Step(other);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Du);
  Delete(other);
}

TEST_F(OnlineFallbackCallTest, TheFirstStepStoresTheTimeLeftOrReportsAPassedDeadline) {
  DrivenCounter counter;
  counter.SetFrameworkTime(100000);
  PlantU32(kClient + 40, 60000);
  const uint32_t op = NewOperation();
  EXPECT_EQ(ReadU64(op + kOpDeadline), 160000u);
  PlantU64(op + kOpDeadline, 99999);  // passed
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Bu);
  EXPECT_TRUE(requests_.empty());
  Delete(op);

  reported_.clear();
  const uint32_t timed = NewOperation();  // deadline 60,000 ms from now
  Step(timed);
  EXPECT_EQ(requests_.size(), 1u);
  EXPECT_EQ(ReadU32(kClient + 36), 60000u);  // the clock did not move
  End(timed + kOpPrimaryCall, 0x00010001);
  Step(timed);
  Delete(timed);

  // A deadline reached exactly leaves no time but is not passed: 0 stored, the request issued.
  reported_.clear();
  PlantU32(kClient + 36, 0);
  const uint32_t exact = NewOperation();
  PlantU64(exact + kOpDeadline, 100000);
  Step(exact);
  EXPECT_TRUE(reported_.empty());
  EXPECT_EQ(requests_.size(), 2u);
  EXPECT_EQ(ReadU32(kClient + 36), 0u);
  End(exact + kOpPrimaryCall, 0x00010001);
  Step(exact);
  Delete(exact);
  reported_.clear();

  // A parameter already set is left alone, and a passed deadline is not checked then.
  PlantU32(kClient + 36, 1234);
  const uint32_t set = NewOperation();
  PlantU64(set + kOpDeadline, 99999);
  Step(set);
  EXPECT_EQ(ReadU32(kClient + 36), 1234u);
  EXPECT_EQ(requests_.size(), 3u);
  End(set + kOpPrimaryCall, 0x00010001);
  Step(set);
  Delete(set);
}

TEST_F(OnlineFallbackCallTest, AWholeRunWithItsSecondAttemptLeavesNoBlockBehind) {
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  auto run = [this] {
    const uint32_t op = FallbackStarted();
    End(op + kOpFallbackCall, 0x00010001);
    Step(op);
    Step(op);
    End(op + kOpPrimaryCall, kTrigger);
    Step(op);
    Delete(op);
  };
  run();  // the classes' tables and the pending-call table's storage are made once
  requests_.clear();
  asked_.clear();
  const uint32_t before = live();
  for (int round = 0; round < 3; ++round) run();
  EXPECT_EQ(live(), before);
  const uint32_t held = NewOperation();  // the count does see the operation's blocks
  EXPECT_GT(live(), before);
  Delete(held);
  EXPECT_EQ(asked_.size(), 3u);
  EXPECT_EQ(requests_.size(), 6u);
}

}  // namespace

namespace {

// A call whose state is Succeeded is reported as it stands even when its stored code is the
// trigger: only a failed call is compared with the trigger.
TEST_F(OnlineFallbackCallTest, ASucceededCallCarryingTheTriggerCodeIsReportedWithoutASecondAttempt) {
  const uint32_t op = NewOperation();
  InstallSender(op);
  Step(op);
  PlantU32(kEndResult, kTrigger);
  PlantU32(kEndResult + 4, 5);
  PlantU32(kEndResult + 8, 9);
  on::connections::MarkCallSucceeded(op + kOpPrimaryCall, kEndResult);
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].location, 5u);
  EXPECT_EQ(reported_[0].line, 9u);
  EXPECT_EQ(ReadU8(op + kOpFallbackUsed), 0u);
  EXPECT_TRUE(asked_.empty());
  Delete(op);
}

// Calls that end inside their starters (before the operation waits) make the operation Ready at
// once; the run goes on on the next steps and no delegate is left holding the operation.
TEST_F(OnlineFallbackCallTest, CallsThatEndBeforeTheWaitAreHandledOnTheNextStep) {
  ch::SetFallbackPrimaryRequestStarter([this](const ch::FallbackPrimaryRequest& request) {
    requests_.push_back(request);
    if (!on::connections::BeginCall(request.call)) return false;
    End(request.call, kTrigger);
    return true;
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(2), [this](uint32_t, uint32_t call) {
    asked_.push_back(call);
    if (!on::connections::BeginCall(call)) return 0u;
    End(call, 0x80010004);
    return 1u;
  });
  const uint32_t op = NewOperation();
  InstallSender(op);
  Step(op);
  EXPECT_EQ(State(op), 3u);  // Ready: the primary call already ended
  Step(op);                  // its end: the fallback scheduled
  EXPECT_TRUE(reported_.empty());
  Step(op);  // the fallback started and ended at once
  EXPECT_EQ(State(op), 3u);
  Step(op);
  EXPECT_EQ(reported_, (std::vector<Reported>{{0x80010004, 5, 9}}));
  EXPECT_EQ(asked_.size(), 1u);
  Delete(op);
}

// A second attempt cancelled while pending reports the cancelled call's result and does not
// repeat the primary request.
TEST_F(OnlineFallbackCallTest, ACancelledSecondAttemptReportsItsResultWithoutARepeat) {
  const uint32_t op = FallbackStarted();
  ASSERT_TRUE(on::connections::RequestCallState(op + kOpFallbackCall, 4));
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_NE(reported_[0].code, kTrigger);
  EXPECT_NE(reported_[0].code & 0x80000000u, 0u);
  EXPECT_EQ(requests_.size(), 1u);
  Delete(op);
}

// Destroying the operation while its second attempt is pending cancels that call, deletes the
// sender and gives every block back (the wait's delegate included).
TEST_F(OnlineFallbackCallTest, AnOperationDestroyedWhileItsSecondAttemptIsPendingLeavesNoBlock) {
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  {
    const uint32_t warm = FallbackStarted();
    End(warm + kOpFallbackCall, 0x80010004);
    Step(warm);
    Delete(warm);
  }
  const uint32_t before = live();
  const uint32_t op = FallbackStarted();
  EXPECT_EQ(ReadU32(op + kOpFallbackCall + 12), 1u);  // in progress
  EXPECT_EQ(ReadU32(op + 4), 2u);                     // the wait's delegate holds a reference
  EXPECT_EQ(ch::DeleteFallbackCallOperation(op, 1), op);
  EXPECT_EQ(sender_deletes_.back(), 1u);
  EXPECT_EQ(live(), before);
}

}  // namespace

namespace {

// A starter or a sender that answers "started" but leaves its call Idle would leave the operation
// waiting for an end that never comes: the operation reports 0x8001000D and keeps no delegate.
TEST_F(OnlineFallbackCallTest, ACallReportedStartedButLeftIdleReportsNotStarted) {
  ch::SetFallbackPrimaryRequestStarter([this](const ch::FallbackPrimaryRequest& request) {
    requests_.push_back(request);
    return true;
  });
  const uint32_t op = NewOperation();
  InstallSender(op);
  Step(op);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Du);
  Delete(op);

  reported_.clear();
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(2), [this](uint32_t, uint32_t call) {
    asked_.push_back(call);
    return 1u;
  });
  ch::SetFallbackPrimaryRequestStarter([this](const ch::FallbackPrimaryRequest& request) {
    requests_.push_back(request);
    return on::connections::BeginCall(request.call);
  });
  const uint32_t second = NewOperation();
  InstallSender(second);
  Step(second);
  End(second + kOpPrimaryCall, kTrigger);
  Step(second);
  Step(second);
  EXPECT_EQ(asked_.size(), 1u);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].code, 0x8001000Du);
  Delete(second);
}

}  // namespace
