// The steps of a timed call operation: the next-step arming through the queue and then the
// time-out failure, the time-out armed only while needed, the cancellation of the call with and
// without a link, and the endpoint-list job's first step handing the host's addresses over.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/timed_call_steps.h"
#include "online/core_runtime/async/operation.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace conn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

constexpr uint32_t kJob = 0x82740000;   // 352 bytes
constexpr uint32_t kStep = 0x82740200;  // a 16-byte step record
constexpr uint32_t kCall = 0x82740300;  // a call context
// Job fields: state +28, start time +56, step record +68, step queue +144, call id +304,
// time-out switch +344, link +92.
constexpr uint32_t kState = 28, kStartTime = 56, kStepFunction = 68, kStepTag = 76,
                   kQueue = 144, kCallId = 304, kSwitch = 344, kLink = 92;
// Call context fields: state +12, result code +36, call id +48.
constexpr uint32_t kCallState = 12, kCallResult = 36, kCallIdField = 48;

class OnlineTimedCallStepsTest : public OnlineClockTest {
 protected:
  void SetUp() override {
    OnlineClockTest::SetUp();
    for (uint32_t at = 0; at < 352; at += 4) PlantU32(kJob + at, 0);
    cr::TimedOperationInit(kJob, 0);
    ASSERT_TRUE(tavo::online::collections::ContainerListInit(kJob + kQueue));
    root_ = cm::AcquireFrameworkRoot();
    ASSERT_NE(root_, 0u);
    conn::ConstructCallContext(kCall);
    ASSERT_TRUE(conn::BeginCall(kCall));
    PlantU32(kJob + kCallId, ReadU32(kCall + kCallIdField));
  }
  void TearDown() override {
    tavo::online::collections::ContainerListDestroy(kJob + kQueue);
    conn::DestroyCallContext(kCall);
    tavo::online::serialisation::ReleaseFrameworkRoot();
    OnlineClockTest::TearDown();
  }
  void Queue(uint32_t function, uint32_t tag) {
    PlantU32(kStep, function);
    PlantU32(kStep + 4, 0);
    PlantU32(kStep + 8, tag);
    PlantU32(kStep + 12, 0);
    const uint32_t queue = kJob + kQueue;
    tavo::online::collections::ContainerListInsert(queue, ReadU32(queue), kStep, 16);
  }
  uint32_t root_ = 0;
};

TEST_F(OnlineTimedCallStepsTest, QueuedStepsAreArmedInOrderThenTheTimeOutFailure) {
  Queue(0x82001000, 1);
  Queue(0x82002000, 2);
  const struct {
    uint64_t now;
    uint32_t function, tag, left;
  } steps[] = {{2000, 0x82001000, 1, 1},
               {2500, 0x82002000, 2, 0},
               {3000, conn::kFailCallOnTimeoutEntry.kAddress, 0, 0}};
  for (const auto& s : steps) {
    SetTime(s.now);
    conn::ArmNextCallStep(kJob);
    EXPECT_EQ(ReadU64(kJob + kStartTime), s.now);
    EXPECT_EQ(ReadU32(kJob + kStepFunction), s.function);
    if (s.tag != 0) { EXPECT_EQ(ReadU32(kJob + kStepTag), s.tag); }
    EXPECT_EQ(ReadU32(kJob + kQueue + 4), s.left);
  }
  // The failure step ends the call Failed with 0x80050002 and finishes the operation.
  conn::FailCallOnTimeout(kJob);
  EXPECT_EQ(ReadU32(kCall + kCallState), 3u);
  EXPECT_EQ(ReadU32(kCall + kCallResult), 0x80050002u);
  EXPECT_EQ(ReadU32(kJob + kState), 5u);
}

TEST_F(OnlineTimedCallStepsTest, TheTimeOutIsArmedWhileTheCallIsGoneOrTheSwitchIsSet) {
  SetTime(4000);
  // Registered and the switch clear: left unarmed.
  conn::ArmCallTimeout(kJob);
  EXPECT_EQ(ReadU32(kJob + kStepFunction), 0u);
  // The switch set: armed with the cancellation.
  PlantU8(kJob + kSwitch, 1);
  conn::ArmCallTimeout(kJob);
  EXPECT_EQ(ReadU32(kJob + kStepFunction), conn::kCancelOperationCallEntry.kAddress);
  EXPECT_EQ(ReadU64(kJob + kStartTime), 4000u);
  // A call no longer registered needs it too, whatever the switch.
  PlantU8(kJob + kSwitch, 0);
  PlantU32(kJob + kStepFunction, 0);
  PlantU32(kJob + kCallId, 0x7FFFFFF0);
  EXPECT_TRUE(conn::TimeoutStillNeeded(kJob));
}

TEST_F(OnlineTimedCallStepsTest, ACancelWithoutALinkStillCancelsTheCallAndFinishes) {
  conn::CancelOperationCall(kJob);
  EXPECT_EQ(ReadU32(kCall + kCallState), 4u);
  EXPECT_EQ(ReadU32(kCall + kCallResult), 0x80010004u);
  EXPECT_EQ(ReadU32(kJob + kState), 5u);
  EXPECT_EQ(ReadU32(kJob + kLink), 0u);
}

TEST_F(OnlineTimedCallStepsTest, TheHostStepWithoutAHostOnlyArmsTheNextStep) {
  SetTime(5000);
  cm::EndpointListJobHostStep(kJob);
  EXPECT_EQ(ReadU32(kJob + kStepFunction), cm::kArmNextCallStepEntry.kAddress);
  EXPECT_EQ(ReadU64(kJob + kStartTime), 5000u);
}

}  // namespace
