// Consistency walks of the free-list pools: each pool's chunks from its start by their sizes, in
// step with its free list. Findings go to the engine's debug text output, which is silent in this
// build; nothing is changed.
#include <algorithm>

#include "engine/memory/memory_internal.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::memory {

namespace {

void ReportInconsistency() {
  script::errors::kDebugOutputString(0);
}

void CheckFreeListPool(const PoolRecord& pool) {
  const uint64_t end = uint64_t{pool.last} + 1;
  uint64_t chunk = pool.start;
  uint32_t expected_free = pool.first_free;
  while (chunk < end) {
    const uint32_t words = ChunkAt(static_cast<uint32_t>(chunk))->words;
    if (words == 0) {  // a walk could not go on from here
      ReportInconsistency();
      return;
    }
    const uint64_t after = chunk + uint64_t{words} * 4;
    if (expected_free != 0 && chunk > expected_free) ReportInconsistency();  // walked past it
    if (chunk == expected_free) {
      expected_free = ChunkAt(static_cast<uint32_t>(chunk))->next;
      if (expected_free != 0 && after > expected_free) ReportInconsistency();
    }
    if (after > end) {
      ReportInconsistency();
      return;
    }
    chunk = after;
  }
  if (chunk != end) ReportInconsistency();
}

}  // namespace

void CheckPools(vdk::GuestPtr<PoolRecord> records, uint8_t count) {
  vdk::guest::Enter<"CheckPools">();
  if (!records) return;
  for (int32_t i = 0; i < count; ++i) {
    const PoolRecord& pool = records[i];
    if (IsUsed(pool) && !IsLinear(pool)) CheckFreeListPool(pool);
  }
}

void CheckAllHeaps() {
  vdk::guest::Enter<"CheckAllHeaps">();
  const uint32_t issued = std::min(IssuedModuleCount(), kHeapCount);
  for (uint32_t heap = 0; heap < issued; ++heap)
    CheckPools(HeapRecords(heap), HeapPoolCount(heap));
}

}  // namespace tavo::engine::memory
