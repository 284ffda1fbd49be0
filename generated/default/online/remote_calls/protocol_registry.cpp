// The protocol registry: construction on first demand, its serving map and built-in server
// protocol, its protocol table, registration, lookup and removal by protocol id and kind.
#include "online/remote_calls/protocol_registry.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/registry_server_protocol.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<client_proxies::kEndpointKindSlot, uint32_t(uint32_t)> kKind;
inline constexpr vdk::guest::Method<client_proxies::kEndpointDeleteSlot,
                                    uint32_t(uint32_t, uint32_t)>
    kDeleteEndpoint;

constexpr std::array<uint32_t, 3> kRegistrySlots{kDeleteProtocolRegistryEntry.kAddress,
                                                 foundation::kRefCountedAddRefEntry.kAddress,
                                                 foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kRegistryClass{"ProtocolRegistry", kRegistrySlots};
constexpr std::array<uint32_t, 1> kTableSlots{kDeleteProtocolTableEntry.kAddress};
constinit const foundation::FrameworkClass kTableClass{"ProtocolTable", kTableSlots};

ProtocolRegistryRecord& Registry(uint32_t registry) {
  return At<ProtocolRegistryRecord>(registry);
}
uint32_t ServingMap(uint32_t registry) {
  return registry + static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, protocol_map));
}
uint32_t FirstMap(uint32_t table) {
  return table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, first));
}
uint32_t SecondMap(uint32_t table) {
  return table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, second));
}
uint32_t MapOf(uint32_t table, uint32_t kind) {
  return kind == client_proxies::kKindOneEndpoint ? SecondMap(table) : FirstMap(table);
}

// A registry / table whose record lies wholly in guest memory (the only thing read of it before
// its maps).
bool IsRegistry(uint32_t registry) {
  return registry != 0 && vdk::guest::Holds<ProtocolRegistryRecord>(registry);
}
bool IsTable(uint32_t table) {
  return table != 0 && vdk::guest::Holds<ProtocolTableRecord>(table);
}
bool IsProtocolObject(uint32_t object) {
  return object != 0 && vdk::guest::Holds<client_proxies::ProtocolClientRecord>(object);
}
// What a lookup answers for the object an entry names: none for a (damaged) entry naming no
// object in guest memory, so no caller calls through it.
uint32_t FoundObject(uint32_t object) {
  return IsProtocolObject(object) ? object : 0;
}
bool IsProtocolId(uint32_t id) {
  return id <= kMaxProtocolId;
}

uint16_t ElementId(uint32_t element) {
  return At<client_proxies::EndpointMapElement>(element).protocol_id;
}

// Every entry naming `object` taken out of both maps of the table; false when a damaged map
// refuses an erasure (the object must then not be deleted: an entry would name freed storage).
bool TakeOutEveryEntryOf(uint32_t table, uint32_t object) {
  for (const uint32_t map : {FirstMap(table), SecondMap(table)}) {
    for (const auto& [id, named] : client_proxies::EndpointMapSnapshot(map))
      if (named == object && !EraseProtocolMapEntry(map, id)) return false;
  }
  return true;
}

// Each object `map` still names when its turn comes (ascending id): every entry naming it taken
// out of the table under the master lock (an object entered under two ids or in both maps goes
// once), then deleted outside the lock; an object whose entries a damaged map keeps, or that does
// not lie in guest memory, is not deleted.
void DeleteObjectsOf(uint32_t table, uint32_t map) {
  for (const auto& [id, object] : client_proxies::EndpointMapSnapshot(map)) {
    {
      const connections::MasterLockScope lock;
      if (client_proxies::EndpointMapFind(map, id) != object) continue;
      if (!TakeOutEveryEntryOf(table, object)) continue;
    }
    if (IsProtocolObject(object)) kDeleteEndpoint(object, 1);
  }
}

// Whether either map of the table names `object` under any id.
bool TableHolds(uint32_t table, uint32_t object) {
  for (const uint32_t map : {FirstMap(table), SecondMap(table)}) {
    for (const auto& entry : client_proxies::EndpointMapSnapshot(map))
      if (entry.second == object) return true;
  }
  return false;
}

// Rounds of DestroyProtocolTable's deletions: objects entered by the destructors of a round are
// deleted by the next; destructors that keep entering new objects end after this many.
constexpr int kTeardownRounds = 8;

}  // namespace

bool EraseProtocolMapEntry(uint32_t map, uint16_t id) {
  const uint32_t node = strings::TreeFind(
      map, [id](uint32_t element) { return ElementId(element) < id; },
      [id](uint32_t element) { return id < ElementId(element); });
  if (node == strings::TreeEnd(map)) return false;
  const uint32_t size_before = At<strings::OrderedTree>(map).size;
  collections::ContainerTreeErase(map, node);
  return At<strings::OrderedTree>(map).size != size_before;
}

uint32_t ProtocolRegistryTable() {
  return kRegistryClass.Table();
}
uint32_t ProtocolTableTable() {
  return kTableClass.Table();
}

// --- The registry -------------------------------------------------------------------------------

uint32_t AcquireProtocolRegistry() {
  vdk::guest::Enter<"AcquireProtocolRegistry">();
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  if (const uint32_t registry = GetProtocolRegistry(); registry != 0) {
    // A registry whose last reference is gone is being destroyed (it stays in slot 11 until its
    // teardown's end): a new reference would bring it back and its release destroy it twice.
    if (At<foundation::RefCountedRecord>(registry).count == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "protocol registry {:#x} is being destroyed: not acquired", registry);
      return 0;
    }
    return foundation::RefCountedAddRefCall(registry);
  }
  const uint32_t registry = core_runtime::FrameworkNew(sizeof(ProtocolRegistryRecord),
                                                       core_runtime::kNoSourceFile, 0);
  if (registry == 0) return 0;
  return ConstructProtocolRegistry(registry);
}

uint32_t ConstructProtocolRegistry(uint32_t registry) {
  vdk::guest::Enter<"ConstructProtocolRegistry">();
  foundation::RefCountedInit(registry);
  ProtocolRegistryRecord& record = Registry(registry);
  record.table = ProtocolRegistryTable();
  record.protocol_table = 0;
  record.server_protocol = 0;
  const uint32_t registration =
      registry + static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, registration));
  connections::ConstructInstanceSlotSingleton(registration, serialisation::kProtocolRegistrySlot);
  core_runtime::SlotSingletonSetObject(registration, registry);
  collections::ContainerTreeInit(ServingMap(registry));
  connection_manager::AcquireFrameworkRoot();
  const uint32_t table =
      core_runtime::FrameworkNew(sizeof(ProtocolTableRecord), core_runtime::kNoSourceFile, 0);
  if (table != 0) {
    ConstructProtocolTable(table);
  } else {
    VDK_LOG_ERROR(foundation::OnlineLog(), "protocol registry {:#x}: no protocol table", registry);
  }
  Registry(registry).protocol_table = table;
  const uint32_t server = core_runtime::FrameworkNew(sizeof(RegistryServerProtocolRecord),
                                                     core_runtime::kNoSourceFile, 0);
  if (server != 0) {
    ConstructRegistryServerProtocol(server);
  } else {
    VDK_LOG_ERROR(foundation::OnlineLog(), "protocol registry {:#x}: no server protocol",
                  registry);
  }
  Registry(registry).server_protocol = server;
  if (server != 0) {
    client_proxies::SetFlags(server, kBuiltInServerProtocolFlags);
    RegisterServerProtocol(registry, kBuiltInServerProtocolId, server);
  }
  return registry;
}

void DestroyProtocolRegistry(uint32_t registry) {
  vdk::guest::Enter<"DestroyProtocolRegistry">();
  ProtocolRegistryRecord& record = Registry(registry);
  record.table = ProtocolRegistryTable();
  if (const uint32_t table = record.protocol_table; table != 0) {
    record.protocol_table = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, table, 1);
  }
  if (const uint32_t server = Registry(registry).server_protocol; server != 0) {
    // Out of the serving map first, so no lookup meets it while it goes.
    UnregisterProtocolWithId(registry, kBuiltInServerProtocolId);
    Registry(registry).server_protocol = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, server, 1);
  }
  serialisation::ReleaseFrameworkRoot();
  collections::ContainerTreeDestroy(ServingMap(registry));
  connections::DestroyInstanceSlotSingleton(
      registry + static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, registration)));
  foundation::RefCountedDestroy(registry);
}

uint32_t DeleteProtocolRegistry(uint32_t registry, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolRegistry">();
  DestroyProtocolRegistry(registry);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(registry);
  return registry;
}
VDK_GUEST_FUNCTION(kDeleteProtocolRegistryEntry, DeleteProtocolRegistry);

uint32_t FindProtocol(uint32_t registry, uint32_t id) {
  vdk::guest::Enter<"FindProtocol">();
  if (!IsRegistry(registry) || !IsProtocolId(id)) return 0;
  const connections::MasterLockScope lock;
  return FoundObject(
      client_proxies::EndpointMapFind(ServingMap(registry), static_cast<uint16_t>(id)));
}

bool RegisterServerProtocol(uint32_t registry, uint32_t id, uint32_t server) {
  vdk::guest::Enter<"RegisterServerProtocol">();
  if (!IsRegistry(registry) || server == 0 || !IsProtocolId(id)) return false;
  const connections::MasterLockScope lock;
  return client_proxies::EndpointMapInsert(ServingMap(registry), static_cast<uint16_t>(id),
                                           server);
}

bool UnregisterProtocolWithId(uint32_t registry, uint32_t id) {
  vdk::guest::Enter<"UnregisterProtocolWithId">();
  if (!IsRegistry(registry) || !IsProtocolId(id)) return true;
  const connections::MasterLockScope lock;
  EraseProtocolMapEntry(ServingMap(registry), static_cast<uint16_t>(id));
  return true;
}

bool RegistryAddServerObject(uint32_t registry, uint32_t key) {
  vdk::guest::Enter<"RegistryAddServerObject">();
  if (!IsRegistry(registry)) return false;
  return AddServerProtocolObject(Registry(registry).server_protocol, key);
}

bool RegistryRemoveServerObject(uint32_t registry, uint32_t key) {
  vdk::guest::Enter<"RegistryRemoveServerObject">();
  if (!IsRegistry(registry)) return false;
  return RemoveServerProtocolObject(Registry(registry).server_protocol, key);
}

// --- The protocol table -------------------------------------------------------------------------

uint32_t ConstructProtocolTable(uint32_t table) {
  vdk::guest::Enter<"ConstructProtocolTable">();
  At<ProtocolTableRecord>(table).table = ProtocolTableTable();
  collections::ContainerTreeInit(FirstMap(table));
  collections::ContainerTreeInit(SecondMap(table));
  return table;
}

void DestroyProtocolTable(uint32_t table) {
  vdk::guest::Enter<"DestroyProtocolTable">();
  At<ProtocolTableRecord>(table).table = ProtocolTableTable();
  // Each round the first map, then the second. A destructor may enter another object (the table
  // then owns it too): the next round deletes it.
  for (int round = 0; round < kTeardownRounds; ++round) {
    DeleteObjectsOf(table, FirstMap(table));
    DeleteObjectsOf(table, SecondMap(table));
    const connections::MasterLockScope lock;
    if (client_proxies::EndpointMapSnapshot(FirstMap(table)).empty() &&
        client_proxies::EndpointMapSnapshot(SecondMap(table)).empty())
      break;
  }
  const connections::MasterLockScope lock;
  collections::ContainerTreeDestroy(SecondMap(table));
  collections::ContainerTreeDestroy(FirstMap(table));
}

uint32_t DeleteProtocolTable(uint32_t table, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolTable">();
  DestroyProtocolTable(table);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(table);
  return table;
}
VDK_GUEST_FUNCTION(kDeleteProtocolTableEntry, DeleteProtocolTable);

uint32_t RegisterProtocol(uint32_t table, uint32_t endpoint) {
  vdk::guest::Enter<"RegisterProtocol">();
  if (!IsTable(table) || !IsProtocolObject(endpoint)) return 1;
  const connections::MasterLockScope lock;
  const uint16_t id = At<client_proxies::ProtocolClientRecord>(endpoint).protocol_id;
  // A newcomer whose id is taken is deleted; an object the table already holds (registered
  // again) stays, or its entry would name freed storage.
  if (!client_proxies::EndpointMapInsert(MapOf(table, kKind(endpoint)), id, endpoint) &&
      !TableHolds(table, endpoint))
    kDeleteEndpoint(endpoint, 1);
  return 1;
}

uint32_t SetProtocolIdAndRegister(uint32_t registry, uint32_t id, uint32_t endpoint) {
  vdk::guest::Enter<"SetProtocolIdAndRegister">();
  client_proxies::SetProtocolId(endpoint, id);
  return RegisterProtocol(IsRegistry(registry) ? Registry(registry).protocol_table : 0u, endpoint);
}

uint32_t FindProtocolOfKind(uint32_t table, uint32_t id, uint32_t kind) {
  vdk::guest::Enter<"FindProtocolOfKind">();
  if (!IsTable(table) || !IsProtocolId(id)) return 0;
  const connections::MasterLockScope lock;
  return FoundObject(
      client_proxies::EndpointMapFind(MapOf(table, kind), static_cast<uint16_t>(id)));
}

uint32_t FindSecondTableProtocol(uint32_t table, uint32_t id) {
  vdk::guest::Enter<"FindSecondTableProtocol">();
  return FindProtocolOfKind(table, id, client_proxies::kKindOneEndpoint);
}

void UnregisterTableProtocol(uint32_t table, uint32_t object) {
  vdk::guest::Enter<"UnregisterTableProtocol">();
  if (!IsTable(table) || !IsProtocolObject(object)) return;
  const connections::MasterLockScope lock;
  const uint16_t id = At<client_proxies::ProtocolClientRecord>(object).protocol_id;
  EraseProtocolMapEntry(MapOf(table, kKind(object)), id);
}

uint32_t FindProtocolInRegistry(uint32_t registry, uint16_t id, uint32_t kind) {
  vdk::guest::Enter<"FindProtocolInRegistry">();
  if (!IsRegistry(registry)) return 0;
  return FindProtocolOfKind(Registry(registry).protocol_table, id, kind);
}

}  // namespace tavo::online::remote_calls
