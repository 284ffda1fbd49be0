// Client call sending: the out-parameter list's growth and reads, the connection a request goes
// out on, the send on the connection (golden bytes, the reply route bound in the pending-call
// table, a refused send, no connection), the call wrapper (a call already in progress sends
// nothing) and local delivery through the proxy's host (no serving endpoint, a delivery's failure,
// the master lock left first only for flag 0x10).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_calls_fixture.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/calls/pending_calls.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace ch = tavo::online::call_handlers;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

// Planted objects: the proxy (a service proxy: protocol id +24, bound connection +28, host +32,
// flags +36, explicit target +44, target +56), two connections (class, registration2 at +96), the
// host and their tables.
constexpr uint32_t kProxy = 0x82800000;
constexpr uint32_t kConnectionA = 0x82800100;
constexpr uint32_t kConnectionB = 0x82800200;
constexpr uint32_t kHost = 0x82800300;
constexpr uint32_t kEndpoint = 0x82800400;
constexpr uint32_t kConnectionTable = 0x82801000;
constexpr uint32_t kHostTable = 0x82801100;
constexpr uint32_t kMessage = 0x82802000;
constexpr uint32_t kPointers = 0x82803000;

constexpr uint32_t DoubleAt(uint32_t n) {
  return cp::kEndpointMethods.Address(cp::kFirstEndpointTestEntry + n);
}

class OnlineClientCallSendingTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    // The connections' send (slot 23): records what it was given, answers `send_code_`.
    PlantU32(kConnectionTable + 4 * 23, DoubleAt(0));
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAt(0), [this](uint32_t out, uint32_t connection, uint32_t buffer, uint32_t flag) {
          sends_.push_back({connection, flag, ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12))});
          PlantU32(out, send_code_);
          PlantU32(out + 8, 27);
        });
    for (const uint32_t connection : {kConnectionA, kConnectionB}) {
      PlantU32(connection, kConnectionTable);
      PlantU32(connection + 96, connection + 0x55);  // registration2
    }
    // The host: slot 10 the serving endpoint (or 0), slot 11 the local delivery.
    PlantU32(kHost, kHostTable);
    PlantU32(kHostTable + 4 * 10, DoubleAt(1));
    PlantU32(kHostTable + 4 * 11, DoubleAt(2));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(DoubleAt(1), [this](uint32_t host, uint32_t id) {
      EXPECT_EQ(host, kHost);
      found_ids_.push_back(id);
      return serving_endpoint_;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        DoubleAt(2), [this](uint32_t out, uint32_t host, uint32_t request, uint32_t proxy,
                            uint32_t endpoint, uint32_t connection) {
          EXPECT_EQ(host, kHost);
          EXPECT_EQ(proxy, kProxy);
          EXPECT_EQ(endpoint, kEndpoint);
          EXPECT_EQ(connection, 0u);
          delivered_call_id_ = ser::StreamRead(request, kPointers + 0x100, 4, 1)
                                   ? ReadU32(kPointers + 0x100)
                                   : 0;
          delivered_under_lock_ = con::InsideMasterLockScope();
          PlantU32(out, delivery_code_);
          PlantU32(out + 8, 27);
        });
    PlantProxy(18);
  }

  void PlantProxy(uint16_t protocol) {
    for (uint32_t offset = 0; offset < 60; offset += 4) PlantU32(kProxy + offset, 0);
    PlantU16(kProxy + 24, protocol);
    PlantU32(kProxy + 32, kHost);
    PlantU32(kProxy + 36, 1);
  }
  uint32_t NewCall() {
    const uint32_t call = tavo::online::core_runtime::FrameworkAllocate(
        96, tavo::online::core_runtime::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
    calls_.push_back(call);
    return call;
  }
  uint32_t NewContext(uint32_t protocol10, uint32_t service) {
    const uint32_t record = tavo::online::core_runtime::FrameworkAllocate(
        36, tavo::online::core_runtime::AllocationCategory::kObject);
    ch::ConstructConnectionContext(record);
    PlantU32(record + 28, protocol10);
    PlantU32(record + 32, service);
    contexts_.push_back(record);
    return record;
  }
  void TearDown() override {
    for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    for (const uint32_t record : contexts_) ch::DeleteConnectionContext(record, 1);
    OnlineCallsTest::TearDown();
  }
  // A started call with a request of method 3 in kMessage.
  uint32_t StartedRequest(uint32_t call) {
    ser::CallMessageInit(kMessage);
    cp::WriteProtocolHeader(kMessage, ReadU16(kProxy + 24), 1);
    EXPECT_TRUE(cp::BeginCallAndWriteCallId(kMessage, call));
    cp::BeginMessage(kMessage, 3);
    return ReadU32(call + 48);
  }
  static Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }

  struct Send {
    uint32_t connection;
    uint32_t flag;
    Bytes bytes;
  };
  std::vector<Send> sends_;
  uint32_t send_code_ = 0x00010001;
  uint32_t serving_endpoint_ = kEndpoint;
  uint32_t delivery_code_ = 0x00010001;
  uint32_t delivered_call_id_ = 0;
  bool delivered_under_lock_ = false;
  std::vector<uint32_t> found_ids_;
  std::vector<uint32_t> calls_;
  std::vector<uint32_t> contexts_;
};

TEST_F(OnlineClientCallSendingTest, OutParametersGrowByHalfAndReadBackInOrder) {
  const uint32_t call = NewCall();
  const std::vector<uint32_t> capacities = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
  for (uint32_t i = 0; i < capacities.size(); ++i) {
    ASSERT_TRUE(cp::AddOutParameter(call, i == 1 ? 0 : kPointers + 4 * i));
    EXPECT_EQ((ReadU32(call + 80) - ReadU32(call + 72)) / 4, capacities[i]) << i;
  }
  EXPECT_EQ(cp::OutParameterCount(call), 10u);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 0), kPointers);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 1), 0u);  // a null pointer, registered
  EXPECT_EQ(cp::GetOutParameterPointer(call, 9), kPointers + 36);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 10), 0u);  // past the registered ones
  cp::ClearOutParameters(call);
  EXPECT_EQ(cp::OutParameterCount(call), 0u);
  EXPECT_EQ((ReadU32(call + 80) - ReadU32(call + 72)) / 4, 13u);  // storage kept
}

// A list whose end was set past its storage names only the entries inside the storage.
TEST_F(OnlineClientCallSendingTest, OutParametersPastTheStorageAreNotRead) {
  const uint32_t call = NewCall();
  for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(cp::AddOutParameter(call, kPointers + 4 * i));
  const uint32_t first = ReadU32(call + 72);
  ASSERT_EQ(ReadU32(call + 80), first + 12);
  PlantU32(call + 76, first + 20);
  EXPECT_EQ(cp::OutParameterCount(call), 3u);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 2), kPointers + 8);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 3), 0u);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 4), 0u);
  PlantU32(call + 76, first + 12);
}

TEST_F(OnlineClientCallSendingTest, TheConnectionIsTheFirstRuleThatApplies) {
  struct Case {
    uint16_t protocol;
    bool held;          // the call's connection context (protocol 10: A, others: B)
    bool held_empty;    // ... holding no connection at all
    uint32_t bound;     // the proxy's bound connection
    bool target;        // the proxy's target context (protocol 10: B, others: A)
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {18, true, false, kConnectionA, true, kConnectionB},
      {10, true, false, kConnectionB, true, kConnectionA},
      {11, true, true, kConnectionA, true, 0},  // no fall-through past an empty context
      {18, false, false, kConnectionA, true, kConnectionA},
      {18, false, false, 0, true, kConnectionA},
      {10, false, false, 0, true, kConnectionB},
      {19, false, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    const uint32_t call = NewCall();
    PlantProxy(c.protocol);
    if (c.held) {
      cp::SetHeldObject(call, c.held_empty ? NewContext(0, 0) : NewContext(kConnectionA, kConnectionB));
    }
    PlantU32(kProxy + 28, c.bound);
    if (c.target) PlantU32(kProxy + 56, NewContext(kConnectionB, kConnectionA));
    EXPECT_EQ(cp::ChooseRequestConnection(kProxy, call), c.expected) << c.protocol;
  }
  // A word at +56 that is no connection context (a peer endpoint's first owned object, say) gives
  // no connection, even with a service connection at its +32.
  const uint32_t call = NewCall();
  PlantProxy(18);
  PlantU32(kEndpoint, kHostTable);
  PlantU32(kEndpoint + 32, kConnectionA);
  PlantU32(kProxy + 56, kEndpoint);
  EXPECT_EQ(cp::ChooseRequestConnection(kProxy, call), 0u);
}

TEST_F(OnlineClientCallSendingTest, ASentRequestIsBoundToItsConnectionAndProtocol) {
  const uint32_t call = NewCall();
  PlantU32(kProxy + 28, kConnectionA);
  const uint32_t id = StartedRequest(call);
  ASSERT_TRUE(cp::SendCallRequest(kProxy, call, kMessage));
  ASSERT_EQ(sends_.size(), 1u);
  EXPECT_EQ(sends_[0].connection, kConnectionA);
  EXPECT_EQ(sends_[0].flag, 1u);
  Bytes expected = {0x09, 0, 0, 0, 0x92};
  for (const uint8_t b : Le32(id)) expected.push_back(b);
  for (const uint8_t b : Le32(3)) expected.push_back(b);
  EXPECT_EQ(sends_[0].bytes, expected);
  EXPECT_EQ(ReadU32(call + 12), 1u);  // still in progress
  EXPECT_EQ(ReadU32(call + 52), kConnectionA);
  EXPECT_EQ(ReadU32(call + 56), kConnectionA + 0x55);
  EXPECT_EQ(ser::FindPendingCall(table_, id, kConnectionA, 18), call);
  EXPECT_EQ(ser::FindPendingCall(table_, id, kConnectionB, 18), 0u);
  EXPECT_EQ(ser::FindPendingCall(table_, id, kConnectionA, 19), 0u);
  tavo::online::foundation::DetachAndReleaseHeld(kMessage);
}

TEST_F(OnlineClientCallSendingTest, ARefusedSendOrNoConnectionFailsTheCall) {
  const uint32_t refused = NewCall();
  PlantU32(kProxy + 28, kConnectionA);
  send_code_ = 0x80010004;
  StartedRequest(refused);
  EXPECT_FALSE(cp::SendCallRequest(kProxy, refused, kMessage));
  EXPECT_EQ(ReadU32(refused + 12), 3u);
  EXPECT_EQ(ReadU32(refused + 36), 0x80010004u);

  const uint32_t stranded = NewCall();
  PlantU32(kProxy + 28, 0);
  StartedRequest(stranded);
  PlantU32(stranded + 36, 0x80AB0001);
  EXPECT_FALSE(cp::SendCallRequest(kProxy, stranded, kMessage));
  EXPECT_EQ(ReadU32(stranded + 12), 3u);
  EXPECT_EQ(ReadU32(stranded + 36), 0x80AB0001u);  // the default failure is not stored
  EXPECT_EQ(sends_.size(), 1u);

  EXPECT_FALSE(cp::SendCallRequest(kProxy, 0, kMessage));
}

TEST_F(OnlineClientCallSendingTest, AWrapperSendsNothingForACallAlreadyInProgress) {
  const uint32_t call = NewCall();
  PlantU32(kProxy + 28, kConnectionA);
  const std::vector<uint32_t> outs = {kPointers, 0, kPointers + 8};
  auto inputs = [](uint32_t message) {
    ser::StreamWriteHostBytes(message, Bytes{0xAB, 0xCD});
  };
  ASSERT_TRUE(cp::RunCallWrapper(kProxy, call, 4, outs, inputs));
  ASSERT_EQ(sends_.size(), 1u);
  EXPECT_EQ(sends_[0].bytes.size(), 4u + 1 + 4 + 4 + 2);
  EXPECT_EQ(sends_[0].bytes.back(), 0xCD);
  EXPECT_EQ(cp::OutParameterCount(call), 3u);
  EXPECT_EQ(cp::GetOutParameterPointer(call, 2), kPointers + 8);

  EXPECT_FALSE(cp::RunCallWrapper(kProxy, call, 4, outs, inputs));
  EXPECT_EQ(sends_.size(), 1u);
  EXPECT_EQ(ReadU32(call + 12), 1u);
  EXPECT_EQ(cp::OutParameterCount(call), 3u);
}

TEST_F(OnlineClientCallSendingTest, LocalDeliveryGoesToTheHostsServingEndpoint) {
  struct Case {
    uint32_t endpoint;
    uint32_t delivery_code;
    uint32_t flags;
    bool sent;
    uint32_t state;
    uint32_t code;
    bool under_lock;
  };
  const std::vector<Case> cases = {
      {kEndpoint, 0x00010001, 0x01, true, 1, 0x80010001, true},    // still waiting for its reply
      {kEndpoint, 0x00010001, 0x11, true, 1, 0x80010001, false},   // flag 0x10: the lock left
      {kEndpoint, 0x80010002, 0x01, false, 3, 0x80010002, true},   // the method not served
      {0, 0x00010001, 0x01, false, 3, 0x80010002, false},          // no serving endpoint
  };
  for (const Case& c : cases) {
    const uint32_t call = NewCall();
    PlantU8(kProxy + 44, 1);
    PlantU32(kProxy + 36, c.flags);
    serving_endpoint_ = c.endpoint;
    delivery_code_ = c.delivery_code;
    delivered_call_id_ = 0;
    delivered_under_lock_ = false;
    EXPECT_EQ(cp::RunCallWrapper(kProxy, call, 2, {}, [](uint32_t) {}), c.sent) << c.flags;
    EXPECT_EQ(ReadU32(call + 12), c.state);
    EXPECT_EQ(ReadU32(call + 36), c.code);
    EXPECT_EQ(found_ids_.back(), 18u);
    if (c.endpoint != 0) {
      // The request was read back past its protocol header: its call id comes first.
      EXPECT_NE(delivered_call_id_, 0u);
      if (c.state == 1) {
        EXPECT_EQ(delivered_call_id_, ReadU32(call + 48));
      }
      EXPECT_EQ(delivered_under_lock_, c.under_lock) << c.flags;
    }
    if (c.state == 1) {
      EXPECT_EQ(ser::FindPendingCall(table_, ReadU32(call + 48), 0, 18), call);
    }
  }
  EXPECT_TRUE(sends_.empty());
}

// A local proxy with flag 0x10 comes to SendCallRequest without the master lock; its reply route
// is still bound under it (the pending-call table changes only under the master lock). Shown by
// the lock order: with an object lock held, the bind's master lock stops the process.
TEST_F(OnlineClientCallSendingTest, ALocalCallBindsItsReplyRouteUnderTheMasterLock) {
  constexpr uint32_t kObjectLock = kPointers + 0x800;
  tavo::online::core_runtime::CriticalSectionHolderInit(kObjectLock);
  const uint32_t call = NewCall();
  PlantU8(kProxy + 44, 1);
  PlantU32(kProxy + 36, 0x11);
  serving_endpoint_ = kEndpoint;
  delivery_code_ = 0x00010001;
  StartedRequest(call);
  EXPECT_DEATH(
      {
        tavo::online::core_runtime::FrameworkLock(kObjectLock);
        cp::SendCallRequest(kProxy, call, kMessage);
      },
      "master lock [0-9A-F]+ taken while holding object lock");
  cp::SendCallRequest(kProxy, call, kMessage);
  EXPECT_EQ(ser::FindPendingCall(table_, ReadU32(call + 48), 0, 18), call);
  tavo::online::core_runtime::CriticalSectionRelease(kObjectLock);
}

}  // namespace
