// The process-wide registry chain: a singly linked chain of long-lived framework components
// (RegistryEntryRecord, objects_records.h) that hear the framework's start, its stop
// and the creation of an instance, in registration order, head first. The chain links entries
// through their slots 4 (GetNext) and 5 (SetNext) and owns nothing. Adding and removing take the
// chain's own lock (entries made on first use link themselves from any thread); the broadcasts
// and the readers take none, and removing while a broadcast runs on another thread is not
// supported.
//
// The operations that take a registry object do not use it: the chain is process-wide.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The base class's table: slot 0 its deleting destructor, slots 1 to 3 empty bodies, 4 GetNext,
// 5 SetNext.
uint32_t RegistryEntryTable();
// The base constructor: the base table, next 0.
void RegistryEntryInit(uint32_t entry);
// The base destructor body: the base table back (derived destructors unlink first).
void RegistryEntryReset(uint32_t entry);

// The base's slots 4 and 5 (also the bodies of derived registry classes).
uint32_t RegistryEntryGetNext(uint32_t entry);
void RegistryEntrySetNext(uint32_t entry, uint32_t next);

// Appends `entry` at the tail; count + 1. An entry already in the chain (or 0) is refused, logged:
// linking it again would close the chain into a loop that no walk leaves.
void GlobalRegistryAdd(uint32_t registry, uint32_t entry);
// Unlinks `entry` when it is linked (its next becomes 0); count - 1. Otherwise nothing changes.
void GlobalRegistryRemove(uint32_t registry, uint32_t entry);
// The entry `index` steps from the head; 0 when the chain ends first.
uint32_t GlobalRegistryAt(uint32_t index);
// The 0-based position of `entry`, 0xFFFF when it is not linked.
uint32_t GlobalRegistryIndexOf(uint32_t entry);
uint32_t GlobalRegistryCount();
uint32_t GlobalRegistryHead();

// Stores the instance count, then slot 1 on every entry.
void GlobalRegistryStartup(uint32_t registry, uint32_t instance_count);
// Slot 2 on every entry, then the instance count back to 1.
void GlobalRegistryShutdown(uint32_t registry);
// Slot 3 with the instance number on every entry.
void GlobalRegistryInstanceCreated(uint32_t registry, uint32_t instance);

// The framework's instance count: up to 1 a single instance; above 1 per-instance state is set
// up for every instance. 1 at start.
uint32_t GlobalRegistryInstanceCount();
void SetGlobalRegistryInstanceCount(uint32_t count);

// The broadcasts under the names of the per-instance variables, whose entries' slots 1 to 3
// allocate, release and reset their per-instance storage.
inline void SetInstanceCount(uint32_t count) {
  GlobalRegistryStartup(0, count);
}
inline void ReleaseAllInstances() {
  GlobalRegistryShutdown(0);
}
inline void ResetInstanceAll(uint32_t index) {
  GlobalRegistryInstanceCreated(0, index);
}

}  // namespace tavo::online::foundation
