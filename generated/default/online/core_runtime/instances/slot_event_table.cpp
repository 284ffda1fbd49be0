// Slot event tables: the key search and the per-key event operations.
#include "online/core_runtime/instances/slot_event_table.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/instances/instances_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// The wait result of a signalled first handle.
constexpr uint32_t kWaitObject0 = 0;
// A handle the teardown must not close.
constexpr uint32_t kNoHandle = 0xFFFFFFFF;

uint32_t LockOf(uint32_t table) {
  return table + static_cast<uint32_t>(offsetof(SlotEventTable, lock));
}

// The count word in front of a counted block's first element.
uint32_t CountedBlockCount(uint32_t first) {
  return At<vdk::be_u32>(first - 4);
}

// How many of the `slot_count` words at `first` may be read: all of them when they lie in guest
// memory, else none.
uint32_t ReadableCount(uint32_t first, uint32_t slot_count) {
  return vdk::guest::HoldsBytes(first, uint64_t{slot_count} * 4) ? slot_count : 0;
}

// The teardown's walk: the slot count, bounded by the counted block's own count; 0 for a block
// that does not lie in guest memory.
uint32_t UsableCount(uint32_t first, uint32_t slot_count) {
  if (first < 4 || !vdk::guest::HoldsBytes(first - 4, 4)) return 0;
  const uint32_t block_count = CountedBlockCount(first);
  return ReadableCount(first, slot_count < block_count ? slot_count : block_count);
}

// The index of the slot holding `key`, or -1 when none does. The caller holds the lock.
int32_t HeldSlot(uint32_t table, uint32_t key) {
  const SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t keys = record.keys;
  if (keys == 0 || key == 0) return -1;
  const uint32_t count = ReadableCount(keys, record.slot_count);
  for (uint32_t i = 0; i < count; ++i) {
    if (At<vdk::be_u32>(keys + 4 * i) == key) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

uint32_t FindSlotInLockedTable(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"FindSlotInLockedTable">();
  FrameworkScopedLock lock(LockOf(table));
  const SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t keys = record.keys;
  if (keys == 0) return 0;
  const uint32_t count = ReadableCount(keys, record.slot_count);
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
  if (!vdk::guest::HoldsBytes(cell, 4)) return 0;
  const uint32_t handles = At<vdk::be_u32>(cell);
  if (slot >= ReadableCount(handles, record.slot_count)) return 0;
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

void EventSlotRelease(uint32_t table, uint32_t registration) {
  vdk::guest::Enter<"EventSlotRelease">();
  FrameworkScopedLock lock(LockOf(table));
  const int32_t slot = HeldSlot(table, registration);
  if (slot < 0) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "slot event table {:#010x}: release of {:#010x}, which it does not hold", table,
                 registration);
    return;
  }
  SlotTableClearEvent(table, registration);  // the same lock, entered again
  At<vdk::be_u32>(At<SlotEventTable>(table).keys + 4 * static_cast<uint32_t>(slot)) = 0;
  FrameworkRelease(registration, AllocationCategory::kObject);
}

void DestroyEventObject(uint32_t table) {
  vdk::guest::Enter<"DestroyEventObject">();
  SlotEventTable& record = At<SlotEventTable>(table);
  const uint32_t cell = record.events;
  const uint32_t handles = cell == 0 ? 0 : static_cast<uint32_t>(At<vdk::be_u32>(cell));
  if (handles != 0) {
    const uint32_t count = UsableCount(handles, record.slot_count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t handle = At<vdk::be_u32>(handles + 4 * i);
      if (handle != kNoHandle) vdk::kernel::CloseHandle(handle);
    }
  }
  if (const uint32_t keys = record.keys; keys != 0) {
    FrameworkRelease(keys - 4, AllocationCategory::kText);
    record.keys = 0;
  }
  if (handles != 0) FrameworkRelease(handles - 4, AllocationCategory::kText);
  if (cell != 0) {
    FrameworkRelease(cell, AllocationCategory::kObject);
    record.events = 0;
  }
  CriticalSectionRelease(LockOf(table));
}

uint32_t DeleteEventObject(uint32_t table, uint32_t flags) {
  vdk::guest::Enter<"DeleteEventObject">();
  DestroyEventObject(table);
  if ((flags & 1) != 0) FrameworkRelease(table, AllocationCategory::kObject);
  return table;
}

}  // namespace tavo::online::core_runtime
