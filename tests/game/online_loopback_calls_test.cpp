// Remote calls between two framework instances over a loopback transport connection, with a test
// protocol built on the endpoint base (protocol 300, method 5: (a, b) in, (a + 1, a + 2, b) out;
// method 6 is served but never answered): a call with three out-parameters, the middle one null,
// sent on the connection and its reply read back (a reply one value short fails it); a request
// of several fragments served whole; a reply with the right call id on another connection or for
// another protocol dropped; the serving side's end of the connection closed while calls are
// pending on it and on another connection (only its own fail, with 0x80010004), and the
// connection made again carrying calls again; hostile messages on the connection dropped or
// refused, the connection going on.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_loopback_pair.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/foundation/framework/class.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;
namespace fn = tavo::online::foundation;
namespace rt = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

// Literal offsets: a call's state (+12: 1 in progress, 2 succeeded, 3 failed), result code (+36)
// and call id (+48); an endpoint's protocol id (+24).
constexpr uint32_t kCallState = 12, kCallCode = 36, kCallId = 48;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kSentinel = 0xEEEEEEEE;
// A message's buffer (+4) and a pooled buffer's size (+12).
constexpr uint32_t kMessageBuffer = 4, kBufferSize = 12;

// The doubles: the tests' end of the call user's run.
constexpr uint32_t Double(uint32_t n) {
  return ch::kCallUserMethods.Address(ch::kFirstCallUserTestEntry + n);
}
enum : uint32_t { kDispatch = 0, kReplyReader };

// The serving endpoint's class (a peer endpoint whose dispatcher is the test protocol's) and the
// client proxy's (the endpoint base whose reply reader reads three u32 values into the call's
// out-parameters).
constexpr auto kServingSlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeletePeerProtocolClientEntry.kAddress, Double(kDispatch));
constinit const fn::FrameworkClass kServingClass{"TestProtocolServer", kServingSlots};
constexpr auto kProxySlots =
    OnlineLoopbackPairTest::EndpointSlots(cp::kDeleteProtocolClientEntry.kAddress, Double(kReplyReader));
constinit const fn::FrameworkClass kProxyClass{"TestProtocolProxy", kProxySlots};

Bytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class OnlineLoopbackCallsTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kDispatch),
        [this](uint32_t, uint32_t request, uint32_t body, uint32_t flag, uint32_t connection) {
          served_on_.push_back(connection);
          request_sizes_.push_back(ReadU32(ReadU32(request + kMessageBuffer) + kBufferSize));
          const uint32_t method = cp::ReadMethodId(request) & 0xFFFF;
          if (method != 5) return;  // method 6: never answered
          const uint32_t a = cp::ReadMethodId(request);
          const uint32_t b = cp::ReadMethodId(request);
          cp::BeginMessage(body, cp::ReplyNumber(5));
          cp::BeginMessage(body, a + 1);
          if (!short_reply_) cp::BeginMessage(body, a + 2);
          cp::BeginMessage(body, b);
          PlantU8(flag, 1);
        });
    RegisterDouble<cp::ProxyReplyReaderSignature>(
        Double(kReplyReader), [this](uint32_t, uint32_t reply, uint32_t call) {
          replies_.push_back(cp::ReadMethodId(reply));
          for (uint32_t i = 0; i < 3; ++i) cp::ReadU32ReplyValue(reply, call, i);
        });
    ASSERT_NE(ConnectPair().first, 0u);
    values_ = Allocate(16);
  }
  void ServeProtocol(uint16_t id) { ASSERT_NE(ServeEndpoint(id, kServingClass.Table()), 0u); }
  uint32_t Proxy(uint16_t id, uint32_t connection = 0) {
    return ClientProxy(id, kProxyClass.Table(), connection);
  }
  // Method `method` of the test protocol called through `proxy` with (a, b), the out-parameters
  // at the three places given. The call, or 0 when it was not sent.
  uint32_t Call(uint32_t proxy, uint32_t method, uint32_t a, uint32_t b,
                const std::vector<uint32_t>& outs, uint32_t padding_words = 0) {
    uint32_t call = NewClientCall();
    In(kClient, [&] {
      const bool sent = cp::RunCallWrapper(proxy, call, method, outs, [&](uint32_t message) {
        cp::BeginMessage(message, a);
        cp::BeginMessage(message, b);
        for (uint32_t i = 0; i < padding_words; ++i) cp::BeginMessage(message, i);
      });
      if (!sent) call = 0;
    });
    return call;
  }
  uint32_t State(uint32_t call) { return ReadU32(call + kCallState); }
  uint32_t Code(uint32_t call) { return ReadU32(call + kCallCode); }
  bool Ended(uint32_t call) { return State(call) != kInProgress; }

  bool short_reply_ = false;
  uint32_t values_ = 0;
  std::vector<uint32_t> served_on_;
  std::vector<uint32_t> request_sizes_;
  std::vector<uint32_t> replies_;
};

TEST_F(OnlineLoopbackCallsTest, ThreeOutParametersOneNullAreFilledFromTheOtherInstance) {
  ServeProtocol(300);
  const uint32_t proxy = Proxy(300);
  struct Case {
    bool short_reply;
    uint32_t state, code, first, third;
  };
  for (const Case& c : {Case{false, kSucceeded, 0x00010001, 41, 7},
                        // A reply one value short ends the call Failed with the default failure.
                        Case{true, kFailed, 0x80010001, 41, 0}}) {
    SCOPED_TRACE(c.short_reply);
    short_reply_ = c.short_reply;
    for (uint32_t i = 0; i < 4; ++i) PlantU32(values_ + 4 * i, i == 3 ? kSentinel : 0);
    served_on_.clear();
    const uint32_t call = Call(proxy, 5, 40, 7, {values_, 0, values_ + 8});
    ASSERT_NE(call, 0u);
    EXPECT_EQ(State(call), kInProgress);  // sent, its reply still to come
    ASSERT_TRUE(Drive([&] { return Ended(call); }));
    // Served on the serving side's end of the connection.
    EXPECT_EQ(served_on_, (std::vector<uint32_t>{server_connection_}));
    EXPECT_EQ(State(call), c.state);
    EXPECT_EQ(Code(call), c.code);
    EXPECT_EQ(ReadU32(values_), c.first);
    EXPECT_EQ(ReadU32(values_ + 4), 0u);  // the null entry's value read and dropped
    EXPECT_EQ(ReadU32(values_ + 8), c.third);
    EXPECT_EQ(ReadU32(values_ + 12), kSentinel);
  }
  EXPECT_EQ(replies_, (std::vector<uint32_t>{0x8005, 0x8005}));
}

// A request of 2,023 bytes (length 4, header FF 2C 01, call id, method, a, b, 2,000 bytes more)
// leaves in three fragments of at most 940 bytes and is served whole once the last has come.
TEST_F(OnlineLoopbackCallsTest, AFragmentedRequestIsServedWholeAndAnswered) {
  ServeProtocol(300);
  const uint32_t proxy = Proxy(300);
  const uint32_t call = Call(proxy, 5, 40, 7, {values_, values_ + 4, values_ + 8}, 500);
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(request_sizes_, (std::vector<uint32_t>{2023}));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(ReadU32(values_), 41u);
  EXPECT_EQ(ReadU32(values_ + 4), 42u);
  EXPECT_EQ(ReadU32(values_ + 8), 7u);
}

TEST_F(OnlineLoopbackCallsTest, AReplyWithTheRightIdOnAnotherConnectionOrProtocolIsDropped) {
  ASSERT_NE(AddServerStream(3), 0u);
  const auto [other_client, other_server] = ConnectPair(3);
  ASSERT_NE(other_server, 0u);
  EXPECT_NE(other_client, client_connection_);
  ServeProtocol(300);
  const uint32_t proxy = Proxy(300);
  Proxy(301);  // a client of protocol 301 on the same connection
  for (uint32_t i = 0; i < 3; ++i) PlantU32(values_ + 4 * i, kSentinel);
  const uint32_t call = Call(proxy, 6, 1, 2, {values_, values_ + 4, values_ + 8});
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return served_on_.size() == 1; }));  // served, not answered
  // The reply the serving side would have written for it after its protocol header: status 1,
  // the call id, 0x8006 and three values.
  Bytes tail = {0x01};
  for (const uint32_t v : {ReadU32(call + kCallId), 0x8006u, 10u, 11u, 12u})
    for (const uint8_t byte : Le32(v)) tail.push_back(byte);
  const auto with_header = [&](Bytes header) {
    header.insert(header.end(), tail.begin(), tail.end());
    return header;
  };
  struct Case {
    const char* name;
    uint32_t connection;
    uint16_t protocol;
    Bytes header;
  };
  // Each is routed to the proxy of its protocol, matches no call and is dropped.
  for (const Case& c : {Case{"another connection", other_server, 300, {0x7F, 0x2C, 0x01}},
                        Case{"another protocol", server_connection_, 301, {0x7F, 0x2D, 0x01}}}) {
    SCOPED_TRACE(c.name);
    const uint32_t before = ReceivedMessages(kClient, c.protocol);
    SendMessage(kServer, c.connection, with_header(c.header));
    ASSERT_TRUE(Drive([&] { return ReceivedMessages(kClient, c.protocol) == before + 1; }));
    EXPECT_EQ(State(call), kInProgress);
    EXPECT_TRUE(replies_.empty());
    EXPECT_EQ(ReadU32(values_), kSentinel);
  }
  // The same bytes from the call's own connection and protocol end it.
  SendMessage(kServer, server_connection_, with_header({0x7F, 0x2C, 0x01}));
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(replies_, (std::vector<uint32_t>{0x8006}));
  EXPECT_EQ(ReadU32(values_), 10u);
  EXPECT_EQ(ReadU32(values_ + 8), 12u);
}

// What a hostile peer puts on the connection is dropped or refused and the connection goes on
// carrying calls: messages whose protocol header does not read, a request for a protocol nobody
// serves (answered 0x80010002, a reply its client side drops), a method the endpoint does not
// serve (no answer), a request cut after its call id. A call made behind them, on the same
// reliable connection, is served and answered in order.
TEST_F(OnlineLoopbackCallsTest, HostileMessagesAreDroppedOrRefusedAndTheConnectionGoesOn) {
  ServeProtocol(300);
  const uint32_t proxy = Proxy(300);
  const std::vector<Bytes> hostile = {
      {},                                                          // no header at all
      {0xFF},                                                      // an escaped header cut short
      {0xFF, 0x2C},                                                // the same, one byte later
      {0x87, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x00, 0x00},      // protocol 7: nobody serves it
      {0xFF, 0x2C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00},  // method 9 of 300
      {0xFF, 0x2C, 0x01, 0x02, 0x00, 0x00, 0x00},                  // call id, then nothing
  };
  for (const Bytes& payload : hostile)
    EXPECT_EQ(SendMessage(kClient, client_connection_, payload), 0x00010001u);
  const uint32_t call = Call(proxy, 5, 40, 7, {values_, 0, values_ + 8});
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(ReadU32(values_), 41u);
  // Protocol 300's endpoint saw the method-9 request, the cut one and the call; protocol 7's
  // failure reply came back to the client side, where no call waits for it.
  EXPECT_EQ(served_on_.size(), 3u);
  EXPECT_EQ(ReceivedMessages(kServer, 300), 3u);
  EXPECT_EQ(ReceivedMessages(kServer, 7), 1u);
  EXPECT_EQ(ReceivedMessages(kClient, 7), 1u);
  EXPECT_EQ(replies_, (std::vector<uint32_t>{0x8005}));
}

TEST_F(OnlineLoopbackCallsTest, TheServingEndClosedFailsTheCallsPendingOnItsConnectionOnly) {
  ASSERT_NE(AddServerStream(3), 0u);
  const auto [other_client, other_server] = ConnectPair(3);
  ASSERT_NE(other_client, 0u);
  ServeProtocol(300);
  ServeProtocol(301);
  const uint32_t proxy = Proxy(300);
  const uint32_t other_proxy = Proxy(301, other_client);
  const std::array<uint32_t, 3> calls = {Call(proxy, 6, 1, 2, {values_}),
                                         Call(proxy, 6, 3, 4, {values_ + 4}),
                                         Call(other_proxy, 6, 5, 6, {values_ + 8})};
  for (const uint32_t call : calls) ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return served_on_.size() == 3; }));
  // The serving side disconnects its end of the first connection.
  EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
  ASSERT_TRUE(Drive([&] { return Ended(calls[0]) && Ended(calls[1]); }));
  for (const uint32_t call : {calls[0], calls[1]}) {
    EXPECT_EQ(State(call), kFailed);
    EXPECT_EQ(Code(call), 0x80010004u);
  }
  EXPECT_EQ(State(calls[2]), kInProgress);
  // The closed connection no longer carries calls.
  EXPECT_EQ(ch::ConnectionCallUserOf(client_connection_), 0u);
  EXPECT_NE(ch::ConnectionCallUserOf(other_client), 0u);
  // Connected again (the closed end let go: the proxy is bound to the new one), it carries calls
  // again: a new call is answered.
  ASSERT_NE(ConnectPair().first, 0u);
  BindToPair(proxy);
  short_reply_ = false;
  const uint32_t again = Call(proxy, 5, 40, 7, {values_, 0, values_ + 8});
  ASSERT_NE(again, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(again); }));
  EXPECT_EQ(State(again), kSucceeded);
  EXPECT_EQ(ReadU32(values_), 41u);
}

}  // namespace
