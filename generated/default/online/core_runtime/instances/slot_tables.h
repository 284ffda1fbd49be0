// The framework's instance slot tables: the process-wide singletons of each framework instance
// (instances_records.h). Instance 0 uses the static GlobalSlotTable; every other
// instance's table is reached through the registry vector the GlobalSlotTable points to, indexed
// by instance number. FrameworkGlobalLock guards the tables, the registry and the singleton
// registrations; with framework locking disabled no lock is taken.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The process-wide lock (a lock object, ranked first in the lock order) and the static
// GlobalSlotTable (twelve empty slots, in use, no registry), made in guest memory on first use in
// a framework generation. 0 (logged) when guest memory refused them.
uint32_t FrameworkGlobalLockAddress();
uint32_t GlobalSlotTableAddress();

// The number of entries of `global_table`'s registry (0 with no registry or no table), and the
// guest address of entry `instance` (0 when `instance` is not below that number). The caller
// holds FrameworkGlobalLock.
uint32_t InstanceTableCount(uint32_t global_table);
uint32_t InstanceTableEntry(uint32_t global_table, uint32_t instance);

// Takes the lowest free instance number of `global_table`'s registry (an entry above 0 that is
// 0) and gives it a new table (52 bytes, category 3: all slots 0, in use 1). With a registry of
// at most one entry returns 1, with no free entry the entry count, in both cases creating
// nothing; a failed allocation leaves the entry free. A number returned without a table names no
// instance. The caller holds FrameworkGlobalLock.
uint32_t AllocateInstanceTable(uint32_t global_table);

// 1 for instance 0, and for an instance whose registry entry exists and holds a table; else 0.
uint32_t IsInstanceRegistered(uint32_t instance);

// The registry's entry count minus 1, 0 when there is no registry.
uint32_t GetMaxInstanceNumber();

// Stores `object` as the registration's object, under FrameworkGlobalLock.
void SlotSingletonSetObject(uint32_t registration, uint32_t object);

}  // namespace tavo::online::core_runtime
