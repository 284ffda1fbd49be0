// The frame of a benchmark that carries remote calls between two framework instances of one
// process over a loopback transport connection (multi-instance mode, instances 0 and 1), set up
// as the loopback pair of the game tests is: each side has its live framework root, its protocol
// registry, a FrameworkProtocolHost and a connection manager on a loopback UDP port of its own
// with a type-2 stream on stream port 2; the serving side (1) listens for call connections to its
// host, the client side (0) opens a connection carrying calls to its host, and both are driven
// until the two ends are established. Every datagram goes through the network layer, which
// reaches loopback alone.
//
//   tavo::bench::LoopbackPairBench pair;
//   if (const char* reason = pair.SkipReason()) return state.SkipWithError(reason);
//
// The framework clock is the real one; the roots' last release waits for no pending call (the
// benchmark ends its own). Construction order: a second host thread (glibc locks as in the game),
// the guest memory and heaps, the framework state forgotten, the network started, the sides.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "guest_pair_bench.h"
#include "idle_host_thread.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/manager/connection_manager.h"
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
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"

namespace tavo::bench {

class LoopbackPairBench {
 public:
  static constexpr uint32_t kClient = 0;
  static constexpr uint32_t kServer = 1;
  // Literal offsets: a manager's size and socket wait set; a stream's size and its connection
  // table (+36); a connection's state (+136: 2 established).
  static constexpr uint32_t kManagerSize = 2344, kManagerWaitSet = 1572;
  static constexpr uint32_t kStreamSize = 112, kStreamTable = 36;
  static constexpr uint32_t kConnectionState = 136, kEstablished = 2;
  static constexpr uint8_t kStreamPort = 2;

  struct Side {
    uint32_t root = 0;
    uint32_t registry = 0;
    uint32_t host = 0;
    uint32_t manager = 0;
    uint16_t port = 0;
    uint32_t stream = 0;
  };

  explicit LoopbackPairBench(uint32_t heap_size_mb = 256) {
    namespace on = tavo::online;
    if (!IdleHostThread::Effective()) {
      reason_ = "the process still counts as one thread";
      return;
    }
    env_.emplace(heap_size_mb);
    on::foundation::ResetFrameworkState();
    vdk::net::NetworkOptions options;
    options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
    vdk::net::SetNetworkOptions(options);
    network_ = vdk::net::NetDll_WSAStartup(1, 0x0202, 0) == 0 &&
               vdk::net::NetDll_XNetStartup(1, 0) == 0;
    if (!network_) {
      reason_ = "the network layer did not start";
      return;
    }
    on::connection_manager::FrameworkRootConfiguration configuration;
    configuration.shutdown_wait_ms = 0;
    on::connection_manager::SetFrameworkRootConfiguration(configuration);
    if (!on::serialisation::SetFrameworkInstanceCount(2)) {
      reason_ = "no second framework instance";
      return;
    }
    multi_ = true;
    {
      const on::core_runtime::FrameworkScopedLock lock(
          on::core_runtime::FrameworkGlobalLockAddress());
      if (on::core_runtime::AllocateInstanceTable(on::core_runtime::GlobalSlotTableAddress()) !=
          1u) {
        reason_ = "no instance table for the second instance";
        return;
      }
    }
    for (uint32_t i = 0; i < 2; ++i) {
      In(i, [&] { OpenSide(sides_[i]); });
      if (sides_[i].port == 0) {
        reason_ = "a side did not open";
        return;
      }
    }
    In(kServer, [&] {
      if (on::call_handlers::ListenForCallConnections(sides_[kServer].stream,
                                                      sides_[kServer].host) == 0)
        reason_ = "the serving side does not listen";
    });
    if (reason_ == nullptr && !Connect()) reason_ = "the two ends did not connect";
  }

  ~LoopbackPairBench() {
    namespace on = tavo::online;
    if (!env_.has_value()) return;
    for (uint32_t i = 2; i-- > 0;) In(i, [&] { CloseSide(sides_[i]); });
    for (const uint32_t completion : completions_) on::connections::DestroyCallContext(completion);
    for (const uint32_t block : blocks_)
      on::core_runtime::FrameworkRelease(block, on::core_runtime::AllocationCategory::kObject);
    if (multi_) {
      on::serialisation::SetCurrentInstance(0);
      on::serialisation::LeaveMultiInstanceMode();
    }
    if (network_) {
      vdk::net::NetDll_XNetCleanup(1);
      vdk::net::NetDll_WSACleanup(1);
    }
    vdk::net::SetNetworkOptions(std::nullopt);
    on::foundation::ResetFrameworkState();
  }
  LoopbackPairBench(const LoopbackPairBench&) = delete;
  LoopbackPairBench& operator=(const LoopbackPairBench&) = delete;

  // Why the benchmark cannot run (nullptr: it can).
  const char* SkipReason() const { return reason_; }

  // `step` run with `side`'s instance current; instance 0 is current again afterwards.
  template <typename Step>
  void In(uint32_t side, Step&& step) {
    tavo::online::serialisation::SetCurrentInstance(side);
    step();
    tavo::online::serialisation::SetCurrentInstance(0);
  }

  const Side& side(uint32_t index) const { return sides_[index]; }
  // The client side's end of the connection and the serving side's accepted end.
  uint32_t client_connection() const { return client_connection_; }
  uint32_t server_connection() const { return server_connection_; }

  // One round of both managers, each pumped in its own instance.
  void PumpBoth() {
    for (uint32_t i = 0; i < 2; ++i)
      In(i, [&] { tavo::online::connection_manager::PumpTransportOnce(sides_[i].manager); });
  }
  // Blocks until a socket of `side`'s manager has something, at most `ms` milliseconds.
  void WaitOn(uint32_t side, uint32_t ms) {
    tavo::online::core_runtime::WaitForSocketOperations(sides_[side].manager + kManagerWaitSet,
                                                        ms);
  }

  // A framework block (category 3, zeroed) of the current instance given back at the end.
  uint32_t Allocate(uint32_t size) {
    namespace rt = tavo::online::core_runtime;
    const uint32_t block = rt::FrameworkAllocate(size, rt::AllocationCategory::kObject);
    if (block == 0) return 0;
    for (uint32_t i = 0; i < size; i += 4) Put(block + i, 0);
    blocks_.push_back(block);
    return block;
  }

 private:
  // Pumps both managers until `done` holds, waiting on their sockets between rounds; false when
  // 20 s pass first.
  template <typename Done>
  bool Drive(Done&& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      PumpBoth();
      if (done()) return true;
      for (uint32_t i = 0; i < 2; ++i) WaitOn(i, 2);
    }
    return done();
  }

  bool Connect() {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    uint32_t connection = 0;
    In(kClient, [&] {
      const Side& client = sides_[kClient];
      connection = cm::OpenConnection(client.stream, AddressOf(sides_[kServer].port), client.port);
      if (connection == 0) return;
      on::call_handlers::AttachConnectionCallUser(connection, client.host);
      const uint32_t completion = Allocate(sizeof(on::connections::CallContextRecord));
      on::connections::ConstructCallContext(completion);
      completions_.push_back(completion);
      cm::ConnectTransportConnection(Allocate(12), connection, 0, 0, completion, 0, 5000);
    });
    if (connection == 0) return false;
    const uint32_t stream = sides_[kServer].stream;
    uint32_t accepted = 0;
    const bool established = Drive([&] {
      uint32_t count = 0;
      In(kServer, [&] { count = cm::CountStreamConnections(stream); });
      accepted = count != 0 ? Get(Get(stream + kStreamTable)) : 0;
      return Get(connection + kConnectionState) == kEstablished && accepted != 0 &&
             Get(accepted + kConnectionState) == kEstablished &&
             on::call_handlers::ConnectionCallUserOf(accepted) != 0;
    });
    if (!established) return false;
    client_connection_ = connection;
    server_connection_ = accepted;
    return true;
  }

  void OpenSide(Side& side) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    namespace rt = on::core_runtime;
    side.root = cm::AcquireFrameworkRoot();
    if (side.root == 0) return;
    side.registry = on::remote_calls::AcquireProtocolRegistry();
    if (side.registry == 0) return;
    side.host = rt::FrameworkAllocate(sizeof(on::client_proxies::FrameworkProtocolHostRecord),
                                      rt::AllocationCategory::kObject);
    on::client_proxies::ConstructFrameworkProtocolHost(side.host, 0);
    side.manager = rt::FrameworkAllocate(kManagerSize, rt::AllocationCategory::kObject);
    if (side.manager == 0) return;
    cm::ConstructConnectionManager(side.manager);
    const uint32_t port = Allocate(4);
    if (!cm::AcquireTransportPort(side.manager, 0, port, 0, side.manager)) return;
    side.stream = rt::FrameworkAllocate(kStreamSize, rt::AllocationCategory::kObject);
    cm::ConstructTransportStream(side.stream, side.manager, 2, 0, 0);
    if (!cm::BindStreamPort(side.stream, kStreamPort, 0)) return;
    side.port = vdk::guest::At<vdk::be_u16>(port);
  }

  void CloseSide(Side& side) {
    namespace on = tavo::online;
    namespace cm = on::connection_manager;
    namespace rt = on::core_runtime;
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
    if (&side == &sides_[kClient]) {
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

  // The address of stream 2 of the manager on loopback port `port`.
  uint32_t AddressOf(uint16_t port) {
    namespace on = tavo::online;
    namespace rt = on::core_runtime;
    const std::string text =
        "udp://address=127.0.0.1;port=" + std::to_string(port) + ";stream=" +
        std::to_string(kStreamPort);
    const uint32_t at = Allocate(static_cast<uint32_t>(text.size() + 4));
    for (size_t i = 0; i <= text.size(); ++i)
      vdk::guest::At<char>(at + static_cast<uint32_t>(i)) = i < text.size() ? text[i] : '\0';
    const uint32_t address = rt::FrameworkAllocate(0x80, rt::AllocationCategory::kObject);
    on::connection_manager::ConstructEndpointAddressFromText(address, at);
    addresses_.push_back(address);
    return address;
  }

  IdleHostThread second_;
  std::optional<GuestBenchEnvironment> env_;
  const char* reason_ = nullptr;
  bool network_ = false;
  bool multi_ = false;
  std::array<Side, 2> sides_{};
  uint32_t client_connection_ = 0;
  uint32_t server_connection_ = 0;
  std::vector<uint32_t> completions_;
  std::vector<uint32_t> addresses_;
  std::vector<uint32_t> blocks_;
};

}  // namespace tavo::bench
