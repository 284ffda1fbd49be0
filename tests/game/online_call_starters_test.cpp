// Call starters: a call that succeeds at once, a polled call (refused, without a deadline), a QoS
// lookup call with its job's constructor as a double (and a job that cannot be made), and the
// pending-call table's expiry job on the driven clock.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_refused_blocks.h"
#include "online/connection_manager/calls/call_starters.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/call_jobs.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace con = tavo::online::connections;

constexpr uint32_t kReadyCount = 92;
// The pending-call table's job word.
constexpr uint32_t kTableJob = 32;
constexpr uint32_t kEndpoints = 0x82780000;
constexpr auto kRun = cm::kCallStarterMethods;
constexpr uint32_t kPoll = kRun.Address(50);
constexpr uint32_t kFinish = kRun.Address(51);
constexpr uint32_t kAllocHook = kRun.Address(60);
constexpr uint32_t kReleaseHook = kRun.Address(61);

class OnlineCallStartersTest : public RefusedBlocks<OnlineCallsTest>, protected CallFields {
 protected:
  void SetUp() override {
    RefusedBlocks::SetUp();
    clock_ = std::make_unique<DrivenCounter>();
    clock_->SetFrameworkTime(5000);
  }
  void TearDown() override {
    RefusedBlocks::TearDown();
    clock_.reset();
  }
  // The job at the back of the core's ready list (its tail word).
  uint32_t LastReady() { return ReadU32(core_ + kReadyCount - 8); }

  std::unique_ptr<DrivenCounter> clock_;
};

TEST_F(OnlineCallStartersTest, ACallCompletedAtOnceSucceeds) {
  const uint32_t call = NewContext();
  cm::CompleteCallAtOnce(0, call);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x00010001u);
}

TEST_F(OnlineCallStartersTest, APolledCallIsRefusedOrPolledUntilItsConditionHolds) {
  // An accept byte of 0 (whatever the other bytes say) fails the call and queues nothing.
  const uint32_t ready = ReadU32(core_ + kReadyCount);
  const uint32_t refused = NewContext();
  EXPECT_FALSE(cm::StartPolledCall(0x100, 0, 0xFF00, kPoll, kFinish, 9, refused, 1000));
  EXPECT_EQ(ReadU32(refused + kState), kFailed);
  EXPECT_EQ(ReadU32(refused + kResultCode), 0x80010001u);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready);
  // Without a deadline the job polls every 100 ms until the condition holds.
  bool holds = false;
  RegisterDouble<uint32_t(uint32_t)>(kPoll, [&](uint32_t word) {
    EXPECT_EQ(ReadU32(word), 9u);
    return holds ? 1u : 0u;
  });
  RegisterDouble<uint32_t(uint32_t)>(kFinish, [](uint32_t) { return 1u; });
  const uint32_t call = NewContext();
  ASSERT_TRUE(cm::StartPolledCall(0x100, 0, 1, kPoll, kFinish, 9, call, -1));
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready + 1);
  const uint32_t job = LastReady();
  EXPECT_EQ(ReadU32(job + kJobTable), con::PollingJobTable());
  EXPECT_EQ(ReadU32(job + kJobOwnerWord), 0x100u);
  EXPECT_EQ(ReadU32(job + kPollCallId), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU64(job + kPollDeadline), 0u);
  clock_->Advance(1000000);
  con::RunPollingJob(job);
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  holds = true;
  con::RunPollingJob(job);
  EXPECT_EQ(ReadU32(call + kState), kSucceeded);
}

TEST_F(OnlineCallStartersTest, AQosLookupCallQueuesItsJobOrFails) {
  struct Made {
    uint32_t job, owner, call_id, endpoints;
    int32_t timeout;
  };
  std::vector<Made> made;
  RegisterDouble(cm::kConstructQosLookupJobEntry,
                 [&](uint32_t job, uint32_t owner, uint32_t call_id, uint32_t endpoints,
                     int32_t timeout) {
                   made.push_back({job, owner, call_id, endpoints, timeout});
                   on::core_runtime::AsyncOperationInit(job, owner);
                   return job;
                 });
  const uint32_t ready = ReadU32(core_ + kReadyCount);
  const uint32_t call = NewContext();
  EXPECT_TRUE(cm::StartQosLookupCall(0, call, kEndpoints, 2500, 0x44));
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].owner, 0x44u);
  EXPECT_EQ(made[0].call_id, ReadU32(call + kCallId));
  EXPECT_EQ(made[0].endpoints, kEndpoints);
  EXPECT_EQ(made[0].timeout, 2500);
  EXPECT_EQ(ReadU32(core_ + kReadyCount), ready + 1);
  EXPECT_EQ(LastReady(), made[0].job);
  RefuseBlocksOf(cm::kQosLookupJobSize, kAllocHook, kReleaseHook);
  const uint32_t refused = NewContext();
  EXPECT_FALSE(cm::StartQosLookupCall(0, refused, kEndpoints, 2500, 0x44));
  EXPECT_EQ(ReadU32(refused + kState), kFailed);
  EXPECT_EQ(ReadU32(refused + kResultCode), 0x80010001u);
  EXPECT_EQ(made.size(), 1u);
}

TEST_F(OnlineCallStartersTest, TheExpiryJobFailsTimedOutCallsEveryHundredMilliseconds) {
  const uint32_t job = cm::StartCallExpiryJob(table_);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadU32(table_ + kTableJob), job);
  EXPECT_EQ(ReadU32(job + kJobTable), cm::CallExpiryJobTable());
  EXPECT_EQ(ReadU32(job + kJobOwnerWord), table_);
  EXPECT_EQ(ReadU32(job + kJobCount), 2u);  // the table's and the scheduler's
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
  // A call whose deadline has passed fails with the time-out; one without a deadline stays.
  const uint32_t late = NewContext();
  ASSERT_TRUE(con::BeginCall(late));
  PlantU64(late + kDeadline, 5500);
  const uint32_t open = NewContext();
  ASSERT_TRUE(con::BeginCall(open));
  clock_->Advance(600);
  PlantU32(job + kJobState, 4);
  cm::ExpireTimedOutCallsStep(job);
  EXPECT_EQ(ReadU32(late + kState), kFailed);
  EXPECT_EQ(ReadU32(late + kResultCode), 0x8001000Bu);
  EXPECT_EQ(ReadU32(open + kState), kInProgress);
  EXPECT_EQ(ReadU32(job + kJobState), 1u);
  EXPECT_EQ(ReadU32(job + kJobDelay), 100u);
}

}  // namespace
