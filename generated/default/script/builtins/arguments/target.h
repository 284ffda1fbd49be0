// The target of a procedure or function that acts on an object other than its owner when a
// naming construct left one pending.
#pragma once

#include <cstdint>

#include "engine/objects/objects_records.h"

namespace tavo::script::builtins {

// The pending target (consumed) when the procedure table's flag byte for the index lets the
// procedure take one, else the owner; the owner also when no target is pending.
uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index);

// The same for a function: the pending target when the function table's flag byte for the index
// lets it take one, else the owner.
uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index);

// True when the target is an object node whose game object has a component of the kind lying
// whole (size bytes) in committed memory. A built-in acting on a component of its target does
// nothing for a target without one: the services it calls read the component unchecked.
bool TargetHasComponent(uint32_t target, engine::objects::ComponentKind kind, uint32_t size);

}  // namespace tavo::script::builtins
