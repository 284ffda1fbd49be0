// The search for the pool that holds an address, with its one-entry cache.
#include <algorithm>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

// Both ends are inclusive: last is the pool's final address, not the one after it.
bool Holds(const PoolRecord& pool, uint32_t address) {
  return IsUsed(pool) && pool.start <= address && address <= pool.last;
}

// The heap is in the high byte and the pool in the low one: heap 1, pool 3 gives 0x0103.
uint16_t PoolId(uint32_t heap, uint32_t pool) {
  return static_cast<uint16_t>(heap * 256 + pool);
}

}  // namespace

BlockPool LocateBlockPool(uint32_t address) {
  HeapManagerState& state = *kHeapState;
  const uint8_t cached_heap = state.cached_heap;
  const uint8_t cached_pool = state.cached_pool;
  // The cached pair is only a hint. Its record is tested again on each call, so a pool that was
  // released or moved since then falls through to the full search.
  if (const auto cached = PoolRecordOf(cached_heap, cached_pool); cached && Holds(*cached, address))
    return {PoolId(cached_heap, cached_pool), cached->start};
  const uint32_t issued = std::min(IssuedModuleCount(), kHeapCount);
  for (uint32_t heap = 0; heap < issued; ++heap) {
    const vdk::GuestPtr<PoolRecord> records = HeapRecords(heap);
    if (!records) continue;
    const uint8_t count = HeapPoolCount(heap);
    for (uint32_t pool = 0; pool < count; ++pool) {
      const PoolRecord& record = records[static_cast<int32_t>(pool)];
      if (!Holds(record, address)) continue;
      // Only a successful search updates the cache; a miss leaves the earlier pair in place.
      state.cached_heap = static_cast<uint8_t>(heap);
      state.cached_pool = static_cast<uint8_t>(pool);
      return {PoolId(heap, pool), record.start};
    }
  }
  return {kNoPool, 0};
}

void FindBlockPool(uint32_t address, vdk::GuestPtr<vdk::be_u16> out_pool_id,
                   vdk::GuestPtr<vdk::be_u32> out_start) {
  vdk::guest::Enter<"FindBlockPool">();
  const BlockPool found = LocateBlockPool(address);
  *out_pool_id = found.id;
  // When no pool holds the address, only the id is written and the caller's start word keeps its
  // old value.
  if (found.found()) *out_start = found.start;
}

}  // namespace tavo::engine::memory
