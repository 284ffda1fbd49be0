// The QoS lookup job's step: a call that ended finishes the job; a lookup that cannot start fails
// the call (0x80010001); a started lookup is applied to the records every 50 ms until a record is
// selected (the call succeeds) or the deadline passes (0x8001000B); a finished job releases the
// console's result, and the job's key slots are wiped when it goes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/probe_service/address_selection.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/secure_addresses/qos_lookup_job.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/timing/framework_clock.h"
#include "support/loopback_network.h"

namespace {

namespace on = tavo::online;
namespace cm = tavo::online::connection_manager;
namespace con = tavo::online::connections;

constexpr uint32_t kRecords = 0x82790900;  // a list of endpoint records
constexpr uint32_t kScratch = 0x82790800;  // a 100-byte record being built
constexpr uint32_t kText = 0x82790A00;
constexpr uint32_t kAddress = 0x82790B00;
// The job: call id +88, endpoints +92, deadline +96, key slots +112 to +2032, result +2416.
constexpr uint32_t kJobSize = 2424;
constexpr uint32_t kJobCallIdField = 88, kJobEndpoints = 92, kJobDeadlineField = 96,
                   kKeySlots = 112, kKeySlotsEnd = 2032, kJobResult = 2416;
// A record's best round trip; a QoS result's first target (flags +8, median +22).
constexpr uint32_t kRecordBest = 88;

class OnlineQosLookupJobTest : public OnlineCallsTest, protected CallFields {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    StartLoopbackNetwork();
    clock_.SetFrameworkTime(1000);
    RegisterDouble<void(uint32_t, uint32_t)>(
        DoubleAddress(3), [this](uint32_t job, uint32_t) { finished_.push_back(job); });
    ASSERT_TRUE(on::collections::ContainerListInit(kRecords));
    PlantString(kText, "udps://address=10.0.0.5;port=9");
    cm::ConstructEndpointAddressFromText(kAddress, kText);
    cm::ConstructEmptyEndpointRecord(kScratch);
    const uint32_t node =
        on::collections::ContainerListInsert(kRecords, ReadU32(kRecords), kScratch, 100);
    ASSERT_NE(node, 0u);
    cm::ConstructEmptyEndpointRecord(node + 8);
    cm::AppendAddressCopy(node + 8 + 4, kAddress);
    record_ = node + 8;
  }
  void TearDown() override {
    cm::ClearEndpointRecordList(kRecords);
    on::collections::ContainerListDestroy(kRecords);
    cm::DestroyEndpointAddress(kAddress);
    cm::DestroyEndpointAddress(kScratch + 12);
    cm::DestroyAddressList(kScratch + 4);
    StopLoopbackNetwork();
    OnlineCallsTest::TearDown();
  }
  uint32_t NewJob(uint32_t call, uint32_t endpoints, int32_t timeout_ms) {
    const uint32_t job = on::core_runtime::FrameworkAllocate(
        kJobSize, on::core_runtime::AllocationCategory::kObject);
    cm::ConstructQosLookupJob(job, 0, ReadU32(call + kCallId), endpoints, timeout_ms);
    PlantU32(job + kJobCallback, DoubleAddress(3));
    return job;
  }
  uint32_t BegunCall() {
    const uint32_t call = NewContext();
    EXPECT_TRUE(con::BeginCall(call));
    return call;
  }

  DrivenCounter clock_;
  uint32_t record_ = 0;
  std::vector<uint32_t> finished_;
};

TEST_F(OnlineQosLookupJobTest, ANewJobHoldsItsCallAndDeadlineAndNoResult) {
  const uint32_t call = BegunCall();
  clock_.SetFrameworkTime(on::strings::CurrentTime() + 10);
  const uint64_t now = on::strings::CurrentTime();
  const uint32_t job = NewJob(call, kRecords, 500);
  EXPECT_EQ(ReadU32(job + kJobCallIdField), ReadU32(call + kCallId));
  EXPECT_EQ(ReadU32(job + kJobEndpoints), kRecords);
  EXPECT_EQ(ReadU64(job + kJobDeadlineField), now + 500);
  EXPECT_EQ(ReadU32(job + kJobResult), 0u);
  EXPECT_EQ(ReadU32(job + kJobCount), 1u);
  const uint32_t no_deadline = NewJob(call, kRecords, -1);
  EXPECT_EQ(ReadU64(no_deadline + kJobDeadlineField), 0u);
  cm::DeleteQosLookupJob(no_deadline, 1);
  cm::DeleteQosLookupJob(job, 1);
}

TEST_F(OnlineQosLookupJobTest, AnEndedCallOrALookupThatCannotStartFinishesTheJob) {
  // The call was cancelled: the job finishes without starting a lookup.
  const uint32_t cancelled = BegunCall();
  const uint32_t job = NewJob(cancelled, kRecords, 500);
  con::SetCallContextStateDefault(cancelled, kCancelled);
  cm::QosLookupJobStep(job);
  EXPECT_EQ(ReadU32(job + kJobState), 5u);
  EXPECT_EQ(ReadU32(job + kJobResult), 0u);
  EXPECT_EQ(ReadU32(cancelled + kState), kCancelled);
  EXPECT_EQ(finished_, std::vector<uint32_t>{job});
  cm::DeleteQosLookupJob(job, 1);
  // No endpoint list: the lookup cannot start.
  const uint32_t call = BegunCall();
  const uint32_t lost = NewJob(call, 0, 500);
  cm::QosLookupJobStep(lost);
  EXPECT_EQ(ReadU32(call + kState), kFailed);
  EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
  EXPECT_EQ(ReadU32(lost + kJobState), 5u);
  cm::DeleteQosLookupJob(lost, 1);
}

TEST_F(OnlineQosLookupJobTest, AStartedLookupEndsSelectedOrAtItsDeadline) {
  for (const bool answered : {true, false}) {
    finished_.clear();
    const uint32_t call = BegunCall();
    const uint32_t job = NewJob(call, kRecords, 500);
    cm::QosLookupJobStep(job);  // starts the lookup, asks again in 50 ms
    const uint32_t result = ReadU32(job + kJobResult);
    ASSERT_NE(result, 0u);
    EXPECT_EQ(ReadU32(job + kJobDelay), 50u);
    EXPECT_EQ(ReadU32(call + kState), kInProgress);
    if (answered) {
      // The console's answer for the first target: complete, 20 ms.
      PlantU8(result + 8, 0x01);
      PlantU16(result + 8 + 14, 20);
    } else {
      PlantU8(result + 8, 0x00);
      clock_.SetFrameworkTime(ReadU64(job + kJobDeadlineField) + 1);
    }
    cm::QosLookupJobStep(job);
    EXPECT_EQ(ReadU32(call + kState), answered ? kSucceeded : kFailed);
    EXPECT_EQ(ReadU32(call + kResultCode), answered ? 0x00010001u : 0x8001000Bu);
    EXPECT_EQ(ReadU32(record_ + kRecordBest), answered ? 20u : 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(job + kJobState), 5u);
    EXPECT_EQ(ReadU32(job + kJobResult), 0u);  // released
    EXPECT_EQ(finished_, std::vector<uint32_t>{job});
    // Its key slots are wiped when it goes.
    std::vector<uint8_t> marks(16, 0xAB);
    PlantBytes(job + kKeySlots, marks);
    cm::DeleteQosLookupJob(job, 0);
    EXPECT_EQ(ReadBytes(job + kKeySlots, 16), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(ReadU8(job + kKeySlotsEnd - 1), 0u);
    on::core_runtime::FrameworkDelete(job);
    cm::ResetRecordSelection(record_);
  }
}

}  // namespace
