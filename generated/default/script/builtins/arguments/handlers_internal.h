// The signatures the built-ins' handlers are registered with.
#pragma once

#include <cstdint>

#include "script/builtins/arguments/target.h"

namespace tavo::script::builtins {

// The signatures the procedure and function tables' handlers are registered with (a procedure's
// third argument, the caller's result value, is not used).
using BuiltinProcedure = uint32_t(uint32_t owner, uint32_t first);
using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::builtins
