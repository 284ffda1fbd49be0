// Slot event tables: the key search and the per-key event operations.
#include "online/core_runtime/instances/slot_event_table.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The wait result of a signalled first handle.
constexpr uint32_t kWaitObject0 = 0;

}  // namespace

uint32_t FindSlotInLockedTable(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"FindSlotInLockedTable">();
  FrameworkScopedLock lock(table + static_cast<uint32_t>(offsetof(SlotEventTable, lock)));
  const SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t keys = record.keys;
  if (keys == 0) return 0;
  const uint32_t count = record.slot_count;
  for (uint32_t i = 0; i < count; ++i) {
    if (At<vdk::be_u32>(keys + 4 * i) == key) return i;
  }
  return 0;
}

uint32_t SlotTableGetEvent(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"SlotTableGetEvent">();
  const uint32_t slot = FindSlotInLockedTable(table, key);
  const SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t cell = record.events;
  if (cell == 0 || record.slot_count == 0) return 0;  // no handle 0 in an empty array
  const uint32_t handles = At<vdk::be_u32>(cell);
  if (handles == 0) return 0;
  return At<vdk::be_u32>(handles + 4 * slot);
}

uint32_t SlotTableSignal(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"SlotTableSignal">();
  return vdk::kernel::SetEvent(SlotTableGetEvent(table, key)) != 0 ? 1 : 0;
}

uint32_t SlotTableClearEvent(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"SlotTableClearEvent">();
  return vdk::kernel::ResetEvent(SlotTableGetEvent(table, key)) != 0 ? 1 : 0;
}

uint32_t SlotTablePoll(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"SlotTablePoll">();
  return vdk::kernel::WaitForSingleObjectEx(SlotTableGetEvent(table, key), 0, 0) == kWaitObject0
             ? 1
             : 0;
}

}  // namespace tavo::online::core_runtime
