// The step mechanics of the request operations: the step record armed in the timed operation
// (step, 0, descriptor, 0 at +68), the operation's state after each kind of step end (3 ready,
// 1 with the 100 ms delay, 2 waiting), and a wait that a call's end resumes.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/request_steps.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

constexpr uint32_t kOperation = 0x82B40000;
constexpr uint32_t kResult = 0x82B40200;
constexpr uint32_t kStep = 0x83001230;
constexpr uint32_t kDescriptor = 0x53540007;
// Offsets of the timed operation (literal): state, delay, the step record.
constexpr uint32_t kState = 28;
constexpr uint32_t kDelay = 32;
// The record is four 32-bit words, so it covers offsets 68 to 83 of the operation.
constexpr uint32_t kRecord = 68;

// Gives each case a freshly initialised operation at the same fixed guest address, with a step
// record that visibly has not been armed yet.
class OnlineRequestStepsTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    on::core_runtime::TimedOperationInit(kOperation, 0);
    // Two of the armed words are 0, so zeroed memory could pass for them; the pattern shows
    // whether a word was really written. It is planted after the init, so nothing the init writes
    // can replace it.
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kOperation + kRecord + i, 0xEEEEEEEE);
  }
  void ExpectArmed() {
    EXPECT_EQ(ReadU32(kOperation + kRecord + 0), kStep);
    EXPECT_EQ(ReadU32(kOperation + kRecord + 4), 0u);
    EXPECT_EQ(ReadU32(kOperation + kRecord + 8), kDescriptor);
    EXPECT_EQ(ReadU32(kOperation + kRecord + 12), 0u);
  }
};

TEST_F(OnlineRequestStepsTest, ArmingWritesTheStepRecordAndEachEndLeavesItsState) {
  rc::ArmRequestStep(kOperation, kStep, kDescriptor);
  ExpectArmed();
  EXPECT_EQ(ReadU32(kOperation + kState), 0u);  // arming alone leaves the state
  rc::ArmNextRequestStep(kOperation, kStep, kDescriptor);
  EXPECT_EQ(ReadU32(kOperation + kState), 3u);
  // The operation is not initialised again here, so the poll has to replace the ready state 3 with
  // 1 as well as set the delay.
  rc::PollRequestStep(kOperation, kStep, kDescriptor);
  ExpectArmed();
  EXPECT_EQ(ReadU32(kOperation + kState), 1u);
  EXPECT_EQ(ReadU32(kOperation + kDelay), 100u);
}

TEST_F(OnlineRequestStepsTest, AnIdleCallIsNotWaitedForAndArmsNothing) {
  const uint32_t call = NewContext();
  EXPECT_EQ(rc::WaitForRequestCall(kOperation, call, kStep, kDescriptor),
            rc::RequestCallWait::kNotStarted);
  // The first word would hold the step address had anything been armed; the pattern and the
  // initial state 0 show that the operation was left alone.
  EXPECT_EQ(ReadU32(kOperation + kRecord), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU32(kOperation + kState), 0u);
}

TEST_F(OnlineRequestStepsTest, AnEndedCallMakesTheOperationReadyAtOnce) {
  const uint32_t call = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(call));
  on::foundation::StoreResult(kResult, 0x80010004);
  // The call ends before the wait is asked for, so no later event could resume the operation; the
  // wait itself has to make it ready, for a failed call too.
  on::connections::MarkCallFailed(call, kResult);
  EXPECT_EQ(rc::WaitForRequestCall(kOperation, call, kStep, kDescriptor),
            rc::RequestCallWait::kEnded);
  ExpectArmed();
  EXPECT_EQ(ReadU32(kOperation + kState), 3u);
}

TEST_F(OnlineRequestStepsTest, ACallInProgressResumesTheOperationWhenItEnds) {
  const uint32_t call = NewContext();
  ASSERT_TRUE(on::connections::BeginCall(call));
  EXPECT_EQ(rc::WaitForRequestCall(kOperation, call, kStep, kDescriptor),
            rc::RequestCallWait::kWaiting);
  ExpectArmed();
  EXPECT_EQ(ReadU32(kOperation + kState), 2u);
  on::foundation::StoreResult(kResult, 0x00010001);
  // No scheduler pass runs between this and the check: ending the call itself moves the operation
  // from 2 to 3, with the step already armed.
  on::connections::MarkCallSucceeded(call, kResult);
  EXPECT_EQ(ReadU32(kOperation + kState), 3u);
}

}  // namespace
