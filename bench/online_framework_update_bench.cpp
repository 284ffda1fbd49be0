// The connection manager's update pass, ratio in one run: 200 queued Data packets (32-byte
// payloads, ten for each of twenty destinations, so twenty groups of one datagram each) built
// into datagrams by one FrameworkUpdate and handed to the address translator, which takes each,
// against the same grouping on host lists (the pending and work lists swapped, each group's
// packets encoded into one byte vector within the same payload limit and handed to a sink).
// - FrameworkUpdateVsHostLists: one pass is one update of 200 packets on each side; the packets
//   are queued again between passes, untimed. The datagrams each side built are counted and
//   compared.
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "guest_pair_bench.h"
#include "online/collections/container_lists.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/traffic/manager_transport_methods.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/network_host/network_host.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
using vdk::guest::At;

constexpr uint32_t kPackets = 200;
constexpr uint32_t kDestinations = 20;
constexpr uint32_t kPayloadBytes = 32;
constexpr uint32_t kBudget = 969;
constexpr uint16_t kKey = 3074;

// The translator that takes every datagram (the bench's own method, at the end of the run).
constexpr uint32_t kTakeAllAddress = cm::kManagerPacketMethods.Address(63);
inline constexpr vdk::guest::Entry<kTakeAllAddress, uint32_t(uint32_t, uint32_t)> kTakeAllEntry;
uint64_t g_taken = 0;  // datagrams the translator took
uint32_t TakeAll(uint32_t, uint32_t) {
  ++g_taken;
  return 1;
}
VDK_GUEST_FUNCTION(kTakeAllEntry, TakeAll);
constexpr std::array<uint32_t, 2> kTranslatorSlots{0, kTakeAllAddress};
constinit const tavo::online::foundation::FrameworkClass kTranslatorClass{"BenchTranslator",
                                                                          kTranslatorSlots};

// --- The host side -----------------------------------------------------------------------------

struct HostPacket {
  uint8_t source = 0x23, destination = 0x25, type_flags = 0x42, session = 0;
  uint32_t signature = 0, address = 0;
  uint16_t sequence = 0, port = 0, key = kKey;
  uint8_t fragment = 0;
  std::vector<uint8_t> payload;
};
using HostGroup = std::vector<const HostPacket*>;

void HostQueue(std::list<HostGroup>& pending, const HostPacket& packet) {
  for (HostGroup& group : pending) {
    const HostPacket& first = *group.front();
    if (first.address == packet.address && first.port == packet.port && first.key == packet.key) {
      group.push_back(&packet);
      return;
    }
  }
  pending.push_back({&packet});
}

void HostEncode(const HostPacket& p, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  const uint8_t header[] = {p.source,
                            p.destination,
                            p.type_flags,
                            p.session,
                            static_cast<uint8_t>(p.signature),
                            static_cast<uint8_t>(p.signature >> 8),
                            static_cast<uint8_t>(p.signature >> 16),
                            static_cast<uint8_t>(p.signature >> 24),
                            static_cast<uint8_t>(p.sequence),
                            static_cast<uint8_t>(p.sequence >> 8),
                            p.fragment,
                            static_cast<uint8_t>(p.payload.size()),
                            static_cast<uint8_t>(p.payload.size() >> 8)};
  out.insert(out.end(), header, header + sizeof(header));
  out.insert(out.end(), p.payload.begin(), p.payload.end());
  uint8_t check = 0;
  for (size_t i = start; i < out.size(); ++i)
    check = static_cast<uint8_t>(check + out[i]);
  out.push_back(check);
}

// One pass: the lists swapped, every group packed into datagrams within the budget.
uint64_t g_host_datagrams = 0;  // datagrams the host side built

uint64_t HostUpdate(std::list<HostGroup>& pending, std::list<HostGroup>& work) {
  std::swap(pending, work);
  uint64_t sent = 0;
  std::vector<uint8_t> datagram;
  for (HostGroup& group : work) {
    size_t next = 0;
    while (next < group.size()) {
      datagram.clear();
      while (next < group.size() && datagram.size() + 14 + group[next]->payload.size() <= kBudget) {
        HostEncode(*group[next++], datagram);
      }
      benchmark::DoNotOptimize(datagram.data());
      sent += datagram.size();
      ++g_host_datagrams;
    }
  }
  work.clear();
  return sent;
}

// --- The guest side ----------------------------------------------------------------------------

uint32_t Block(uint32_t size) {
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
  for (uint32_t i = 0; i < size; ++i)
    At<uint8_t>(block + i) = 0;
  return block;
}

void FrameworkUpdateVsHostLists(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  const uint32_t settings = tavo::online::serialisation::GetPacketKindSettings(2);
  if (settings == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  At<uint8_t>(settings + 24) = 1;  // stream type 2 packs its packets
  // The manager: its host part, both lists, one PortSocket under kKey, the translator.
  const uint32_t manager = Block(sizeof(cm::ConnectionManager));
  cn::ConstructNetworkHost(manager);
  auto& record = At<cm::ConnectionManager>(manager);
  tavo::online::collections::ContainerListInit(manager + offsetof(cm::ConnectionManager, pending));
  tavo::online::collections::ContainerListInit(manager + offsetof(cm::ConnectionManager, work));
  tavo::online::containers::ContainerVectorReserve(
      manager + offsetof(cm::ConnectionManager, socket_table), 2, 8);
  const uint32_t socket = Block(sizeof(cm::PortSocket));
  At<cm::PortSocket>(socket).manager = manager;
  const uint32_t entry = Block(8);
  At<vdk::be_u16>(entry) = kKey;
  At<vdk::be_u32>(entry + 4) = socket;
  tavo::online::collections::ShortIdTableInsertUnique(
      manager + offsetof(cm::ConnectionManager, socket_table), entry);
  record.default_max_payload = kBudget;
  const uint32_t translator = Block(8);
  At<vdk::be_u32>(translator) = kTranslatorClass.Table();
  record.address_translator = translator;

  std::vector<HostPacket> host(kPackets);
  std::vector<uint32_t> guest(kPackets);
  for (uint32_t i = 0; i < kPackets; ++i) {
    HostPacket& h = host[i];
    h.address = 0x0A000001 + i % kDestinations;
    h.port = static_cast<uint16_t>(1000 + i % kDestinations);
    h.sequence = static_cast<uint16_t>(i);
    for (uint32_t b = 0; b < kPayloadBytes; ++b)
      h.payload.push_back(static_cast<uint8_t>(i + b));
    const uint32_t payload = tavo::online::shared_objects::PooledBufferObjectAlloc();
    tavo::online::shared_objects::PooledBufferCreate(payload, kPayloadBytes);
    const uint32_t staging = Block(kPayloadBytes);
    for (uint32_t b = 0; b < kPayloadBytes; ++b)
      At<uint8_t>(staging + b) = h.payload[b];
    tavo::online::shared_objects::PooledBufferWrite(
        payload, staging, kPayloadBytes, tavo::online::shared_objects::kPooledBufferAppend);
    const uint32_t packet = Block(sizeof(cn::TransportPacketRecord));
    tavo::online::core_runtime::NetPacketInit(packet, 0, 2, 0, payload);
    auto& plain = At<cn::TransportPacketRecord>(packet).plain;
    plain.sequence = h.sequence;
    plain.address.address.port = h.port;
    plain.address.address.address = h.address;
    guest[i] = packet;
  }
  std::list<HostGroup> host_pending, host_work;
  const auto queue_host = [&] {
    for (const HostPacket& p : host)
      HostQueue(host_pending, p);
  };
  const auto queue_guest = [&] {
    for (const uint32_t p : guest)
      cm::SendTransportPacket(manager, kKey, 2, 3, 5, p, 1);
  };
  queue_host();
  queue_guest();
  uint64_t host_bytes = 0;
  g_taken = 0;
  g_host_datagrams = 0;
  // Both sides send as many updates: the datagrams built and taken are as many.
  tavo::bench::TimeComparedPair(
      state, 1, [&] { host_bytes += HostUpdate(host_pending, host_work); },
      [&] { cm::FrameworkUpdate(manager); },
      [&] { return g_taken != 0 && g_taken == g_host_datagrams; }, "host_lists_ns",
      "framework_update_ns", queue_host, queue_guest);
  benchmark::DoNotOptimize(host_bytes);
  tavo::online::foundation::ResetFrameworkState();
}
BENCHMARK(FrameworkUpdateVsHostLists)->Iterations(2000);

}  // namespace
