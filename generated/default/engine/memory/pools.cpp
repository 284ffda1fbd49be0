// Pool creation, destruction and resetting, the pool record accessors and the guard bytes.
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

vdk::GuestPtr<LinearPoolHeader> HeaderOf(const PoolRecord& pool) {
  return vdk::GuestPtr<LinearPoolHeader>(pool.start);
}

// A linear pool's space after its header: the debug fill when asked, and the guard bytes when
// at least 4 bytes lie beyond top (a reset writes them only for a guarded pool).
void PrepareLinearSpace(const PoolRecord& pool, uint8_t flags, bool guard) {
  const uint32_t top = pool.top;
  const uint32_t last = pool.last;
  if ((flags & kPoolDebugFill) != 0 && last > top)
    vdk::crt::Memset(top + 1, kDebugFillByte, last - top);
  if (guard && last - top >= 4) PlaceGuard(top + 1);
}

}  // namespace

void CreatePool(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records, uint32_t size,
                uint32_t alignment, uint8_t flags) {
  vdk::guest::Enter<"CreatePool">();
  CreatePoolAt(pool, heap, records, size, alignment, flags, 0);
}

void CreatePoolAt(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records, uint32_t size,
                  uint32_t alignment, uint8_t flags, uint32_t address) {
  // The caller passes its heap's array; a number past the heap's records is refused.
  if (!records || (records == HeapRecords(heap) && pool >= HeapPoolCount(heap))) return;
  const bool linear = (flags & kPoolLinear) != 0;
  if (!linear || alignment == 0) alignment = linear ? 1 : 4;
  uint64_t bytes = size;
  if (linear) bytes = RoundUp(bytes, alignment) + sizeof(LinearPoolHeader);
  bytes = RoundUp(bytes, alignment);
  // A size near 4 GB would wrap into a tiny pool, and a free-list pool needs room for its one free
  // chunk's size and next words: neither can be had.
  const bool possible = bytes <= 0xFFFFFFFFu && (linear || bytes >= sizeof(FreeChunk));
  uint32_t block = 0;
  if (possible && address == 0) {
    block = vdk::crt::Malloc(static_cast<uint32_t>(bytes));
  } else if (possible) {
    vdk::heap::GuestHeap* const process_heap = vdk::heap::ProcessHeap();
    if (process_heap != nullptr) block = process_heap->AllocateAt(address, static_cast<uint32_t>(bytes));
  }
  if (block % alignment != 0) RaiseHeapError(kMisalignedPool);
  if (block == 0) {
    RaiseHeapError(kPoolNotCreated);
    return;
  }
  ForgetLinearBlocks(records + static_cast<int32_t>(pool));
  PoolRecord& record = records[pool];
  record.start = block;
  record.last = static_cast<uint32_t>(block + bytes - 1);
  if (!linear) {
    record.first_free = block;
    record.top = block;
    FreeChunk& chunk = vdk::guest::At<FreeChunk>(block);
    chunk.words = static_cast<uint32_t>(bytes / 4);
    chunk.next = 0;
    if ((flags & kPoolDebugFill) != 0) {
      for (uint32_t word = 2; word < bytes / 4; ++word)
        vdk::guest::At<vdk::be_u32>(block + word * 4) = kDebugFillWord;
    }
    return;
  }
  record.first_free = kLinearPool;
  record.top =
      static_cast<uint32_t>(RoundUp(uint64_t{block} + sizeof(LinearPoolHeader), alignment) - 1);
  LinearPoolHeader& header = *HeaderOf(record);
  header.length = static_cast<uint8_t>(record.top + 1 - block);
  header.alignment = static_cast<uint8_t>(alignment);
  header.flags = flags;
  PrepareLinearSpace(record, flags, true);
}

void DestroyPool(uint8_t pool, uint8_t /*heap*/, vdk::GuestPtr<PoolRecord> records) {
  vdk::guest::Enter<"DestroyPool">();
  if (!records) return;
  PoolRecord& record = records[pool];
  if (!IsUsed(record)) return;  // a channel released twice must not free the marker address
  vdk::crt::Free(record.start);
  record.start = kUnusedPool;
  ForgetLinearBlocks(records + static_cast<int32_t>(pool));
}

void ResetPool(uint8_t pool, uint8_t /*heap*/, vdk::GuestPtr<PoolRecord> records) {
  vdk::guest::Enter<"ResetPool">();
  if (!records) return;
  PoolRecord& record = records[pool];
  if (!IsUsed(record)) return;
  if (IsLinear(record)) {
    const LinearPoolHeader& header = *HeaderOf(record);
    record.top = record.start + header.length - 1;
    ForgetLinearBlocks(records + static_cast<int32_t>(pool));
    PrepareLinearSpace(record, header.flags, (header.flags & kPoolGuardCheck) != 0);
    return;
  }
  FreeChunk& chunk = vdk::guest::At<FreeChunk>(record.start);
  chunk.words = (record.last - record.start + 1) / 4;
  chunk.next = 0;
  record.first_free = record.start;
  record.top = record.start - 1;
}

void GetPoolRecord(uint8_t heap, uint8_t pool, vdk::GuestPtr<PoolRecord> out) {
  vdk::guest::Enter<"GetPoolRecord">();
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(heap, pool);
  if (record) *out = *record;
}

void SetPoolRecord(uint8_t heap, uint8_t pool, vdk::GuestPtr<PoolRecord> in) {
  vdk::guest::Enter<"SetPoolRecord">();
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(heap, pool);
  if (record) *record = *in;
}

uint32_t GetPoolStart(uint16_t pool_id) {
  vdk::guest::Enter<"GetPoolStart">();
  // kNoPool names heap 255, past the table: no pool, no start.
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(pool_id >> 8, pool_id & 0xFF);
  return record ? uint32_t{record->start} : 0;
}

void WriteGuard(uint32_t address) {
  vdk::guest::Enter<"WriteGuard">();
  PlaceGuard(address);
}

uint32_t CheckGuard(uint32_t address) {
  vdk::guest::Enter<"CheckGuard">();
  return GuardIntact(address) ? 1 : 0;
}

}  // namespace tavo::engine::memory
