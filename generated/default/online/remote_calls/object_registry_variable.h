// The per-instance object-registry variable (ObjectRegistryVariableRecord,
// remote_calls_registry_records.h): the per-instance variable template
// (protocol_types/instances/per_instance_variables.h) over object registries
// (shared_objects/registry/object_registry_notices.h). Each instance's element is a registry of its own,
// built as a copy of the initial registry: the observers and removed objects listed in it are
// shared, and an observer added to one instance's registry is not in another's. Also
// `PerInstanceObjectRegistry`.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The class: slot 0 DeleteObjectRegistryVariable, 1 CreateInstanceObjectRegistries, 2
// FreeInstanceRegistries, 3 ResetObjectRegistryElement, 4 and 5 the registry chain's.
uint32_t ObjectRegistryVariableTable();

// The constructor: the current and the initial registry copies of the registry at
// `initial_registry`, no array; appended to the registry chain, then the array made at once when
// the instance count is 2 or more. Returns the variable.
uint32_t ConstructObjectRegistryVariable(uint32_t variable, uint32_t initial_registry);
// Slot 1: an array of InstanceCount registries (category 10), each a copy of the initial one.
void CreateInstanceObjectRegistries(uint32_t variable);
// Slot 2: every element's registry destroyed, the array released and forgotten.
void FreeInstanceRegistries(uint32_t variable);
// Slot 3: element `instance` assigned the initial registry (instance 0 names the array's first
// element, not the current registry); nothing past the array.
void ResetObjectRegistryElement(uint32_t variable, uint32_t instance);
// The destructor: out of the chain, the array dropped, the initial then the current registry
// destroyed. Also DestroyPerInstanceObjectRegistry.
void DestroyObjectRegistryVariable(uint32_t variable);
// Slot 0: the destructor, then the variable freed (category 3) when bit 0 of `flags` is set.
// Returns the variable.
uint32_t DeleteObjectRegistryVariable(uint32_t variable, uint32_t flags);

// The calling thread's instance's registry (its address), 0 (kSystemErrorOutOfRange reported)
// when that instance has none.
uint32_t GetCurrentObjectRegistryElement(uint32_t variable);

}  // namespace tavo::online::remote_calls
