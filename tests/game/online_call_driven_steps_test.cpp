// The call-driven steps: a reply decoded or not (0x80030065 kept for the caller, 0x8003006A
// reported in state Succeeded), a lower call's own end passed on, the force-decode switch; the
// session call's end (the session confirmed and the next step, or the abort step); a client task's
// phase table, name step, failure step and a caller gone; a named service call started or not
// (0x8001000D); the kind table and a failed call's result.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_begun_calls.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/online_methods.h"
#include "online/remote_calls/request_tasks/call_driven_steps.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;

// Literal offsets of the test's task: state +28, armed step +68 and descriptor +76, call id +88,
// owner +92, its own call +96 (72 bytes), then the fields the shapes name from +176 on.
constexpr uint32_t kTaskState = 28, kTaskStep = 68, kTaskDescriptor = 76, kTaskCallId = 88,
                   kOwnCall = 96, kFieldA = 176, kFieldB = 180, kFieldC = 184, kFieldD = 188,
                   kFieldE = 192, kFieldF = 196, kFieldG = 200, kTaskResult = 208, kTaskSize = 256;
constexpr uint32_t kFinished = 5, kWaitDone = 2;
constexpr uint32_t kDescriptor = 0x54070040;

constexpr vdk::own::Block kRun = on::MethodRun(54, on::MethodGroup::kText);
constexpr uint32_t Step(uint32_t n) { return kRun.Address(48 + n); }

constexpr uint32_t kPlace = 0x82780000;

class OnlineCallDrivenStepsTest : public OnlineBegunCallsTest {
 protected:
  void TearDown() override {
    rc::SetForceDecodeSwitch(-1);
    for (const uint32_t task : tasks_) {
      FailIfInProgress(task + kOwnCall);
      conn::DestroyCallContext(task + kOwnCall);
      on::core_runtime::FrameworkDelete(task);
    }
    for (const uint32_t call : calls_) FailIfInProgress(call);
    OnlineBegunCallsTest::TearDown();
  }
  uint32_t Caller() {
    const uint32_t call = BegunCall();
    calls_.push_back(call);
    return call;
  }
  // A task serving `caller` whose own call ends in `state` with `code`.
  uint32_t Task(uint32_t caller, uint32_t state, uint32_t code) {
    const uint32_t task =
        on::core_runtime::FrameworkNew(kTaskSize, on::core_runtime::kNoSourceFile, 0);
    for (uint32_t i = 0; i < kTaskSize; i += 4) PlantU32(task + i, 0);
    on::core_runtime::TimedOperationInit(task, 0);
    PlantU32(task + kTaskCallId, caller != 0 ? ReadU32(caller + kCallId) : 0x7FFFFFFF);
    conn::ConstructCallContext(task + kOwnCall);
    PlantU32(task + kOwnCall + kState, state);
    PlantU32(task + kOwnCall + kResultCode, code);
    tasks_.push_back(task);
    return task;
  }
  std::vector<uint32_t> tasks_;
  std::vector<uint32_t> calls_;
};

TEST_F(OnlineCallDrivenStepsTest, AReplyDecodedOrNotAndALowerCallsOwnEndAreReported) {
  std::vector<uint32_t> decoded;
  bool decodes = true;
  rc::DecodeReplyShape shape{kOwnCall, kFieldA, kFieldB, kFieldC,
                             [&](uint32_t, uint32_t call, uint32_t object, uint32_t buffer) {
                               decoded.insert(decoded.end(), {call, object, ReadU32(buffer + 16)});
                               return decodes;
                             }};
  // Succeeded and decoded: the success state word's state, the success result.
  const uint32_t a = Caller();
  const uint32_t ta = Task(a, kSucceeded, 0x00010001);
  PlantU32(ta + kFieldA, kSucceeded);
  PlantU32(ta + kFieldB, 0x0B0B0B0B);
  rc::DecodeReplyAndCompleteStep(ta, shape);
  EXPECT_EQ(decoded, (std::vector<uint32_t>{ta + kOwnCall, 0x0B0B0B0B, 1024}));
  EXPECT_EQ(ReadU32(a + kState), kSucceeded);
  EXPECT_EQ(ReadU32(a + kResultCode), 0x00010001u);
  EXPECT_EQ(ReadU32(ta + kTaskState), kFinished);
  // Not decoded: 0x80030065 for the caller's record, the call Succeeded carrying 0x8003006A.
  decodes = false;
  const uint32_t b = Caller();
  const uint32_t tb = Task(b, kSucceeded, 0x00010001);
  PlantU32(tb + kFieldC, kPlace);
  rc::DecodeReplyAndCompleteStep(tb, shape);
  EXPECT_EQ(ReadU32(kPlace), 0x80030065u);
  EXPECT_EQ(ReadU32(b + kState), kSucceeded);
  EXPECT_EQ(ReadU32(b + kResultCode), 0x8003006Au);
  // A lower call that failed: its state and result, nothing decoded.
  decoded.clear();
  const uint32_t c = Caller();
  rc::DecodeReplyAndCompleteStep(Task(c, kFailed, 0x80010004), shape);
  EXPECT_TRUE(decoded.empty());
  EXPECT_EQ(ReadU32(c + kState), kFailed);
  EXPECT_EQ(ReadU32(c + kResultCode), 0x80010004u);
  // Off by default; with the force-decode switch the failed call is decoded and reported as a
  // success.
  EXPECT_EQ(rc::ForceDecodeSwitch(), 0u);
  rc::SetForceDecodeSwitch(1);
  decodes = true;
  const uint32_t d = Caller();
  const uint32_t td = Task(d, kFailed, 0x80010004);
  PlantU32(td + kFieldA, kSucceeded);
  rc::DecodeReplyAndCompleteStep(td, shape);
  EXPECT_EQ(decoded.size(), 3u);
  EXPECT_EQ(ReadU32(d + kState), kSucceeded);
  EXPECT_EQ(ReadU32(d + kResultCode), 0x00010001u);
}

TEST_F(OnlineCallDrivenStepsTest, ASessionCallThatSucceededConfirmsTheSessionElseTheAbortIsArmed) {
  // The holder (session at +88), the session record (second marker +16), the handler (marker +8).
  const uint32_t holder = kPlace + 0x100, session = kPlace + 0x200, handler = kPlace + 0x240;
  for (uint32_t i = 0; i < 104; i += 4) PlantU32(holder + i, 0);
  PlantU32(holder + 88, session);
  PlantU32(session + 16, 0x16161616);
  PlantU32(handler + 8, 0x08080808);
  std::vector<uint32_t> confirmed;
  rc::SessionCallShape shape{kFieldA, kOwnCall, Step(0), kDescriptor,
                             [&](uint32_t h) { return h == holder ? handler : 0u; },
                             [&](uint32_t h) { confirmed.push_back(h); }};
  const uint32_t task = Task(Caller(), kSucceeded, 0x00010001);
  PlantU32(task + kFieldA, holder);
  rc::SessionCallDoneStep(task, shape);
  EXPECT_EQ(ReadU32(handler + 8), 0u);
  EXPECT_EQ(confirmed, (std::vector<uint32_t>{handler}));
  EXPECT_EQ(ReadU32(session + 16), 0u);
  EXPECT_EQ(ReadU32(task + kTaskStep), Step(0));
  EXPECT_EQ(ReadU32(task + kOwnCall + kState), 0u);  // reset: Idle
  const uint32_t failed = Task(Caller(), kFailed, 0x80010001);
  PlantU32(failed + kFieldA, holder);
  rc::SessionCallDoneStep(failed, shape);
  EXPECT_EQ(ReadU32(failed + kTaskStep), rc::kAbortRequestCallEntry.kAddress);
  EXPECT_EQ(ReadU32(failed + kTaskDescriptor), 0x54070000u);
  EXPECT_EQ(ReadU32(failed + kOwnCall + kState), 0u);
  EXPECT_EQ(confirmed.size(), 1u);
}

TEST_F(OnlineCallDrivenStepsTest, TheClientTaskPhaseArmsItsTableTheNameStepOrTheFailureStep) {
  std::vector<uint32_t> released;
  rc::ClientTaskPhaseShape shape;
  shape.phase = kFieldA;
  shape.name_source = kFieldB;
  shape.call = kOwnCall;
  shape.name_target = kFieldC;
  shape.name_target_string = 4;
  shape.phase_steps = {Step(0), Step(1), Step(2), Step(3), Step(4), Step(5)};
  shape.name_step = Step(6);
  shape.failure_step = Step(7);
  shape.descriptor = kDescriptor;
  shape.release = [&](uint32_t task) { released.push_back(task); };
  for (uint32_t phase = 0; phase < 6; ++phase) {
    const uint32_t task = Task(Caller(), kSucceeded, 0x00010001);
    PlantU32(task + kFieldA, phase);
    rc::ClientTaskPhaseStep(task, shape);
    EXPECT_EQ(ReadU32(task + kTaskStep), Step(phase)) << phase;
    EXPECT_EQ(ReadU32(task + kTaskDescriptor), kDescriptor);
  }
  // Phase 6 arms nothing new: the caller ends Failed with the default failure.
  const uint32_t caller = Caller();
  const uint32_t past = Task(caller, kSucceeded, 0x00010001);
  PlantU32(past + kFieldA, 6);
  rc::ClientTaskPhaseStep(past, shape);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010001u);
  // A failed own call: the failure step.
  const uint32_t failed = Task(Caller(), kFailed, 0x80010001);
  rc::ClientTaskPhaseStep(failed, shape);
  EXPECT_EQ(ReadU32(failed + kTaskStep), Step(7));
  // A name target: its string gets the name source's text, then the name step.
  const uint32_t target = kPlace + 0x300;
  PlantU32(target, 0);
  on::strings::StringInitEmpty(target + 4);
  const uint32_t named = Task(Caller(), kSucceeded, 0x00010001);
  PlantString(kPlace + 0x380, "alice");
  on::strings::StringFromCString(named + kFieldB, kPlace + 0x380);
  PlantU32(named + kFieldC, target);
  rc::ClientTaskPhaseStep(named, shape);
  EXPECT_EQ(ReadU32(named + kTaskStep), Step(6));
  EXPECT_EQ(ReadString(ReadU32(target + 4)), "alice");
  on::strings::StringDestroy(named + kFieldB);
  on::strings::StringDestroy(target + 4);
  // A caller that has gone: the resources released and the task finished.
  const uint32_t orphan = Task(0, kSucceeded, 0x00010001);
  rc::ClientTaskPhaseStep(orphan, shape);
  EXPECT_EQ(released, (std::vector<uint32_t>{orphan}));
  EXPECT_EQ(ReadU32(orphan + kTaskState), kFinished);
}

TEST_F(OnlineCallDrivenStepsTest, ANamedServiceCallWaitsWhenStartedAndRecordsNotStartedOtherwise) {
  std::vector<uint32_t> attached, issued;
  std::string name;
  bool starts = true;
  rc::ServiceCallShape shape{kFieldA, kFieldB, kFieldC, kFieldD, {kFieldE, kFieldF, kFieldG},
                             kFieldG + 4, kTaskResult, kOwnCall, Step(8), Step(9), kDescriptor,
                             [&](uint32_t proxy, uint32_t owner) {
                               attached.insert(attached.end(), {proxy, owner});
                               return true;
                             },
                             [&](uint32_t proxy, uint32_t call, uint32_t out_word, uint32_t n,
                                 uint32_t argument, uint32_t o1, uint32_t o2, uint32_t o3) {
                               issued.assign({proxy, call, out_word, argument, o1, o2, o3});
                               name = ReadString(ReadU32(n));
                               if (starts) conn::BeginCall(call);
                               return starts;
                             }};
  PlantString(kPlace + 0x400, "svc");
  const uint32_t task = Task(Caller(), 0, 0x80010001);
  PlantU32(task + kFieldA, 0x0A0A0A0A);
  PlantU32(task + kFieldB, 0x0B0B0B0B);
  PlantU32(task + kFieldC, kPlace + 0x400);
  PlantU32(task + kFieldD, 77);
  rc::IssueServiceCallStep(task, shape);
  EXPECT_EQ(attached, (std::vector<uint32_t>{0x0B0B0B0B, 0x0A0A0A0A}));
  EXPECT_EQ(issued, (std::vector<uint32_t>{0x0B0B0B0B, task + kOwnCall, task + kFieldG + 4, 77,
                                           task + kFieldE, task + kFieldF, task + kFieldG}));
  EXPECT_EQ(name, "svc");
  EXPECT_EQ(ReadU32(task + kTaskState), kWaitDone);
  EXPECT_EQ(ReadU32(task + kTaskStep), Step(8));
  starts = false;
  const uint32_t refused = Task(Caller(), 0, 0x80010001);
  PlantU32(refused + kFieldC, kPlace + 0x400);
  rc::IssueServiceCallStep(refused, shape);
  EXPECT_EQ(ReadU32(refused + kTaskResult), 0x8001000Du);
  EXPECT_EQ(ReadU32(refused + kTaskStep), Step(9));
}

TEST_F(OnlineCallDrivenStepsTest, TheKindTableArmsItsStepAndAFailedCallCompletesWithItsResult) {
  rc::KindStepShape shape{kFieldA, kOwnCall, {Step(10), Step(11), Step(12), Step(13)}, kDescriptor};
  for (uint32_t kind = 0; kind < 4; ++kind) {
    const uint32_t task = Task(Caller(), kSucceeded, 0x00010001);
    PlantU32(task + kFieldA, kind);
    rc::SelectNextStepByKind(task, shape);
    EXPECT_EQ(ReadU32(task + kTaskStep), Step(10 + kind)) << kind;
  }
  const uint32_t past_caller = Caller();
  const uint32_t past = Task(past_caller, kSucceeded, 0x00010001);
  PlantU32(past + kFieldA, 4);
  rc::SelectNextStepByKind(past, shape);
  EXPECT_EQ(ReadU32(past_caller + kState), kFailed);
  const uint32_t caller = Caller();
  const uint32_t failed = Task(caller, kFailed, 0x80010004);
  rc::SelectNextStepByKind(failed, shape);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kResultCode), 0x80010004u);
  EXPECT_EQ(ReadU32(failed + kTaskState), kFinished);
}

}  // namespace
