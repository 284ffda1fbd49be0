// The protocol registry and its protocol table driven by a script of operations the input gives,
// against a model: each 4-byte step is {operation, id (3 bytes, little-endian: ids above 0xFFFF
// are out of range)}; the operation's low 3 bits choose register in the table, register in the
// serving map, find, remove from the table, remove from the serving map, add or remove a server
// object value, or a removal through an unregistered object; its high bits the kind (0, 1, 2) or
// the serving object (a registration in the table with high bits 24 or more registers the object
// the table holds under the id again, when there is one). Checked after each step: registration
// answers 1 (the table) or whether the id was free (the serving map); an object registered again
// is kept; a newcomer of a taken id is deleted at once; every lookup answers
// the model. At the end of a run the registry is released: every object the table still holds is
// deleted exactly once, none twice, no serving object is deleted, and every block goes back.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/remote_calls_object_methods.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace core = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
using vdk::guest::At;

constexpr size_t kStep = 4;
constexpr uint32_t kMaxSteps = 256;
constexpr uint32_t kServingObjects = 4;

// The doubles of this program: the test entries of the registry objects' run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kRegistryObjectMethods.Address(rc::kFirstRegistryObjectTestEntry + n);
}
inline constexpr vdk::guest::Entry<Double(0), uint32_t(uint32_t, uint32_t)> kDeleteEntry;
inline constexpr vdk::guest::Entry<Double(1), uint32_t(uint32_t)> kKindEntry;

std::vector<uint32_t>* g_deleted = nullptr;
std::map<uint32_t, uint32_t>* g_kinds = nullptr;

uint32_t DeleteObject(uint32_t object, uint32_t flags) {
  if (g_deleted != nullptr) g_deleted->push_back(object);
  return cp::DeletePeerProtocolClient(object, flags);
}
uint32_t KindOf(uint32_t object) {
  const auto found = g_kinds->find(object);
  return found == g_kinds->end() ? 0 : found->second;
}
VDK_GUEST_FUNCTION(kDeleteEntry, DeleteObject);
VDK_GUEST_FUNCTION(kKindEntry, KindOf);

uint32_t Allocate(uint32_t size) {
  const uint32_t block = core::FrameworkAllocate(size, core::AllocationCategory::kObject);
  FuzzCheck(block != 0, "a block");
  for (uint32_t i = 0; i < size; i += 4) At<vdk::be_u32>(block + i) = 0;
  return block;
}

class OnlineProtocolRegistryWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineProtocolRegistryWorld() {
    g_deleted = &deleted_;
    g_kinds = &kinds_;
    tavo::fuzz::PlantFrameworkRoot(&Allocate);
    // One class for every object of the run: the peer client's with the two doubles.
    object_table_ = Allocate(4 * (cp::kEndpointDispatchSlot + 1));
    const uint32_t base = cp::PeerProtocolClientTable();
    for (uint32_t slot = 0; slot <= cp::kEndpointDispatchSlot; ++slot)
      At<vdk::be_u32>(object_table_ + 4 * slot) = At<vdk::be_u32>(base + 4 * slot).get();
    At<vdk::be_u32>(object_table_) = kDeleteEntry.kAddress;
    At<vdk::be_u32>(object_table_ + 4 * cp::kEndpointKindSlot) = kKindEntry.kAddress;
    for (uint32_t i = 0; i < kServingObjects; ++i) serving_objects_.push_back(NewObject(0, 0));
    static constexpr uint8_t kWarmUp[] = {0, 5, 0, 0, 1, 5, 0, 0, 2, 5, 0, 0, 5, 9, 0, 0};
    WarmUp([&] { Run(kWarmUp, sizeof(kWarmUp)); });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, 0, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  uint32_t NewObject(uint32_t id, uint32_t kind) {
    const uint32_t object = Allocate(sizeof(cp::PeerProtocolClientRecord));
    cp::ConstructPeerProtocolClient(object, cp::kEndpointDefaultFlags);
    At<vdk::be_u16>(object + 24) = static_cast<uint16_t>(id);
    At<vdk::be_u32>(object) = object_table_;
    kinds_[object] = kind;
    return object;
  }
  static uint32_t MapIndex(uint32_t kind) { return kind == 1 ? 1 : 0; }

  void Script(const uint8_t* data, size_t size) {
    deleted_.clear();
    const uint32_t registry = rc::AcquireProtocolRegistry();
    FuzzCheck(registry != 0, "a registry");
    const uint32_t table = rc::GetProtocolTable();
    const uint32_t server = At<rc::ProtocolRegistryRecord>(registry).server_protocol;
    std::map<uint32_t, uint32_t> maps[2];  // id -> object, the table's first and second maps
    std::map<uint32_t, uint32_t> serving{{rc::kBuiltInServerProtocolId, server}};
    std::set<uint32_t> values;
    std::vector<uint32_t> loose;  // objects the table does not own (refused or removed)
    const uint32_t steps = static_cast<uint32_t>(size / kStep) < kMaxSteps
                               ? static_cast<uint32_t>(size / kStep)
                               : kMaxSteps;
    for (uint32_t s = 0; s < steps; ++s) {
      const uint8_t* p = data + kStep * s;
      const uint32_t op = p[0] & 7, high = p[0] >> 3;
      const uint32_t id = uint32_t{p[1]} | uint32_t{p[2]} << 8 | uint32_t{p[3]} << 16;
      const bool in_range = id <= 0xFFFF;
      const uint32_t kind = high % 3;
      const uint32_t serving_object = serving_objects_[high % kServingObjects];
      switch (op) {
        case 0: {  // register in the table (the id as the object holds it: 16 bits)
          auto& held = maps[MapIndex(kind)];
          if (const auto found = held.find(id & 0xFFFF); high >= 24 && found != held.end()) {
            // The object the table holds under the id, registered again: kept, nothing deleted.
            const size_t before = deleted_.size();
            FuzzCheck(rc::RegisterProtocol(table, found->second) == 1, "registration answers 1");
            FuzzCheck(deleted_.size() == before, "an object the table holds is not deleted");
            break;
          }
          const uint32_t object = NewObject(id & 0xFFFF, kind);
          const size_t before = deleted_.size();
          FuzzCheck(rc::RegisterProtocol(table, object) == 1, "registration answers 1");
          auto& map = maps[MapIndex(kind)];
          if (map.emplace(id & 0xFFFF, object).second) {
            FuzzCheck(deleted_.size() == before, "a first registration keeps its object");
          } else {
            FuzzCheck(deleted_.size() == before + 1 && deleted_.back() == object,
                      "a newcomer of a taken id is deleted at once");
            kinds_.erase(object);
          }
          break;
        }
        case 1: {  // register in the serving map
          const bool expected = in_range && serving.emplace(id, serving_object).second;
          FuzzCheck(rc::RegisterServerProtocol(registry, id, serving_object) == expected,
                    "a serving registration answers whether the id was free");
          break;
        }
        case 2: {  // find in every map
          for (uint32_t k : {0u, 1u, 2u}) {
            const auto& map = maps[MapIndex(k)];
            const auto found = in_range ? map.find(id) : map.end();
            FuzzCheck(rc::FindProtocolOfKind(table, id, k) ==
                          (found == map.end() ? 0u : found->second),
                      "a table lookup answers the model");
          }
          const auto found = in_range ? serving.find(id) : serving.end();
          FuzzCheck(rc::FindProtocol(registry, id) == (found == serving.end() ? 0u : found->second),
                    "a serving lookup answers the model");
          break;
        }
        case 3: {  // remove from the table through the object entered under the id
          auto& map = maps[MapIndex(kind)];
          const auto found = map.find(id & 0xFFFF);
          const uint32_t object = found != map.end() ? found->second : NewObject(id & 0xFFFF, kind);
          rc::UnregisterTableProtocol(table, object);
          if (found != map.end()) map.erase(found);
          loose.push_back(object);  // the table owns it no more
          FuzzCheck(rc::FindProtocolOfKind(table, id & 0xFFFF, kind) == 0, "the id removed");
          break;
        }
        case 7: {  // the same through another object of the id and kind, never registered
          auto& map = maps[MapIndex(kind)];
          const uint32_t other = NewObject(id & 0xFFFF, kind);
          loose.push_back(other);
          rc::UnregisterTableProtocol(table, other);
          if (const auto found = map.find(id & 0xFFFF); found != map.end()) {
            loose.push_back(found->second);  // whatever the entry named loses it
            map.erase(found);
          }
          FuzzCheck(rc::FindProtocolOfKind(table, id & 0xFFFF, kind) == 0, "the id removed");
          break;
        }
        case 4:  // remove from the serving map
          FuzzCheck(rc::UnregisterProtocolWithId(registry, id), "a serving removal answers true");
          if (in_range) serving.erase(id);
          break;
        case 5:  // add a server object value
          FuzzCheck(rc::RegistryAddServerObject(registry, id) == values.insert(id).second,
                    "an addition answers whether the value was new");
          break;
        case 6:  // remove a server object value
          FuzzCheck(rc::RegistryRemoveServerObject(registry, id) == (values.erase(id) == 1),
                    "a removal answers whether the value was there");
          break;
      }
    }
    // The registry goes: exactly the table's objects are deleted, each once.
    const size_t before = deleted_.size();
    std::vector<uint32_t> owned;
    for (const auto& map : maps)
      for (const auto& [i, object] : map) owned.push_back(object);
    on::foundation::RefCountedReleaseCall(registry);
    FuzzCheck(rc::GetProtocolRegistry() == 0, "the registry gone");
    std::multiset<uint32_t> gone(deleted_.begin() + static_cast<std::ptrdiff_t>(before),
                                 deleted_.end());
    FuzzCheck(gone == std::multiset<uint32_t>(owned.begin(), owned.end()),
              "the table's objects deleted once each, no other");
    for (uint32_t object : owned) kinds_.erase(object);
    std::set<uint32_t> freed;
    for (uint32_t object : loose) {
      if (!freed.insert(object).second) continue;
      kinds_.erase(object);
      cp::DeletePeerProtocolClient(object, 1);
    }
  }

  uint32_t object_table_ = 0;
  std::vector<uint32_t> serving_objects_;
  std::vector<uint32_t> deleted_;
  std::map<uint32_t, uint32_t> kinds_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineProtocolRegistryWorld>(data, size);
}
