// The singleton tables of the framework's instances (core_runtime/instances/instances_records.h):
// instance 0's twelve slots in the static GlobalSlotTable, every other instance's table in the
// vector the GlobalSlotTable points to, indexed by instance number. A slot holds the address of a
// SlotSingleton registration (its object is what the slot readers answer). The framework's global
// lock (core_runtime/instances/slot_tables.h) guards the vector, the tables and the registrations;
// it is skipped while framework locking is switched off.
//
// Every slot number and instance number is checked against the table before the table is touched:
// a bad one reports kSystemErrorOutOfRange for the calling thread (system_error.h) and changes
// nothing.
//
// The multi-instance switch (strings::GetMultiInstanceMode) decides whether a thread's instance
// number counts: while it is clear every thread works for instance 0.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/serialisation/instances/per_thread_values.h"
#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::serialisation {

// Slot numbers with fixed owners.
inline constexpr uint32_t kServiceObjectSlot = 1;
inline constexpr uint32_t kFrameworkRootSlot = 3;
inline constexpr uint32_t kProtocolRegistrySlot = 11;

// --- One table ------------------------------------------------------------------------------

// `object` into slot `slot` of the 12-slot table: true; a slot above 11 (kSystemErrorOutOfRange)
// or an occupied slot (kSystemErrorSlotOccupied, the slot keeps its object) false.
bool RegisterSlot(uint32_t table, uint32_t object, uint32_t slot);
inline constexpr auto RegisterInTable = &RegisterSlot;
// Also SetDefaultSlot (the slot singletons' name for it, on instance 0's table).
inline constexpr auto SetDefaultSlot = &RegisterSlot;
// Slot `slot` emptied whatever it held, true; a slot above 11 reports and answers false.
bool ClearSlot(uint32_t table, uint32_t object, uint32_t slot);
// Clears the 12 slots and the in-use byte, then RegisterSlot; the in-use byte 1 when it succeeded.
// Returns the table.
uint32_t ConstructInstanceSlotTable(uint32_t table, uint32_t object, uint32_t slot);

// --- The instance-table vector (the caller holds the global lock) ---------------------------

// A new vector of `count` empty entries (object category 3, elements category 7) in place of any
// earlier one: the earlier vector's tables keep their instance numbers below `count`, those at or
// beyond it are freed with the earlier vector. A refused allocation leaves none; a count above
// 0xFFFF (instance numbers are 16-bit) reports kSystemErrorOutOfRange and changes nothing.
void CreateInstanceTables(uint32_t singleton_table, uint32_t count);
inline void CreateInstanceTablesLocked(uint32_t singleton_table, uint32_t count) {
  CreateInstanceTables(singleton_table, count);
}
// Instance `instance`'s table cleared and freed (category 3), its entry emptied: true; an
// instance not below the vector's length reports kSystemErrorOutOfRange and answers false.
bool FreeInstanceTable(uint32_t singleton_table, uint32_t instance);
inline bool DestroyInstanceTableLocked(uint32_t singleton_table, uint32_t instance) {
  return FreeInstanceTable(singleton_table, instance);
}
// The instance whose table holds `object` in slot `slot`: 0 when instance 0's does, else the
// lowest instance number; 0xFFFF (kSystemErrorNotFound for the thread) when none does or the slot
// is above 11.
uint32_t FindInstanceOfObject(uint32_t singleton_table, uint32_t object, uint32_t slot);
inline uint32_t FindObjectInstanceLocked(uint32_t singleton_table, uint32_t object,
                                         uint32_t slot) {
  return FindInstanceOfObject(singleton_table, object, slot);
}
inline constexpr uint32_t kInstanceNotFound = 0xFFFF;

// `object` into slot `slot` of instance `instance`'s table (instance above 0): an instance not
// below the vector's length (kSystemErrorOutOfRange), no table (kSystemErrorNoInstanceTable) or a
// refused RegisterSlot (reported again as kSystemErrorOutOfRange) answer false.
bool RegisterInstanceSlot(uint32_t singleton_table, uint32_t object, uint32_t slot,
                          uint32_t instance);
inline constexpr auto RegisterInInstanceTable = &RegisterInstanceSlot;
// Instance 0: RegisterSlot on the singleton table; any other: RegisterInstanceSlot. The caller
// holds the global lock. Alias: RegisterSlotEntry.
bool RegisterSlotObject(uint32_t singleton_table, uint32_t object, uint32_t slot,
                        uint32_t instance);
inline constexpr auto RegisterSlotEntry = &RegisterSlotObject;
// Slot `slot` of instance `instance` (above 0) emptied, true; a bad instance or slot reports
// kSystemErrorOutOfRange and answers false. The caller holds the global lock.
bool ClearInstanceSlot(uint32_t singleton_table, uint32_t object, uint32_t slot,
                       uint32_t instance);
// Instance 0: ClearSlot on the singleton table; any other: ClearInstanceSlot. True when cleared.
bool ClearInstanceSlotEntry(uint32_t singleton_table, uint32_t object, uint32_t slot,
                            uint32_t instance);

// --- The same under the global lock ---------------------------------------------------------

// CreateInstanceTables on the static GlobalSlotTable.
void CreateInstanceTables(uint32_t count);
// FreeInstanceTable on the static GlobalSlotTable.
bool DestroyInstanceTable(uint32_t instance);
// FindInstanceOfObject on the static GlobalSlotTable.
uint32_t FindObjectInstance(uint32_t object, uint32_t slot);
// The vector freed with the tables still in it (nothing could reach them any more), the pointer
// cleared.
void DestroyInstanceTables();

// --- Instances ------------------------------------------------------------------------------

// The multi-instance switch set, the vector made for `count` instances, the instance count
// `count`, then every per-instance variable of the registry chain told. True.
bool SetFrameworkInstanceCount(uint32_t count);
inline bool EnableMultiInstance(uint32_t count) {
  return SetFrameworkInstanceCount(count);
}
// The switch cleared, the thread instance numbers forgotten, the vector destroyed, every
// per-instance variable's values released, the instance count 1. True.
bool LeaveMultiInstanceMode();

// The calling thread's instance number: its ThreadInstanceNumber value while the multi-instance
// switch is set, else 0 (also 0 when the thread's value cannot be had). Alias:
// GetCurrentInstance (system_error.h); also the instance-number operation of the call observer's
// and the remote-call classes' tables (client_proxies/calls/call_observer_hook.h).
inline uint32_t GetCurrentInstanceNumber() {
  if (strings::GetMultiInstanceMode() == 0) [[likely]]
    return 0;
  const uint32_t cell = ThreadInstanceCell();
  return cell == 0 ? 0 : static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(cell));
}
// SetCurrentInstance (the calling thread's instance, multi-instance mode only) is declared in
// system_error.h.
// With the switch set, SetCurrentInstance with the core's instance number; otherwise nothing.
void UseCoreInstance(uint32_t core);

// --- Slot readers ---------------------------------------------------------------------------

// The registration in slot `slot` of instance `instance` (above 0): entry `slot` of the table that
// element `instance` of `singleton_table`'s vector names. An instance not below the vector's
// length reports kSystemErrorOutOfRange and answers 0; an entry without a table, a slot above 11
// or a table outside guest memory answer 0 without a report.
uint32_t LookupInstanceSlot(uint32_t singleton_table, uint32_t slot, uint32_t instance);
// The same rule for a given table: instance 0 answers the table's own entry `slot` (its vector is
// not touched), any other LookupInstanceSlot.
uint32_t GetSlotFromTable(uint32_t singleton_table, uint32_t slot, uint32_t instance);
// GetSlotFromTable on the static GlobalSlotTable.
uint32_t GetInstanceSlot(uint32_t slot, uint32_t instance);
// Also CurrentInstanceNumber (the lookups' name for GetCurrentInstanceNumber).
inline uint32_t CurrentInstanceNumber() {
  return GetCurrentInstanceNumber();
}

// The object registered in slot `slot` for the calling thread's instance, 0 for none. An instance
// number without a table entry reports kSystemErrorOutOfRange and answers 0; a slot above 11
// answers 0.
uint32_t GetSlotObject(uint32_t slot);
inline uint32_t GetSlot1Object() {
  return GetSlotObject(kServiceObjectSlot);
}

// Under the global lock: Release (slot 2) of the registered framework root.
void ReleaseFrameworkRoot();
// The master lock (its guest address) of the live root's core, 0 when there is no live root.
uint32_t GetMasterLock();

// --- Per-instance records -------------------------------------------------------------------

// The 16-bit value at guest address `value` stored for the calling thread's instance. Returns
// the variable. Alias: SetInstanceShortValue.
uint32_t SetPerInstanceShort(uint32_t variable, uint32_t value);
// The current instance's entry of the kind-settings record whose number (0..15) is `object`'s
// second word; 0 for a number above 15.
uint32_t GetIndexedInstanceEntry(uint32_t object);

}  // namespace tavo::online::serialisation
