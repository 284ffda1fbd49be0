// Allocation slots: pointing a slot at a heap and pool, allocating through it, and the slot owner
// table that hands out slot numbers.
#include <algorithm>

#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

vdk::LogCategoryId MemoryLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("memory");
  return id;
}

}  // namespace

void SetAllocSlot(uint8_t heap, uint8_t pool, uint8_t slot) {
  vdk::guest::Enter<"SetAllocSlot">();
  const vdk::GuestPtr<AllocSlot> entry = SlotEntry(slot);
  if (!entry) return;
  entry->heap = heap;
  entry->pool = pool;
  // A heap or pool that does not exist leaves the slot naming no record.
  if (pool != kGeneralPool) entry->record = PoolRecordOf(heap, pool);
}

uint32_t SlotAlloc(uint32_t size, uint8_t slot) {
  vdk::guest::Enter<"SlotAlloc">();
  const vdk::GuestPtr<AllocSlot> entry = SlotEntry(slot);
  if (!entry) return 0;
  if (ServesGeneral(*entry)) return GeneralAlloc(size);
  return AllocFromPool(entry->record, size);
}

void SlotFree(uint32_t block, uint8_t slot) {
  vdk::guest::Enter(kSlotFree);
  const vdk::GuestPtr<AllocSlot> entry = SlotEntry(slot);
  if (!entry) return;
  if (ServesGeneral(*entry)) {
    GeneralFree(block);
  } else {
    FreeToPool(entry->record, block);
  }
}
VDK_GUEST_FUNCTION(kSlotFree, SlotFree);

uint32_t SlotResize(uint32_t block, uint32_t size, uint8_t slot) {
  vdk::guest::Enter<"SlotResize">();
  const vdk::GuestPtr<AllocSlot> entry = SlotEntry(slot);
  if (!entry) return 0;
  if (ServesGeneral(*entry)) return GeneralResize(block, size, slot);
  return entry->record.get() ? PoolResize(block, size, slot) : 0;
}

uint8_t ReserveAllocSlot(uint32_t key, uint8_t exclusive) {
  vdk::guest::Enter<"ReserveAllocSlot">();
  HeapLockScope lock;
  HeapManagerState& state = *kHeapState;
  const vdk::GuestPtr<SlotOwner> owners = state.owners;
  // Before InitHeapManager or after ShutdownHeapManager there is no owner table to read.
  if (!owners) {
    VDK_LOG_WARN(MemoryLog(), "no allocation slot table for key {:08X}", key);
    return 0;
  }
  // The used-entries count never passes the table, whatever the byte holds.
  const uint32_t used = std::min<uint32_t>(state.owners_used, state.owners_capacity);
  uint32_t index = 1;
  for (; index < used; ++index) {
    const SlotOwner& owner = owners[static_cast<int32_t>(index)];
    if (owner.flag != 0) break;  // a free entry
    if (owner.key == key && exclusive == 0) return static_cast<uint8_t>(index);
  }
  if (index >= used) {
    if (index >= state.owners_capacity) {
      // Slot 0 is never handed out, so it stands for the refusal.
      VDK_LOG_WARN(MemoryLog(), "no allocation slot left for key {:08X}", key);
      return 0;
    }
    state.owners_used = static_cast<uint8_t>(index + 1);
  }
  SlotOwner& owner = owners[static_cast<int32_t>(index)];
  owner.key = key;
  owner.flag = exclusive;
  return static_cast<uint8_t>(index);
}

void ReleaseAllocSlot(uint8_t slot) {
  vdk::guest::Enter<"ReleaseAllocSlot">();
  const HeapManagerState& state = *kHeapState;
  if (!state.owners.get() || slot >= state.owners_capacity) return;
  state.owners.get()[slot].flag = kSlotReleased;
}

}  // namespace tavo::engine::memory
