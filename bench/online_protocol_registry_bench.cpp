// Protocol lookups by id, ratio in one run: the serving map's FindProtocol and the protocol
// table's FindProtocolOfKind, each under the master lock of the live root, over a registry holding
// 64 serving objects and 64 table objects (service-call clients' companions); against the same
// lookups in host std::maps of 16-bit ids under a std::mutex (with a second host thread alive so
// that the mutex pays for its atomic operations).
// - ProtocolLookupsVsHostMaps: 4,096 lookups per pass on each side (half of them of absent ids).
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online_root_bench.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/singleton_access.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

constexpr uint32_t kObjects = 64;
constexpr uint32_t kLookups = 4096;
// Ids 100, 103, 106, ... are entered; a lookup asks ids 100 + (i mod 384), a third of them present.
constexpr uint32_t IdOf(uint32_t n) {
  return 100 + 3 * n;
}
constexpr uint32_t AskedId(uint32_t i) {
  return 100 + i % (3 * kObjects * 2);
}

struct HostMaps {
  std::mutex lock;
  std::map<uint16_t, uint32_t> serving;
  std::map<uint16_t, uint32_t> table;
  uint32_t Find(uint32_t id) {
    const std::lock_guard<std::mutex> hold(lock);
    if (id > 0xFFFF) return 0;
    const auto found = serving.find(static_cast<uint16_t>(id));
    return found == serving.end() ? 0 : found->second;
  }
  uint32_t FindInTable(uint32_t id) {
    const std::lock_guard<std::mutex> hold(lock);
    if (id > 0xFFFF) return 0;
    const auto found = table.find(static_cast<uint16_t>(id));
    return found == table.end() ? 0 : found->second;
  }
};

void ProtocolLookupsVsHostMaps(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const uint32_t registry = rc::AcquireProtocolRegistry();
  if (registry == 0) return state.SkipWithError("no protocol registry");
  const uint32_t table = rc::GetProtocolTable();
  HostMaps host;
  std::vector<uint32_t> clients;
  for (uint32_t n = 0; n < kObjects; ++n) {
    // A serving object of its own id (the map does not own it: any address serves).
    const uint32_t serving = tavo::bench::OnlineRootBench::Allocate(4);
    rc::RegisterServerProtocol(registry, IdOf(n), serving);
    host.serving.emplace(static_cast<uint16_t>(IdOf(n)), serving);
    // A service-call client whose companion the table takes under the same id.
    const uint32_t client = tavo::bench::OnlineRootBench::Allocate(60);
    rc::ConstructServiceCallClient(client, IdOf(n));
    clients.push_back(client);
    host.table.emplace(static_cast<uint16_t>(IdOf(n)), rc::FindProtocolOfKind(table, IdOf(n), 0));
  }
  uint64_t host_sum = 0, guest_sum = 0;
  tavo::bench::TimePair(
      state, 2.0 * kLookups,
      [&] {
        for (uint32_t i = 0; i < kLookups; ++i)
          host_sum += host.Find(AskedId(i)) + host.FindInTable(AskedId(i));
      },
      [&] {
        for (uint32_t i = 0; i < kLookups; ++i)
          guest_sum += rc::FindProtocol(registry, AskedId(i)) +
                       rc::FindProtocolOfKind(table, AskedId(i), 0);
      },
      "host_maps_ns", "registry_ns");
  if (host_sum != guest_sum) state.SkipWithError("the guest and host lookups gave different results");
  for (const uint32_t client : clients) rc::DeleteServiceCallClient(client, 1);
  on::foundation::RefCountedReleaseCall(registry);
}
BENCHMARK(ProtocolLookupsVsHostMaps)->Iterations(20);

}  // namespace
