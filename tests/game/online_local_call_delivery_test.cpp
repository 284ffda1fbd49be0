// Local call delivery with a test protocol built on the endpoint base: a proxy marked for an
// endpoint of the same process has its request handed to the serving endpoint's host, which runs
// the endpoint's dispatcher (method 1: u32 in, u32 + 1 out) and ends the call; short and escaped
// protocol headers; no serving endpoint; a host that refuses; a host that ends the call and then
// answers a failure; the request keeps its caller's buffer reference.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "game/online_calls_fixture.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/local_call_delivery.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace conn = tavo::online::connections;
namespace ser = tavo::online::serialisation;

constexpr uint32_t kProxy = 0x82800000;    // 56 bytes
constexpr uint32_t kServing = 0x82800100;  // 56 bytes
constexpr uint32_t kHost = 0x82800200;     // 36 bytes
constexpr uint32_t kHostTable = 0x82800300;
constexpr uint32_t kServingTable = 0x82800400;
constexpr uint32_t kRequest = 0x82800500;  // a call message, 48 bytes
constexpr uint32_t kBody = 0x82800600;
constexpr uint32_t kReplyFlag = 0x82800700;
constexpr uint32_t kAnswer = 0x82800704;  // where the test protocol's caller gets its value
constexpr uint32_t kResult = 0x82800710;

constexpr uint32_t Double(uint32_t index) {
  return cp::kHostBaseMethods.Address(cp::kFirstHostBaseTestEntry + index);
}

// What the test host does once it has run the request.
enum class HostEnd { kReply, kFailWithoutEnding, kEndThenFail };

class OnlineLocalCallDeliveryTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    call_ = NewContext();
    cp::ConstructProtocolHost(kHost);
    PlantTableCopy(kHostTable, ReadU32(kHost), 2);
    for (uint32_t slot = 2; slot < cp::kHostSlotCount; ++slot) PlantU32(kHostTable + 4 * slot, 0);
    PlantU32(kHostTable + 4 * cp::kHostFindServingEndpointSlot, Double(0));
    PlantU32(kHostTable + 4 * cp::kHostDeliverLocalCallSlot, Double(1));
    host_table_ = ReadU32(kHost);
    PlantU32(kHost, kHostTable);
    // The serving endpoint: the endpoint base with its own dispatcher in slot 22.
    cp::ConstructProtocolClient(kServing, 1);
    PlantTableCopy(kServingTable, ReadU32(kServing), cp::kEndpointDispatchSlot + 1);
    PlantU32(kServingTable + 4 * cp::kEndpointDispatchSlot, Double(2));
    PlantU32(kServing, kServingTable);
    cp::SetHost(kServing, kHost);
    cp::ConstructProtocolClient(kProxy, 1);
    cp::SetHost(kProxy, kHost);
    cp::SetExplicitTarget(kProxy, 0, 0);

    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(0), [this](uint32_t host, uint32_t id) {
      EXPECT_EQ(host, kHost);
      looked_up_.push_back(id);
      return id == served_id_ ? kServing : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(2), [this](uint32_t endpoint, uint32_t request, uint32_t body, uint32_t flag,
                          uint32_t) {
          EXPECT_EQ(endpoint, kServing);
          if (cp::ReadMethodId(request) != 1) return;
          const uint32_t value = cp::ReadMethodId(request);
          cp::BeginMessage(body, cp::ReplyNumber(1));
          cp::BeginMessage(body, value + 1);
          PlantU8(flag, 1);
        });
    RegisterDouble<cp::HostSendSignature>(
        Double(1), [this](uint32_t result, uint32_t host, uint32_t request, uint32_t proxy,
                          uint32_t endpoint, uint32_t connection) {
          EXPECT_EQ(host, kHost);
          EXPECT_EQ(proxy, kProxy);
          EXPECT_EQ(endpoint, kServing);
          EXPECT_EQ(connection, 0u);
          // The request is positioned at the call id.
          delivered_call_id_ = cp::ReadMethodId(request);
          ser::CallMessageInit(kBody);
          PlantU8(kReplyFlag, 0);
          vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
              cp::kEndpointDispatchSlot, endpoint, request, kBody, kReplyFlag, 0u);
          if (ReadU8(kReplyFlag) != 0 && cp::ReadMethodId(kBody) == cp::ReplyNumber(1)) {
            PlantU32(kAnswer, cp::ReadMethodId(kBody));
          }
          tavo::online::foundation::DetachAndReleaseHeld(kBody);
          PlantU32(kResult, 0x00010001);
          if (end_ != HostEnd::kFailWithoutEnding) conn::MarkCallSucceeded(call_, kResult);
          PlantU32(result, end_ == HostEnd::kReply ? 0x00010001 : 0x80010004);
          PlantU32(result + 4, 0);
          PlantU32(result + 8, 27);
          return result;
        });
  }
  void TearDown() override {
    PlantU32(kHost, host_table_);
    cp::DestroyProtocolHost(kHost);
    PlantU32(kServing, cp::ProtocolClientTable());
    cp::DestroyProtocolClient(kServing);
    cp::DestroyProtocolClient(kProxy);
    conn::DestroyCallContext(call_);
    OnlineCallsTest::TearDown();
  }
  // A request of method 1 carrying `value`, begun on the call.
  void BuildRequest(uint32_t protocol_id, uint32_t value) {
    cp::SetProtocolId(kProxy, protocol_id);
    ser::CallMessageInit(kRequest);
    cp::WriteProtocolHeader(kRequest, protocol_id, 1);
    ASSERT_TRUE(cp::BeginCallAndWriteCallId(kRequest, call_));
    cp::BeginMessage(kRequest, 1);
    cp::BeginMessage(kRequest, value);
  }
  uint32_t State() const { return ReadU32(call_ + 12); }
  uint32_t Code() const { return ReadU32(call_ + 36); }
  uint32_t CallId() const { return ReadU32(call_ + 48); }

  uint32_t call_ = 0;
  uint32_t host_table_ = 0;
  uint32_t served_id_ = 0;
  HostEnd end_ = HostEnd::kReply;
  uint32_t delivered_call_id_ = 0;
  std::vector<uint32_t> looked_up_;
};

TEST_F(OnlineLocalCallDeliveryTest, ARequestIsServedLocallyWhateverTheHeaderForm) {
  for (uint32_t id : {5u, 126u, 127u, 300u}) {
    SCOPED_TRACE(id);
    served_id_ = id;
    PlantU32(kAnswer, 0);
    BuildRequest(id, 41);
    const uint32_t buffer = ReadU32(kRequest + 4);
    const uint32_t count = ReadU32(buffer + 4);
    const uint32_t call_id = CallId();
    EXPECT_TRUE(cp::DeliverCallLocally(kProxy, call_, kRequest));
    EXPECT_EQ(delivered_call_id_, call_id);
    EXPECT_EQ(ReadU32(kAnswer), 42u);
    EXPECT_EQ(State(), 2u);  // Succeeded
    // The request's buffer is finished (its length header written) and keeps its reference.
    EXPECT_EQ(ReadU32(buffer + 4), count);
    const uint32_t length = ReadU32(buffer + 12) - 4;
    EXPECT_EQ(ReadBytes(ReadU32(buffer + 8), 4),
              (std::vector<uint8_t>{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                    0, 0}));
    tavo::online::foundation::DetachAndReleaseHeld(kRequest);
  }
  EXPECT_EQ(looked_up_, (std::vector<uint32_t>{5, 126, 127, 300}));
}

TEST_F(OnlineLocalCallDeliveryTest, TheCallEndsAsTheHostDecides) {
  struct Case {
    uint32_t served;
    HostEnd end;
    bool delivered;
    uint32_t state, code;
  };
  for (const Case& c : {Case{9, HostEnd::kReply, false, 3, 0x80010002},  // no serving endpoint
                        Case{18, HostEnd::kFailWithoutEnding, false, 3, 0x80010004},
                        Case{18, HostEnd::kEndThenFail, false, 2, 0x00010001}}) {
    SCOPED_TRACE(c.state + c.code);
    served_id_ = c.served;
    end_ = c.end;
    BuildRequest(18, 1);
    EXPECT_EQ(cp::DeliverCallLocally(kProxy, call_, kRequest), c.delivered);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Code(), c.code);
    tavo::online::foundation::DetachAndReleaseHeld(kRequest);
  }
}

TEST_F(OnlineLocalCallDeliveryTest, AProxyWithoutAHostFailsTheCallAsUnserved) {
  cp::SetHost(kProxy, 0);
  BuildRequest(18, 1);
  EXPECT_FALSE(cp::DeliverCallLocally(kProxy, call_, kRequest));
  EXPECT_EQ(State(), 3u);
  EXPECT_EQ(Code(), 0x80010002u);
  EXPECT_TRUE(looked_up_.empty());
  tavo::online::foundation::DetachAndReleaseHeld(kRequest);
}

// A request whose buffer was never made (its pools gave none, the message's buffer word +4 is 0)
// is not handed to the host: the call fails with the default failure.
TEST_F(OnlineLocalCallDeliveryTest, ARequestWithoutABufferFailsTheCallUndelivered) {
  served_id_ = 18;
  BuildRequest(18, 1);
  tavo::online::foundation::DetachAndReleaseHeld(kRequest);
  PlantU32(kRequest + 4, 0);
  EXPECT_FALSE(cp::DeliverCallLocally(kProxy, call_, kRequest));
  EXPECT_EQ(State(), 3u);
  EXPECT_EQ(Code(), 0x80010001u);
  EXPECT_EQ(delivered_call_id_, 0u);
}

// The same call through the framework's protocol host: the serving endpoint (peer-shaped, the
// endpoint base's class with its own dispatcher) registered in the host, the host's own local
// delivery and reply path, and the proxy's reply reader (slot 22) given the reply.
class OnlineLocalCallThroughHostTest : public OnlineCallsTest {
 protected:
  static constexpr uint32_t kFrameworkHost = 0x82810000;  // 88 bytes
  static constexpr uint32_t kPeer = 0x82810100;           // 68 bytes
  static constexpr uint32_t kPeerTable = 0x82810200;
  static constexpr uint32_t kProxyTable = 0x82810300;
  static constexpr uint32_t kValue = 0x82810400;

  void SetUp() override {
    OnlineCallsTest::SetUp();
    call_ = NewContext();
    cp::ConstructFrameworkProtocolHost(kFrameworkHost, 0);
    cp::ConstructPeerProtocolClient(kPeer, 1);
    const auto peer_slots = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
    for (uint32_t slot = 0; slot < peer_slots.size(); ++slot)
      PlantU32(kPeerTable + 4 * slot, peer_slots[slot]);
    PlantU32(kPeerTable + 4 * cp::kEndpointDispatchSlot, Double(3));
    PlantU32(kPeer, kPeerTable);
    cp::SetProtocolId(kPeer, 300);
    ASSERT_TRUE(cp::AddHostEndpoint(kFrameworkHost, kPeer));
    cp::ConstructProtocolClient(kProxy, 1);
    PlantTableCopy(kProxyTable, ReadU32(kProxy), cp::kEndpointDispatchSlot + 1);
    PlantU32(kProxyTable + 4 * cp::kEndpointDispatchSlot, Double(4));
    PlantU32(kProxy, kProxyTable);
    cp::SetProtocolId(kProxy, 300);
    cp::SetHost(kProxy, kFrameworkHost);
    cp::SetExplicitTarget(kProxy, 0, 0);
    // Method 1 of the test protocol: u32 x in, u32 x + 1 out.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(3), [this](uint32_t endpoint, uint32_t request, uint32_t body, uint32_t flag,
                          uint32_t) {
          if ((cp::ReadMethodId(request) & 0xFFFF) != 1) {
            PlantU32(kResult, 0x80010002);
            PlantU32(kResult + 4, 0);
            PlantU32(kResult + 8, 27);
            cp::RecordDispatchError(endpoint, kResult);
            return;
          }
          const uint32_t value = cp::ReadMethodId(request);
          cp::BeginMessage(body, cp::ReplyNumber(1));
          cp::BeginMessage(body, value + 1);
          vdk::guest::At<uint8_t>(flag) = 1;
        });
    RegisterDouble<cp::ProxyReplyReaderSignature>(
        Double(4), [this](uint32_t proxy, uint32_t reply, uint32_t call) {
          EXPECT_EQ(proxy, kProxy);
          EXPECT_EQ(call, call_);
          EXPECT_EQ(cp::ReadMethodId(reply), cp::ReplyNumber(1));
          PlantU32(kValue, cp::ReadMethodId(reply));
        });
  }
  void TearDown() override {
    cp::DestroyFrameworkProtocolHost(kFrameworkHost);
    PlantU32(kPeer, cp::PeerProtocolClientTable());
    cp::DestroyPeerProtocolClient(kPeer);
    PlantU32(kProxy, cp::ProtocolClientTable());
    cp::DestroyProtocolClient(kProxy);
    conn::DestroyCallContext(call_);
    OnlineCallsTest::TearDown();
  }
  uint32_t call_ = 0;
};

TEST_F(OnlineLocalCallThroughHostTest, TheCallIsServedAndItsReplyReadWithoutAConnection) {
  for (uint32_t method : {1u, 7u}) {
    SCOPED_TRACE(method);
    PlantU32(kValue, 0);
    ser::CallMessageInit(kRequest);
    cp::WriteProtocolHeader(kRequest, 300, 1);
    ASSERT_TRUE(cp::BeginCallAndWriteCallId(kRequest, call_));
    conn::BindCallToConnection(call_, 0, 300);  // as the sending path records a local call
    cp::BeginMessage(kRequest, method);
    cp::BeginMessage(kRequest, 41);
    const bool delivered = cp::DeliverCallLocally(kProxy, call_, kRequest);
    if (method == 1) {
      EXPECT_TRUE(delivered);
      EXPECT_EQ(ReadU32(call_ + 12), 2u);  // Succeeded
      EXPECT_EQ(ReadU32(kValue), 42u);
    } else {
      // A method the endpoint does not serve: no reply, the call fails with 0x80010002.
      EXPECT_FALSE(delivered);
      EXPECT_EQ(ReadU32(call_ + 12), 3u);
      EXPECT_EQ(ReadU32(call_ + 36), 0x80010002u);
      EXPECT_EQ(ReadU32(kValue), 0u);
    }
    tavo::online::foundation::DetachAndReleaseHeld(kRequest);
  }
}

}  // namespace
