// The target a function acts on.
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {

uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index) {
  const vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  // The cell already holds the owner, so the owner is what comes back unless this call writes
  // another target through the address it is given.
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target.address());
  return *target;
}

}  // namespace tavo::script::builtins
