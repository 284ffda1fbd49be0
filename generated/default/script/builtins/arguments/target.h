// The target of a procedure or function that acts on an object other than its owner when a
// naming construct left one pending.
#pragma once

#include <cstdint>

namespace tavo::script::builtins {

// The pending target (consumed) when the procedure table's flag byte for the index lets the
// procedure take one, else the owner; the owner also when no target is pending.
uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index);

// The same for a function: the pending target when the function table's flag byte for the index
// lets it take one, else the owner.
uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index);

}  // namespace tavo::script::builtins
