// The strategy slot's construction and destruction.
#include "online/core_runtime/members/strategy_slot.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/core_runtime/members/members_records.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

uint32_t StrategySlotInit(uint32_t slot, uint32_t default_table) {
  vdk::guest::Enter<"StrategySlotInit">();
  StrategySlot& record = At<StrategySlot>(slot);
  record.default_table = default_table;
  // The address points into the slot itself, since the default strategy is embedded rather than
  // allocated. A slot copied word by word to another place would therefore still point into the
  // old one.
  record.active = slot + offsetof(StrategySlot, default_table);
  return slot;
}

void StrategySlotDestroy(uint32_t slot, uint32_t base_table) {
  vdk::guest::Enter<"StrategySlotDestroy">();
  StrategySlot& record = At<StrategySlot>(slot);
  // Only the pointer is dropped; the strategy it named is not destroyed here.
  if (record.active != 0) record.active = 0;
  record.default_table = base_table;
}

}  // namespace tavo::online::core_runtime
