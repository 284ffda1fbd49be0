// The protocol registry: construction on first demand, its protocol table, registration and
// lookup by protocol id and kind.
#include "online/remote_calls/protocol_registry.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/client_proxies/protocol_host_tables.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/framework_root.h"
#include "online/connections/framework_core.h"
#include "online/connections/slot_singletons.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/singleton_tables.h"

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
uint32_t MapOf(uint32_t table, uint32_t kind) {
  return table + static_cast<uint32_t>(kind == client_proxies::kKindOneEndpoint
                                           ? offsetof(ProtocolTableRecord, second)
                                           : offsetof(ProtocolTableRecord, first));
}

// Every object of `map` deleted (slot 0, flag 1) after the map is emptied, each once.
void DeleteObjectsOf(uint32_t map) {
  const auto entries = client_proxies::EndpointMapSnapshot(map);
  collections::ContainerTreeDestroy(map);
  for (const auto& [id, object] : entries)
    if (object != 0) kDeleteEndpoint(object, 1);
}

}  // namespace

uint32_t ProtocolRegistryTable() {
  return kRegistryClass.Table();
}
uint32_t ProtocolTableTable() {
  return kTableClass.Table();
}

uint32_t AcquireProtocolRegistry() {
  vdk::guest::Enter<"AcquireProtocolRegistry">();
  const core_runtime::FrameworkScopedLock lock(core_runtime::FrameworkGlobalLockAddress());
  if (const uint32_t registry = GetProtocolRegistry(); registry != 0)
    return foundation::RefCountedAddRefCall(registry);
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
  collections::ContainerTreeInit(registry +
                                 static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, protocol_map)));
  connection_manager::AcquireFrameworkRoot();
  const uint32_t table =
      core_runtime::FrameworkNew(sizeof(ProtocolTableRecord), core_runtime::kNoSourceFile, 0);
  if (table != 0) {
    At<ProtocolTableRecord>(table).table = ProtocolTableTable();
    collections::ContainerTreeInit(table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, first)));
    collections::ContainerTreeInit(table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, second)));
  } else {
    VDK_LOG_ERROR(foundation::OnlineLog(), "protocol registry {:#x}: no protocol table", registry);
  }
  Registry(registry).protocol_table = table;
  return registry;
}

void DestroyProtocolRegistry(uint32_t registry) {
  vdk::guest::Enter<"DestroyProtocolRegistry">();
  ProtocolRegistryRecord& record = Registry(registry);
  record.table = ProtocolRegistryTable();
  if (const uint32_t table = record.protocol_table; table != 0) {
    record.protocol_table = 0;
    DeleteProtocolTable(table, 1);
  }
  collections::ContainerTreeDestroy(registry +
                                    static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, protocol_map)));
  connections::DestroyInstanceSlotSingleton(
      registry + static_cast<uint32_t>(offsetof(ProtocolRegistryRecord, registration)));
  serialisation::ReleaseFrameworkRoot();
  foundation::RefCountedDestroy(registry);
}

uint32_t DeleteProtocolRegistry(uint32_t registry, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolRegistry">();
  DestroyProtocolRegistry(registry);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(registry);
  return registry;
}
VDK_GUEST_FUNCTION(kDeleteProtocolRegistryEntry, DeleteProtocolRegistry);

uint32_t DeleteProtocolTable(uint32_t table, uint32_t flags) {
  vdk::guest::Enter<"DeleteProtocolTable">();
  {
    const connections::MasterLockScope lock;
    DeleteObjectsOf(table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, second)));
    DeleteObjectsOf(table + static_cast<uint32_t>(offsetof(ProtocolTableRecord, first)));
  }
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(table);
  return table;
}
VDK_GUEST_FUNCTION(kDeleteProtocolTableEntry, DeleteProtocolTable);

uint32_t RegisterProtocol(uint32_t table, uint32_t endpoint) {
  vdk::guest::Enter<"RegisterProtocol">();
  if (table == 0 || endpoint == 0) return 1;
  const connections::MasterLockScope lock;
  const uint16_t id = At<client_proxies::ProtocolClientRecord>(endpoint).protocol_id;
  if (!client_proxies::EndpointMapInsert(MapOf(table, kKind(endpoint)), id, endpoint))
    kDeleteEndpoint(endpoint, 1);
  return 1;
}

uint32_t SetProtocolIdAndRegister(uint32_t registry, uint32_t id, uint32_t endpoint) {
  vdk::guest::Enter<"SetProtocolIdAndRegister">();
  client_proxies::SetProtocolId(endpoint, id);
  return RegisterProtocol(registry == 0 ? 0 : Registry(registry).protocol_table, endpoint);
}

uint32_t FindProtocolInRegistry(uint32_t registry, uint16_t id, uint32_t kind) {
  vdk::guest::Enter<"FindProtocolInRegistry">();
  if (!vdk::guest::Holds<ProtocolRegistryRecord>(registry)) return 0;
  const uint32_t table = Registry(registry).protocol_table;
  if (!vdk::guest::Holds<ProtocolTableRecord>(table)) return 0;
  const connections::MasterLockScope lock;
  return client_proxies::EndpointMapFind(MapOf(table, kind), id);
}

}  // namespace tavo::online::remote_calls
