// The endpoint-link operation's address call through the address-exchange service's client: the
// request it sends (method 2 with the two parameters), the reply that fills its address list and
// its bool and wakes it, a reply whose list claims more entries than it carries, and teardown
// with nothing left behind.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_service_proxy_clients.h"
#include "game/online_wire_bytes.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/remote_calls/endpoint_links/endpoint_link_operation.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace cm = tavo::online::connection_manager;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;
using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// Literal places: the endpoint (held +4, address +96), its held connection (secondary service at
// +8), texts, the reply message.
constexpr uint32_t kEndpoint = 0x82A60000;
constexpr uint32_t kHeld = 0x82A60200;
constexpr uint32_t kChars = 0x82A60300;
constexpr uint32_t kMessage = 0x82A61000;

// Operation offsets (literal).
constexpr uint32_t kOpState = 28;
constexpr uint32_t kOpPhase = 56;
constexpr uint32_t kOpSecondCall = 168;
constexpr uint32_t kOpAddressList = 344;
constexpr uint32_t kOpResult = 428;
constexpr uint32_t kOpReplyFlag = 548;
constexpr uint32_t kOpSize = 552;

class OnlineEndpointLinkCallsTest : public WithServiceProxies<OnlineProtocolHostTest> {
 protected:
  void SetUp() override {
    OnlineProtocolHostTest::SetUp();
    connection_ = NewConnection(0x41, 0x42);
    exchange_ = NewServiceProxy(cp::ServiceProxyClass::kAddressExchangeService, 11, connection_);
    for (uint32_t at = 0; at < 0x300; at += 4) PlantU32(kEndpoint + at, 0);
    cm::ConstructEndpointAddress(kEndpoint + 96);
    PlantString(kChars, "10.1.2.3");
    cm::SetAddressHost(kEndpoint + 96, kChars);
    cm::SetAddressPort(kEndpoint + 96, 5000);
    cm::SetNamedAddressParameter(kEndpoint + 96, rc::kEndpointLinkFirstParameter, 7);
    PlantU32(kEndpoint + 4, kHeld);
    // The secondary service: its protocol client right after a 16-byte registry-user base.
    PlantU32(kHeld + 8, exchange_ - 16);
  }
  void TearDown() override {
    cm::DestroyEndpointAddress(kEndpoint + 96);
    WithServiceProxies<OnlineProtocolHostTest>::TearDown();
  }
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  static uint32_t CallIdOf(uint32_t call) { return vdk::guest::At<vdk::be_u32>(call + 48); }
  Bytes LastSent() const {
    if (sent_.empty()) return {};
    return Bytes(sent_.back().bytes.begin() + 4, sent_.back().bytes.end());
  }
  // The reply of `call` (status 1, its call id, then `body`) through the client's reply path.
  void Answer(uint32_t call, const Bytes& body) { AnswerId(CallIdOf(call), body); }
  void AnswerId(uint32_t id, const Bytes& body) {
    ser::CallMessageInit(kMessage);
    EXPECT_TRUE(ser::StreamWriteHostBytes(kMessage, Concat({{1}, Le32(id), body})));
    cp::HandleProxyReply(exchange_, kMessage, connection_);
    on::foundation::DetachAndReleaseHeld(kMessage);
  }
  uint32_t NewOperation() {
    const uint32_t op = on::core_runtime::FrameworkNew(kOpSize, on::core_runtime::kNoSourceFile, 0);
    EXPECT_TRUE(rc::ConstructEndpointLinkOperation(op, kEndpoint, kEndpoint + 96, 0, 0, 0, 0, -1));
    return op;
  }
  void Run(uint32_t op) {
    PlantU32(op + kOpState, 4);
    rc::RunEndpointLinkOperation(op);
  }
  // One link through its address call: started, answered with `reply`; the entries it then holds.
  uint32_t LinkAnsweredWith(const Bytes& reply) {
    const uint32_t op = NewOperation();
    Run(op);
    EXPECT_EQ(ReadU32(op + kOpState), 2u);
    EXPECT_EQ(ReadU32(op + kOpSecondCall + 12), 1u);
    Answer(op + kOpSecondCall, reply);
    EXPECT_EQ(ReadU32(op + kOpState), 3u);  // woken by the call's end
    const uint32_t entries = cp::AddressValueListCount(op + kOpAddressList);
    // The second parameter is 0: the decision needs the calls again, nothing is left to start.
    Run(op);
    EXPECT_EQ(ReadU32(op + kOpState), 5u);
    EXPECT_EQ(ReadU32(op + kOpResult), 0x8001000Du);
    rc::DeleteEndpointLinkOperation(op, 1);
    return entries;
  }

  uint32_t connection_ = 0;
  uint32_t exchange_ = 0;
};

TEST_F(OnlineEndpointLinkCallsTest, TheAddressCallSendsBothParametersAndItsReplyFillsTheList) {
  const Bytes list = Concat({Le32(2), StringFieldBytes("udp://address=10.0.0.1;port=1"), Le32(5),
                             StringFieldBytes("udp://address=10.0.0.2;port=2"), Le32(6)});
  const Bytes reply = Concat({Le32(0x8002), {1}, list});
  LinkAnsweredWith(reply);  // what the first link makes once
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  Run(op);
  EXPECT_EQ(ReadU32(op + kOpPhase), 2u);
  ASSERT_EQ(ReadU32(op + kOpState), 2u);
  const uint32_t call = op + kOpSecondCall;
  // Protocol 11 as a request, the call id, method 2, first 7, second 0.
  EXPECT_EQ(LastSent(), Concat({{0x8B}, Le32(CallIdOf(call)), Le32(2), Le32(7), Le32(0)}));
  Answer(call, reply);
  EXPECT_EQ(ReadU32(call + 12), 2u);
  EXPECT_EQ(ReadU32(op + kOpState), 3u);
  EXPECT_EQ(ReadU8(op + kOpReplyFlag), 1u);
  ASSERT_EQ(cp::AddressValueListCount(op + kOpAddressList), 2u);
  const uint32_t head = ReadU32(op + kOpAddressList);
  EXPECT_EQ(ReadU32(ReadU32(head) + 8 + 80), 5u);
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(head)) + 8 + 80), 6u);
  Run(op);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x8001000Du);
  rc::DeleteEndpointLinkOperation(op, 1);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineEndpointLinkCallsTest, AReplyClaimingMoreEntriesThanItCarriesIsBounded) {
  const Bytes good = Concat({Le32(0x8002), {1}, Le32(1),
                             StringFieldBytes("udp://address=10.0.0.1;port=1"), Le32(5)});
  LinkAnsweredWith(good);
  for (const uint32_t claimed : {2u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(claimed);
    const Bytes hostile = Concat({Le32(0x8002), {1}, Le32(claimed),
                                  StringFieldBytes("udp://address=10.0.0.1;port=1"), Le32(5)});
    const uint32_t before = LiveBlocks();
    EXPECT_LE(LinkAnsweredWith(hostile), 1u);
    EXPECT_EQ(LiveBlocks(), before);
  }
}

TEST_F(OnlineEndpointLinkCallsTest, MalformedAddressListsLeaveAtMostWhatTheyCarry) {
  const Bytes good = Concat({Le32(0x8002), {1}, Le32(1),
                             StringFieldBytes("udp://address=10.0.0.1;port=1"), Le32(5)});
  LinkAnsweredWith(good);
  struct Case {
    const char* name;
    Bytes body;
    uint32_t most;
  };
  const Case cases[] = {
      {"no list at all", Concat({Le32(0x8002), {1}}), 0},
      {"nothing after the status", Le32(0x8002), 0},
      {"a text claiming more bytes than follow",
       Concat({Le32(0x8002), {1}, Le32(1), online_wire::Le(0xFFFF, 2), {'u', 'd', 'p'}}), 0},
      {"an entry without its number",
       Concat({Le32(0x8002), {1}, Le32(1), StringFieldBytes("udp://address=10.0.0.1;port=1")}),
       0},
      {"empty and unterminated texts",
       Concat({Le32(0x8002), {1}, Le32(3), online_wire::Le(1, 2), {0}, Le32(1),
               online_wire::Le(0, 2), Le32(2), online_wire::Le(4, 2), {'a', 'b', 'c', 'd'},
               Le32(3)}),
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t before = LiveBlocks();
    EXPECT_LE(LinkAnsweredWith(c.body), c.most);
    EXPECT_EQ(LiveBlocks(), before);
  }
}

TEST_F(OnlineEndpointLinkCallsTest, AReplyForALinkThatIsGoneFindsNoCall) {
  // The operation is taken apart while its address call waits: the call leaves the pending
  // calls, and its reply, arriving afterwards, is dropped without writing into the freed block.
  const Bytes reply = Concat({Le32(0x8002), {1}, Le32(1),
                              StringFieldBytes("udp://address=10.0.0.1;port=1"), Le32(5)});
  LinkAnsweredWith(reply);
  const uint32_t before = LiveBlocks();
  const uint32_t op = NewOperation();
  Run(op);
  ASSERT_EQ(ReadU32(op + kOpState), 2u);
  const uint32_t id = CallIdOf(op + kOpSecondCall);
  ASSERT_NE(id, 0u);
  rc::DeleteEndpointLinkOperation(op, 1);
  AnswerId(id, reply);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace
