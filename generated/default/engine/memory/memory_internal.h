// The engine memory manager's operations, for calls inside the subsystem (other subsystems use
// the entries of memory_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"

namespace tavo::engine::memory {

// ---- Heaps, pools and allocation slots ----

void InitHeapManager(uint32_t slot_count);
void ShutdownHeapManager();
// One of the heap layer's empty entry points (InitEngineMemory calls it after creating its heap).
void HeapLayerIdle();

void ResetPool(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records);
void GetPoolRecord(uint8_t heap, uint8_t pool, vdk::GuestPtr<PoolRecord> out);
void SetPoolRecord(uint8_t heap, uint8_t pool, vdk::GuestPtr<PoolRecord> in);
uint32_t GetPoolStart(uint16_t pool_id);

uint8_t ReserveAllocSlot(uint32_t key, uint8_t exclusive);
void ReleaseAllocSlot(uint8_t slot);

void FindBlockPool(uint32_t address, vdk::GuestPtr<vdk::be_u16> out_pool_id,
                   vdk::GuestPtr<vdk::be_u32> out_start);
void WriteGuard(uint32_t address);
uint32_t CheckGuard(uint32_t address);

// The record of a pool (null when the heap or the pool does not exist).
vdk::GuestPtr<PoolRecord> PoolRecordOf(uint32_t heap, uint32_t pool);
// The slot's entry, null for a slot past the table (or before InitHeapManager).
inline vdk::GuestPtr<AllocSlot> SlotEntry(uint32_t slot) {
  const HeapManagerState& state = *kHeapState;
  const vdk::GuestPtr<AllocSlot> slots = state.slots;
  if (!slots || slot >= state.owners_capacity) return {};
  return slots + static_cast<int32_t>(slot);
}
inline bool ServesGeneral(const AllocSlot& entry) {
  return entry.pool == kGeneralPool;
}
// The pool record the slot names, null when it names none.
inline vdk::GuestPtr<PoolRecord> SlotPool(uint32_t slot) {
  const vdk::GuestPtr<AllocSlot> entry = SlotEntry(slot);
  if (!entry || ServesGeneral(*entry)) return {};
  return entry->record;
}

// The number of module numbers the error facility has issued: every heap number below it may
// exist.
uint32_t IssuedModuleCount();

// ---- Pool allocation and the general allocator ----

uint32_t PoolAlloc(uint32_t size, uint8_t slot);
void PoolFree(uint32_t block, uint8_t slot);
// PoolAlloc and PoolFree on the record a slot names (null: nothing happens), for the slot
// dispatch, which has looked the record up already.
uint32_t AllocFromPool(vdk::GuestPtr<PoolRecord> record, uint32_t size);
void FreeToPool(vdk::GuestPtr<PoolRecord> record, uint32_t block);
// The host-side count of a linear pool's blocks (memory_api.h ChannelLiveBlocks): one more block
// handed out from the pool the record holds; and the count dropped (pool created, reset or
// destroyed).
void CountLinearBlock(vdk::GuestPtr<PoolRecord> record);
void ForgetLinearBlocks(vdk::GuestPtr<PoolRecord> record);
uint32_t GeneralAlloc(uint32_t size);
void GeneralFree(uint32_t block);
uint32_t GeneralResize(uint32_t block, uint32_t size, uint8_t slot);
uint32_t GeneralBlockBytes(uint32_t block);
uint32_t GetPoolExtent(uint8_t heap, uint8_t pool);
void CheckPools(vdk::GuestPtr<PoolRecord> records, uint8_t count);
void CheckAllHeaps();
void MuteExhaustionReports();
// Raises code 35 while the exhaustion report switch is set.
void ReportExhaustion();
void UnmuteExhaustionReports();

// The general allocator lock.
class HeapLockScope {
 public:
  HeapLockScope() { vdk::kernel::EnterCriticalSection(kHeapLock); }
  ~HeapLockScope() { vdk::kernel::LeaveCriticalSection(kHeapLock); }
  HeapLockScope(const HeapLockScope&) = delete;
  HeapLockScope& operator=(const HeapLockScope&) = delete;
};

// Pool kinds and geometry. Sizes are rounded in 64 bits so that a size near 4 GB cannot wrap
// into a small one. Alignments are powers of two in practice: a mask, no division.
inline uint64_t RoundUp(uint64_t value, uint32_t alignment) {
  if ((alignment & (alignment - 1)) == 0) [[likely]]
    return (value + alignment - 1) & ~(uint64_t{alignment} - 1);
  return (value + alignment - 1) / alignment * alignment;
}
// A size in 32-bit words, rounded up.
inline uint64_t WordsFor(uint64_t bytes) {
  return RoundUp(bytes, 4) / 4;
}
inline vdk::GuestPtr<FreeChunk> ChunkAt(uint32_t address) {
  return vdk::GuestPtr<FreeChunk>(address);
}
// The chunk at an address of the guest memory at base, for walks that read the base once.
inline FreeChunk& ChunkIn(uint8_t* base, uint32_t address) {
  return *reinterpret_cast<FreeChunk*>(vdk::mem::Host(base, address));
}
// The address after a chunk.
inline uint32_t ChunkEnd(uint32_t chunk) {
  return chunk + ChunkAt(chunk)->words * 4;
}
// Points the free-list link before a chunk (the pool's first free when prev is 0, else prev's
// next) at value.
inline void SetLinkAfter(PoolRecord& pool, uint32_t prev, uint32_t value) {
  if (prev == 0) {
    pool.first_free = value;
  } else {
    ChunkAt(prev)->next = value;
  }
}
inline bool ChunkInPool(const PoolRecord& pool, uint32_t chunk) {
  return pool.start <= chunk && chunk <= pool.last;
}
inline bool IsLinear(const PoolRecord& pool) {
  return pool.first_free == kLinearPool;
}
inline bool IsUsed(const PoolRecord& pool) {
  return pool.start != kUnusedPool;
}

// The guard bytes as one access (split by the memory layer where it must be): what WriteGuard
// and CheckGuard do, without their trace entries, for the allocators' own use.
inline void PlaceGuard(uint32_t address) {
  if (address < 0xFFFFFFFC) vdk::mem::Store<uint32_t>(vdk::guest::Base(), address, kGuardWord);
}
inline bool GuardIntact(uint32_t address) {
  return vdk::mem::Load<uint32_t>(vdk::guest::Base(), address) == kGuardWord;
}

// Error reports of the heap layer and its allocators (fatal below 29, context 0).
inline constexpr uint16_t kHeapFatalBelow = 29;
enum HeapError : uint16_t {
  kMisalignedPool = 2,
  kMisalignedGeneralBlock = 3,
  kChunkOutsidePool = 23,
  kGuardOverwritten = 28,
  kPoolNotCreated = 31,
  kGeneralOutOfMemory = 32,
  kPoolExhausted = 35,
  kLinearPoolOperation = 44,
};
void RaiseHeapError(HeapError code);
// CreatePool with the pool's block exactly at address (0: wherever the C runtime heap puts it);
// a block that cannot be had there is reported as a pool not created.
void CreatePoolAt(uint8_t pool, uint8_t heap, vdk::GuestPtr<PoolRecord> records, uint32_t size,
                  uint32_t alignment, uint8_t flags, uint32_t address);

// ---- Resizing and compaction ----

uint32_t PoolResize(uint32_t block, uint32_t size, uint8_t slot);
void CompactPool(vdk::GuestPtr<vdk::be_u32> handles, uint16_t count, uint8_t slot);

// ---- Memory channels and the engine allocator ----

void InitEngineMemoryLock();
void LockEngineMemory();
void UnlockEngineMemory();
class EngineLockScope {
 public:
  EngineLockScope() { LockEngineMemory(); }
  ~EngineLockScope() { UnlockEngineMemory(); }
  EngineLockScope(const EngineLockScope&) = delete;
  EngineLockScope& operator=(const EngineLockScope&) = delete;
};

void InitEngineMemory();
void CloseEngineMemory();
uint8_t IsEngineMemoryReady();
void SetupChannel0(uint32_t size);
void SetupChannel1(uint32_t size);
void SetupChannel8(uint32_t size);
void ReleaseChannelPair0();
void ReleaseChannel8();
void SelectChannelPair0();
void SelectChannelPair1();
void SelectChannelPair2();
void SelectChannelPair3();
void SelectChannel8();
void SetFirstChannel(uint8_t channel);
void SetSecondChannel(uint8_t channel);
uint8_t GetFirstChannel();
uint8_t GetSecondChannel();
uint32_t GetChannelPair0Id();
uint32_t GetChannelPair1Id();
uint32_t GetChannelPair2Id();
uint32_t GetChannelPair3Id();
uint32_t GetChannel8Id();
uint8_t GetBlockChannel(uint32_t block);
void QueryMemoryStatus();

uint32_t EngineAlloc(uint32_t size, uint32_t use_second);
uint32_t EngineResize(uint32_t block, uint32_t size, uint32_t use_second);
void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t use_second);

// The engine heap's number: the engine memory module number.
inline uint8_t EngineHeap() {
  return *kEngineModule;
}

// Error reports of the engine allocator (fatal below 10, context 0, after ClearError(0)).
inline constexpr uint16_t kEngineFatalBelow = 10;
enum EngineError : uint16_t {
  kAllocSizeZero = 4,
  kResizeSizeZero = 5,
  kFallbackFailed = 6,
  kFirstChannelFull = 8,
  kEarlyTableFull = 9,
};
void RaiseEngineError(EngineError code);

}  // namespace tavo::engine::memory
