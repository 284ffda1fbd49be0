// Small helpers the built-ins share.
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index) {
  const vdk::guest::StackLocal<vdk::be_u32> target;
  *target = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetFunctionFlags(index), owner,
                                     target.address());
  return *target;
}

uint32_t ScriptTextLength(uint32_t text) {
  if (text == 0) return 0;
  uint32_t length = 0;
  while (length < kMaxScriptTextLength && vdk::guest::At<vdk::be_u8>(text + length) != 0)
    ++length;
  return length;
}

vdk::GuestPtr<PathSlot> PathSlotAt(uint32_t slot) {
  // Slot numbers come from scripts and from track data: one outside the table names no slot.
  if (slot >= kPathSlotCapacity) return vdk::GuestPtr<PathSlot>(0);
  return kPathSlotTable + slot;
}

vdk::GuestPtr<PathSlot> ScriptPathSlot(uint32_t slot) {
  const vdk::GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
  return path;
}

}  // namespace tavo::script::builtins
