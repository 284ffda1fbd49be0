// Per-instance variables (strings_instance_records.h): settings that differ between framework
// instances. A variable holds the value of instance 0 and, once several instances are configured
// (foundation::GlobalRegistryInstanceCount() >= 2), an array of one value per instance, made by
// its slot 1 (AllocateInstances) when the registry chain's SetInstanceCount walks it, or at once
// by its constructor when the count is already 2 or more. Slot 3 (ResetInstance) sets an
// instance's element back to the initial value when a new instance number is taken into use;
// slot 2 (ReleaseInstances) releases the array, and readers then use the value of instance 0.
//
// The upper layers' 32-bit, data-object and object-registry variables are kinds of one template
// over the same slots (protocol_types/instances/per_instance_variables.h).
//
// The variables take no lock: the arrays are made and released while the instance configuration
// is set up or torn down, and each thread reads the element of its own instance.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavo::online::strings {

namespace instance_mode_detail {
inline std::atomic<uint32_t> g_multi_instance_mode{0};
}  // namespace instance_mode_detail

// The process-wide switch set while several instances run: readers consult an instance number
// only while it is set. 0 at start and after a framework reset.
inline uint32_t GetMultiInstanceMode() {
  return instance_mode_detail::g_multi_instance_mode.load();
}
void SetMultiInstanceMode(uint32_t on);

// --- 16-bit values --------------------------------------------------------------------------

uint32_t PerInstanceU16Table();
// The constructor: no array, current = initial = the 16-bit value at guest address
// `initial_value`; appended to the registry chain, then its array made when the instance count
// is 2 or more.
void PerInstanceU16Init(uint32_t variable, uint32_t initial_value);
// Slot 1: an array of InstanceCount values (category 10), all the initial value, in place of any
// earlier array. An array the allocator refuses (or a count too large for it) leaves none.
void PerInstanceU16AllocateInstances(uint32_t variable);
// Slot 2: releases the array (category 10) when there is one and forgets it.
void PerInstanceU16ReleaseInstances(uint32_t variable);
// Slot 3: the element of `index` back to the initial value; instance 0's value is left alone.
// An index beyond the array, or no array, changes nothing.
void PerInstanceU16ResetInstance(uint32_t variable, uint32_t index);
// The value a thread of instance `instance` reads: its element in multi-instance mode with an
// instance above 0 and an element for it, else the value of instance 0.
uint32_t PerInstanceU16Value(uint32_t variable, uint32_t instance);
// The guest address of the 16-bit value a thread of `instance` writes: its element as
// PerInstanceU16Value chooses, the value of instance 0 outside multi-instance mode or for instance
// 0; 0 for an instance above 0 without an element (nothing may be written for it).
uint32_t PerInstanceU16Place(uint32_t variable, uint32_t instance);
// The destructor: the variable taken out of the registry chain, its array (when it has one)
// released (category 10) and forgotten, then the plain registry entry's table back.
void PerInstanceU16Destroy(uint32_t variable);
// Slot 0: PerInstanceU16Destroy, then the variable itself freed (category 3) when bit 0 of the
// flags is set. Returns the variable.
uint32_t PerInstanceU16Delete(uint32_t variable, uint32_t flags);

// The 16-bit variable's operations under their other names.
inline void PerInstanceVariable16Init(uint32_t variable, uint32_t initial_value) {
  PerInstanceU16Init(variable, initial_value);
}
inline void PerInstanceVariableAllocate(uint32_t variable) {
  PerInstanceU16AllocateInstances(variable);
}
inline void PerInstanceVariable16Destroy(uint32_t variable) {
  PerInstanceU16Destroy(variable);
}
inline uint32_t PerInstanceVariable16Delete(uint32_t variable, uint32_t flags) {
  return PerInstanceU16Delete(variable, flags);
}

// --- 88-byte settings entries ---------------------------------------------------------------

uint32_t PerInstanceEntryTable();
// The constructor: no array, the entry of instance 0 and the default entry both copies of the
// 88-byte entry at `default_entry`; appended to the registry chain, then its array made when the
// instance count is 2 or more.
void PerInstanceEntryInit(uint32_t variable, uint32_t default_entry);
// Slot 1: an array of InstanceCount entries (category 10), each a copy of the default entry as
// the entry's copy constructor makes it (the embedded object takes its own class; its data word
// and the unshared word are not written). An array the allocator refuses leaves none and writes
// nothing. Alias: PerInstanceEntryAllocateInstances.
void CreateInstanceEntries(uint32_t variable);
inline void PerInstanceEntryAllocateInstances(uint32_t variable) {
  CreateInstanceEntries(variable);
}
// Slot 2: releases the array (category 10) when there is one and forgets it.
void PerInstanceEntryReleaseInstances(uint32_t variable);
// Slot 3: the entry of `index` assigned from the default entry (the fields the copy writes);
// instance 0's entry is left alone. An index beyond the array, or no array, changes nothing.
void PerInstanceEntryResetInstance(uint32_t variable, uint32_t index);
// The guest address of the entry a thread of instance `instance` reads, as PerInstanceU16Value
// chooses.
uint32_t PerInstanceEntryFor(uint32_t variable, uint32_t instance);

// The class of the entry's embedded object.
uint32_t InstanceSettingsMemberTable();

}  // namespace tavo::online::strings
