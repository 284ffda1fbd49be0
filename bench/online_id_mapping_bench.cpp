// Mapping 1,000 ids through the id-mapping service by local delivery, ratio in one run: the
// proxy's call wrapper writes the list of 1,000 long ids, the framework's protocol host serves it
// on the serving endpoint of the same process (its handler reads the list, the service looks each
// id up in its table, an ordered map, and fills the result map, which the handler writes), and
// the proxy's reply reader reads the reply into the caller's map before the call ends Succeeded;
// against the same algorithm on native-endian host data (a std::list of the ids, byte vectors for
// the request and the reply with the same framing, the handler found in a map by protocol id, the
// pending call in a hash map under a mutex, the ids decoded into a std::list, looked up in a
// std::map and the results inserted into std::maps, with a second host thread alive so that the
// mutex pays for its atomic operations).
// - IdMappingVsHostMaps: one call of 1,000 ids per pass on each side (figures per id).
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "online_root_bench.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr uint32_t kIds = 1000;
uint64_t LongId(uint32_t i) { return 0x0110000100000000 + uint64_t{i} * 0x9E3779B97F4A7C15 % 0xFFFFFFFFFF; }
uint32_t ShortId(uint32_t i) { return 70000 + 3 * i; }

// The service's method 1: each id looked up in the server's table (a guest map).
uint32_t g_server_table = 0;
inline constexpr vdk::guest::Entry<pt::kIdMappingMethods.Address(63),
                                   pt::IdMappingOperationSignature>
    kBenchMapEntry;
void BenchMap(uint32_t, uint32_t ids, uint32_t result) {
  pt::ForEachInUInt64List(ids, [result](uint64_t id) {
    uint32_t word = 0;
    if (pt::FindInUInt64ToUInt32Map(g_server_table, id, word))
      pt::InsertIntoUInt64ToUInt32Map(result, id, word);
  });
}
VDK_GUEST_FUNCTION(kBenchMapEntry, BenchMap);

// --- The host side: the same algorithm on host data -----------------------------------------

using Bytes = std::vector<uint8_t>;
template <typename Value>
void PutLe(Bytes& bytes, Value value) {
  for (size_t b = 0; b < sizeof(Value); ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
template <typename Value>
Value GetLe(const uint8_t*& at) {
  Value value = 0;
  for (size_t b = 0; b < sizeof(Value); ++b) value |= static_cast<Value>(at[b]) << (8 * b);
  at += sizeof(Value);
  return value;
}

struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  std::map<uint64_t, uint32_t>* out = nullptr;
};
using HostHandler = void (*)(const uint8_t*& request, Bytes& reply,
                             const std::map<uint64_t, uint32_t>& table);
void HostServe(const uint8_t*& at, Bytes& reply, const std::map<uint64_t, uint32_t>& table) {
  if ((GetLe<uint32_t>(at) & 0xFFFF) != 1) return;
  std::list<uint64_t> ids;
  const uint32_t count = GetLe<uint32_t>(at);
  for (uint32_t i = 0; i < count; ++i) ids.push_back(GetLe<uint64_t>(at));
  std::map<uint64_t, uint32_t> result;
  for (const uint64_t id : ids) {
    const auto found = table.find(id);
    if (found != table.end()) result.emplace(id, found->second);
  }
  PutLe<uint32_t>(reply, 0x8001);
  PutLe<uint32_t>(reply, static_cast<uint32_t>(result.size()));
  for (const auto& [id, word] : result) {
    PutLe<uint64_t>(reply, id);
    PutLe<uint32_t>(reply, word);
  }
}

struct HostSide {
  std::mutex lock;
  std::unordered_map<uint32_t, HostCall*> pending;
  std::map<uint16_t, HostHandler> serving{{pt::kIdMappingProtocolId, &HostServe}};
  std::map<uint64_t, uint32_t> table;
  uint32_t next_id = 1;
  // A fresh buffer of the pooled storage size for each message, as the guest side takes one for
  // the request, the served body and the reply.
  static constexpr size_t kMessageStorage = 1024;
  Bytes request;
  Bytes reply;

  static Bytes FreshMessage() {
    Bytes bytes;
    bytes.reserve(kMessageStorage);
    return bytes;
  }

  void Call(HostCall& call, const std::list<uint64_t>& ids, std::map<uint64_t, uint32_t>* out) {
    const std::lock_guard<std::mutex> hold(lock);
    request = FreshMessage();
    PutLe<uint32_t>(request, 0);
    request.push_back(0x80 | pt::kIdMappingProtocolId);
    call.state = 1;
    call.id = next_id++;
    pending.emplace(call.id, &call);
    PutLe<uint32_t>(request, call.id);
    PutLe<uint32_t>(request, 1);
    PutLe<uint32_t>(request, static_cast<uint32_t>(ids.size()));
    for (const uint64_t id : ids) PutLe<uint64_t>(request, id);
    call.out = out;
    const uint32_t length = static_cast<uint32_t>(request.size() - 4);
    std::memcpy(request.data(), &length, 4);
    Deliver();
  }
  void Deliver() {
    const uint8_t* at = request.data() + 4;
    const auto handler = serving.find(*at++ & 0x7F);
    if (handler == serving.end()) return;
    const uint32_t id = GetLe<uint32_t>(at);
    Bytes body = FreshMessage();
    handler->second(at, body, table);
    reply = FreshMessage();
    PutLe<uint32_t>(reply, 0);
    reply.push_back(pt::kIdMappingProtocolId);
    reply.push_back(1);
    PutLe<uint32_t>(reply, id);
    reply.insert(reply.end(), body.begin(), body.end());
    Answer();
  }
  void Answer() {
    const uint8_t* at = reply.data() + 5;
    if (*at++ != 1) return;
    const auto found = pending.find(GetLe<uint32_t>(at));
    if (found == pending.end()) return;
    HostCall* call = found->second;
    if ((GetLe<uint32_t>(at) & 0xFFFF) != 0x8001) return;
    call->out->clear();
    const uint32_t count = GetLe<uint32_t>(at);
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t key = GetLe<uint64_t>(at);
      call->out->emplace(key, GetLe<uint32_t>(at));
    }
    pending.erase(found);
    call->state = 2;
  }
};

void IdMappingVsHostMaps(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const auto allocate = tavo::bench::OnlineRootBench::Allocate;
  // The host, the serving endpoint with the bench's service and the proxy bound to local
  // delivery.
  const uint32_t host = tavo::bench::OnlineRootBench::NewProtocolHost();
  const uint32_t serving = allocate(sizeof(cp::PeerProtocolClientRecord));
  pt::ConstructIdMappingService(serving);
  const uint32_t serving_table = allocate(4 * pt::kIdMappingServiceSlotCount);
  for (uint32_t slot = 0; slot < pt::kIdMappingServiceSlotCount; ++slot)
    Put(serving_table + 4 * slot, Get(Get(serving) + 4 * slot));
  Put(serving_table + 4 * cp::EndpointMethodSlot(pt::kMapLongIdsToShortIdsMethod),
      kBenchMapEntry.kAddress);
  Put(serving, serving_table);
  cp::AddHostEndpoint(host, serving);
  const uint32_t proxy = allocate(sizeof(cp::ServiceProtocolClientRecord));
  pt::ConstructIdMappingProxy(proxy, 0);
  cp::SetProtocolId(proxy, pt::kIdMappingProtocolId);
  cp::SetHost(proxy, host);
  cp::SetExplicitTarget(proxy, 0, 0);

  // The server's table, the caller's ids and result map.
  g_server_table = allocate(8);
  pt::ConstructUInt64ToUInt32Map(g_server_table);
  const uint32_t ids = allocate(8);
  pt::ConstructUInt64List(ids);
  const uint32_t result = allocate(8);
  pt::ConstructUInt64ToUInt32Map(result);
  HostSide host_side;
  std::list<uint64_t> host_ids;
  for (uint32_t i = 0; i < kIds; ++i) {
    pt::InsertIntoUInt64ToUInt32Map(g_server_table, LongId(i), ShortId(i));
    pt::AppendToUInt64List(ids, LongId(i));
    host_side.table.emplace(LongId(i), ShortId(i));
    host_ids.push_back(LongId(i));
  }
  const uint32_t call = allocate(96);
  cp::ConstructClientCall(call, 0);
  uint64_t guest_sum = 0;
  HostCall host_call;
  std::map<uint64_t, uint32_t> host_result;
  uint64_t host_sum = 0;

  tavo::bench::TimePair(
      state, kIds,
      [&] {
        host_side.Call(host_call, host_ids, &host_result);
        for (const auto& [id, word] : host_result) host_sum += id ^ word;
      },
      [&] {
        pt::CallMapLongIdsToShortIds(proxy, call, ids, result);
        pt::ForEachInUInt64ToUInt32Map(result,
                                       [&](uint64_t id, uint32_t word) { guest_sum += id ^ word; });
      },
      "host_maps_ns", "local_call_ns");
  if (Get(call + 12) != 2 || guest_sum != host_sum || host_result.size() != kIds) {
    state.SkipWithError("the guest and host calls gave different results");
  }
  cp::DeleteClientCall(call, 0);
  pt::DestroyUInt64ToUInt32Map(result);
  pt::DestroyUInt64List(ids);
  pt::DestroyUInt64ToUInt32Map(g_server_table);
  cp::DestroyServiceProtocolClient(proxy);
  cp::DestroyFrameworkProtocolHost(host);
  Put(serving, pt::IdMappingServiceTable());
  cp::DestroyServingPeerEndpoint(serving);
}
BENCHMARK(IdMappingVsHostMaps)->Iterations(20);

}  // namespace
