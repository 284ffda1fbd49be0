// Forwarding connections and the wrapping transport between two framework instances over a
// loopback transport connection: a remote call sent through a forwarding connection in front of
// the client's end is served and its reply read back, and data sent through one in front of the
// serving end reaches the client; the client's end closed by the peer unbinds the forwarding
// connection in front of it (its notification once, later sends failing as a connection gone)
// and leaves the end idle, not established; the whole ticket handshake carried by a test
// protocol, the client's real request answered by the serving side's wrapping transport, which
// records the principal in its connection (and records nothing for a ticket sealed with another
// key).
#include <array>
#include <functional>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>

#include "game/online_buffer_bytes.h"
#include "game/online_loopback_pair.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cm = tavo::online::connection_manager;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using ticket_bytes::Block;
using ticket_bytes::Bytes;
using ticket_bytes::kServerKey;
using ticket_bytes::Le32;

// Literal offsets: a call's state (+12) and result code (+36); a connection's peer address (+8),
// front word (+88), registrations A (+92) and B (+96); a forwarding connection's notification
// context (+112).
constexpr uint32_t kCallState = 12, kCallCode = 36;
constexpr uint32_t kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kPeer = 8, kFront = 88, kRegA = 92, kRegB = 96, kNotificationContext = 112;
constexpr uint32_t kConnectionState = 136, kIdle = 0;

constexpr uint32_t Double(uint32_t n) {
  return ch::kCallUserMethods.Address(ch::kFirstCallUserTestEntry + n);
}
enum : uint32_t { kDispatch = 0, kReplyReader, kNotify };

constexpr auto kServingSlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeletePeerProtocolClientEntry.kAddress, Double(kDispatch));
constinit const fn::FrameworkClass kServingClass{"ForwardingTestServer", kServingSlots};
constexpr auto kProxySlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeleteProtocolClientEntry.kAddress, Double(kReplyReader));
constinit const fn::FrameworkClass kProxyClass{"ForwardingTestProxy", kProxySlots};

constexpr uint16_t kProtocol = 310;
// Method 1: (a) -> (a + 1). Method 2: a ticket request's bytes (u32 count, the bytes) -> whether
// the serving side's transport took it (u32), the answer's bytes (u32 count, the bytes).
// Method 3 is served and never answered.
constexpr uint32_t kAddOne = 1, kTicketRequest = 2, kNeverAnswered = 3;
constexpr uint32_t kLongestCarried = 4096;

// The ticket's principal and the client's identity words.
constexpr uint32_t kPrincipalId = 0x0BADCAFE, kIdentity = 0x11223344, kSecondIdentity = 0x55667788;
constexpr const char* kServerKeyText = "6BE10C953FA872DD144EB927C05A83F6";
const Bytes kOtherServerKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Reads a u32 count (at most kLongestCarried) and that many bytes of `message`.
Bytes ReadCarried(uint32_t message) {
  const uint32_t count = cp::ReadMethodId(message);
  if (count > kLongestCarried) return {};
  Bytes bytes(count);
  if (!se::StreamReadHostBytes(message, bytes)) return {};
  return bytes;
}
void WriteCarried(uint32_t message, const Bytes& bytes) {
  cp::BeginMessage(message, static_cast<uint32_t>(bytes.size()));
  se::StreamWriteHostBytes(message, bytes);
}

class OnlineForwardingLoopbackTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kDispatch),
        [this](uint32_t, uint32_t request, uint32_t body, uint32_t flag, uint32_t connection) {
          served_on_.push_back(connection);
          const uint32_t method = cp::ReadMethodId(request) & 0xFFFF;
          if (method == kNeverAnswered) return;
          cp::BeginMessage(body, cp::ReplyNumber(method));
          if (method == kAddOne) {
            cp::BeginMessage(body, cp::ReadMethodId(request) + 1);
          } else {
            const uint32_t in = Buffer(ReadCarried(request));
            const uint32_t out = Buffer({});
            const bool taken =
                ch::InstallRegistrations(transport_, in, out, server_forwarding_);
            cp::BeginMessage(body, taken ? 1u : 0u);
            WriteCarried(body, BufferContent(out));
            fn::RefCountedReleaseCall(in);
            fn::RefCountedReleaseCall(out);
          }
          PlantU8(flag, 1);
        });
    RegisterDouble<cp::ProxyReplyReaderSignature>(
        Double(kReplyReader), [this](uint32_t, uint32_t reply, uint32_t call) {
          const uint32_t method = cp::ReadMethodId(reply) & 0xFF;
          if (method == kAddOne) {
            cp::ReadU32ReplyValue(reply, call, 0);
          } else {
            taken_ = cp::ReadMethodId(reply);
            answer_ = ReadCarried(reply);
          }
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kNotify), [this](uint32_t c, uint32_t a, uint32_t b, uint32_t cell) {
          notified_.push_back({c, a, b, cell});
        });
    ASSERT_NE(ConnectPair().first, 0u);
    ASSERT_NE(ServeEndpoint(kProtocol, kServingClass.Table()), 0u);
    values_ = Allocate(8);
    In(kClient, [&] {
      client_forwarding_ = ch::CreateForwardingConnection(0, client_connection_ + kPeer);
      ch::AttachDelegate(client_forwarding_, client_connection_);
    });
    In(kServer, [&] {
      transport_ = ch::CreateWrappingTransport();
      server_forwarding_ = ch::CreateConnection(transport_, server_connection_ + kPeer);
      ch::AttachDelegate(server_forwarding_, server_connection_);
    });
    ASSERT_NE(client_forwarding_, 0u);
    ASSERT_NE(server_forwarding_, 0u);
  }
  void TearDown() override {
    In(kClient, [&] {
      ch::DetachDelegate(client_forwarding_);
      ch::DeleteForwardingConnection(client_forwarding_, 1);
    });
    In(kServer, [&] {
      ch::DestroyTransportConnection(transport_, server_forwarding_);
      ch::DeleteWrappingTransport(transport_, 1);
    });
    vdk::cvar::Library().net_ticket_server_key.Set("");
    OnlineLoopbackPairTest::TearDown();
  }
  static uint32_t Buffer(const Bytes& bytes) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    MakeBufferWith(buffer, bytes);
    return buffer;
  }
  // A call of `method` through a proxy bound to the client's forwarding connection (sent_: whether
  // it went out).
  uint32_t Call(uint32_t method, const std::function<void(uint32_t)>& inputs,
                std::vector<uint32_t> outs) {
    if (proxy_ == 0) proxy_ = ClientProxy(kProtocol, kProxyClass.Table(), client_forwarding_);
    const uint32_t call = NewClientCall();
    In(kClient, [&] { sent_ = cp::RunCallWrapper(proxy_, call, method, outs, inputs); });
    return call;
  }
  uint32_t State(uint32_t call) { return ReadU32(call + kCallState); }
  bool Ended(uint32_t call) { return State(call) != kInProgress; }
  // A send of `bytes` (a length header put in front) through `connection` on `side` (its class's
  // slot 23): its result.
  uint32_t SendThrough(uint32_t side, uint32_t connection, const Bytes& payload) {
    uint32_t code = 0;
    In(side, [&] {
      const uint32_t message = Allocate(48);
      se::CallMessageInit(message);
      se::StreamWriteHostBytes(message, payload);
      const uint32_t buffer = se::FinishMessage(message);
      const uint32_t result = Allocate(12);
      vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
          vdk::guest::MethodAddress(connection, 23), result, connection,
          buffer, cm::kSendReliable);
      code = ReadU32(result);
      fn::DetachAndReleaseHeld(message);
    });
    return code;
  }
  // The client's ticket request for a ticket sealed with `server_key`, nonce `nonce`.
  Bytes TicketRequest(const Bytes& server_key, uint32_t nonce) {
    const uint32_t ticket = Allocate(60), principal = Allocate(16), attached = Allocate(16);
    const uint32_t array = Allocate(20), bytes = Allocate(16), stream = Allocate(20);
    const ticket_bytes::Scratch at{Allocate(20), Allocate(20), array, bytes};
    Bytes request;
    In(kClient, [&] {
      ticket_bytes::MakeKeyArray(at, ticket_bytes::kTicketKey);
      cp::ConstructTicketToSeal(ticket, kPrincipalId, 0, array);
      cr::ByteArrayDestroy(array);
      ticket_bytes::MakeKeyArray(at, server_key);
      cp::SealTicket(ticket, array);
      cr::ByteArrayDestroy(array);
      for (const auto& [object, identity, next] :
           {std::array<uint32_t, 3>{principal, kIdentity, attached},
            std::array<uint32_t, 3>{attached, kSecondIdentity, 0}}) {
        PlantU32(object + 4, 1);
        PlantU32(object + 8, identity);
        PlantU32(object + 12, next);
      }
      se::BitStreamInit(stream);
      EXPECT_TRUE(ch::WriteTicketRequestWithNonce(stream, principal, ticket, nonce));
      request = BufferContent(ReadU32(stream + 4));
      fn::ResetHeldReference(stream);
      cp::DeleteTicket(ticket, 0);
    });
    return request;
  }
  bool CheckAnswer(uint32_t nonce) {
    bool right = false;
    In(kClient, [&] {
      const uint32_t buffer = Buffer(answer_);
      const uint32_t reader = Allocate(20);
      cr::BitReaderInit(reader, buffer);
      fn::RefCountedReleaseCall(buffer);
      right = ch::CheckTicketAnswer(reader, nonce);
      fn::ResetHeldReference(reader);
    });
    return right;
  }

  uint32_t transport_ = 0;
  uint32_t client_forwarding_ = 0;
  uint32_t server_forwarding_ = 0;
  uint32_t proxy_ = 0;
  uint32_t values_ = 0;
  uint32_t taken_ = 0xFFFFFFFF;
  bool sent_ = false;
  Bytes answer_;
  std::vector<uint32_t> served_on_;
  std::vector<std::array<uint32_t, 4>> notified_;
};

TEST_F(OnlineForwardingLoopbackTest, CallsAndDataGoBothWaysThroughForwardingConnections) {
  PlantU32(values_, 0);
  const uint32_t call = Call(kAddOne, [](uint32_t m) { cp::BeginMessage(m, 41); }, {values_});
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(ReadU32(values_), 42u);
  EXPECT_EQ(served_on_, (std::vector<uint32_t>{server_connection_}));
  // The serving side's forwarding connection carries data to the client: a reply nobody waits
  // for (status 1, call id 0x7777), routed to the client's proxy of the protocol and dropped.
  ClientProxy(311, kProxyClass.Table());
  const uint32_t before = ReceivedMessages(kClient, 311);
  const Bytes reply = ticket_bytes::Cat({{0x7F, 0x37, 0x01, 0x01}, Le32(0x7777), Le32(0x8001)});
  EXPECT_EQ(SendThrough(kServer, server_forwarding_, reply), 0x00010001u);
  ASSERT_TRUE(Drive([&] { return ReceivedMessages(kClient, 311) == before + 1; }));
}

TEST_F(OnlineForwardingLoopbackTest, TheDelegateClosedByItsPeerUnbindsTheForwardingConnection) {
  In(kClient, [&] { ch::SetForwardingNotification(client_forwarding_, Double(kNotify), 0x44); });
  // A call pending through the forwarding connection when its delegate closes fails with it.
  const uint32_t pending = Call(kNeverAnswered, [](uint32_t m) { cp::BeginMessage(m, 5); }, {});
  ASSERT_TRUE(sent_);
  ASSERT_TRUE(Drive([&] { return served_on_.size() == 1; }));
  EXPECT_EQ(State(pending), kInProgress);
  EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
  ASSERT_TRUE(Drive([&] { return Ended(pending); }));
  EXPECT_EQ(State(pending), kFailed);
  EXPECT_EQ(ReadU32(pending + kCallCode), 0x80010004u);
  ASSERT_TRUE(Drive([&] { return ch::GetDelegate(client_forwarding_) == 0; }));
  ASSERT_EQ(notified_.size(), 1u);
  EXPECT_EQ(notified_[0], (std::array<uint32_t, 4>{client_forwarding_, 0, 0,
                                                   client_forwarding_ + kNotificationContext}));
  EXPECT_EQ(ReadU32(client_connection_ + kFront), 0u);
  // The client's end whose peer disconnected is idle, no longer established.
  EXPECT_EQ(ReadU32(client_connection_ + kConnectionState), kIdle);
  // Sends through the unbound connection fail as a connection gone; so does a call.
  EXPECT_EQ(SendThrough(kClient, client_forwarding_, {0x80}), 0x80010004u);
  const uint32_t call = Call(kAddOne, [](uint32_t m) { cp::BeginMessage(m, 1); }, {values_});
  EXPECT_FALSE(sent_);
  EXPECT_EQ(State(call), kFailed);
  EXPECT_EQ(ReadU32(call + kCallCode), 0x80010004u);
  EXPECT_EQ(notified_.size(), 1u);
  // A new pair carries calls again.
  ASSERT_NE(ConnectPair().first, 0u);
}

TEST_F(OnlineForwardingLoopbackTest, TheTicketHandshakeRecordsThePrincipalOnTheServingSide) {
  const uint32_t nonce = 0x01020304;
  const uint32_t call = Call(kTicketRequest, [&](uint32_t m) {
    WriteCarried(m, TicketRequest(kServerKey, nonce));
  }, {});
  ASSERT_NE(call, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(taken_, 1u);
  EXPECT_EQ(answer_, Block(Le32(nonce + 1)));
  EXPECT_TRUE(CheckAnswer(nonce));
  EXPECT_EQ(ReadU32(server_forwarding_ + kRegB), kPrincipalId);
  EXPECT_EQ(ReadU32(server_forwarding_ + kRegA), kSecondIdentity);
  // A ticket sealed with another key: refused, the registrations as they were.
  In(kServer, [&] {
    ch::ReplaceConnectionRegistrationA(server_forwarding_, 0);
    ch::ReplaceConnectionRegistrationB(server_forwarding_, 0);
  });
  const uint32_t refused = Call(kTicketRequest, [&](uint32_t m) {
    WriteCarried(m, TicketRequest(kOtherServerKey, nonce));
  }, {});
  ASSERT_NE(refused, 0u);
  ASSERT_TRUE(Drive([&] { return Ended(refused); }));
  EXPECT_EQ(taken_, 0u);
  EXPECT_EQ(answer_, Block(Le32(0)));
  EXPECT_FALSE(CheckAnswer(nonce));
  EXPECT_EQ(ReadU32(server_forwarding_ + kRegB), 0u);
  EXPECT_EQ(ReadU32(server_forwarding_ + kRegA), 0u);
}

}  // namespace

namespace {

// A real connection holding registrations gives them back through its stream's release slots when
// a forwarding connection in front of it unbinds, and when it is torn down with its stream.
TEST_F(OnlineForwardingLoopbackTest, ARealConnectionHoldingRegistrationsIsUnboundAndTornDown) {
  In(kServer, [&] {
    ch::ReplaceConnectionRegistrationB(server_connection_, 0x42);
    ch::ReplaceConnectionRegistrationA(server_connection_, 0x43);
    ch::DetachDelegate(server_forwarding_);
  });
  EXPECT_EQ(ReadU32(server_connection_ + kRegB), 0u);
  EXPECT_EQ(ReadU32(server_connection_ + kRegA), 0u);
  In(kServer, [&] {
    ch::AttachDelegate(server_forwarding_, server_connection_);
    ch::ReplaceConnectionRegistrationB(server_connection_, 0x44);
    ch::ReplaceConnectionRegistrationA(server_connection_, 0x45);
  });
  // A call still goes through on the pair; the teardown gives both registrations back.
  PlantU32(values_, 0);
  const uint32_t call = Call(kAddOne, [](uint32_t m) { cp::BeginMessage(m, 9); }, {values_});
  ASSERT_TRUE(Drive([&] { return Ended(call); }));
  EXPECT_EQ(ReadU32(values_), 10u);
  In(kServer, [&] { ch::DetachDelegate(server_forwarding_); });
  In(kServer, [&] {
    ch::ReplaceConnectionRegistrationB(server_connection_, 0x46);
  });
}

}  // namespace
