// The link transport's connector on the loopback pair: instance 0 connects through a transport
// made for its peer endpoint (its own stream on the client manager) to the serving instance 1;
// the connect, the close and the release end their callers; the shut-down takes a live
// connection down; a caller that has gone is left alone; an open-link reaches its connect and
// goes on with the connection as its primary one.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/trace.h>

#include "game/online_link_service_object.h"
#include "game/online_loopback_pair.h"
#include "game/online_refused_blocks.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/framework_lifetime.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/endpoint_links/link_transport_connector.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"

namespace link_transport_test {
namespace {

namespace on = tavo::online;
namespace rc = on::remote_calls;
namespace cm = on::connection_manager;
namespace conn = on::connections;

// Call states and the result code's offset in a CallContext.
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3;
constexpr uint32_t kCallState = 12, kCallCode = 36;
// A peer endpoint's size and its link word (+92); a link's transport (+24) and primary
// connection (+28); a binding's service client (+24) and second service (+28).
constexpr uint32_t kEndpointBytes = 228, kEndpointPeer = 92;
constexpr uint32_t kLinkTransport = 24, kLinkPrimary = 28;
constexpr uint32_t kBindingClient = 24, kBindingSecond = 28;
// The connector's codes: the handshake given up, the release done, not started.
constexpr uint32_t kHandshakeGivenUp = 0x80050008;
constexpr uint32_t kDone = 0x00010001;
constexpr uint32_t kNotStarted = 0x8001000D;
// A stream port nobody binds on the serving manager.
constexpr uint8_t kUnservedStream = 9;

// The allocator's hook doubles of the cases that refuse the connector's relays.
constexpr uint32_t kAllocHook = rc::kLinkConnectorMethods.Address(48);
constexpr uint32_t kReleaseHook = rc::kLinkConnectorMethods.Address(49);

class LinkTransportTest : public RefusedBlocks<OnlineLoopbackPairTest> {
 protected:
  void SetUp() override {
    OnlineLoopbackPairTest::SetUp();
    if (HasFatalFailure()) return;
    In(kClient, [&] {
      service_ = PlantLinkServiceObject([this](uint32_t size) { return Allocate(size); });
      rc::SetLinkConnectorSetup(
          {sides_[kClient].manager, sides_[kClient].host, sides_[kClient].port});
    });
  }
  void TearDown() override {
    TearDownAddresses();
    In(kClient, [&] {
      for (const uint32_t endpoint : endpoints_) rc::DeleteClientPeerEndpoint(endpoint, 1);
      for (const uint32_t transport : transports_) {
        rc::ShutDownLinkTransport(transport);
        vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, transport, 1u);
      }
      rc::ReleaseRetiredLinkBindings();
      ClearLinkServiceObject(service_);
    });
    endpoints_.clear();
    transports_.clear();
    OnlineLoopbackPairTest::TearDown();
  }

  // A client peer endpoint of instance 0 (deleted at TearDown).
  uint32_t Endpoint() {
    uint32_t endpoint = 0;
    In(kClient, [&] {
      endpoint = on::core_runtime::FrameworkNew(kEndpointBytes, on::core_runtime::kNoSourceFile, 0);
      if (endpoint != 0) rc::ConstructClientPeerEndpoint(endpoint);
    });
    EXPECT_NE(endpoint, 0u);
    if (endpoint != 0) endpoints_.push_back(endpoint);
    return endpoint;
  }
  // A transport made for a client endpoint as an open-link makes it (shut down and deleted at
  // TearDown).
  uint32_t Transport() {
    const uint32_t endpoint = Endpoint();
    uint32_t transport = 0;
    In(kClient, [&] { transport = rc::CreateSessionTransport(endpoint); });
    EXPECT_NE(transport, 0u);
    if (transport != 0) transports_.push_back(transport);
    return transport;
  }
  // A parsed address of the serving side's manager and stream port `stream`.
  uint32_t ServerAddress(uint8_t stream) {
    const std::string text = "udp://address=127.0.0.1;port=" +
                             std::to_string(sides_[kServer].port) + ";stream=" +
                             std::to_string(stream);
    const uint32_t at = Allocate(static_cast<uint32_t>(text.size() + 4));
    PlantString(at, text);
    const uint32_t address = Allocate(0x80);
    In(kClient, [&] { cm::ConstructEndpointAddressFromText(address, at); });
    addresses_.push_back(address);
    return address;
  }
  uint32_t State(uint32_t call) { return ReadU32(call + kCallState); }
  uint32_t Code(uint32_t call) { return ReadU32(call + kCallCode); }

  // Drives both managers and the client's scheduler until `done`; the framework clock moves
  // `step_ms` per round (resends and give-ups follow it).
  bool DriveClient(const std::function<bool()>& done, uint32_t step_ms = 0) {
    return Drive([&] {
      In(kClient, [&] {
        const uint32_t core = rc::GetFrameworkCore();
        on::shared_objects::PromoteDueJobs(core);
        conn::RunReadyJobs(core, 0, 0);
      });
      if (step_ms != 0) clock_->Advance(step_ms);
      return done();
    });
  }

  // StartEndpointConnect on the client side.
  bool Connect(uint32_t transport, uint32_t call, uint32_t address, uint32_t connection_out,
               uint32_t reference_out) {
    bool started = false;
    In(kClient, [&] {
      started = rc::StartEndpointConnect(transport, call, address, 5000, connection_out,
                                         reference_out);
    });
    return started;
  }
  // A connection of `transport` established to the serving stream; 0 when that fails.
  uint32_t Established(uint32_t transport) {
    const uint32_t call = NewCompletion();
    const uint32_t out = Allocate(8);
    if (!Connect(transport, call, ServerAddress(kStreamPort), out, out + 4)) return 0;
    if (!DriveClient([&] { return State(call) != kInProgress; }) || State(call) != kSucceeded)
      return 0;
    return ReadU32(out);
  }

  // StartOpenLink of `endpoint` for `caller` to the serving side's port on 127.0.0.1 with the
  // account "player" / "secret".
  bool OpenToServer(uint32_t endpoint, uint32_t caller) {
    const uint32_t texts = Allocate(64);
    PlantString(texts, "player");
    PlantString(texts + 16, "secret");
    PlantString(texts + 32, "127.0.0.1");
    bool started = false;
    In(kClient, [&] {
      started = rc::StartOpenLink(endpoint, caller, 0, texts, texts + 16, texts + 32,
                                  sides_[kServer].port, 0, 0, 0);
    });
    return started;
  }

  // The number of local ports of `manager` (its socket table: 8-byte entries, first and last
  // at +1944 and +1948).
  uint32_t SocketCount(uint32_t manager) {
    return (ReadU32(manager + 1948) - ReadU32(manager + 1944)) / 8;
  }

  void TearDownAddresses() {
    In(kClient, [&] {
      for (const uint32_t address : addresses_) cm::DestroyEndpointAddress(address);
    });
    addresses_.clear();
  }

  uint32_t service_ = 0;
  std::vector<uint32_t> endpoints_;
  std::vector<uint32_t> transports_;
  std::vector<uint32_t> addresses_;
};

TEST_F(LinkTransportTest, TheTransportIsConfiguredAndBoundByDefault) {
  const uint32_t transport = Transport();
  In(kClient, [&] {
    const uint32_t binding = rc::LinkTransportBinding(transport);
    ASSERT_NE(binding, 0u);
    EXPECT_EQ(ReadU32(binding), rc::TransportBindingTable());
    EXPECT_NE(ReadU32(binding + kBindingClient), 0u);
    EXPECT_NE(ReadU32(binding + kBindingSecond), 0u);
    EXPECT_EQ(rc::LinkBindingIdentity(transport), 0u);
    // No stream before the first connect.
    EXPECT_EQ(rc::LinkTransportStream(transport), 0u);
    rc::TellLinkBinding(transport, 7);
    EXPECT_EQ(rc::LinkTransportReplyWord(transport), 7u);
  });
  // The three neighbour sets name the connector.
  EXPECT_EQ(rc::GetSessionTransportNeighbours().configure_transport, &rc::ConfigureLinkTransport);
  EXPECT_EQ(rc::GetSessionTransportNeighbours().binding_callback,
            rc::kLinkBindingCallbackEntry.kAddress);
  EXPECT_EQ(rc::GetPeerEndpointNeighbours().start_connection_close, &rc::StartConnectionClose);
  EXPECT_EQ(rc::GetPeerEndpointNeighbours().shut_down_transport, &rc::ShutDownLinkTransport);
  EXPECT_TRUE(rc::GetPeerLinkNeighbours().start_connect);
}

TEST_F(LinkTransportTest, AConnectEndsItsCallerOnceTheConnectionIsEstablished) {
  const uint32_t transport = Transport();
  const uint32_t stream = ServerStream(kStreamPort);
  const uint32_t before = AcceptedCount(stream);
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  PlantU32(out + 4, 0xDEADBEEF);
  ASSERT_TRUE(Connect(transport, call, ServerAddress(kStreamPort), out, out + 4));
  EXPECT_EQ(State(call), kInProgress);
  const uint32_t connection = ReadU32(out);
  ASSERT_NE(connection, 0u);
  EXPECT_EQ(ReadU32(out + 4), 0u);  // no reference object: the stream keeps the connection
  // The binding callback made the connection carry calls to the client's host.
  EXPECT_NE(on::call_handlers::ConnectionCallUserOf(connection), 0u);
  ASSERT_TRUE(DriveClient([&] { return State(call) != kInProgress; }));
  EXPECT_EQ(State(call), kSucceeded);
  EXPECT_EQ(Code(call), kDone);
  EXPECT_EQ(ReadU32(connection + kConnectionState), kEstablished);
  ASSERT_TRUE(DriveClient([&] {
    return AcceptedCount(stream) > before &&
           ReadU32(Accepted(stream, before) + kConnectionState) == kEstablished;
  }));
  In(kClient, [&] {
    EXPECT_NE(rc::LinkTransportStream(transport), 0u);
    EXPECT_TRUE(cm::StreamHoldsConnection(rc::LinkTransportStream(transport), connection));
  });
  // A caller already InProgress is refused: nothing begun, nothing stored.
  const uint32_t busy = NewCompletion();
  In(kClient, [&] { ASSERT_TRUE(conn::BeginCall(busy)); });
  const uint32_t out2 = Allocate(8);
  PlantU32(out2, 0x11111111);
  EXPECT_FALSE(Connect(transport, busy, ServerAddress(kStreamPort), out2, out2 + 4));
  EXPECT_EQ(ReadU32(out2), 0x11111111u);
  EXPECT_EQ(State(busy), kInProgress);
  In(kClient, [&] { conn::SetCallContextStateDefault(busy, 4); });
}

TEST_F(LinkTransportTest, AConnectToAStreamNobodyServesEndsWithTheConnectorsCode) {
  const uint32_t transport = Transport();
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, call, ServerAddress(kUnservedStream), out, out + 4));
  EXPECT_EQ(State(call), kInProgress);
  // Framework time moves a second per round: the Syn is resent until the handshake gives up.
  ASSERT_TRUE(DriveClient([&] { return State(call) != kInProgress; }, 1000));
  EXPECT_EQ(State(call), kFailed);
  EXPECT_EQ(Code(call), kHandshakeGivenUp);
}

TEST_F(LinkTransportTest, NothingStartsWithoutAManagerACallerOrAnAddress) {
  const uint32_t transport = Transport();
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  const uint32_t address = ServerAddress(kStreamPort);
  EXPECT_FALSE(Connect(transport, 0, address, out, out + 4));
  EXPECT_FALSE(Connect(transport, call, 0, out, out + 4));
  EXPECT_FALSE(Connect(0, call, address, out, out + 4));
  EXPECT_FALSE(Connect(transport, call, address, 0, out + 4));
  // Without a manager the transport's stream cannot be made.
  In(kClient, [&] { rc::SetLinkConnectorSetup({}); });
  EXPECT_FALSE(Connect(transport, call, address, out, out + 4));
  In(kClient, [&] {
    EXPECT_EQ(rc::LinkTransportStream(transport), 0u);
    rc::SetLinkConnectorSetup(
        {sides_[kClient].manager, sides_[kClient].host, sides_[kClient].port});
  });
  // An address that does not parse makes no connection.
  const uint32_t bad_text = Allocate(32);
  PlantString(bad_text, "udp://address=;port=x");
  const uint32_t bad = Allocate(0x80);
  In(kClient, [&] { cm::ConstructEndpointAddressFromText(bad, bad_text); });
  addresses_.push_back(bad);
  EXPECT_FALSE(Connect(transport, call, bad, out, out + 4));
  EXPECT_EQ(State(call), kIdle);
  EXPECT_EQ(ReadU32(out), 0u);
  // Close and release of a connection the transport does not hold: refused.
  In(kClient, [&] {
    EXPECT_FALSE(rc::StartConnectionClose(transport, call, 0x12345678));
    EXPECT_FALSE(rc::StartConnectionRelease(transport, call, 0x12345678));
    EXPECT_FALSE(rc::StartConnectionClose(0, call, 0));
  });
  EXPECT_EQ(State(call), kIdle);
}

TEST_F(LinkTransportTest, ACloseEndsItsContextWhenTheDisconnectIsAcknowledged) {
  const uint32_t transport = Transport();
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  const uint32_t close = NewCompletion();
  bool started = false;
  In(kClient, [&] { started = rc::StartConnectionClose(transport, close, connection); });
  ASSERT_TRUE(started);
  EXPECT_EQ(State(close), kInProgress);
  EXPECT_EQ(on::call_handlers::ConnectionCallUserOf(connection), 0u);
  ASSERT_TRUE(DriveClient([&] { return State(close) != kInProgress; }));
  EXPECT_EQ(State(close), kSucceeded);
  EXPECT_EQ(Code(close), kDone);
  // A second close of a connection already closed ends at once.
  const uint32_t again = NewCompletion();
  In(kClient, [&] {
    if (cm::StreamHoldsConnection(rc::LinkTransportStream(transport), connection) &&
        rc::StartConnectionClose(transport, again, connection)) {
      EXPECT_NE(State(again), kInProgress);
    }
  });
}

TEST_F(LinkTransportTest, AReleaseEndsItsContextAtOnce) {
  const uint32_t transport = Transport();
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  const uint32_t release = NewCompletion();
  bool started = false;
  In(kClient, [&] { started = rc::StartConnectionRelease(transport, release, connection); });
  ASSERT_TRUE(started);
  EXPECT_EQ(State(release), kSucceeded);
  EXPECT_EQ(Code(release), kDone);
  EXPECT_EQ(on::call_handlers::ConnectionCallUserOf(connection), 0u);
  // A caller already InProgress is refused.
  const uint32_t busy = NewCompletion();
  In(kClient, [&] {
    ASSERT_TRUE(conn::BeginCall(busy));
    EXPECT_FALSE(rc::StartConnectionRelease(transport, busy, connection));
    EXPECT_FALSE(rc::StartConnectionClose(transport, busy, connection));
    conn::SetCallContextStateDefault(busy, 4);
  });
}

TEST_F(LinkTransportTest, TheShutDownTakesALiveConnectionDown) {
  const uint32_t transport = Transport();
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  // A second connect still under way when the transport goes: its caller ends Failed.
  const uint32_t pending = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, pending, ServerAddress(kUnservedStream), out, out + 4));
  In(kClient, [&] {
    // The first connect's relay ended and went at this start: only the pending one is kept.
    EXPECT_EQ(rc::LinkTransportRelayCount(transport), 1u);
    rc::ShutDownLinkTransport(transport);
    EXPECT_EQ(rc::LinkTransportStream(transport), 0u);
    EXPECT_EQ(rc::LinkTransportBinding(transport), 0u);
    EXPECT_EQ(rc::LinkTransportRelayCount(transport), 0u);
    // The binding goes where no master lock is held.
    EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 1u);
    EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 0u);
    // Again: nothing left to do.
    rc::ShutDownLinkTransport(transport);
  });
  EXPECT_EQ(State(pending), kFailed);
  // The serving side was told: its end leaves the established state once the Disconnect comes.
  const uint32_t stream = ServerStream(kStreamPort);
  ASSERT_TRUE(DriveClient([&] {
    for (uint32_t i = 0; i < AcceptedCount(stream); ++i)
      if (ReadU32(Accepted(stream, i) + kConnectionState) == kEstablished) return false;
    return true;
  }));
  // A connect on the transport no longer starts.
  const uint32_t call = NewCompletion();
  EXPECT_FALSE(Connect(transport, call, ServerAddress(kStreamPort), out, out + 4));
  EXPECT_EQ(State(call), kIdle);
}

// As the link release runs it: inside a job, under the master lock. The pending connect's caller
// ends once the lock's scope is left; the relays and the binding wait for the release of what
// was retired.
TEST_F(LinkTransportTest, AShutDownUnderTheMasterLockEndsThePendingCallerWhenTheLockIsLeft) {
  const uint32_t transport = Transport();
  const uint32_t pending = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, pending, ServerAddress(kUnservedStream), out, out + 4));
  In(kClient, [&] {
    {
      const conn::MasterLockScope lock;
      rc::ShutDownLinkTransport(transport);
      // Nothing can be given back inside the scope.
      EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 0u);
    }
    EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 1u);
  });
  EXPECT_EQ(State(pending), kFailed);
}

TEST_F(LinkTransportTest, ACallerThatHasGoneIsLeftAlone) {
  const uint32_t transport = Transport();
  const uint32_t caller = Allocate(sizeof(on::connections::CallContextRecord));
  In(kClient, [&] { conn::ConstructCallContext(caller); });
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, caller, ServerAddress(kStreamPort), out, out + 4));
  const uint32_t connection = ReadU32(out);
  ASSERT_NE(connection, 0u);
  // The caller goes (its call id unregistered); its block is planted with a pattern.
  In(kClient, [&] { conn::DestroyCallContext(caller); });
  for (uint32_t i = 0; i < sizeof(on::connections::CallContextRecord); i += 4)
    PlantU32(caller + i, 0xA5A5A5A5);
  ASSERT_TRUE(
      DriveClient([&] { return ReadU32(connection + kConnectionState) == kEstablished; }));
  for (uint32_t i = 0; i < sizeof(on::connections::CallContextRecord); i += 4)
    EXPECT_EQ(ReadU32(caller + i), 0xA5A5A5A5u) << i;
  // The relay ended and is given back at the next start.
  In(kClient, [&] { EXPECT_EQ(rc::LinkTransportRelayCount(transport), 1u); });
  const uint32_t next = NewCompletion();
  ASSERT_TRUE(Connect(transport, next, ServerAddress(kUnservedStream), Allocate(8), 0));
  In(kClient, [&] { EXPECT_EQ(rc::LinkTransportRelayCount(transport), 1u); });
}

TEST_F(LinkTransportTest, ACloseWhoseCallerHasGoneLeavesItAlone) {
  const uint32_t transport = Transport();
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  const uint32_t caller = Allocate(sizeof(on::connections::CallContextRecord));
  In(kClient, [&] { conn::ConstructCallContext(caller); });
  bool started = false;
  In(kClient, [&] { started = rc::StartConnectionClose(transport, caller, connection); });
  ASSERT_TRUE(started);
  In(kClient, [&] { conn::DestroyCallContext(caller); });
  for (uint32_t i = 0; i < sizeof(on::connections::CallContextRecord); i += 4)
    PlantU32(caller + i, 0x5A5A5A5A);
  // The Disconnect is acknowledged: the connection is idle, the relay has ended.
  ASSERT_TRUE(DriveClient([&] { return ReadU32(connection + kConnectionState) == kIdle; }));
  for (uint32_t i = 0; i < sizeof(on::connections::CallContextRecord); i += 4)
    EXPECT_EQ(ReadU32(caller + i), 0x5A5A5A5Au) << i;
}

// An open-link of a peer endpoint of instance 0 to the serving instance: the connect goes out
// through the link's transport, the connection is established and the connect call ends
// Succeeded; the connection becomes the link's primary one and the service client sends on it.
// The query is refused here (a double), so the open ends 0x8001000D after releasing the link.
TEST_F(LinkTransportTest, AnOpenLinkReachesItsConnectAndTakesTheConnection) {
  AddServerStream(1);  // the open-link's address names stream port 1
  const uint32_t stream = ServerStream(1);
  ASSERT_NE(stream, 0u);
  struct Seen {
    uint32_t transport = 0, own_call = 0, own_state = 0, primary = 0, primary_state = 0,
             queries = 0;
  } seen;
  const uint32_t endpoint = Endpoint();
  rc::PeerLinkNeighbours n = rc::GetPeerLinkNeighbours();
  // The query step sees the connect's end: the own call's state and the link's primary.
  n.start_query = [this, &seen, endpoint](const rc::QueryTaskStart&) {
    seen.queries++;
    if (seen.own_call != 0) seen.own_state = ReadU32(seen.own_call + kCallState);
    if (const uint32_t link = ReadU32(endpoint + kEndpointPeer); link != 0)
      seen.primary = ReadU32(link + kLinkPrimary);
    if (seen.primary != 0) seen.primary_state = ReadU32(seen.primary + kConnectionState);
    return false;
  };
  const auto connect = n.start_connect;
  n.start_connect = [&seen, connect](uint32_t transport, uint32_t call, uint32_t address,
                                     uint32_t timeout_ms, uint32_t connection_out,
                                     uint32_t reference_out) {
    seen.transport = transport;
    seen.own_call = call;
    return connect(transport, call, address, timeout_ms, connection_out, reference_out);
  };
  rc::SetPeerLinkNeighbours(n);
  const uint32_t caller = NewCompletion();
  const uint32_t before = AcceptedCount(stream);
  ASSERT_TRUE(OpenToServer(endpoint, caller));
  ASSERT_TRUE(DriveClient([&] { return seen.queries != 0 || State(caller) != kInProgress; }));
  EXPECT_EQ(seen.queries, 1u);
  EXPECT_EQ(seen.own_state, kSucceeded);  // the connect call, ended by the connector
  ASSERT_NE(seen.primary, 0u);
  EXPECT_EQ(seen.primary_state, kEstablished);
  // The serving side accepted it.
  EXPECT_GT(AcceptedCount(stream), before);
  // The refused query ends the open after the link's release.
  ASSERT_TRUE(DriveClient([&] { return State(caller) != kInProgress; }));
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kNotStarted);
  EXPECT_EQ(ReadU32(endpoint + kEndpointPeer), 0u);
  // The release shut the link's transport down: its stream and relays are gone (the relays and
  // the binding, retired inside the job's master-lock scope, go now), and the serving side was
  // told.
  ASSERT_NE(seen.transport, 0u);
  In(kClient, [&] {
    EXPECT_EQ(rc::LinkTransportStream(seen.transport), 0u);
    EXPECT_EQ(rc::LinkTransportRelayCount(seen.transport), 0u);
    EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 1u);
  });
  ASSERT_TRUE(DriveClient([&] {
    const uint32_t end = Accepted(stream, before);  // 0 once the serving side let it go
    return end == 0 || ReadU32(end + kConnectionState) != kEstablished;
  }));
  rc::SetPeerLinkNeighbours(rc::DefaultPeerLinkNeighbours());
}

// An open-link whose connect nobody answers (the serving side has no stream port 1): the
// handshake gives up, the connection is handed back to the transport's stream and the open ends
// with the connect's own result; the release shuts the transport down.
TEST_F(LinkTransportTest, AnOpenLinkWhoseConnectIsNeverAnsweredEndsWithTheConnectsResult) {
  const uint32_t endpoint = Endpoint();
  const uint32_t caller = NewCompletion();
  ASSERT_TRUE(OpenToServer(endpoint, caller));
  ASSERT_TRUE(DriveClient([&] { return State(caller) != kInProgress; }, 1000));
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kHandshakeGivenUp);
  EXPECT_EQ(ReadU32(endpoint + kEndpointPeer), 0u);
  In(kClient, [&] { EXPECT_EQ(rc::ReleaseRetiredLinkBindings(), 1u); });
}

// A connect or a close that has begun its caller and cannot make its relay: the caller ends
// Failed 0x8001000D, the starter answers false and the connect stores nothing.
TEST_F(LinkTransportTest, AConnectOrCloseWithoutARelayFailsItsBegunCaller) {
  const uint32_t transport = Transport();
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  const uint32_t call = NewCompletion();
  const uint32_t close = NewCompletion();
  const uint32_t out = Allocate(8);
  PlantU32(out, 0x11111111);
  PlantU32(out + 4, 0x22222222);
  const uint32_t address = ServerAddress(kUnservedStream);
  bool connected = true, closed = true;
  In(kClient, [&] {
    RefuseBlocksOf(sizeof(on::connections::CallContextRecord), kAllocHook, kReleaseHook);
    connected = rc::StartEndpointConnect(transport, call, address, 5000, out, out + 4);
    closed = rc::StartConnectionClose(transport, close, connection);
    on::core_runtime::SetFrameworkAllocHook(0);
    on::core_runtime::SetFrameworkReleaseHook(0);
  });
  EXPECT_FALSE(connected);
  EXPECT_EQ(State(call), kFailed);
  EXPECT_EQ(Code(call), kNotStarted);
  EXPECT_EQ(ReadU32(out), 0x11111111u);
  EXPECT_EQ(ReadU32(out + 4), 0x22222222u);
  EXPECT_FALSE(closed);
  EXPECT_EQ(State(close), kFailed);
  EXPECT_EQ(Code(close), kNotStarted);
}

// The program's path: no setup installed and no service object planted, so the client endpoint
// builds the instance's real service host; the transport's first connect makes its stream on
// that host's connection manager.
TEST_F(LinkTransportTest, WithoutASetupTheServiceHostsManagerCarriesTheConnect) {
  In(kClient, [&] {
    on::serialisation::ClearSlot(on::core_runtime::GlobalSlotTableAddress(), service_ + 12, 1);
    service_ = 0;
    rc::SetLinkConnectorSetup({});
  });
  const uint32_t transport = Transport();
  uint32_t manager = 0;
  In(kClient, [&] {
    const uint32_t host = on::serialisation::GetSlot1Object();
    ASSERT_NE(host, 0u);
    EXPECT_EQ(ReadU32(host), cm::ServiceHostTable());
    manager = ReadU32(host + offsetof(cm::ServiceHost, manager));
  });
  ASSERT_NE(manager, 0u);
  // The manager has no local port (it would never update): the first connect binds one, which
  // the setup then reports, and the shut-down gives it back.
  In(kClient, [&] { EXPECT_EQ(rc::GetLinkConnectorSetup().manager, 0u); });
  EXPECT_EQ(SocketCount(manager), 0u);
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, call, ServerAddress(kStreamPort), out, out + 4));
  EXPECT_EQ(SocketCount(manager), 1u);
  In(kClient, [&] {
    EXPECT_EQ(rc::GetLinkConnectorSetup().manager, manager);
    const uint32_t stream = rc::LinkTransportStream(transport);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(ReadU32(stream + 8), manager);  // the stream's manager
    EXPECT_TRUE(cm::StreamHoldsConnection(stream, ReadU32(out)));
    rc::ShutDownLinkTransport(transport);
    rc::ReleaseRetiredLinkBindings();
  });
  EXPECT_NE(State(call), kInProgress);
  EXPECT_EQ(SocketCount(manager), 0u);
}

// The same for an open-link: without a setup, its connect goes out on the service host's manager
// (before: 0x8001000D at the connect), is established with the serving side and the open goes on
// to its query (refused here), then releases the link.
TEST_F(LinkTransportTest, WithoutASetupAnOpenLinkConnectsOnTheServiceHostsManager) {
  In(kClient, [&] {
    on::serialisation::ClearSlot(on::core_runtime::GlobalSlotTableAddress(), service_ + 12, 1);
    service_ = 0;
    rc::SetLinkConnectorSetup({});
  });
  AddServerStream(1);
  const uint32_t endpoint = Endpoint();
  uint32_t manager = 0;
  In(kClient, [&] {
    manager = ReadU32(on::serialisation::GetSlot1Object() + offsetof(cm::ServiceHost, manager));
  });
  ASSERT_NE(manager, 0u);
  struct Seen {
    uint32_t connects = 0, started = 0, transport = 0, stream_manager = 0, queries = 0,
             own_call = 0, own_state = 0;
  } seen;
  rc::PeerLinkNeighbours n = rc::GetPeerLinkNeighbours();
  const auto connect = n.start_connect;
  n.start_connect = [this, &seen, connect](uint32_t transport, uint32_t call, uint32_t address,
                                     uint32_t timeout_ms, uint32_t connection_out,
                                     uint32_t reference_out) {
    seen.connects++;
    seen.transport = transport;
    seen.own_call = call;
    const bool started = connect(transport, call, address, timeout_ms, connection_out,
                                 reference_out);
    seen.started += started ? 1 : 0;
    if (const uint32_t stream = rc::LinkTransportStream(transport); stream != 0)
      seen.stream_manager = ReadU32(stream + 8);  // the stream's manager
    return started;
  };
  n.start_query = [this, &seen](const rc::QueryTaskStart&) {
    seen.queries++;
    seen.own_state = ReadU32(seen.own_call + kCallState);
    return false;
  };
  rc::SetPeerLinkNeighbours(n);
  const uint32_t caller = NewCompletion();
  ASSERT_TRUE(OpenToServer(endpoint, caller));
  // The service host's manager is pumped with the pair's; framework time moves, so a connect
  // that is never answered gives up.
  ASSERT_TRUE(DriveClient(
      [&] {
        In(kClient, [&] { cm::PumpTransportOnce(manager); });
        return State(caller) != kInProgress;
      },
      100));
  EXPECT_EQ(seen.connects, 1u);
  EXPECT_EQ(seen.started, 1u);
  EXPECT_EQ(seen.stream_manager, manager);
  EXPECT_EQ(seen.queries, 1u);
  EXPECT_EQ(seen.own_state, kSucceeded);  // the connect, established
  EXPECT_EQ(State(caller), kFailed);
  EXPECT_EQ(Code(caller), kNotStarted);  // the refused query
  EXPECT_EQ(ReadU32(endpoint + kEndpointPeer), 0u);
  In(kClient, [&] {
    EXPECT_EQ(rc::LinkTransportStream(seen.transport), 0u);
    rc::ReleaseRetiredLinkBindings();
  });
  rc::SetPeerLinkNeighbours(rc::DefaultPeerLinkNeighbours());
}

// Hostile input: forged addresses (a port past 16 bits, a stream port past a byte, no host, a long
// text) make no connection or a connect that simply fails; null and forged objects are answered
// as absent; a relay's end with a forged or empty id word touches nothing; a double release of one
// connection refuses or ends the second caller at once.
TEST_F(LinkTransportTest, HostileAddressesAndObjectsAreRefusedOrFailQuietly) {
  const uint32_t transport = Transport();
  const std::vector<std::string> texts = {
      "udp://address=127.0.0.1;port=70000;stream=2",
      "udp://address=127.0.0.1;port=" + std::to_string(sides_[kServer].port) + ";stream=300",
      "udp://port=1;stream=2",
      "udp://address=" + std::string(600, '9') + ";port=1;stream=2",
      "udp://address=127.0.0.1;port=-1;stream=-1;stream=2;port=99999999999",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const uint32_t at = Allocate(static_cast<uint32_t>(text.size() + 4));
    PlantString(at, text);
    const uint32_t address = Allocate(0x80);
    In(kClient, [&] { cm::ConstructEndpointAddressFromText(address, at); });
    addresses_.push_back(address);
    const uint32_t call = NewCompletion();
    const uint32_t out = Allocate(8);
    if (Connect(transport, call, address, out, out + 4)) {
      ASSERT_TRUE(DriveClient([&] { return State(call) != kInProgress; }, 1000));
      EXPECT_EQ(State(call), kFailed);
    } else {
      EXPECT_NE(State(call), kInProgress);
    }
  }
  In(kClient, [&] {
    EXPECT_EQ(rc::GetLinkServiceClient(0), 0u);
    EXPECT_EQ(rc::GetLinkSecondService(0), 0u);
    EXPECT_EQ(rc::GetLinkServiceClient(0x7FFFFFF0), 0u);
    EXPECT_EQ(rc::GetLinkSecondService(0x7FFFFFF0), 0u);
    rc::BindTimedClientToLink(0, 0);
    rc::BindTimedClientToLink(0x7FFFFFF0, 0x7FFFFFF0);
    rc::LinkBindingCallback(0, 0);
    EXPECT_EQ(rc::LinkBindingIdentity(0x7FFFFFF0), 0u);
    rc::TellLinkBinding(0x7FFFFFF0, 9);
    EXPECT_EQ(rc::LinkTransportReplyWord(0x7FFFFFF0), 0u);
    rc::HandBackLinkConnection(transport, 0x12345678);
    rc::HandBackLinkConnection(0, 0);
    rc::ShutDownLinkTransport(0x7FFFFFF0);
  });
  // A relay's end with an id word that is unmapped, empty or names no pending call.
  const uint32_t word = Allocate(4);
  In(kClient, [&] {
    rc::RelayLinkCallEnded(0, 0x7FFFFFF0);
    PlantU32(word, 0);
    rc::RelayLinkCallEnded(0, word);
    PlantU32(word, 0x0FFFFFFF);
    rc::RelayLinkCallEnded(0, word);
  });
  // The same connection released twice.
  const uint32_t connection = Established(transport);
  ASSERT_NE(connection, 0u);
  const uint32_t first = NewCompletion(), second = NewCompletion();
  In(kClient, [&] {
    ASSERT_TRUE(rc::StartConnectionRelease(transport, first, connection));
    if (rc::StartConnectionRelease(transport, second, connection)) {
      EXPECT_EQ(State(second), kSucceeded);
    } else {
      EXPECT_EQ(State(second), kIdle);
    }
  });
  EXPECT_EQ(State(first), kSucceeded);
}

// The binding's identity word (+32) is what the identity check reads; the transport's stream is
// bound to the configured byte as its stream port; a connection handed back after its connect
// failed leaves the stream.
TEST_F(LinkTransportTest, TheIdentityTheStreamPortAndAHandedBackConnection) {
  // The endpoint's port byte (+98) is the byte its transport is configured with.
  const uint32_t endpoint = Endpoint();
  PlantU8(endpoint + 98, 7);
  uint32_t transport = 0;
  In(kClient, [&] { transport = rc::CreateSessionTransport(endpoint); });
  ASSERT_NE(transport, 0u);
  transports_.push_back(transport);
  In(kClient, [&] {
    const uint32_t binding = rc::LinkTransportBinding(transport);
    ASSERT_NE(binding, 0u);
    PlantU32(binding + 32, 0x5A);
    EXPECT_EQ(rc::LinkBindingIdentity(transport), 0x5Au);
    PlantU32(binding + 32, 0);
  });
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, call, ServerAddress(kUnservedStream), out, out + 4));
  const uint32_t connection = ReadU32(out);
  In(kClient, [&] {
    const uint32_t stream = rc::LinkTransportStream(transport);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(ReadU8(stream + 12), 7u);  // the stream's port byte
  });
  ASSERT_TRUE(DriveClient([&] { return State(call) != kInProgress; }, 1000));
  EXPECT_EQ(State(call), kFailed);
  In(kClient, [&] {
    const uint32_t stream = rc::LinkTransportStream(transport);
    EXPECT_TRUE(cm::StreamHoldsConnection(stream, connection));
    rc::HandBackLinkConnection(transport, connection);
    EXPECT_FALSE(cm::StreamHoldsConnection(stream, connection));
  });
}

// The second service's protocol client sends on the link's secondary connection, on its primary
// one while there is no secondary, to the setup's host.
TEST_F(LinkTransportTest, TheSecondServiceIsBoundToTheSecondaryConnectionElseThePrimary) {
  const uint32_t transport = Transport();
  const uint32_t endpoint = endpoints_.back();
  // A link record of the case's own: its transport (+24), primary (+28), secondary (+32).
  const uint32_t link = Allocate(36);
  PlantU32(link + kLinkTransport, transport);
  PlantU32(link + kLinkPrimary, 0xA0A0A0A0);
  PlantU32(link + 32, 0xB0B0B0B0);
  PlantU32(endpoint + kEndpointPeer, link);
  In(kClient, [&] {
    const uint32_t service = rc::GetLinkSecondService(endpoint);
    ASSERT_EQ(service, ReadU32(rc::LinkTransportBinding(transport) + kBindingSecond));
    const uint32_t client = service + rc::kSecondaryServiceClientOffset;
    EXPECT_EQ(on::client_proxies::BoundCall(client), 0xB0B0B0B0u);
    EXPECT_EQ(ReadU32(client + offsetof(on::client_proxies::ProtocolClientRecord, host)),
              sides_[kClient].host);
    PlantU32(link + 32, 0);
    rc::GetLinkSecondService(endpoint);
    EXPECT_EQ(on::client_proxies::BoundCall(client), 0xA0A0A0A0u);
    on::client_proxies::SetBoundCall(client, 0);
    // The timed service client's proxy sends on the primary connection, to the same host.
    const uint32_t timed = ReadU32(rc::LinkTransportBinding(transport) + kBindingClient);
    const uint32_t proxy = ReadU32(timed + offsetof(rc::TimedServiceClientRecord, client));
    ASSERT_NE(proxy, 0u);
    PlantU32(link + 32, 0xB0B0B0B0);
    rc::BindTimedClientToLink(timed, link);
    EXPECT_EQ(on::client_proxies::BoundCall(proxy), 0xA0A0A0A0u);
    EXPECT_EQ(ReadU32(proxy + offsetof(on::client_proxies::ProtocolClientRecord, host)),
              sides_[kClient].host);
    on::client_proxies::SetBoundCall(proxy, 0);
  });
  PlantU32(endpoint + kEndpointPeer, 0);
}

// A close of a connection that is not established (its connect still under way) has nothing to
// close: it ends Succeeded 0x00010001 at once.
TEST_F(LinkTransportTest, ACloseOfAConnectionNotEstablishedEndsAtOnce) {
  const uint32_t transport = Transport();
  const uint32_t call = NewCompletion();
  const uint32_t out = Allocate(8);
  ASSERT_TRUE(Connect(transport, call, ServerAddress(kUnservedStream), out, out + 4));
  const uint32_t close = NewCompletion();
  In(kClient, [&] { ASSERT_TRUE(rc::StartConnectionClose(transport, close, ReadU32(out))); });
  EXPECT_EQ(State(close), kSucceeded);
  EXPECT_EQ(Code(close), kDone);
}

// The framework's exit steps give back what link shut-downs retired, before the allocator goes.
std::vector<std::string>* g_exit_steps = nullptr;
void RecordExitStep(const char* name, vdk::PPCContext*) {
  if (g_exit_steps == nullptr || name == nullptr) return;
  for (const char* step : {"ReleaseRetiredLinkBindings", "DestroyFrameworkAllocator"})
    if (std::strcmp(name, step) == 0) g_exit_steps->push_back(step);
}

using LinkConnectorExitTest = OnlineTest;

TEST_F(LinkConnectorExitTest, TheExitStepsGiveBackRetiredLinkBindingsBeforeTheAllocator) {
  std::vector<std::string> steps;
  g_exit_steps = &steps;
  vdk::trace::SetProbeHook(&RecordExitStep);
  on::RunFrameworkStaticInitialisers();
  on::RunFrameworkExitSteps();
  vdk::trace::SetProbeHook(nullptr);
  g_exit_steps = nullptr;
  EXPECT_EQ(steps, (std::vector<std::string>{"ReleaseRetiredLinkBindings",
                                             "DestroyFrameworkAllocator"}));
}

}  // namespace
}  // namespace link_transport_test
