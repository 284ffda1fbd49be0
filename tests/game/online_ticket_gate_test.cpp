// The ticket gate between two framework instances over a loopback transport connection: the
// serving side's stream listens through a gate of a wrapping transport keyed from the setting
// net_ticket_server_key, so its accepted connection stands behind a forwarding connection. The
// client's ticket request operation starts its request, the request goes out as a call of the
// ticket exchange protocol and the answer that comes back finishes the operation. A right ticket
// records the principal, and a call served afterwards sees the principal's id as its caller; a
// call served without a handshake sees none. A ticket sealed with another key, a truncated or
// damaged request get the refusal and record nothing; an answer of nonce + 2 fails the client's
// operation. A connection accepted again loses its principal; one that goes takes its forwarding
// connection with it. After the teardown no key is left in guest memory. The service client's
// login, its server reached over the pair, proves its principal to the gate.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_heap_scan.h"
#include "game/online_loopback_pair.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/transport/forwarding_connection.h"
#include "online/call_handlers/tickets/ticket_gate.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/call_handlers/tickets/ticket_request_steps.h"
#include "online/call_handlers/transport/wrapping_transport.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/strings/text/framework_string.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace se = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using ticket_bytes::Block;
using ticket_bytes::Bytes;
using ticket_bytes::kServerKey;
using ticket_bytes::kTicketKey;
using ticket_bytes::Le32;

// Literal offsets: a call's state (+12); a connection's front word (+88),
// registrations A (+92) and B (+96); a forwarding connection's delegate (+104) and owner (+4); a
// serving endpoint's call tags while it serves (+48 the first, +52 the second).
constexpr uint32_t kCallState = 12, kInProgress = 1, kSucceeded = 2;
constexpr uint32_t kFront = 88, kRegA = 92, kRegB = 96, kDelegate = 104, kOwner = 4;
constexpr uint32_t kTag1 = 48, kTag2 = 52;
// The ticket request operation's fields: completion (+16), step (+56), request stream (+60),
// ticket (+64), prerequisites (+68, +72), answer stream (+76), nonce (+80), result code (+84),
// connection context (+100).
constexpr uint32_t kOpCallback = 16, kOpStep = 56, kOpRequest = 60, kOpTicket = 64;
constexpr uint32_t kOpAnswer = 76, kOpNonce = 80, kOpResult = 84, kOpContext = 100;
constexpr uint32_t kOpSize = 160;
constexpr uint32_t kDone = 0x00010001, kRefusedAnswer = 0x8005000A;
// The service client's ticket request (+24) and that operation's state (+28: 5 finished).
constexpr uint32_t kClientTicketRequest = 24, kClientOpState = 28;

constexpr uint32_t Double(uint32_t n) {
  return ch::kCallUserMethods.Address(ch::kFirstCallUserTestEntry + n);
}
enum : uint32_t { kDispatch = 0, kReplyReader, kFinished };

constexpr auto kServingSlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeletePeerProtocolClientEntry.kAddress, Double(kDispatch));
constinit const fn::FrameworkClass kServingClass{"GateTestServer", kServingSlots};
constexpr auto kProxySlots = OnlineLoopbackPairTest::EndpointSlots(
    cp::kDeleteProtocolClientEntry.kAddress, Double(kReplyReader));
constinit const fn::FrameworkClass kProxyClass{"GateTestProxy", kProxySlots};

// A protocol whose method 1 answers nothing but records the caller its endpoint saw.
constexpr uint16_t kWhoCalls = 312;

// The ticket's principal and the client's identity words.
constexpr uint32_t kPrincipalId = 0x0BADCAFE, kIdentity = 0x11223344, kSecondIdentity = 0x55667788;
// The setting's text of kServerKey, and another key.
constexpr const char* kServerKeyText = "6BE10C953FA872DD144EB927C05A83F6";
const Bytes kOtherServerKey{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class OnlineTicketGateTest : public OnlineLoopbackPairTest {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    vdk::cvar::Library().net_ticket_server_key.Set(kServerKeyText);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kDispatch),
        [this](uint32_t endpoint, uint32_t request, uint32_t body, uint32_t flag, uint32_t) {
          seen_.push_back({ReadU32(endpoint + kTag1), ReadU32(endpoint + kTag2)});
          cp::BeginMessage(body, cp::ReplyNumber(cp::ReadMethodId(request) & 0xFFFF));
          PlantU8(flag, 1);
        });
    // The caller-recording protocol's replies carry nothing more.
    RegisterDouble<cp::ProxyReplyReaderSignature>(Double(kReplyReader),
                                                  [](uint32_t, uint32_t, uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(Double(kFinished),
                                             [this](uint32_t op, uint32_t) { finished_.push_back(op); });
    In(kServer, [&] {
      transport_ = ch::CreateWrappingTransport();
      ch::StopListeningForCallConnections(sides_[kServer].stream);
      gate_ = ch::ListenForTicketedConnections(sides_[kServer].stream, sides_[kServer].host,
                                               transport_);
    });
    ASSERT_NE(gate_, 0u);
    ASSERT_NE(ConnectPair().first, 0u);
    ASSERT_NE(ServeEndpoint(kWhoCalls, kServingClass.Table()), 0u);
    front_ = ReadU32(server_connection_ + kFront);
    In(kClient, [&] { exchange_proxy_ = ch::CreateTicketExchangeClient(); });
    ASSERT_NE(exchange_proxy_, 0u);
    RegisterClient(exchange_proxy_, ch::kTicketExchangeProtocol);
    BindToPair(exchange_proxy_);
    who_proxy_ = ClientProxy(kWhoCalls, kProxyClass.Table());
  }
  void TearDown() override {
    In(kServer, [&] {
      ch::StopListeningForTicketedConnections(sides_[kServer].stream);
      if (transport_ != 0) ch::DeleteWrappingTransport(transport_, 1);
    });
    vdk::cvar::Library().net_ticket_server_key.Set("");
    OnlineLoopbackPairTest::TearDown();
  }

  // The client's ticket request operation for a ticket sealed with `server_key` (the setting's
  // key when empty), its request started (BeginTicketRequestMessage). The request's bytes.
  Bytes StartRequest(const Bytes& server_key = {}) {
    op_ = Allocate(kOpSize);
    const uint32_t context = Allocate(64), principal = Allocate(16), attached = Allocate(16);
    const uint32_t ticket = Allocate(64), array = Allocate(20);
    const ticket_bytes::Scratch at{Allocate(20), Allocate(20), array, Allocate(16)};
    Bytes request;
    In(kClient, [&] {
      cr::AsyncOperationInit(op_, 0);
      PlantU32(op_ + kOpCallback, Double(kFinished));
      PlantU32(op_ + kOpResult, kDone);
      for (const auto& [object, identity, next] :
           {std::array<uint32_t, 3>{principal, kIdentity, attached},
            std::array<uint32_t, 3>{attached, kSecondIdentity, 0}}) {
        PlantU32(object + 4, 1);
        PlantU32(object + 8, identity);
        PlantU32(object + 12, next);
      }
      ch::ConstructConnectionContextWith(context, 0, principal);
      PlantU32(op_ + kOpContext, context);
      ticket_bytes::MakeKeyArray(at, kTicketKey);
      cp::ConstructTicketToSeal(ticket, kPrincipalId, 0, array);
      cr::ByteArrayDestroy(array);
      // The server's key as a server that hands out tickets has it: the setting's.
      if (server_key.empty()) {
        ASSERT_TRUE(ch::TicketServerKeyArray(array));
      } else {
        ticket_bytes::MakeKeyArray(at, server_key);
      }
      cp::SealTicket(ticket, array);
      cr::ByteArrayDestroy(array);
      PlantU32(op_ + kOpTicket, ticket);
      ASSERT_TRUE(ch::BeginTicketRequestMessage(op_));
      request = BufferContent(ReadU32(ReadU32(op_ + kOpRequest) + 4));
    });
    return request;
  }
  // The operation finished with `answer` as its received answer; its result code. Its request
  // stream, answer stream, ticket and context go.
  uint32_t Finish(const Bytes& answer) {
    const uint32_t stream = Allocate(20);
    In(kClient, [&] {
      se::BitStreamInit(stream);
      const uint32_t buffer = ReadU32(stream + 4);
      PlantBytes(ReadU32(buffer + 8), answer);
      PlantU32(buffer + 12, static_cast<uint32_t>(answer.size()));
    });
    return Finish(stream);
  }
  // The same with the answer stream `stream` (its limit not set: the finish sets it).
  uint32_t Finish(uint32_t stream) {
    uint32_t code = 0;
    In(kClient, [&] {
      PlantU32(op_ + kOpAnswer, stream);
      ch::FinishTicketRequest(op_);
      code = ReadU32(op_ + kOpResult);
      fn::ResetHeldReference(stream);
      const uint32_t request = ReadU32(op_ + kOpRequest);
      fn::ResetHeldReference(request);
      cr::FrameworkDelete(request);
      PlantU32(op_ + kOpRequest, 0);
      cp::DeleteTicket(ReadU32(op_ + kOpTicket), 0);
      ch::DestroyConnectionContext(ReadU32(op_ + kOpContext));
    });
    EXPECT_EQ(ReadU32(op_ + kOpStep), 5u);
    return code;
  }

  // The ticket exchange of the request in the pooled buffer `request` on the pair through the
  // exchange client, its answer put into the pooled buffer `answer`.
  void Exchange(uint32_t request, uint32_t answer) {
    const uint32_t call = OwnCall();
    bool sent = false;
    In(kClient, [&] { sent = ch::CallTicketExchange(exchange_proxy_, call, request, answer); });
    EXPECT_TRUE(sent);
    EXPECT_TRUE(Drive([&] { return ReadU32(call + kCallState) != kInProgress; }));
    EXPECT_EQ(ReadU32(call + kCallState), kSucceeded);
    DropCall(call);
  }
  // `bytes` exchanged as a ticket request; the answer's bytes.
  Bytes Exchange(const Bytes& bytes) {
    uint32_t request = 0, answer = 0;
    In(kClient, [&] {
      request = so::PooledBufferObjectAlloc();
      MakeBufferWith(request, bytes, std::max<uint32_t>(static_cast<uint32_t>(bytes.size()), 1));
      answer = so::PooledBufferObjectAlloc();
      MakeBufferWith(answer, {});
    });
    Exchange(request, answer);
    const Bytes got = BufferContent(answer);
    In(kClient, [&] {
      fn::RefCountedReleaseCall(request);
      fn::RefCountedReleaseCall(answer);
    });
    return got;
  }
  // The started request of the operation exchanged as the operation's owner does it: its request
  // stream's buffer sent, the answer received into its answer stream's buffer; then finished.
  // The operation's result code.
  uint32_t ExchangeAndFinish() {
    const uint32_t stream = Allocate(20);
    In(kClient, [&] { se::BitStreamInit(stream); });
    Exchange(ReadU32(ReadU32(op_ + kOpRequest) + 4), ReadU32(stream + 4));
    answer_ = BufferContent(ReadU32(stream + 4));
    return Finish(stream);
  }
  // A call of the caller-recording protocol served on the pair: the {first, second} tags its
  // endpoint saw.
  std::array<uint32_t, 2> WhoCalls() {
    seen_.clear();
    const uint32_t call = OwnCall();
    In(kClient, [&] {
      cp::RunCallWrapper(who_proxy_, call, 1, {}, [](uint32_t) {});
    });
    EXPECT_TRUE(Drive([&] { return ReadU32(call + kCallState) != kInProgress; }));
    DropCall(call);
    return seen_.empty() ? std::array<uint32_t, 2>{0xFFFFFFFF, 0xFFFFFFFF} : seen_.back();
  }
  // A client call of the case's own, deleted once it has ended (DropCall).
  uint32_t OwnCall() {
    uint32_t call = 0;
    In(kClient, [&] {
      call = cr::FrameworkAllocate(kClientCallSize, cr::AllocationCategory::kObject);
      cp::ConstructClientCall(call, 0);
    });
    return call;
  }
  void DropCall(uint32_t call) {
    In(kClient, [&] { cp::DeleteClientCall(call, 1); });
  }
  bool HeapHolds(const Bytes& bytes) { return online_heap_scan::HeapHolds(base(), bytes); }
  std::array<uint32_t, 2> Registrations() {
    return {ReadU32(front_ + kRegA), ReadU32(front_ + kRegB)};
  }

  std::vector<uint32_t> strings_;
  uint32_t transport_ = 0;
  uint32_t gate_ = 0;
  uint32_t front_ = 0;
  uint32_t op_ = 0;
  uint32_t exchange_proxy_ = 0;
  uint32_t who_proxy_ = 0;
  Bytes answer_;
  std::vector<std::array<uint32_t, 2>> seen_;
  std::vector<uint32_t> finished_;
};

TEST_F(OnlineTicketGateTest, TheAcceptedConnectionStandsBehindAForwardingConnection) {
  ASSERT_NE(front_, 0u);
  EXPECT_TRUE(ch::IsForwardingConnection(front_));
  EXPECT_EQ(ReadU32(front_ + kDelegate), server_connection_);
  EXPECT_EQ(ReadU32(front_ + kOwner), transport_);
  EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{0, 0}));
  EXPECT_EQ(ch::RegistrationHolder(server_connection_), front_);
  EXPECT_EQ(ch::RegistrationHolder(client_connection_), client_connection_);
}

TEST_F(OnlineTicketGateTest, AHostHasOneGateAndAStreamOneListener) {
  const uint32_t stream = AddServerStream(3);
  ASSERT_NE(stream, 0u);
  In(kServer, [&] {
    // The stream listens for call connections already.
    EXPECT_EQ(ch::ListenForTicketedConnections(stream, sides_[kServer].host, transport_), 0u);
    ch::StopListeningForCallConnections(stream);
    // The host serves the exchange protocol through the first gate already.
    EXPECT_EQ(ch::ListenForTicketedConnections(stream, sides_[kServer].host, transport_), 0u);
    EXPECT_EQ(ReadU32(stream + 16), 0u);  // no listener
    // Stopping a stream without a gate changes nothing.
    ch::StopListeningForTicketedConnections(stream);
  });
  // The first gate still serves.
  StartRequest();
  EXPECT_EQ(ExchangeAndFinish(), kDone);
}

TEST_F(OnlineTicketGateTest, ARightTicketRecordsThePrincipalThatLaterCallsSee) {
  // Without a handshake a served call sees no caller.
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0}));
  StartRequest();
  const uint32_t nonce = ReadU32(op_ + kOpNonce);
  EXPECT_EQ(ExchangeAndFinish(), kDone);
  EXPECT_EQ(answer_, Block(Le32(nonce + 1)));
  EXPECT_EQ(finished_, std::vector<uint32_t>{op_});
  EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{kSecondIdentity, kPrincipalId}));
  // The real connection holds nothing itself; the served call sees the principal through it.
  EXPECT_EQ(ReadU32(server_connection_ + kRegB), 0u);
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{kSecondIdentity, kPrincipalId}));
}

TEST_F(OnlineTicketGateTest, RefusedRequestsAreAnsweredWithTheRefusalAndRecordNothing) {
  const Bytes right = StartRequest();
  Finish(Block(Le32(0)));
  const Bytes other = StartRequest(kOtherServerKey);
  Finish(Block(Le32(0)));
  Bytes damaged = right;
  damaged.back() ^= 0x01;  // the authenticator no longer opens
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"a ticket sealed with another key", other},
      {"a request cut in its first block", Bytes(right.begin(), right.begin() + 10)},
      {"a request without its authenticator", Bytes(right.begin(), right.begin() + 40)},
      {"an authenticator that does not open", damaged},
      {"an empty request", {}},
      {"a first block announcing more than the message holds", Le32(0xFFFFFFF0)},
  };
  // After a first refusal and a first served call (which make what a first call makes once), the
  // refusals leave no block behind.
  EXPECT_EQ(Exchange(cases[0].second), Block(Le32(0)));
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0}));
  const size_t live = vdk::heap::ProcessHeap()->Stats().live_blocks;
  for (const auto& [what, bytes] : cases) {
    EXPECT_EQ(Exchange(bytes), Block(Le32(0))) << what;
    EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{0, 0})) << what;
    EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0})) << what;
  }
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live);
}

TEST_F(OnlineTicketGateTest, AnotherMethodOfTheExchangeIsNotServed) {
  const uint32_t before = ReceivedMessages(kServer, ch::kTicketExchangeProtocol);
  const uint32_t call = OwnCall();
  bool sent = false;
  In(kClient, [&] {
    sent = cp::RunCallWrapper(exchange_proxy_, call, 2, {}, [](uint32_t m) {
      cp::BeginMessage(m, 4);
    });
  });
  ASSERT_TRUE(sent);
  ASSERT_TRUE(Drive([&] {
    return ReceivedMessages(kServer, ch::kTicketExchangeProtocol) == before + 1;
  }));
  // No reply: the call is still waiting, and nothing is recorded.
  EXPECT_EQ(ReadU32(call + kCallState), kInProgress);
  EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{0, 0}));
  DropCall(call);
}

TEST_F(OnlineTicketGateTest, AnAnswerOfNoncePlusTwoFailsTheClientsRequest) {
  const Bytes request = StartRequest();
  const Bytes answer = Exchange(request);
  const uint32_t nonce = ReadU32(op_ + kOpNonce);
  ASSERT_EQ(answer, Block(Le32(nonce + 1)));
  EXPECT_EQ(Finish(Block(Le32(nonce + 2))), kRefusedAnswer);
  EXPECT_EQ(finished_, std::vector<uint32_t>{op_});
}

TEST_F(OnlineTicketGateTest, NoKeyIsLeftInGuestMemoryOnceTheGateAndItsTransportAreGone) {
  StartRequest();
  EXPECT_EQ(ExchangeAndFinish(), kDone);
  EXPECT_EQ(WhoCalls()[1], kPrincipalId);
  In(kServer, [&] {
    ch::StopListeningForTicketedConnections(sides_[kServer].stream);
    ch::DeleteWrappingTransport(transport_, 1);
  });
  transport_ = 0;
  // The forwarding connection went with the gate; the connection carries calls on, unnamed.
  EXPECT_EQ(ReadU32(server_connection_ + kFront), 0u);
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0}));
  EXPECT_FALSE(HeapHolds(kServerKey));
  EXPECT_FALSE(HeapHolds(kTicketKey));
}

TEST_F(OnlineTicketGateTest, AConnectionAcceptedAgainLosesItsPrincipal) {
  StartRequest();
  EXPECT_EQ(ExchangeAndFinish(), kDone);
  ASSERT_EQ(WhoCalls()[1], kPrincipalId);
  // The stream accepts the same connection again (a new Connect of the same peer): it keeps its
  // forwarding connection, whose principal is gone until a new ticket proves it.
  uint32_t taken = 0;
  In(kServer, [&] {
    taken = vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::guest::MethodAddress(gate_, 1), gate_, sides_[kServer].stream, 0, 0,
        server_connection_);
  });
  EXPECT_EQ(taken, 1u);
  EXPECT_EQ(ReadU32(server_connection_ + kFront), front_);
  EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{0, 0}));
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0}));
  StartRequest();
  EXPECT_EQ(ExchangeAndFinish(), kDone);
  EXPECT_EQ(WhoCalls()[1], kPrincipalId);
}

TEST_F(OnlineTicketGateTest, TheForwardingConnectionGoesWithItsConnection) {
  StartRequest();
  EXPECT_EQ(ExchangeAndFinish(), kDone);
  // The serving side ends the connection. Its replies are acknowledged on the framework clock
  // before the Disconnect completes, so the clock moves 50 ms a round here.
  EXPECT_EQ(DisconnectServerEnd(), 0x00010001u);
  uint64_t now = 10000;
  ASSERT_TRUE(Drive([&] {
    now += 50;
    clock_->SetFrameworkTime(now);
    return ch::ConnectionCallUserOf(client_connection_) == 0 &&
           ReadU32(server_connection_ + kConnectionState) == kIdle;
  }));
  // Made again, the pair lets the idle serving end go, and its forwarding connection with it; the
  // new end stands behind a forwarding connection of its own, without a principal.
  ASSERT_NE(ConnectPair().first, 0u);
  front_ = ReadU32(server_connection_ + kFront);
  ASSERT_NE(front_, 0u);
  EXPECT_EQ(ReadU32(front_ + kDelegate), server_connection_);
  EXPECT_EQ(Registrations(), (std::array<uint32_t, 2>{0, 0}));
  BindToPair(who_proxy_);
  EXPECT_EQ(WhoCalls(), (std::array<uint32_t, 2>{0, 0}));
}

// The service client's login against the serving side's gate: the program's server is reached
// over the pair, its login hands out a ticket sealed with the setting's key, and the login's ticket
// request goes out through the exchange client and comes back later.
class PairServer final : public rc::TicketSource {
 public:
  PairServer(uint32_t exchange_client, const ticket_bytes::Scratch& scratch)
      : exchange_client_(exchange_client), scratch_(scratch) {}
  uint32_t Login(const std::string&, const std::string&, uint32_t* identity) override {
    const uint32_t ticket = cr::FrameworkNew(64, 0, 0);
    ticket_bytes::MakeKeyArray(scratch_, kTicketKey);
    cp::ConstructTicketToSeal(ticket, kPrincipalId, 0, scratch_.key_array);
    cr::ByteArrayDestroy(scratch_.key_array);
    EXPECT_TRUE(ch::TicketServerKeyArray(scratch_.key_array));
    cp::SealTicket(ticket, scratch_.key_array);
    cr::ByteArrayDestroy(scratch_.key_array);
    *identity = kIdentity;
    return ticket;
  }
  Outcome Exchange(uint32_t operation, uint32_t request, uint32_t answer) override {
    operation_ = operation;
    call_ = cr::FrameworkAllocate(OnlineLoopbackPairTest::kClientCallSize,
                                  cr::AllocationCategory::kObject);
    cp::ConstructClientCall(call_, 0);
    return ch::CallTicketExchange(exchange_client_, call_, request, answer)
               ? Outcome::kPending
               : Outcome::kNotDelivered;
  }
  uint32_t exchange_client_;
  ticket_bytes::Scratch scratch_;
  uint32_t operation_ = 0;
  uint32_t call_ = 0;
};

TEST_F(OnlineTicketGateTest, TheServiceClientsLoginProvesItsPrincipalToTheGate) {
  PairServer server(exchange_proxy_, {Allocate(20), Allocate(20), Allocate(20), Allocate(16)});
  const auto text = [&](const std::string& value) {
    const uint32_t at = Allocate(static_cast<uint32_t>(value.size() + 4));
    PlantString(at, value);
    const uint32_t word = Allocate(4);
    In(kClient, [&] { tavo::online::strings::StringFromCString(word, at); });
    strings_.push_back(word);
    return word;
  };
  const uint32_t name = text("service"), principal = text("player"), credential = text("secret");
  uint32_t client = 0;
  const uint32_t login = OwnCall();
  In(kClient, [&] {
    rc::InstallTicketSource(&server);
    rc::PrepareServiceClient(name);
    client = rc::GetServiceClient();
    ASSERT_TRUE(rc::ServiceClientLogin(client, login, principal, credential, -1));
  });
  ASSERT_NE(client, 0u);
  const uint32_t op = ReadU32(client + kClientTicketRequest);
  ASSERT_NE(op, 0u);
  // The operation steps until its request is out, the answer comes back over the pair, the
  // exchange completes and the operation finishes.
  for (int i = 0; i < 16 && server.call_ == 0; ++i)
    In(kClient, [&] { rc::StepTicketRequestOperation(op); });
  ASSERT_NE(server.call_, 0u);
  ASSERT_TRUE(Drive([&] { return ReadU32(server.call_ + kCallState) != kInProgress; }));
  EXPECT_EQ(ReadU32(server.call_ + kCallState), kSucceeded);
  In(kClient, [&] { rc::CompleteTicketExchange(op, true); });
  for (int i = 0; i < 16 && ReadU32(op + kClientOpState) != 5; ++i)
    In(kClient, [&] { rc::StepTicketRequestOperation(op); });
  EXPECT_EQ(ReadU32(op + kClientOpState), 5u);
  EXPECT_EQ(ReadU32(login + kCallState), kSucceeded);
  EXPECT_EQ(Registrations()[1], kPrincipalId);
  EXPECT_EQ(WhoCalls()[1], kPrincipalId);
  In(kClient, [&] {
    cp::DeleteClientCall(server.call_, 1);
    rc::ReleaseServiceClient();
    rc::InstallTicketSource(nullptr);
    for (const uint32_t word : strings_) tavo::online::strings::StringDestroy(word);
  });
}

}  // namespace
