// Beginning a call: BeginCall begins a call only when it can register it. Without a live
// framework root the record is left exactly as it was (an Idle, an ended and an InProgress
// record); when the pending-call table gives no id (its map refuses the entry) the start is taken back to Idle; and the
// client call templates every service's builders and wrappers go through then write, register
// and send nothing. A call of 0 is refused by both templates.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

// Literal offsets: a call context's state +12, callback count +20, result code +36, call id +48,
// deadline +64 (u64); a framework root's count +4; the pending-call table's map size +28 and next
// call id +36; a message's buffer +4, a buffer's bytes +8 and size +12.
constexpr uint32_t kState = 12;
constexpr uint32_t kCallbackCount = 20;
constexpr uint32_t kResultCode = 36;
constexpr uint32_t kCallId = 48;
constexpr uint32_t kDeadline = 64;
constexpr uint32_t kIdle = 0;
constexpr uint32_t kInProgress = 1;
constexpr uint32_t kFailed = 3;

constexpr uint32_t kProxy = 0x82840000;  // 60 bytes
constexpr uint32_t kConnection = 0x82840100;
constexpr uint32_t kConnectionTable = 0x82840200;
constexpr uint32_t kMessage = 0x82840400;
constexpr uint32_t kValue = 0x82840500;
constexpr uint32_t kResult = 0x82840600;
constexpr uint32_t kUserWord = 0x82840700;
constexpr uint16_t kProtocol = 10;  // header 0x8A

// Doubles: the connection's send, a completion callback.
enum : uint32_t { kSend = 0, kCallback };

class OnlineCallBeginTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    for (uint32_t offset = 0; offset < 60; offset += 4) PlantU32(kProxy + offset, 0);
    cp::ConstructProtocolClient(kProxy, 1);
    cp::SetProtocolId(kProxy, kProtocol);
    PlantRecordingConnection(kConnection, kConnectionTable, DoubleAddress(kSend), sent_);
    cp::SetBoundCall(kProxy, kConnection);
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(kCallback),
                                             [this](uint32_t, uint32_t) { ++callbacks_run_; });
    PlantU32(kValue, 0x11223344);
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    cp::DestroyProtocolClient(kProxy);
    OnlineCallsTest::TearDown();
  }
  uint32_t NewCall() {
    namespace rt = tavo::online::core_runtime;
    const uint32_t call = rt::FrameworkAllocate(96, rt::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  // A call ended Failed with code 0x80650001, a deadline and one completion callback (already run
  // once when it ended).
  uint32_t EndedCall() {
    const uint32_t call = NewCall();
    EXPECT_TRUE(con::BeginCall(call));
    PlantU32(kUserWord, 5);
    so::AddCompletionCallback(call, DoubleAddress(kCallback), kUserWord, true);
    PlantU32(kResult, 0x80650001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 9);
    con::MarkCallFailed(call, kResult);
    PlantU32(call + kDeadline, 0);
    PlantU32(call + kDeadline + 4, 40000);
    return call;
  }
  void DropRoot() { PlantU32(kRoot + 4, 0); }
  void RestoreRoot() { PlantU32(kRoot + 4, 1); }
  uint32_t RegisteredCalls() const { return ReadU32(table_ + 28); }
  std::vector<uint8_t> MessageBytes() const {
    const uint32_t buffer = ReadU32(kMessage + 4);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }

  std::vector<std::vector<uint8_t>> sent_;
  std::vector<uint32_t> calls_;
  int callbacks_run_ = 0;
};

TEST_F(OnlineCallBeginTest, WithoutALiveRootNoCallIsBegunAndNoneChanges) {
  const uint32_t idle = NewCall();
  const uint32_t ended = EndedCall();
  const uint32_t waiting = NewCall();
  ASSERT_TRUE(con::BeginCall(waiting));
  const uint32_t waiting_id = ReadU32(waiting + kCallId);
  ASSERT_NE(waiting_id, 0u);
  const int callbacks_before = callbacks_run_;
  const uint32_t registered = RegisteredCalls();

  DropRoot();
  EXPECT_FALSE(con::BeginCall(idle));
  EXPECT_FALSE(con::BeginCall(ended));
  EXPECT_FALSE(con::BeginCall(waiting));
  RestoreRoot();

  EXPECT_EQ(ReadU32(idle + kState), kIdle);
  EXPECT_EQ(ReadU32(idle + kCallId), 0u);
  EXPECT_EQ(ReadU32(idle + kResultCode), 0x80010001u);
  // The ended call is not reset: its result, deadline and callback stay, nothing runs.
  EXPECT_EQ(ReadU32(ended + kState), kFailed);
  EXPECT_EQ(ReadU32(ended + kResultCode), 0x80650001u);
  EXPECT_EQ(ReadU32(ended + kDeadline + 4), 40000u);
  EXPECT_EQ(ReadU32(ended + kCallbackCount), 1u);
  EXPECT_EQ(ReadU32(ended + kCallId), 0u);
  EXPECT_EQ(callbacks_run_, callbacks_before);
  // The call in progress keeps its id and its entry.
  EXPECT_EQ(ReadU32(waiting + kState), kInProgress);
  EXPECT_EQ(ReadU32(waiting + kCallId), waiting_id);
  EXPECT_EQ(ser::LookUpPendingCall(table_, waiting_id), waiting);
  EXPECT_EQ(RegisteredCalls(), registered);

  // With the root back the same records begin as usual, each under an id of its own.
  EXPECT_TRUE(con::BeginCall(idle));
  EXPECT_TRUE(con::BeginCall(ended));
  EXPECT_EQ(ReadU32(ended + kState), kInProgress);
  EXPECT_EQ(ReadU32(ended + kCallbackCount), 0u);
  for (const uint32_t call : {idle, ended}) {
    EXPECT_NE(ReadU32(call + kCallId), 0u);
    EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(call + kCallId)), call);
  }
}

TEST_F(OnlineCallBeginTest, ACallTheTableGivesNoIdIsTakenBackToIdle) {
  const uint32_t idle = NewCall();
  const uint32_t ended = EndedCall();
  // The empty map claims the largest count: it refuses every insertion.
  ASSERT_EQ(RegisteredCalls(), 0u);
  PlantU32(table_ + 28, 0xFFFFFFFF);
  EXPECT_FALSE(con::BeginCall(idle));
  EXPECT_FALSE(con::BeginCall(ended));
  PlantU32(table_ + 28, 0);
  for (const uint32_t call : {idle, ended}) {
    EXPECT_EQ(ReadU32(call + kState), kIdle);
    EXPECT_EQ(ReadU32(call + kCallId), 0u);
    EXPECT_EQ(ReadU32(call + kResultCode), 0x80010001u);
  }
  EXPECT_EQ(callbacks_run_, 1);  // only when the ended call ended
  EXPECT_TRUE(con::BeginCall(idle));
  EXPECT_EQ(ReadU32(idle + kState), kInProgress);
  EXPECT_EQ(ser::LookUpPendingCall(table_, ReadU32(idle + kCallId)), idle);
}

TEST_F(OnlineCallBeginTest, TheCallTemplatesStartNothingWithoutALiveRootOrWithoutACall) {
  const std::vector<uint32_t> outs = {kValue + 0x10, 0, kValue + 0x20};
  const auto inputs = [](uint32_t message) { cp::WriteU32Parameter(message, kValue); };
  for (const bool without_call : {false, true}) {
    SCOPED_TRACE(without_call ? "a call of 0" : "no live root");
    const uint32_t call = without_call ? 0 : NewCall();
    if (!without_call) DropRoot();
    // The builder: the caller's message keeps only its protocol header.
    ser::CallMessageInit(kMessage);
    cp::WriteProtocolHeader(kMessage, kProtocol, 1);
    EXPECT_FALSE(cp::BuildCallRequest(call, kMessage, 3, outs, inputs));
    EXPECT_EQ(MessageBytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0x8A}));
    tavo::online::foundation::DetachAndReleaseHeld(kMessage);
    // The wrapper: nothing reaches the connection.
    EXPECT_FALSE(cp::RunCallWrapper(kProxy, call, 3, outs, inputs));
    RestoreRoot();
    EXPECT_TRUE(sent_.empty());
    if (call != 0) {
      EXPECT_EQ(cp::OutParameterCount(call), 0u);
      EXPECT_EQ(ReadU32(call + kState), kIdle);
      EXPECT_EQ(ReadU32(call + kCallId), 0u);
    }
  }
  EXPECT_EQ(RegisteredCalls(), 0u);
  // With the root back the same wrapper sends call id 1 and method 3, behind the header.
  const uint32_t call = NewCall();
  PlantU32(table_ + 36, 1);
  EXPECT_TRUE(cp::RunCallWrapper(kProxy, call, 3, outs, inputs));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], (std::vector<uint8_t>{0x8A, 1, 0, 0, 0, 3, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(cp::OutParameterCount(call), 3u);
  EXPECT_EQ(ReadU32(call + kState), kInProgress);
}

}  // namespace
