// OnlineLoopbackPairTest: two framework instances in one process (multi-instance mode, instances
// 0 and 1) with a transport connection between them that carries remote calls. Each side has its
// live framework root, its protocol registry, a FrameworkProtocolHost, and a connection manager on a
// loopback UDP port of its own with a type-2 stream on stream port 2; every datagram goes through
// the network layer. The serving side's stream listens for call connections (each connection it
// accepts carries calls to its host); ConnectPair() opens the client side's connection, carrying
// calls to the client's host, and drives both until the two ends are established.
//
// A case makes its serving endpoints with ServeEndpoint() (or serves its own with Serve(): side
// 1's host), its client proxies with ClientProxy() (or registers its own with RegisterClient():
// side 0's protocol registry, which owns them from then on, their slot 0 freeing them as
// FrameworkNew blocks, and binds them with BindToPair()) and its calls with NewClientCall(); a
// call made on side 0 (In(kClient, ...)) goes out on the connection, is served on side 1 and its
// reply read back when Drive() pumps the two managers, each in its own instance, until an event.
// SendMessage() puts a case's own bytes on a connection (a forged or hostile request or reply);
// DisconnectServerEnd() closes the pair's connection from the serving side; ConnectPair() again
// makes a new one.
// Drive waits on the managers' sockets between rounds and gives up after 20 s; the framework
// clock is the test's (still unless a case moves it), so no resend, keep-alive or time-out depends
// on the machine's speed. Calls a case makes itself must be ended or deleted before TearDown.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_driven_clock.h"
#include "game/online_net_fixture.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_data_send.h"
#include "online/connection_manager/manager/connection_manager.h"
#include "online/connection_manager/connection/connection_timeouts.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

class OnlineLoopbackPairTest : public OnlineNetTest {
 public:
  // The client side (instance 0) and the serving side (instance 1).
  static constexpr uint32_t kClient = 0;
  static constexpr uint32_t kServer = 1;
  // Literal offsets: a manager's socket wait set and size; a stream's size and its connection
  // table's first element (+36); a connection's state (+136: 2 established).
  static constexpr uint32_t kManagerSize = 2344, kManagerWaitSet = 1572;
  static constexpr uint32_t kStreamSize = 112, kStreamTable = 36;
  static constexpr uint32_t kConnectionState = 136, kIdle = 0, kEstablished = 2;
  static constexpr uint32_t kDisconnectStarted = 5, kDisconnectStartedClosing = 6;
  static constexpr uint32_t kHostSize = 88, kHostTrafficMap = 80;
  // A traffic statistic's sample count.
  static constexpr uint32_t kStatisticSamples = 24;
  static constexpr uint8_t kStreamPort = 2;
  static constexpr uint32_t kPeerEndpointSize = 68, kProxySize = 60, kClientCallSize = 96;

  struct Side {
    uint32_t instance = 0;
    uint32_t root = 0;
    uint32_t registry = 0;
    uint32_t host = 0;
    uint32_t manager = 0;
    uint16_t port = 0;
    uint32_t stream = 0;
  };

  // The slots of an endpoint class built on the endpoint base: its slots with `delete_entry` in
  // slot 0 and `slot22` (a serving endpoint's dispatcher, a proxy's reply reader) in slot 22.
  static constexpr auto EndpointSlots(uint32_t delete_entry, uint32_t slot22) {
    auto slots = tavo::online::client_proxies::EndpointBaseSlots(delete_entry);
    slots[tavo::online::client_proxies::kEndpointDispatchSlot] = slot22;
    return slots;
  }
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    namespace on = tavo::online;
    blocks_before_sides_ = vdk::heap::ProcessHeap()->Stats().live_blocks;
    clock_.emplace();
    clock_->SetFrameworkTime(10000);
    // The roots' last release waits for no pending call: the cases end their own.
    on::connection_manager::FrameworkRootConfiguration configuration;
    configuration.shutdown_wait_ms = 0;
    on::connection_manager::SetFrameworkRootConfiguration(configuration);
    ASSERT_TRUE(on::serialisation::SetFrameworkInstanceCount(2));
    {
      const on::core_runtime::FrameworkScopedLock lock(
          on::core_runtime::FrameworkGlobalLockAddress());
      ASSERT_EQ(on::core_runtime::AllocateInstanceTable(
                    on::core_runtime::GlobalSlotTableAddress()),
                1u);
    }
    OpenPair();
  }

  // Both sides opened (each its root, registry, host, manager, port and stream) and the serving
  // stream listening for call connections: SetUp's, and again after ShutDownPair for a case that
  // runs the framework twice. No connection is made.
  void OpenPair() {
    for (uint32_t i = 0; i < 2; ++i) {
      sides_[i].instance = i;
      In(i, [&] { OpenSide(sides_[i]); });
      ASSERT_NE(sides_[i].port, 0u) << i;
    }
    In(kServer, [&] {
      ASSERT_NE(tavo::online::call_handlers::ListenForCallConnections(sides_[kServer].stream,
                                                                      sides_[kServer].host),
                0u);
    });
  }

  void TearDown() override {
    ShutDownPair();
    on_each_round_ = nullptr;
    tavo::online::serialisation::SetCurrentInstance(0);
    tavo::online::serialisation::LeaveMultiInstanceMode();
    clock_.reset();
    OnlineNetTest::TearDown();
  }

  // Both sides closed as TearDown closes them (the cases' calls deleted, the serving endpoints
  // removed, each side's streams, manager, host, registry and root let go, the fixture's blocks
  // given back); a second run does nothing. A case that checks what is left once both instances
  // are gone calls it first; the live heap blocks then equal blocks_before_sides_.
  void ShutDownPair() {
    namespace on = tavo::online;
    namespace cp = on::client_proxies;
    In(kClient, [&] {
      for (const uint32_t call : calls_) cp::DeleteClientCall(call, 1);
    });
    calls_.clear();
    In(kServer, [&] {
      for (const uint32_t endpoint : serving_) {
        cp::RemoveHostEndpoint(sides_[kServer].host, endpoint);
        cp::DeletePeerProtocolClient(endpoint, 1);
      }
    });
    serving_.clear();
    for (uint32_t i = 2; i-- > 0;) In(i, [&] { CloseSide(sides_[i]); });
    opened_.clear();
    client_connection_ = server_connection_ = 0;
    for (const uint32_t completion : completions_)
      on::connections::DestroyCallContext(completion);
    completions_.clear();
    for (const uint32_t block : blocks_)
      on::core_runtime::FrameworkRelease(block, on::core_runtime::AllocationCategory::kObject);
    blocks_.clear();
  }

  // `step` run with `side`'s instance current; the instance current before (instance 0 outside
  // any step) is current again afterwards, so a step may run inside another side's step.
  template <typename Step>
  void In(uint32_t side, Step&& step) {
    const uint32_t previous = tavo::online::serialisation::GetCurrentInstanceNumber();
    tavo::online::serialisation::SetCurrentInstance(sides_[side].instance);
    step();
    tavo::online::serialisation::SetCurrentInstance(previous);
  }

  // The client side's connection to the serving side's stream on `port` (its first stream, or one
  // AddServerStream made), carrying calls to the client's host, and the serving side's accepted
  // end, driven until both are established and the accepted end carries calls to the serving
  // host. {0, 0} when that does not happen. A pair made on the first stream is the pair's own
  // (client_connection_, server_connection_). Made again after its connection closed, the old
  // client end is terminated and let go first (its peer's Disconnect leaves it idle, but the
  // fixture's open still holds it in its stream, where the new connect would find it), and so is
  // the serving side's idle end.
  std::pair<uint32_t, uint32_t> ConnectPair(uint8_t port = kStreamPort) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    const uint32_t stream = ServerStream(port);
    if (stream == 0) return {0, 0};
    DropClosedConnection(port);
    const uint32_t before = AcceptedCount(stream);
    uint32_t connection = 0;
    In(kClient, [&] {
      const Side& client = sides_[kClient];
      connection =
          cm::OpenConnection(client.stream, AddressOf(sides_[kServer].port, port), client.port);
      if (connection == 0) return;
      on::call_handlers::AttachConnectionCallUser(connection, client.host);
      const uint32_t completion = NewCompletion();
      const uint32_t result = Allocate(12);
      cm::ConnectTransportConnection(result, connection, 0, 0, completion, 0, 5000);
    });
    if (connection == 0) return {0, 0};
    uint32_t accepted = 0;
    const bool established = Drive([&] {
      accepted = AcceptedCount(stream) > before ? Accepted(stream, before) : 0;
      return ReadU32(connection + kConnectionState) == kEstablished && accepted != 0 &&
             ReadU32(accepted + kConnectionState) == kEstablished &&
             on::call_handlers::ConnectionCallUserOf(accepted) != 0;
    });
    if (!established) return {0, 0};
    opened_.push_back({port, connection});
    if (port == kStreamPort) {
      client_connection_ = connection;
      server_connection_ = accepted;
    }
    return {connection, accepted};
  }

  // A further stream of the serving side on stream port `port`, listening for call connections
  // to the serving host as the first does. Its stream, 0 when it cannot be made.
  uint32_t AddServerStream(uint8_t port) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    namespace rt = on::core_runtime;
    uint32_t stream = 0;
    In(kServer, [&] {
      stream = rt::FrameworkAllocate(kStreamSize, rt::AllocationCategory::kObject);
      if (stream == 0) return;
      cm::ConstructTransportStream(stream, sides_[kServer].manager, 2, 0, 0);
      extra_streams_.push_back({port, stream});
      if (!cm::BindStreamPort(stream, port, 0) ||
          on::call_handlers::ListenForCallConnections(stream, sides_[kServer].host) == 0)
        stream = 0;
    });
    return stream;
  }

  // The serving side's stream on `port` (one AddServerStream made) stopped: it listens no more and
  // goes, terminating the connections it holds without a word to their peers, whose ends hear
  // nothing more from that stream port (their keep-alive finds the peer silent). AddServerStream
  // makes the port's stream again. False when no such stream exists.
  bool StopServerStream(uint8_t port) {
    namespace cm = tavo::online::connection_manager;
    for (auto it = extra_streams_.begin(); it != extra_streams_.end(); ++it) {
      if (it->first != port) continue;
      const uint32_t stream = it->second;
      extra_streams_.erase(it);
      In(kServer, [&] {
        tavo::online::call_handlers::StopListeningForCallConnections(stream);
        cm::DeleteTransportStream(stream, 1);
      });
      return true;
    }
    return false;
  }

  // The serving side disconnects its end `connection` (the pair's when 0): a reliable Disconnect
  // with a completion of the fixture's; the client's end gets its close notice when the Disconnect
  // arrives (its calls fail with 0x80010004), the serving end is idle once it is acknowledged.
  // The disconnect's result code (0x00010001 when it went out).
  uint32_t DisconnectServerEnd(uint32_t connection = 0) {
    uint32_t code = 0;
    In(kServer, [&] {
      const uint32_t result = Allocate(12);
      tavo::online::connection_manager::SendConnectionDisconnect(
          result, connection != 0 ? connection : server_connection_, NewCompletion(), 0, 0,
          Allocate(4), 5000);
      code = ReadU32(result);
    });
    return code;
  }

  // A message of `payload` (its length header put in front) sent reliably on `connection` of
  // `side`, as a peer's request or reply would come (the bytes are the case's). The send's result
  // code.
  uint32_t SendMessage(uint32_t side, uint32_t connection, const std::vector<uint8_t>& payload) {
    namespace on = tavo::online;
    uint32_t code = 0;
    In(side, [&] {
      const uint32_t message = Allocate(48);
      on::serialisation::CallMessageInit(message);
      if (!payload.empty() && !on::serialisation::StreamWriteHostBytes(message, payload)) return;
      const uint32_t buffer = on::serialisation::FinishMessage(message);
      const uint32_t result = Allocate(12);
      on::connection_manager::SendConnectionData(result, connection, buffer,
                                                 on::connection_manager::kSendReliable);
      code = ReadU32(result);
      on::foundation::DetachAndReleaseHeld(message);
    });
    return code;
  }

  // The serving side's stream on `port`, 0 for none.
  uint32_t ServerStream(uint8_t port) const {
    if (port == kStreamPort) return sides_[kServer].stream;
    for (const auto& [bound, stream] : extra_streams_)
      if (bound == port) return stream;
    return 0;
  }
  // The number of connections `stream` (of the serving side) holds, and the index-th of them (in
  // the order accepted), 0 past the last.
  uint32_t AcceptedCount(uint32_t stream) {
    uint32_t count = 0;
    In(kServer, [&] { count = tavo::online::connection_manager::CountStreamConnections(stream); });
    return count;
  }
  uint32_t Accepted(uint32_t stream, uint32_t index) {
    if (index >= AcceptedCount(stream)) return 0;
    return ReadU32(ReadU32(stream + kStreamTable) + 4 * index);
  }

  // How many messages of protocol `id` the host of `side` has routed in (its traffic map, +80).
  uint32_t ReceivedMessages(uint32_t side, uint16_t id) {
    namespace cp = tavo::online::client_proxies;
    uint32_t count = 0;
    In(side, [&] {
      const uint32_t entry = cp::GetProtocolTrafficEntry(sides_[side].host + kHostTrafficMap, id);
      if (entry != 0) count = ReadU32(cp::IncomingTraffic(entry) + kStatisticSamples);
    });
    return count;
  }

  // Pumps both managers, each in its own instance, then runs on_each_round_ (when set), until
  // `done` holds: true then, false when 20 s pass first. The loop waits on the managers' sockets
  // between rounds.
  bool Drive(const std::function<bool()>& done) {
    namespace on = tavo::online;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      for (uint32_t i = 0; i < 2; ++i) {
        if (sides_[i].manager != 0)
          In(i, [&] { on::connection_manager::PumpTransportOnce(sides_[i].manager); });
      }
      if (on_each_round_) on_each_round_();
      if (done()) return true;
      for (const Side& side : sides_) {
        if (side.manager != 0)
          on::core_runtime::WaitForSocketOperations(side.manager + kManagerWaitSet, 5);
      }
    }
    return done();
  }

  // `endpoint` served by the serving side's host (its protocol id set first).
  bool Serve(uint32_t endpoint) {
    bool added = false;
    In(kServer, [&] {
      added = tavo::online::client_proxies::AddHostEndpoint(sides_[kServer].host, endpoint);
    });
    return added;
  }
  // `proxy` registered under `id` in the client side's protocol registry (which owns it now).
  void RegisterClient(uint32_t proxy, uint16_t id) {
    In(kClient, [&] {
      tavo::online::remote_calls::SetProtocolIdAndRegister(sides_[kClient].registry, id, proxy);
    });
  }
  // `proxy` sends on `connection` (the pair's client end when 0) and belongs to the client host.
  void BindToPair(uint32_t proxy, uint32_t connection = 0) {
    namespace cp = tavo::online::client_proxies;
    cp::SetHost(proxy, sides_[kClient].host);
    cp::SetBoundCall(proxy, connection != 0 ? connection : client_connection_);
  }

  // A serving endpoint of `id` on the serving side: a peer endpoint (68 bytes) of the class
  // `table` (slot 0 kDeletePeerProtocolClientEntry's), served by the serving host and deleted at
  // TearDown. 0 when the host does not take it.
  uint32_t ServeEndpoint(uint16_t id, uint32_t table) {
    namespace cp = tavo::online::client_proxies;
    namespace rt = tavo::online::core_runtime;
    uint32_t endpoint = 0;
    In(kServer, [&] {
      endpoint = rt::FrameworkAllocate(kPeerEndpointSize, rt::AllocationCategory::kObject);
      cp::ConstructPeerProtocolClient(endpoint, 1);
      PlantU32(endpoint, table);
      cp::SetProtocolId(endpoint, id);
    });
    if (endpoint == 0) return 0;
    serving_.push_back(endpoint);
    return Serve(endpoint) ? endpoint : 0;
  }
  // A client proxy of `id` on the client side: the endpoint base with a target word (60 bytes,
  // zeroed) of the class `table` (slot 0 kDeleteProtocolClientEntry's), registered (the registry
  // owns it) and bound to `connection` (the pair's when 0).
  uint32_t ClientProxy(uint16_t id, uint32_t table, uint32_t connection = 0) {
    namespace cp = tavo::online::client_proxies;
    namespace rt = tavo::online::core_runtime;
    uint32_t proxy = 0;
    In(kClient, [&] {
      proxy = rt::FrameworkAllocate(kProxySize, rt::AllocationCategory::kObject);
      for (uint32_t offset = 0; offset < kProxySize; offset += 4) PlantU32(proxy + offset, 0);
      cp::ConstructProtocolClient(proxy, 1);
      PlantU32(proxy, table);
    });
    RegisterClient(proxy, id);
    BindToPair(proxy, connection);
    return proxy;
  }
  // A client call (96 bytes) made on the client side, deleted at TearDown.
  uint32_t NewClientCall() {
    namespace rt = tavo::online::core_runtime;
    uint32_t call = 0;
    In(kClient, [&] {
      call = rt::FrameworkAllocate(kClientCallSize, rt::AllocationCategory::kObject);
      tavo::online::client_proxies::ConstructClientCall(call, 0);
    });
    if (call != 0) calls_.push_back(call);
    return call;
  }

  // A call context for a connect's or a disconnect's completion (a framework block), destroyed
  // once both sides are closed, as a connection may still hold it until its teardown.
  uint32_t NewCompletion() {
    const uint32_t completion = Allocate(sizeof(tavo::online::connections::CallContextRecord));
    tavo::online::connections::ConstructCallContext(completion);
    completions_.push_back(completion);
    return completion;
  }

  // A framework block (category 3) the fixture gives back at the end.
  uint32_t Allocate(uint32_t size) {
    namespace rt = tavo::online::core_runtime;
    const uint32_t block = rt::FrameworkAllocate(size, rt::AllocationCategory::kObject);
    EXPECT_NE(block, 0u);
    for (uint32_t i = 0; block != 0 && i < size; i += 4) PlantU32(block + i, 0);
    blocks_.push_back(block);
    return block;
  }

  std::array<Side, 2> sides_{};
  uint32_t client_connection_ = 0;
  uint32_t server_connection_ = 0;
  std::optional<DrivenCounter> clock_;
  // What Drive runs after each round's pumps (a fixture's schedulers, say).
  std::function<void()> on_each_round_;
  // The process heap's live blocks before either side was opened.
  uint32_t blocks_before_sides_ = 0;

 private:
  void OpenSide(Side& side) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    namespace rt = on::core_runtime;
    side.root = cm::AcquireFrameworkRoot();
    ASSERT_NE(side.root, 0u);
    side.registry = on::remote_calls::AcquireProtocolRegistry();
    ASSERT_NE(side.registry, 0u);
    side.host = rt::FrameworkAllocate(kHostSize, rt::AllocationCategory::kObject);
    on::client_proxies::ConstructFrameworkProtocolHost(side.host, 0);
    side.manager = rt::FrameworkAllocate(kManagerSize, rt::AllocationCategory::kObject);
    ASSERT_NE(side.manager, 0u);
    cm::ConstructConnectionManager(side.manager);
    const uint32_t port = Allocate(4);
    ASSERT_TRUE(cm::AcquireTransportPort(side.manager, 0, port, 0, side.manager));
    side.port = ReadU16(port);
    side.stream = rt::FrameworkAllocate(kStreamSize, rt::AllocationCategory::kObject);
    cm::ConstructTransportStream(side.stream, side.manager, 2, 0, 0);
    ASSERT_TRUE(cm::BindStreamPort(side.stream, kStreamPort, 0));
  }
  void CloseSide(Side& side) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    namespace rt = on::core_runtime;
    if (side.instance == kServer) {
      for (const auto& [port, stream] : extra_streams_) {
        on::call_handlers::StopListeningForCallConnections(stream);
        cm::DeleteTransportStream(stream, 1);
      }
      extra_streams_.clear();
    }
    if (side.stream != 0) {
      on::call_handlers::StopListeningForCallConnections(side.stream);
      cm::DeleteTransportStream(side.stream, 1);
      side.stream = 0;
    }
    if (side.manager != 0) {
      cm::FrameworkShutdown(side.manager);
      rt::FrameworkRelease(side.manager, rt::AllocationCategory::kObject);
      side.manager = 0;
    }
    if (side.host != 0) {
      on::client_proxies::DestroyFrameworkProtocolHost(side.host);
      rt::FrameworkRelease(side.host, rt::AllocationCategory::kObject);
      side.host = 0;
    }
    if (side.instance == kClient) {
      for (const uint32_t address : addresses_) {
        cm::DestroyEndpointAddress(address);
        rt::FrameworkRelease(address, rt::AllocationCategory::kObject);
      }
      addresses_.clear();
    }
    if (side.registry != 0) on::foundation::RefCountedReleaseCall(side.registry);
    side.registry = 0;
    if (side.root != 0) on::serialisation::ReleaseFrameworkRoot();
    side.root = 0;
  }
  // Before a connection is made again: the client's earlier connection to the serving stream on
  // `port`, once it carries no calls any more (its close notice came), terminated and closed, and
  // the serving stream's idle ends (a disconnect done) let go, so that the new connect meets no
  // stale end on either side.
  void DropClosedConnection(uint8_t port) {
    namespace cm = tavo::online::connection_manager;
    for (auto it = opened_.begin(); it != opened_.end(); ++it) {
      if (it->first != port || tavo::online::call_handlers::ConnectionCallUserOf(it->second) != 0)
        continue;
      const uint32_t connection = it->second;
      opened_.erase(it);
      In(kClient, [&] {
        cm::TerminateConnection(connection, 1);
        cm::CloseConnection(sides_[kClient].stream, connection);
      });
      break;
    }
    const uint32_t stream = ServerStream(port);
    // A disconnect under way (states 5 and 6) ends first: acknowledged, its end is idle.
    Drive([&] {
      for (uint32_t i = 0; i < AcceptedCount(stream); ++i) {
        const uint32_t state = ReadU32(Accepted(stream, i) + kConnectionState);
        if (state == kDisconnectStarted || state == kDisconnectStartedClosing) return false;
      }
      return true;
    });
    for (uint32_t i = AcceptedCount(stream); i-- > 0;) {
      const uint32_t accepted = Accepted(stream, i);
      if (ReadU32(accepted + kConnectionState) != kIdle) continue;
      In(kServer, [&] { cm::RemoveStreamConnection(stream, accepted); });
    }
  }
  // The address of stream `stream` of the manager on loopback port `port`.
  uint32_t AddressOf(uint16_t port, uint8_t stream) {
    namespace on = tavo::online;
    namespace rt = on::core_runtime;
    const std::string text =
        "udp://address=127.0.0.1;port=" + std::to_string(port) + ";stream=" +
        std::to_string(stream);
    const uint32_t at = Allocate(static_cast<uint32_t>(text.size() + 4));
    PlantString(at, text);
    const uint32_t address = rt::FrameworkAllocate(0x80, rt::AllocationCategory::kObject);
    on::connection_manager::ConstructEndpointAddressFromText(address, at);
    addresses_.push_back(address);
    return address;
  }

  std::vector<uint32_t> calls_;
  std::vector<uint32_t> serving_;
  std::vector<std::pair<uint8_t, uint32_t>> opened_;  // the client's connections by stream port
  std::vector<std::pair<uint8_t, uint32_t>> extra_streams_;
  std::vector<uint32_t> completions_;
  std::vector<uint32_t> addresses_;
  std::vector<uint32_t> blocks_;
};
