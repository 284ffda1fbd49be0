// Target resolution of the procedures that act on a target object.

#include "script/builtins/arguments/target.h"

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {

uint32_t ResolveProcedureTarget(uint32_t owner, uint32_t index) {
  const uint32_t flag = interpreter::kGetProcedureFlags(index);
  vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  interpreter::kResolveBuiltinTarget(flag, owner, target.address());
  return *target;
}

}  // namespace tavo::script::builtins
