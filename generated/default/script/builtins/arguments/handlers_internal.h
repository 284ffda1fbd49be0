// Small helpers the built-ins share: the target a function acts on, bounded reads of script texts
// and the path slot a number names.
#pragma once

#include <cstdint>

#include "script/builtins/paths/slot_records.h"
#include "script/builtins/text/room.h"

namespace tavo::script::builtins {

// The signatures the procedure and function tables' handlers are registered with (a procedure's
// third argument, the caller's result value, is not used).
using BuiltinProcedure = uint32_t(uint32_t owner, uint32_t first);
using BuiltinFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);

// The node a function of the given index acts on: the owner, or the pending target when the
// function table's entry takes one (procedures: ResolveProcedureTarget, arguments/target.h).
uint32_t ResolveFunctionTarget(uint32_t owner, uint32_t index);

// A script text's length, counted up to its zero or kMaxScriptTextLength (text/room.h).
uint32_t ScriptTextLength(uint32_t text);
// The image's print format of a number that the text and event-track built-ins both use.
inline constexpr uint32_t kNumberFormat = 0x82014EF8;

// The slot's record, or a null pointer for a slot number outside the table.
vdk::GuestPtr<PathSlot> PathSlotAt(uint32_t slot);
// The same for a slot number a script names: one outside the table is reported as a script
// error (index out of range).
vdk::GuestPtr<PathSlot> ScriptPathSlot(uint32_t slot);

}  // namespace tavo::script::builtins
