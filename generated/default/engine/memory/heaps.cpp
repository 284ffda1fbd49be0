// The heap manager's set-up and shutdown, the heap table and the general allocator lock.
#include <algorithm>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

vdk::GuestPtr<PoolRecord> HeapRecords(uint32_t heap) {
  if (heap >= kHeapCount) return {};
  return kHeapTable[static_cast<int32_t>(heap)].records;
}

uint8_t HeapPoolCount(uint32_t heap) {
  if (!HeapRecords(heap)) return 0;
  return kHeapTable[static_cast<int32_t>(heap)].count;
}

vdk::GuestPtr<PoolRecord> PoolRecordOf(uint32_t heap, uint32_t pool) {
  if (pool >= HeapPoolCount(heap)) return {};
  return HeapRecords(heap) + static_cast<int32_t>(pool);
}

void InitHeapManager(uint32_t slot_count) {
  vdk::guest::Enter(kInitHeapManager);
  // The capacity is a byte: a larger count could not be told apart from a small one.
  const uint32_t count = std::min<uint32_t>(slot_count, 255);
  const uint32_t bytes = count * sizeof(AllocSlot);
  HeapManagerState& state = *kHeapState;
  const uint32_t slots = vdk::crt::Malloc(bytes);
  const uint32_t owners = vdk::crt::Malloc(count * sizeof(SlotOwner));
  // Neither table is read before it is written in the game; cleared so that a slot used before
  // SetAllocSlot names no pool.
  if (slots != 0) vdk::crt::Memset(slots, 0, bytes);
  if (owners != 0) vdk::crt::Memset(owners, 0, bytes);
  state.slots = vdk::GuestPtr<AllocSlot>(slots);
  state.owners = vdk::GuestPtr<SlotOwner>(owners);
  state.owners_used = 1;
  state.owners_capacity = static_cast<uint8_t>(slots != 0 && owners != 0 ? count : 0);
  state.report_exhaustion = 1;
  for (uint32_t heap = 0; heap < kHeapCount; ++heap)
    kHeapTable[static_cast<int32_t>(heap)].records = vdk::GuestPtr<PoolRecord>();
  vdk::kernel::InitializeCriticalSection(kHeapLock);
}
VDK_GUEST_FUNCTION(kInitHeapManager, InitHeapManager);

void ShutdownHeapManager() {
  vdk::guest::Enter<"ShutdownHeapManager">();
  const uint32_t issued = std::min(IssuedModuleCount(), kHeapCount);
  for (uint32_t heap = 0; heap < issued; ++heap)
    DestroyHeap(static_cast<uint8_t>(heap));
  HeapManagerState& state = *kHeapState;
  vdk::crt::Free(state.slots.get().address());
  vdk::crt::Free(state.owners.get().address());
  state.slots = vdk::GuestPtr<AllocSlot>();
  state.owners = vdk::GuestPtr<SlotOwner>();
  state.owners_capacity = 0;
}

void CreateHeap(uint8_t heap, uint8_t count) {
  vdk::guest::Enter<"CreateHeap">();
  if (count == 0 || heap >= kHeapCount) return;
  const vdk::GuestPtr<PoolRecord> array(vdk::crt::Malloc(uint32_t{count} * sizeof(PoolRecord)));
  // Without its array the heap does not exist: its pools cannot be created.
  for (int32_t i = 0; array && i < count; ++i)
    array[i].start = kUnusedPool;
  HeapEntry& entry = kHeapTable[heap];
  entry.records = array;
  entry.count = count;
}

void DestroyHeap(uint8_t heap) {
  vdk::guest::Enter<"DestroyHeap">();
  const vdk::GuestPtr<PoolRecord> records = HeapRecords(heap);
  if (!records) return;
  const uint8_t count = HeapPoolCount(heap);
  for (uint32_t pool = 0; pool < count; ++pool) {
    if (IsUsed(records[static_cast<int32_t>(pool)]))
      DestroyPool(static_cast<uint8_t>(pool), heap, records);
  }
  vdk::crt::Free(records.address());
  kHeapTable[heap].records = vdk::GuestPtr<PoolRecord>();
}

void HeapLayerIdle() {
  vdk::guest::Enter<"HeapLayerIdle">();
}

}  // namespace tavo::engine::memory
