// The signatures the built-ins' handlers are registered with, and the target a function acts on.
#pragma once

#include <cstdint>

namespace tavo::script::builtins {

// The signatures the procedure and function tables' handlers are registered with (a procedure's
// third argument, the caller's result value, is not used).
using BuiltinProcedure = uint32_t(uint32_t owner, uint32_t first);
using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);

// The node a function of the given index acts on: the owner, or the pending target when the
// function table's entry takes one (procedures: ResolveProcedureTarget, arguments/target.h).
uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index);

}  // namespace tavo::script::builtins
