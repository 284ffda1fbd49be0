// Allocation from and return to linear and free-list pools (one block at a time, or a run of them
// under one hold of the heap lock), the exhaustion report switch and the pool extent.
#include <algorithm>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

void ReportExhaustion() {
  if (kHeapState->report_exhaustion != 0) RaiseHeapError(kPoolExhausted);
}

namespace {

// A bump of rounded bytes (the size rounded to the pool's alignment), under the heap lock.
uint32_t LinearAlloc(PoolRecord& pool, uint64_t rounded, uint8_t flags) {
  const uint32_t top = pool.top;
  const uint32_t last = pool.last;
  const uint32_t room = last - top;
  if (rounded > room) {
    ReportExhaustion();
    return 0;
  }
  if ((flags & kPoolGuardCheck) != 0 && room >= 4 && !GuardIntact(top + 1))
    RaiseHeapError(kGuardOverwritten);
  if ((flags & kPoolDebugFill) != 0) {
    // The old guard bytes now belong to the new block.
    for (uint32_t i = 0; i < std::min<uint32_t>(room, 4); ++i)
      vdk::guest::At<vdk::be_u8>(top + 1 + i) = kDebugFillByte;
  }
  const uint32_t new_top = top + static_cast<uint32_t>(rounded);
  pool.top = new_top;
  if (last - new_top >= 4) PlaceGuard(new_top + 1);
  return top + 1;
}

// Hands out the free chunk at chunk (words long, linked after prev and before next) for need
// words: whole when fewer than 4 words would be left, else split.
uint32_t TakeChunk(PoolRecord& pool, uint32_t prev, uint32_t chunk, uint32_t words, uint32_t need,
                   uint32_t next) {
  const uint32_t rem = words - need;
  uint32_t taken = words;
  if (rem < kMinFreeChunkWords) {
    SetLinkAfter(pool, prev, next);
  } else {
    const uint32_t rest = chunk + need * 4;
    ChunkAt(rest)->words = rem;
    ChunkAt(rest)->next = next;
    SetLinkAfter(pool, prev, rest);
    ChunkAt(chunk)->words = need;
    taken = need;
  }
  const uint32_t end = chunk + taken * 4 - 1;
  if (end >= pool.top) pool.top = end;
  return chunk + kChunkHeaderBytes;
}

// First fit of need words (header included), under the heap lock; start and last are the
// pool's, base the guest memory's.
uint32_t FreeListAlloc(PoolRecord& pool, uint64_t need, uint32_t start, uint32_t last,
                       uint8_t* base) {
  uint32_t prev = 0;
  uint32_t chunk = pool.first_free;
  while (chunk != 0) {
    if (chunk < start || chunk > last) {
      // A corrupt list: reported, and not followed into memory the pool does not own.
      RaiseHeapError(kChunkOutsidePool);
      return 0;
    }
    const FreeChunk& free = ChunkIn(base, chunk);
    const uint32_t next = free.next;
    // A link that does not lead upward would loop: the walk ends, as for a list without a fit.
    if (next != 0 && next <= chunk) break;
    if (const uint32_t words = free.words; words >= need)
      return TakeChunk(pool, prev, chunk, words, static_cast<uint32_t>(need), next);
    prev = chunk;
    chunk = next;
  }
  ReportExhaustion();
  return 0;
}

// The lock of a caller's run, which holds the heap lock already.
struct HeldByRun {};

template <typename Lock>
uint32_t AllocIn(vdk::GuestPtr<PoolRecord> record, uint32_t size) {
  if (size == 0 || !record) return 0;
  // A pool's start, kind and header are set when it is created and stay while it is used:
  // read before the lock, so that only the allocation state is read under it.
  PoolRecord& pool = *record;
  if (!IsUsed(pool)) return 0;  // never created, or destroyed: nothing to hand out
  if (!IsLinear(pool)) {
    const uint64_t need = WordsFor(size) + 1;
    const uint32_t start = pool.start;
    const uint32_t last = pool.last;
    uint8_t* const base = vdk::guest::Base();
    [[maybe_unused]] const Lock lock{};
    return FreeListAlloc(pool, need, start, last, base);
  }
  const LinearPoolHeader& header = vdk::guest::At<LinearPoolHeader>(pool.start);
  const uint32_t alignment = header.alignment;
  const uint8_t flags = header.flags;
  const uint64_t rounded = RoundUp(size, alignment != 0 ? alignment : 1);
  [[maybe_unused]] const Lock lock{};
  const uint32_t block = LinearAlloc(pool, rounded, flags);
  if (block != 0) CountLinearBlock(record);
  return block;
}

template <typename Lock>
void FreeIn(vdk::GuestPtr<PoolRecord> record, uint32_t block) {
  if (!record || !IsUsed(*record)) return;
  PoolRecord& pool = *record;
  if (IsLinear(pool)) {
    RaiseHeapError(kLinearPoolOperation);
    return;
  }
  const uint32_t chunk = block - kChunkHeaderBytes;
  // A block of another pool (freed through the wrong slot) would corrupt this pool's list.
  if (block < kChunkHeaderBytes || !ChunkInPool(pool, chunk)) return;
  uint8_t* const base = vdk::guest::Base();
  [[maybe_unused]] const Lock lock{};
  uint32_t prev = 0;
  uint32_t next = pool.first_free;
  while (next != 0 && next < block) {
    const uint32_t after = ChunkIn(base, next).next;
    // A list that loops or runs backwards, or the block is free already: nothing changes.
    if ((after != 0 && after <= next) || next == chunk) return;
    prev = next;
    next = after;
  }
  // The block lies inside the free chunk below it: a second free of a block whose first free
  // merged it into that chunk. Nothing changes.
  const auto end_of = [base](uint32_t at) { return at + ChunkIn(base, at).words * 4; };
  if (prev != 0 && end_of(prev) > chunk) return;
  FreeChunk& freed = ChunkIn(base, chunk);
  if (next != 0 && end_of(chunk) == next) {
    const FreeChunk& above = ChunkIn(base, next);
    freed.words = freed.words + above.words;
    freed.next = above.next;
  } else {
    freed.next = next;
  }
  if (prev == 0) {
    pool.first_free = chunk;
    return;
  }
  FreeChunk& below = ChunkIn(base, prev);
  if (prev + below.words * 4 == chunk) {
    below.words = below.words + freed.words;
    below.next = freed.next;
  } else {
    below.next = chunk;
  }
}

}  // namespace

uint32_t PoolAlloc(uint32_t size, uint8_t slot) {
  vdk::guest::Enter<"PoolAlloc">();
  return AllocFromPool(SlotPool(slot), size);
}

uint32_t AllocFromPool(vdk::GuestPtr<PoolRecord> record, uint32_t size) {
  return AllocIn<HeapLockScope>(record, size);
}

void PoolFree(uint32_t block, uint8_t slot) {
  vdk::guest::Enter<"PoolFree">();
  FreeToPool(SlotPool(slot), block);
}

void FreeToPool(vdk::GuestPtr<PoolRecord> record, uint32_t block) {
  FreeIn<HeapLockScope>(record, block);
}

PoolRun::PoolRun(uint8_t heap, uint8_t pool) : record_(PoolRecordOf(heap, pool)) {
  vdk::kernel::EnterCriticalSection(kHeapLock);
}

PoolRun::~PoolRun() {
  vdk::kernel::LeaveCriticalSection(kHeapLock);
}

uint32_t PoolRun::Alloc(uint32_t size) {
  return AllocIn<HeldByRun>(record_, size);
}

void PoolRun::Free(uint32_t block) {
  FreeIn<HeldByRun>(record_, block);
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
