// The endpoint-stopping task's steps: the endpoint asked to stop, polled every 50 ms until it
// reports Stopped, then deleted, and the request closed (its attached object told, the task
// finished, the caller Succeeded); an endpoint that never stops keeps the task polling; a task
// without an endpoint closes at once.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/remote_calls/remote_calls_api.h"

namespace endpoint_stop_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal offsets: the task's state +28, delay +32, armed step +68, descriptor +76, call id +88,
// attached object +92, endpoint +96; the endpoint's lifecycle object +8 (its state +20 from the
// endpoint).
constexpr uint32_t kEndpoint = 0x827A0000;
constexpr uint32_t kEndpointTable = 0x827A0100;
constexpr uint32_t kLifecycleTable = 0x827A0200;
constexpr uint32_t kAttached = 0x827A0400;
constexpr uint32_t kAttachedTable = 0x827A0440;
constexpr uint32_t kRunning = 4;
constexpr uint32_t kStopped = 64;

// Fixture that builds an endpoint, its lifecycle object and an attached object out of planted
// words and tables of doubles. log_ keeps the order of the stop, delete and notification calls,
// and stops_ decides whether the endpoint manages to stop.
class OnlineEndpointStopStepsTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU32(kEndpoint, kEndpointTable);
    // The lifecycle object lies inside the endpoint, so its own offset 12 is the endpoint's +20,
    // where the state is read.
    PlantU32(kEndpoint + 8, kLifecycleTable);
    PlantU32(kEndpoint + 20, kRunning);
    PlantU32(kEndpoint + 24, 0);
    PlantU32(kEndpointTable, rc::kTitleServerMethods.Address(48));
    // The double frees nothing, since the endpoint is planted memory and not an allocated block;
    // it only logs the flags it was given.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(rc::kTitleServerMethods.Address(48),
                                                 [this](uint32_t object, uint32_t flags) {
                                                   log_.push_back("delete " + std::to_string(flags));
                                                   return object;
                                                 });
    // All 18 slots first get a double that does nothing, and the lines below replace the ones that
    // matter. The loop has to come first, or it would overwrite them.
    for (uint32_t slot = 0; slot < 18; ++slot)
      PlantU32(kLifecycleTable + 4 * slot, rc::kTitleServerMethods.Address(49));
    PlantU32(kLifecycleTable + 4 * 7, rc::kTitleServerMethods.Address(50));
    // Slots 12 and 13 share the double that answers stops_, so the log does not tell which of them
    // was called.
    PlantU32(kLifecycleTable + 4 * 12, rc::kTitleServerMethods.Address(51));
    PlantU32(kLifecycleTable + 4 * 13, rc::kTitleServerMethods.Address(51));
    // This slot keeps the real default, so state changes are judged by the real code and not by a
    // double.
    PlantU32(kLifecycleTable + 4 * 14, on::foundation::LifecycleCanChangeStateDefaultAddress());
    RegisterDouble<void(uint32_t)>(rc::kTitleServerMethods.Address(49), [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(rc::kTitleServerMethods.Address(50),
                                             [](uint32_t, uint32_t) {});
    RegisterDouble<bool(uint32_t)>(rc::kTitleServerMethods.Address(51), [this](uint32_t) {
      log_.push_back("stop step");
      return stops_;
    });
    PlantU32(kAttached, kAttachedTable);
    PlantU32(kAttachedTable + 4, rc::kTitleServerMethods.Address(52));
    RegisterDouble<void(uint32_t)>(rc::kTitleServerMethods.Address(52), [this](uint32_t object) {
      EXPECT_EQ(object, kAttached);
      log_.push_back("attached told");
    });
    caller_ = NewContext();
    // The call has to begin before its id is copied into the task, because the closing step finds
    // the caller by that id.
    ASSERT_TRUE(on::connections::BeginCall(caller_));
    task_ = on::core_runtime::FrameworkNew(104, 0, 0);
    // Initialised first, then given its own words from +88 on; the last one, at +96, fits within
    // the 104 bytes.
    on::core_runtime::TimedOperationInit(task_, 0);
    PlantU32(task_ + 88, ReadU32(caller_ + kCallId));
    PlantU32(task_ + 92, kAttached);
    PlantU32(task_ + 96, kEndpoint);
  }
  void TearDown() override {
    // The steps finish the task but do not free it, so its block is given back here.
    on::core_runtime::FrameworkDelete(task_);
    OnlineCallsTest::TearDown();
  }
  // Takes the scheduler's place: it calls whatever step the task has armed, at once and without
  // waiting for the delay at +32.
  void RunArmed() { vdk::guest::Call<void(uint32_t)>(ReadU32(task_ + 68), task_); }

  std::vector<std::string> log_;
  bool stops_ = true;
  uint32_t caller_ = 0;
  uint32_t task_ = 0;
};

// Three steps, each run arming the next: stop, poll, close. The endpoint already reads Stopped
// after the first, but it is the poll that deletes it.
TEST_F(OnlineEndpointStopStepsTest, StopsDeletesTheEndpointThenClosesTheRequest) {
  rc::StopWatchedEndpointStep(task_);
  EXPECT_EQ(ReadU32(kEndpoint + 20), kStopped);
  EXPECT_EQ(ReadU32(task_ + 68), rc::kPollWatchedEndpointStepEntry.kAddress);
  EXPECT_EQ(ReadU32(task_ + 76), 0x53540621u);
  RunArmed();
  // The endpoint's word is cleared together with the deletion, so the closing step has no stale
  // address to use.
  EXPECT_EQ(ReadU32(task_ + 96), 0u);
  EXPECT_EQ(ReadU32(task_ + 68), rc::kCloseRequestCallEntry.kAddress);
  EXPECT_EQ(ReadU32(task_ + 76), 0x53540622u);
  RunArmed();
  // The order matters here: the endpoint is gone before the attached object is told.
  EXPECT_EQ(log_, (std::vector<std::string>{"stop step", "delete 1", "attached told"}));
  EXPECT_EQ(ReadU32(task_ + 28), 5u);
  EXPECT_EQ(ReadU32(caller_ + kState), kSucceeded);
  EXPECT_EQ(ReadU32(caller_ + kResultCode), 0x00010001u);
}

TEST_F(OnlineEndpointStopStepsTest, AnEndpointThatNeverStopsKeepsTheTaskPollingEvery50Ms) {
  // With the stop refused, the endpoint never reaches Stopped, so each poll arms itself again with
  // the same delay and the caller stays in progress.
  stops_ = false;
  rc::StopWatchedEndpointStep(task_);
  for (int i = 0; i < 3; ++i) {
    RunArmed();
    EXPECT_EQ(ReadU32(task_ + 28), 1u);
    EXPECT_EQ(ReadU32(task_ + 32), 50u);
    EXPECT_EQ(ReadU32(task_ + 68), rc::kPollWatchedEndpointStepEntry.kAddress);
  }
  EXPECT_EQ(ReadU32(task_ + 96), kEndpoint);
  EXPECT_EQ(ReadU32(caller_ + kState), kInProgress);
  // Only the deletion is ruled out; how many times the stop was tried is left open.
  for (const std::string& line : log_) EXPECT_NE(line, "delete 1");
}

// With both words 0, the empty log shows that no call is made through a missing endpoint or
// attached object, and the caller still ends as Succeeded.
TEST_F(OnlineEndpointStopStepsTest, ATaskWithoutAnEndpointClosesAtOnce) {
  PlantU32(task_ + 96, 0);
  PlantU32(task_ + 92, 0);
  rc::StopWatchedEndpointStep(task_);
  RunArmed();
  RunArmed();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ReadU32(caller_ + kState), kSucceeded);
}

}  // namespace endpoint_stop_test
