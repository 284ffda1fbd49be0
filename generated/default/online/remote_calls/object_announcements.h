// The instance's object registry (shared_objects/registry/object_registry_notices.h) as the protocol
// registry's users reach it: one per-instance object-registry variable (object_registry_variable.h)
// made on first use in a framework generation, whose element of the calling thread's instance is
// the registry; and the announcement of a new object to that registry's observers.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// The variable (made on first use: an initial registry with no observers and the removal stack
// off), 0 when its block is refused.
uint32_t ObjectRegistryVariable();
// The exit step: the variable deleted and forgotten; a later use makes it again.
void DestroyObjectRegistryVariableGlobal();
// The calling thread's instance's element of the variable (the variable's default element outside
// multi-instance mode); 0 when there is none.
uint32_t GetObjectRegistry();
// Under the master lock (none without a live root): the object at `*object` announced as added to
// GetObjectRegistry() (its observers of levels 1..1024 told). `ignored` is not read; nothing
// happens without a registry or when `object` does not lie in guest memory.
void AnnounceObject(uint32_t ignored, uint32_t object);

}  // namespace tavo::online::remote_calls
