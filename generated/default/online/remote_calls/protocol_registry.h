// The protocol registry of a framework instance (ProtocolRegistryRecord, remote_calls_root_records.h):
// made on first demand and kept in slot 11, it keeps the protocol table in which client-side
// protocol objects register their companion (the object the replies of the protocol are read by),
// and the kind of an object (its endpoint slot 18) chooses the table's map: the second for kind 1,
// the first for any other. The maps are read and changed under the master lock of the current
// framework core; a registered object belongs to the table and is deleted with it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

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

uint32_t ProtocolRegistryTable();
uint32_t ProtocolTableTable();

// Under the global lock: the instance's registry with one more reference, else a new one
// (FrameworkNew, ConstructProtocolRegistry). 0 when its block is refused.
uint32_t AcquireProtocolRegistry();
// Builds the registry in `registry` (44 bytes): count 1, its class, registered in slot 11 of the
// calling thread's instance as its own object, an empty protocol map, one reference on the
// framework root (AcquireFrameworkRoot) and a new protocol table (0 when refused). No server
// protocol. Returns the registry.
uint32_t ConstructProtocolRegistry(uint32_t registry);
// The protocol table deleted (with the objects it holds), the protocol map emptied, the slot-11
// registration withdrawn, the framework root's reference given back.
void DestroyProtocolRegistry(uint32_t registry);
// Slot 0 of each class: the destruction, then with bit 0 of flags the block goes back.
uint32_t DeleteProtocolRegistry(uint32_t registry, uint32_t flags);
uint32_t DeleteProtocolTable(uint32_t table, uint32_t flags);

// Under the master lock: `endpoint` entered in the map of its kind under its protocol id; when the
// map already holds that id the newcomer is deleted (its slot 0 with flag 1) and the entry stays.
// A table of 0 takes nothing and deletes nothing. 1.
uint32_t RegisterProtocol(uint32_t table, uint32_t endpoint);
// The endpoint's protocol id = `id`, then RegisterProtocol into the registry's table. 1.
uint32_t SetProtocolIdAndRegister(uint32_t registry, uint32_t id, uint32_t endpoint);
// Under the master lock: the object of `id` in the registry's table, in the second map for kind
// 1, else the first (the client endpoints). 0 for none, no registry or no table.
uint32_t FindProtocolInRegistry(uint32_t registry, uint16_t id, uint32_t kind);

}  // namespace tavo::online::remote_calls
