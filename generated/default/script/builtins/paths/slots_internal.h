// The path slot a number names, for the table's services and the path slot built-ins.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/builtins/paths/slot_records.h"

namespace tavo::script::builtins {

// The slot's record, or a null pointer for a slot number outside the table.
vdk::GuestPtr<PathSlot> PathSlotAt(uint32_t slot);
// The same for a slot number a script names: one outside the table is reported as a script
// error (index out of range).
vdk::GuestPtr<PathSlot> ScriptPathSlot(uint32_t slot);

}  // namespace tavo::script::builtins
