// The completion method of the delegates that wrap a timed operation
// (core_runtime/async/async_records.h, TimedOperationRecord): the operation moves to state 3 with
// the completion's time and record, and the delegate's reference on it is given back.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// State 3, start time = now, the callback record = the 16 bytes of `record` (a category-3 block
// this call takes over and frees), then one reference of the operation released (its slot 2): an
// operation held only by the delegate ends here. A null record leaves the callback record as it
// was and frees nothing.
void TimedOperationComplete(uint32_t operation, uint32_t record);

}  // namespace tavo::online::collections
