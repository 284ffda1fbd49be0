// The strategy slot (members_records.h): the active strategy object and the default one embedded
// after it.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// A strategy slot's construction: the embedded default strategy gets `default_table` (its class's
// table, the owner's choice) and the slot points at it. Returns the slot.
uint32_t StrategySlotInit(uint32_t slot, uint32_t default_table);
// Its destruction: the pointer cleared (when not already 0) and the embedded object's table set
// back to `base_table`, the strategy base class's.
void StrategySlotDestroy(uint32_t slot, uint32_t base_table);

}  // namespace tavo::online::core_runtime
