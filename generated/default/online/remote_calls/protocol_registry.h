// The protocol registry of a framework instance (ProtocolRegistryRecord, remote_calls_root_records.h):
// made on first demand and kept in slot 11. It holds
//  - the protocol table, in which client-side protocol objects register their companion (the
//    object the replies of the protocol are read by); the kind of an object (its endpoint slot 18)
//    chooses the table's map: the second for kind 1, the first for any other. A registered object
//    belongs to the table and is deleted with it;
//  - the serving map (protocol id -> server protocol object, not owned), through which incoming
//    requests find the object that serves them;
//  - its built-in server protocol (registry_server_protocol.h), entered in the serving map under
//    kBuiltInServerProtocolId, owned by the registry.
// The maps are read and changed under the master lock of the current framework core (none without
// a live root). A protocol id is 16 bits: the operations that take a wider word find, enter and
// remove nothing for a value above 0xFFFF (no id is truncated into another). Registry and table
// addresses are checked to lie in guest memory before they are read, and a lookup answers none for
// an entry naming no object in guest memory; every walk of a map is bounded by its count, so a
// damaged map ends a walk instead of looping.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/online_methods.h"

namespace tavo::online::remote_calls {

// The registry's and the table's methods: a run of the client proxies' subsystem (52
// kPacketsAndMeters), entries 0 to 7; 48 to 63 are the tests'.
inline constexpr vdk::own::Block kProtocolRegistryMethods =
    MethodRun(52, MethodGroup::kPacketsAndMeters);
inline constexpr vdk::guest::Entry<kProtocolRegistryMethods.Address(0),
                                   uint32_t(uint32_t, uint32_t)>
    kDeleteProtocolRegistryEntry;
inline constexpr vdk::guest::Entry<kProtocolRegistryMethods.Address(1),
                                   uint32_t(uint32_t, uint32_t)>
    kDeleteProtocolTableEntry;

// The serving map's id of the registry's built-in server protocol, and the flag its construction
// sets on it.
inline constexpr uint16_t kBuiltInServerProtocolId = 14;
inline constexpr uint32_t kBuiltInServerProtocolFlags = 0x8;
// The largest protocol id.
inline constexpr uint32_t kMaxProtocolId = 0xFFFF;

uint32_t ProtocolRegistryTable();
uint32_t ProtocolTableTable();

// --- The registry -----------------------------------------------------------------------------

// Under the global lock: the instance's registry with one more reference, else a new one
// (FrameworkNew, ConstructProtocolRegistry). 0 when its block is refused, and while the
// instance's registry is being destroyed (its count 0: found, but not brought back).
uint32_t AcquireProtocolRegistry();
// Builds the registry in `registry` (44 bytes), in this order: count 1 and its class; registered
// in slot 11 of the calling thread's instance as its own object; an empty serving map; one
// reference on the framework root (AcquireFrameworkRoot); a new protocol table (0 when refused);
// a new built-in server protocol (0 when refused) with kBuiltInServerProtocolFlags set, entered in
// the serving map under kBuiltInServerProtocolId. Returns the registry.
uint32_t ConstructProtocolRegistry(uint32_t registry);
// In this order: its class again; the protocol table deleted (with the objects it holds); the
// built-in server protocol deleted; the framework root's reference given back; the serving map
// emptied (its objects untouched) and its head freed; the slot-11 registration withdrawn (so the
// registry is found until then); the counted part torn down.
void DestroyProtocolRegistry(uint32_t registry);
// Slot 0 of each class: the destruction, then with bit 0 of flags the block goes back.
uint32_t DeleteProtocolRegistry(uint32_t registry, uint32_t flags);

// Under the master lock: the server protocol object of `id` in the serving map, 0 for none (no
// registry, an id above kMaxProtocolId). The object gets no reference.
uint32_t FindProtocol(uint32_t registry, uint32_t id);
// Under the master lock: `server` entered in the serving map under `id` unless the id is taken;
// true when entered. A taken id keeps its object and nothing is deleted (the map owns nothing).
// False for no registry, a null object or an id above kMaxProtocolId. Also RegisterProtocolWithId.
bool RegisterServerProtocol(uint32_t registry, uint32_t id, uint32_t server);
inline bool RegisterProtocolWithId(uint32_t registry, uint32_t id, uint32_t server) {
  return RegisterServerProtocol(registry, id, server);
}
// Under the master lock: the entry of `id` erased from the serving map when there is one (the
// object stays alive). Always true.
bool UnregisterProtocolWithId(uint32_t registry, uint32_t id);
// The registry's built-in server protocol's AddServerProtocolObject / RemoveServerProtocolObject
// with `key`, and its answer; false when the registry has none.
bool RegistryAddServerObject(uint32_t registry, uint32_t key);
bool RegistryRemoveServerObject(uint32_t registry, uint32_t key);

// --- The protocol table -------------------------------------------------------------------------

// Its class and both maps empty. Returns the table.
uint32_t ConstructProtocolTable(uint32_t table);
// Its class again; every object of the first map (ascending id), then of the second, that the map
// still names when its turn comes is taken out of its map and deleted (slot 0, flag 1), each
// object once; objects the destructors enter meanwhile are deleted in further rounds (bounded);
// then the second map's nodes and head freed, then the first's. The deletions run
// outside the master lock (an object's destructor may take the outer locks); each map change
// takes it.
void DestroyProtocolTable(uint32_t table);
uint32_t DeleteProtocolTable(uint32_t table, uint32_t flags);

// Under the master lock: `endpoint` entered in the map of its kind under its protocol id; when the
// map already holds that id the newcomer is deleted (its slot 0 with flag 1) and the entry stays,
// unless the table already holds the newcomer itself (registered again: kept, not deleted).
// A table of 0 takes nothing and deletes nothing. 1.
uint32_t RegisterProtocol(uint32_t table, uint32_t endpoint);
// The endpoint's protocol id = `id`, then RegisterProtocol into the registry's table. 1.
uint32_t SetProtocolIdAndRegister(uint32_t registry, uint32_t id, uint32_t endpoint);
// Under the master lock: the object of `id` in the map that `kind` chooses (the second for 1, the
// first for any other), 0 for none, no table or an id above kMaxProtocolId. Also
// FindTableProtocol.
uint32_t FindProtocolOfKind(uint32_t table, uint32_t id, uint32_t kind);
inline uint32_t FindTableProtocol(uint32_t table, uint32_t id, uint32_t kind) {
  return FindProtocolOfKind(table, id, kind);
}
// FindProtocolOfKind with kind 1.
uint32_t FindSecondTableProtocol(uint32_t table, uint32_t id);
// Under the master lock: the entry of the object's protocol id erased from the map its kind
// chooses, whatever object that entry names (nothing when there is none). No object is deleted.
void UnregisterTableProtocol(uint32_t table, uint32_t object);
// FindProtocolOfKind in the registry's table.
uint32_t FindProtocolInRegistry(uint32_t registry, uint16_t id, uint32_t kind);

// The entry of `id` erased from a map of 16-bit protocol ids (the registry's and the tables'
// layout); true when there was one and it went (a damaged map refuses the erasure). No lock.
bool EraseProtocolMapEntry(uint32_t map, uint16_t id);

// The connection manager of the instance's service object (slot 1), 0 when there is none.
inline uint32_t GetConnectionManager() {
  return connection_manager::CurrentHostConnectionManager();
}

}  // namespace tavo::online::remote_calls
