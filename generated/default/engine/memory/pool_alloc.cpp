// Allocation from and return to linear and free-list pools, the exhaustion report switch and the
// pool extent.
#include <algorithm>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

void ReportExhaustion() {
  if (kHeapState->report_exhaustion != 0) RaiseHeapError(kPoolExhausted);
}

namespace {

uint32_t LinearAlloc(PoolRecord& pool, uint32_t size) {
  const LinearPoolHeader& header = vdk::guest::At<LinearPoolHeader>(pool.start);
  const uint64_t rounded = RoundUp(size, std::max<uint32_t>(header.alignment, 1));
  const uint32_t top = pool.top;
  const uint32_t last = pool.last;
  const uint32_t room = last - top;
  if (rounded > room) {
    ReportExhaustion();
    return 0;
  }
  if ((header.flags & kPoolGuardCheck) != 0 && room >= 4 && CheckGuard(top + 1) == 0)
    RaiseHeapError(kGuardOverwritten);
  if ((header.flags & kPoolDebugFill) != 0) {
    // The old guard bytes now belong to the new block.
    for (uint32_t a = top + 1; a <= std::min(top + 4, last); ++a)
      vdk::guest::At<vdk::be_u8>(a) = kDebugFillByte;
  }
  const uint32_t new_top = top + static_cast<uint32_t>(rounded);
  pool.top = new_top;
  if (last - new_top >= 4) WriteGuard(new_top + 1);
  return top + 1;
}

uint32_t FreeListAlloc(PoolRecord& pool, uint32_t size) {
  const uint64_t need = WordsFor(size) + 1;
  uint32_t prev = 0;
  for (uint32_t chunk = pool.first_free; chunk != 0; prev = chunk, chunk = ChunkAt(chunk)->next) {
    if (!ChunkInPool(pool, chunk)) {
      // A corrupt list: reported, and not followed into memory the pool does not own.
      RaiseHeapError(kChunkOutsidePool);
      return 0;
    }
    FreeChunk& free = *ChunkAt(chunk);
    // A link that does not lead upward would loop: the walk ends, as for a list without a fit.
    if (const uint32_t next = free.next; next != 0 && next <= chunk) break;
    const uint32_t words = free.words;
    if (words < need) continue;
    const uint32_t rem = words - static_cast<uint32_t>(need);
    if (rem < kMinFreeChunkWords) {
      SetLinkAfter(pool, prev, free.next);
    } else {
      const uint32_t rest = chunk + static_cast<uint32_t>(need) * 4;
      ChunkAt(rest)->words = rem;
      ChunkAt(rest)->next = free.next;
      SetLinkAfter(pool, prev, rest);
      free.words = static_cast<uint32_t>(need);
    }
    const uint32_t end = ChunkEnd(chunk) - 1;
    if (end >= pool.top) pool.top = end;
    return chunk + kChunkHeaderBytes;
  }
  ReportExhaustion();
  return 0;
}

}  // namespace

uint32_t PoolAlloc(uint32_t size, uint8_t slot) {
  vdk::guest::Enter<"PoolAlloc">();
  if (size == 0) return 0;
  const vdk::GuestPtr<PoolRecord> record = SlotPool(slot);
  if (!record) return 0;
  HeapLockScope lock;
  PoolRecord& pool = *record;
  if (!IsUsed(pool)) return 0;  // never created, or destroyed: nothing to hand out
  return IsLinear(pool) ? LinearAlloc(pool, size) : FreeListAlloc(pool, size);
}

void PoolFree(uint32_t block, uint8_t slot) {
  vdk::guest::Enter<"PoolFree">();
  const vdk::GuestPtr<PoolRecord> record = SlotPool(slot);
  if (!record || !IsUsed(*record)) return;
  PoolRecord& pool = *record;
  if (IsLinear(pool)) {
    RaiseHeapError(kLinearPoolOperation);
    return;
  }
  HeapLockScope lock;
  const uint32_t chunk = block - kChunkHeaderBytes;
  // A block of another pool (freed through the wrong slot) would corrupt this pool's list.
  if (block < kChunkHeaderBytes || !ChunkInPool(pool, chunk)) return;
  uint32_t prev = 0;
  uint32_t next = pool.first_free;
  while (next != 0 && next < block) {
    const uint32_t after = ChunkAt(next)->next;
    // A list that loops or runs backwards, or the block is free already: nothing changes.
    if ((after != 0 && after <= next) || next == chunk) return;
    prev = next;
    next = after;
  }
  // The block lies inside the free chunk below it: a second free of a block whose first free
  // merged it into that chunk. Nothing changes.
  if (prev != 0 && ChunkEnd(prev) > chunk) return;
  FreeChunk& freed = *ChunkAt(chunk);
  if (next != 0 && ChunkEnd(chunk) == next) {
    freed.words = freed.words + ChunkAt(next)->words;
    freed.next = ChunkAt(next)->next;
  } else {
    freed.next = next;
  }
  if (prev == 0) {
    pool.first_free = chunk;
  } else if (ChunkEnd(prev) == chunk) {
    ChunkAt(prev)->words = ChunkAt(prev)->words + freed.words;
    ChunkAt(prev)->next = freed.next;
  } else {
    ChunkAt(prev)->next = chunk;
  }
}

uint32_t GetPoolExtent(uint8_t heap, uint8_t pool) {
  vdk::guest::Enter<"GetPoolExtent">();
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(heap, pool);
  if (!record || !IsUsed(*record)) return 0;
  const PoolRecord& p = *record;
  if (IsLinear(p)) return p.top + 1 - p.start;
  if (p.first_free == 0) return p.last + 1 - p.start;
  uint32_t chunk = p.first_free;
  for (uint32_t next = ChunkAt(chunk)->next; next > chunk && ChunkInPool(p, next);
       next = ChunkAt(chunk)->next)
    chunk = next;
  if (ChunkEnd(chunk) - 1 == p.last) return chunk - p.start + 16;
  return p.last + 1 - p.start;
}

void MuteExhaustionReports() {
  vdk::guest::Enter<"MuteExhaustionReports">();
  kHeapState->report_exhaustion = 0;
}

void UnmuteExhaustionReports() {
  vdk::guest::Enter<"UnmuteExhaustionReports">();
  kHeapState->report_exhaustion = 1;
}

}  // namespace tavo::engine::memory
