// The routine table of an object's compiled script as the routine and save-data built-ins read
// it: entry n of the object's variable descriptors, its storage address (the descriptor's offset
// plus the live values' base) and its kind (the descriptor's type).
#pragma once

#include <cstdint>

namespace tavo::script::typed_values {

struct RoutineEntry {
  bool found = false;  // false: the object has no such entry (a link is 0, or n is past the table)
  uint32_t address = 0;
  uint32_t kind = 0;
};

// Entry n of the routine table of the object node's script. An entry past the table's count is
// no routine.
RoutineEntry FindRoutineEntry(uint32_t node, uint32_t n);

}  // namespace tavo::script::typed_values
