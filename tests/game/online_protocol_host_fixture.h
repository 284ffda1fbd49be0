// OnlineProtocolHostTest: OnlineBegunCallsTest with a caller-record registry as the root's
// auxiliary object, a framework protocol host, and helpers that make test endpoints (peer-shaped
// endpoints whose class is a copy of the peer client's with the kind, connection-lost, clone,
// dispatch and reply-reader slots taken by doubles of the test run) and transport connections
// (zeroed records with a class whose send slot records what is sent). Offsets are literal.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <vdk/guest/guest.h>

#include "game/online_begun_calls.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/thread_scopes.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/online_methods.h"

class OnlineProtocolHostTest : public OnlineBegunCallsTest {
 protected:
  // Literal offsets: the endpoint (ProtocolClient, then the peer's three owned words).
  static constexpr uint32_t kEpProtocolId = 24;
  static constexpr uint32_t kEpHost = 32;
  static constexpr uint32_t kEpFlags = 36;
  static constexpr uint32_t kEpReplyConnection = 40;
  static constexpr uint32_t kEpExplicit = 44;
  static constexpr uint32_t kEpTag1 = 48;
  static constexpr uint32_t kEpTag2 = 52;
  static constexpr uint32_t kEpMeters = 56;
  static constexpr uint32_t kEndpointSize = 68;
  // The host: the connection being routed, the reply delegate, the guard's mode.
  static constexpr uint32_t kHostCurrentConnection = 52;
  static constexpr uint32_t kHostDelegate = 56;
  static constexpr uint32_t kHostGuardMode = 60 + 12;
  static constexpr uint32_t kHostSize = 88;
  // The transport connection: its registration words, and its size.
  static constexpr uint32_t kConnPeer = 8;
  static constexpr uint32_t kConnRegistration1 = 92;
  static constexpr uint32_t kConnRegistration2 = 96;
  static constexpr uint32_t kConnectionSize = 512;
  // The incoming-call record: generation, deferred reply, outcome.
  static constexpr uint32_t kRecordGeneration = 4;
  static constexpr uint32_t kRecordDeferred = 8;
  static constexpr uint32_t kRecordOutcome = 20;
  static constexpr uint32_t kRecordSize = 32;
  // The connection's send slot.
  static constexpr uint32_t kConnectionSendSlot = 23;

  // Test doubles: the second half of the host run (subsystem 52, transport group).
  static constexpr vdk::own::Block kTestRun =
      tavo::online::MethodRun(52, tavo::online::MethodGroup::kTransport);
  static constexpr uint32_t TestDouble(uint32_t n) { return kTestRun.Address(48 + n); }
  enum : uint32_t {
    kKindOneDouble = 0,
    kKindZeroDouble,
    kConnectionLostDouble,
    kCloneDouble,
    kDispatchDouble,
    kReplyReaderDouble,
    kSendDouble,
  };
  // Planted method tables, 0x100 bytes apart.
  static constexpr uint32_t kTables = 0x82900000;
  static constexpr uint32_t kEndpointSlots = 23;

  struct Told {
    uint32_t endpoint, connection, argument, scope_first, scope_second, scope_fourth;
  };
  struct Sent {
    uint32_t connection;
    std::vector<uint8_t> bytes;
    uint32_t options;
  };

  void SetUp() override {
    namespace on = tavo::online;
    OnlineBegunCallsTest::SetUp();
    scopes_ = Allocate(32);
    on::connection_manager::CreateDefaultThreadScopeRegistry(scopes_);
    PlantU32(kRoot + 36, scopes_);
    RegisterDouble<uint32_t(uint32_t)>(TestDouble(kKindOneDouble), [](uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t)>(TestDouble(kKindZeroDouble), [](uint32_t) { return 0u; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        TestDouble(kConnectionLostDouble), [this](uint32_t e, uint32_t c, uint32_t a) {
          told_.push_back({e, c, a, on::connection_manager::CurrentScopeFirst(scopes_),
                           on::connection_manager::CurrentScopeSecond(scopes_),
                           on::connection_manager::CurrentScopeFourth(scopes_)});
          EXPECT_TRUE(on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
        });
    RegisterDouble<uint32_t(uint32_t)>(TestDouble(kCloneDouble), [this](uint32_t source) {
      const uint32_t copy = NewEndpoint(0, 0, 1);
      PlantU32(copy, ReadU32(source));  // the source's class
      cloned_.push_back(copy);
      return copy;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        TestDouble(kDispatchDouble),
        [this](uint32_t e, uint32_t request, uint32_t reply, uint32_t written, uint32_t c) {
          master_held_in_dispatch_.push_back(
              on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
          if (dispatch_) dispatch_(e, request, reply, written, c);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        TestDouble(kReplyReaderDouble), [this](uint32_t proxy, uint32_t reply, uint32_t call) {
          if (read_reply_) read_reply_(proxy, reply, call);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        TestDouble(kSendDouble), [this](uint32_t out, uint32_t c, uint32_t buffer, uint32_t o) {
          sent_.push_back({c, ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)), o});
          PlantU32(out, 0x00010001);
          PlantU32(out + 4, 0);
          PlantU32(out + 8, 27);
        });
    host_ = NewHost(0);
  }

  void TearDown() override {
    namespace on = tavo::online;
    for (const uint32_t host : hosts_) on::client_proxies::DestroyFrameworkProtocolHost(host);
    for (const uint32_t endpoint : endpoints_) on::client_proxies::DestroyPeerProtocolClient(endpoint);
    for (const uint32_t connection : connections_)
      on::connection_manager::DestroyEndpointAddress(connection + kConnPeer);
    on::connection_manager::DestroyThreadScopeRegistry(scopes_);
    PlantU32(kRoot + 36, 0);
    OnlineBegunCallsTest::TearDown();
  }

  static uint32_t Allocate(uint32_t size) {
    namespace on = tavo::online;
    return on::core_runtime::FrameworkAllocate(size, on::core_runtime::AllocationCategory::kObject);
  }

  uint32_t NewHost(uint32_t delegate) {
    const uint32_t host = Allocate(kHostSize);
    tavo::online::client_proxies::ConstructFrameworkProtocolHost(host, delegate);
    hosts_.push_back(host);
    return host;
  }

  // A peer-shaped endpoint of `id` whose kind is 1 or 0, with a class of its own.
  uint32_t NewEndpoint(uint16_t id, uint32_t kind, uint32_t flags) {
    namespace cp = tavo::online::client_proxies;
    const uint32_t endpoint = Allocate(kEndpointSize);
    cp::ConstructPeerProtocolClient(endpoint, flags);
    PlantU16(endpoint + kEpProtocolId, id);
    const uint32_t table = kTables + 0x100 * next_table_++;
    PlantTableCopy(table, cp::PeerProtocolClientTable(), kEndpointSlots);
    PlantU32(table + 4 * 18, TestDouble(kind == 1 ? kKindOneDouble : kKindZeroDouble));
    PlantU32(table + 4 * 20, TestDouble(kConnectionLostDouble));
    PlantU32(table + 4 * 21, TestDouble(kCloneDouble));
    PlantU32(table + 4 * 22, TestDouble(kDispatchDouble));
    PlantU32(endpoint, table);
    endpoints_.push_back(endpoint);
    return endpoint;
  }
  // A proxy: an endpoint whose slot 22 is the reply reader.
  uint32_t NewProxy(uint16_t id) {
    const uint32_t proxy = NewEndpoint(id, 0, 1);
    PlantU32(ReadU32(proxy) + 4 * 22, TestDouble(kReplyReaderDouble));
    return proxy;
  }

  // A transport connection with its two registration words and a send slot that records.
  uint32_t NewConnection(uint32_t registration1, uint32_t registration2, uint32_t ipv4 = 0) {
    namespace on = tavo::online;
    const uint32_t connection = Allocate(kConnectionSize);
    for (uint32_t i = 0; i < kConnectionSize; i += 4) PlantU32(connection + i, 0);
    const uint32_t table = kTables + 0x100 * next_table_++;
    for (uint32_t slot = 0; slot < 40; ++slot) PlantU32(table + 4 * slot, 0);
    PlantU32(table + 4 * kConnectionSendSlot, TestDouble(kSendDouble));
    PlantU32(connection, table);
    PlantU32(connection + kConnRegistration1, registration1);
    PlantU32(connection + kConnRegistration2, registration2);
    on::connection_manager::ConstructEndpointAddress(connection + kConnPeer);
    const uint32_t block = on::connection_manager::GetAddressSocketBlock(connection + kConnPeer);
    if (block != 0) PlantU32(block + 4, ipv4);
    connections_.push_back(connection);
    return connection;
  }

  uint32_t scopes_ = 0;
  uint32_t host_ = 0;
  uint32_t next_table_ = 0;
  std::vector<uint32_t> hosts_;
  std::vector<uint32_t> endpoints_;
  std::vector<uint32_t> connections_;
  std::vector<uint32_t> cloned_;
  std::vector<Told> told_;
  std::vector<Sent> sent_;
  std::vector<bool> master_held_in_dispatch_;
  std::function<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> dispatch_;
  std::function<void(uint32_t, uint32_t, uint32_t)> read_reply_;
};
