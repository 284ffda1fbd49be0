// Fixed-block pools: taking and giving back blocks, the pools' making and teardown.
#include "online/collections/fixed_block_pools.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_pool_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/buffers/block_pool_chunk.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::collections {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

constexpr uint32_t kPoolLockOffset = offsetof(FixedBlockPool, lock);

uint32_t PoolLockOf(uint32_t pool) {
  return pool + kPoolLockOffset;
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
struct Pool {
  using Shape = foundation::BlockPoolChunkShape<kBlockSize, kBlockCount>;
  // No list in 4 GB of guest memory holds more distinct chunks than this.
  static constexpr uint32_t kMaxChunks = 0xFFFFFFFFu / Shape::kChunkSize + 1;

  // Inline in each pool's entry function, which holds the trace hook.
  [[gnu::always_inline]] static inline uint32_t Take(uint32_t pool);
  [[gnu::always_inline]] static inline void GiveBack(uint32_t pool, uint32_t block);

  // The address is the start of one of the chunk's blocks (unsigned compare: below the area
  // wraps above it).
  static bool IsBlockOf(uint32_t chunk, uint32_t block) {
    const uint32_t offset = block - (chunk + Shape::kFirstBlock);
    return offset < kBlockCount * kBlockSize && offset % kBlockSize == 0;
  }
};

// True when `block` is one of the chunk's free blocks: stack entries 0..free count - 1 (at most
// N, so a damaged count reads no further than the stack). The entries are compared in guest byte
// order, so only the wanted address is swapped, four at a time; lanes at or past the free count
// (stale entries of blocks that are out) are masked off.
template <uint32_t kBlockCount>
[[gnu::always_inline]] inline bool OnFreeStack(uint32_t chunk, uint32_t block, uint8_t* base) {
  static_assert(kBlockCount % 4 == 0);
  using Lanes = uint32_t __attribute__((vector_size(16)));
  const uint32_t count = foundation::BlockPoolChunkFreeCount(chunk, base);
  const uint32_t live = count < kBlockCount ? count : kBlockCount;
  const auto* stack =
      reinterpret_cast<const unsigned char*>(&foundation::BlockPoolChunkStackEntry(chunk, 0, base));
  const uint32_t wanted = vdk::mem::ByteSwap(block);
  const Lanes wanted_lanes = {wanted, wanted, wanted, wanted};
  const Lanes live_lanes = {live, live, live, live};
  Lanes index = {0, 1, 2, 3};
  Lanes found = {};
  for (uint32_t first = 0; first < live; first += 4) {
    Lanes entries;
    std::memcpy(&entries, stack + 4 * first, sizeof entries);
    found |= (entries == wanted_lanes) & (index < live_lanes);
    index += 4;
  }
  return (found[0] | found[1] | found[2] | found[3]) != 0;
}

// The pool's lock around one take or give-back: its critical section entered unless framework
// locking is disabled, and left at the end unless it is disabled then (the switch read again).
// A pool whose section was never had (logged) is used unlocked.
class PoolLockScope {
 public:
  PoolLockScope(const FixedBlockPool& record, uint32_t pool) : section_(record.lock.section) {
    if (core_runtime::FrameworkLockingDisabled()) return;
    if (section_ == 0) [[unlikely]] {
      VDK_LOG_ERROR(foundation::OnlineLog(), "block pool {:#010x} has no critical section", pool);
      return;
    }
    vdk::kernel::EnterCriticalSection(section_);
  }
  ~PoolLockScope() {
    if (section_ != 0 && !core_runtime::FrameworkLockingDisabled())
      vdk::kernel::LeaveCriticalSection(section_);
  }
  PoolLockScope(const PoolLockScope&) = delete;
  PoolLockScope& operator=(const PoolLockScope&) = delete;

 private:
  uint32_t section_;
};

template <uint32_t kBlockSize, uint32_t kBlockCount>
inline uint32_t Pool<kBlockSize, kBlockCount>::Take(uint32_t pool) {
  if (pool == 0) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(), "block pool of {} bytes: no pool to take from",
                  kBlockSize);
    return 0;
  }
  uint8_t* const base = vdk::guest::Base();
  FixedBlockPool& record = *reinterpret_cast<FixedBlockPool*>(vdk::mem::Host(base, pool));
  PoolLockScope lock(record, pool);
  uint32_t chunk = record.head;
  for (uint32_t walked = 0; chunk != 0 && walked < kMaxChunks; ++walked) {
    if (const uint32_t block = foundation::BlockPoolChunkPop<kBlockSize, kBlockCount>(chunk, base);
        block != 0) {
      if (IsBlockOf(chunk, block)) [[likely]]
        return block;
      // A damaged stack entry is dropped, never handed out.
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "block pool of {} bytes: chunk {:#010x} lists {:#010x}, not one of its blocks",
                    kBlockSize, chunk, block);
    }
    chunk = foundation::BlockPoolChunkNext<kBlockSize, kBlockCount>(chunk, base);
  }
  const uint32_t fresh = core_runtime::FrameworkAlloc(
      core_runtime::CurrentFrameworkAllocator(), Shape::kChunkSize, core_runtime::kNoSourceFile, 0,
      static_cast<uint32_t>(AllocationCategory::kPoolChunk));
  if (fresh == 0) return 0;
  foundation::BlockPoolChunkInit<kBlockSize, kBlockCount>(fresh, record.head);
  record.head = fresh;
  return foundation::BlockPoolChunkPop<kBlockSize, kBlockCount>(fresh);
}

template <uint32_t kBlockSize, uint32_t kBlockCount>
inline void Pool<kBlockSize, kBlockCount>::GiveBack(uint32_t pool, uint32_t block) {
  if (block == 0) return;
  if (pool == 0) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "block pool of {} bytes: block {:#010x} given to no pool", kBlockSize, block);
    return;
  }
  uint8_t* const base = vdk::guest::Base();
  FixedBlockPool& record = *reinterpret_cast<FixedBlockPool*>(vdk::mem::Host(base, pool));
  PoolLockScope lock(record, pool);
  uint32_t previous = 0;
  uint32_t chunk = record.head;
  for (uint32_t walked = 0; chunk != 0 && walked < kMaxChunks; ++walked) {
    const uint32_t next = foundation::BlockPoolChunkNext<kBlockSize, kBlockCount>(chunk, base);
    const uint32_t first = chunk + Shape::kFirstBlock;
    // A chunk with every block free holds none that is out; the bounds test is unsigned.
    if (!foundation::BlockPoolChunkAllFree<kBlockSize, kBlockCount>(chunk, base) &&
        block - first < kBlockCount * kBlockSize) {
      // A damaged free count past N makes the push refuse too.
      if ((block - first) % kBlockSize != 0 || OnFreeStack<kBlockCount>(chunk, block, base) ||
          !foundation::BlockPoolChunkPush<kBlockSize, kBlockCount>(chunk, block, base)) {
        VDK_LOG_ERROR(foundation::OnlineLog(),
                      "block pool of {} bytes: {:#010x} is not a block that is out; refused",
                      kBlockSize, block);
        return;
      }
      if (!foundation::BlockPoolChunkAllFree<kBlockSize, kBlockCount>(chunk, base)) return;
      // The pool's only chunk stays; any other entirely free chunk goes back at once.
      if (chunk == record.head && next == 0) return;
      if (chunk == record.head) {
        record.head = next;
      } else {
        foundation::BlockPoolChunkSetNext<kBlockSize, kBlockCount>(previous, next);
      }
      foundation::BlockPoolChunkSetNext<kBlockSize, kBlockCount>(chunk, 0);
      core_runtime::FrameworkFree(core_runtime::CurrentFrameworkAllocator(), chunk,
                                  static_cast<uint32_t>(AllocationCategory::kPoolChunk));
      return;
    }
    previous = chunk;
    chunk = next;
  }
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "block pool of {} bytes: no chunk holds {:#010x} out; refused", kBlockSize, block);
}

using Pool20 = Pool<20, 32>;
using Pool48 = Pool<48, 64>;
using Pool192 = Pool<192, 64>;
using Pool240 = Pool<240, 64>;
using Pool1024 = Pool<1024, 32>;

}  // namespace

uint32_t FixedBlockPoolInit(uint32_t pool) {
  vdk::guest::Enter<"FixedBlockPoolInit">();
  At<FixedBlockPool>(pool).head = 0;
  core_runtime::CriticalSectionObjectInit(PoolLockOf(pool), kFixedBlockPoolLockTag);
  return pool;
}

void FixedBlockPoolDestroy(uint32_t pool) {
  vdk::guest::Enter<"FixedBlockPoolDestroy">();
  FixedBlockPool& record = At<FixedBlockPool>(pool);
  // Chunks are the pool's own; the walk still ends after as many as memory could hold, and a
  // damaged list that runs back into a chunk already released ends there (no chunk released
  // twice, no link read from released memory).
  constexpr uint32_t kMaxChunks = Pool20::kMaxChunks;
  std::unordered_set<uint32_t> released;
  for (uint32_t walked = 0; record.head != 0 && walked < kMaxChunks; ++walked) {
    const uint32_t chunk = record.head;
    if (!released.insert(chunk).second) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "block pool {:#010x}: its chunk list runs in a loop",
                    pool);
      break;
    }
    const uint32_t next = At<vdk::be_u32>(chunk + 4);
    At<vdk::be_u32>(chunk + 4) = 0;
    core_runtime::FrameworkFree(core_runtime::CurrentFrameworkAllocator(), chunk,
                                static_cast<uint32_t>(AllocationCategory::kPoolChunk));
    record.head = next;
  }
  record.head = 0;
  core_runtime::CriticalSectionRelease(PoolLockOf(pool));
}

uint32_t BlockPoolAlloc20(uint32_t pool) {
  vdk::guest::Enter<"BlockPoolAlloc20">();
  return Pool20::Take(pool);
}
uint32_t BlockPoolAlloc48(uint32_t pool) {
  vdk::guest::Enter<"BlockPoolAlloc48">();
  return Pool48::Take(pool);
}
uint32_t BlockPoolAlloc192(uint32_t pool) {
  vdk::guest::Enter<"BlockPoolAlloc192">();
  return Pool192::Take(pool);
}
uint32_t BlockPoolAlloc240(uint32_t pool) {
  vdk::guest::Enter<"BlockPoolAlloc240">();
  return Pool240::Take(pool);
}
uint32_t BlockPoolAlloc1024(uint32_t pool) {
  vdk::guest::Enter<"BlockPoolAlloc1024">();
  return Pool1024::Take(pool);
}

void BlockPoolFree20(uint32_t pool, uint32_t block) {
  vdk::guest::Enter<"BlockPoolFree20">();
  Pool20::GiveBack(pool, block);
}
void BlockPoolFree48(uint32_t pool, uint32_t block) {
  vdk::guest::Enter<"BlockPoolFree48">();
  Pool48::GiveBack(pool, block);
}
void BlockPoolFree192(uint32_t pool, uint32_t block) {
  vdk::guest::Enter<"BlockPoolFree192">();
  Pool192::GiveBack(pool, block);
}
void BlockPoolFree240(uint32_t pool, uint32_t block) {
  vdk::guest::Enter<"BlockPoolFree240">();
  Pool240::GiveBack(pool, block);
}
void BlockPoolFree1024(uint32_t pool, uint32_t block) {
  vdk::guest::Enter<"BlockPoolFree1024">();
  Pool1024::GiveBack(pool, block);
}

uint32_t FixedBlockChunkDelete(uint32_t chunk, uint32_t flags) {
  vdk::guest::Enter<"FixedBlockChunkDelete">();
  if ((flags & 1) != 0) {
    core_runtime::FrameworkFree(core_runtime::CurrentFrameworkAllocator(), chunk,
                                static_cast<uint32_t>(AllocationCategory::kPoolChunk));
  }
  return chunk;
}

// --- The process-wide pools ---------------------------------------------------------------------

namespace {

enum PoolIndex : uint32_t { k20, k48, k192, k240, k1024, kPoolCount };
constexpr const char* kPoolNames[kPoolCount] = {"PooledBufferObjectPool", "Block48Pool",
                                                "Block192Pool", "NetEndpointPool",
                                                "PooledBufferStoragePool"};

// The pools of the current framework generation: each address once made, the order they were
// made in, and whether the teardown ran (no pool is made again until the next generation).
struct ProcessPools {
  uint32_t generation = 0;
  bool destroyed = false;
  uint32_t address[kPoolCount] = {};
  uint32_t made_order[kPoolCount] = {};
  uint32_t made_count = 0;
};

std::mutex g_pools_mutex;
ProcessPools g_pools;

// Forgets the pools of an earlier generation (their memory went with it). Under the mutex.
ProcessPools& CurrentPools() {
  const uint32_t generation = foundation::FrameworkGeneration();
  if (g_pools.generation != generation) {
    g_pools = ProcessPools{};
    g_pools.generation = generation;
  }
  return g_pools;
}

uint32_t MakePool(ProcessPools& pools, PoolIndex index) {
  const uint32_t record =
      core_runtime::FrameworkAllocate(sizeof(FixedBlockPool), AllocationCategory::kObject);
  if (record == 0) {
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the {}", kPoolNames[index]);
    return 0;
  }
  FixedBlockPoolInit(record);
  pools.address[index] = record;
  pools.made_order[pools.made_count++] = index;
  return record;
}

// Each made pool's address with its generation, (generation << 32) | address, for the read
// without the mutex that every block take and give makes. Written under the mutex once the pool
// is made; cleared before the teardown gives a pool back.
std::atomic<uint64_t> g_made[kPoolCount];

uint32_t ProcessPool(PoolIndex index) {
  const uint64_t made = g_made[index].load(std::memory_order_acquire);
  if (static_cast<uint32_t>(made) != 0 &&
      static_cast<uint32_t>(made >> 32) == foundation::FrameworkGeneration()) [[likely]]
    return static_cast<uint32_t>(made);
  std::lock_guard guard(g_pools_mutex);
  ProcessPools& pools = CurrentPools();
  if (pools.destroyed) return 0;
  const uint32_t address =
      pools.address[index] != 0 ? pools.address[index] : MakePool(pools, index);
  if (address != 0) {
    g_made[index].store(uint64_t{pools.generation} << 32 | address, std::memory_order_release);
  }
  return address;
}

}  // namespace

uint32_t PooledBufferObjectPool() {
  return ProcessPool(k20);
}
uint32_t Block48Pool() {
  return ProcessPool(k48);
}
uint32_t Block192Pool() {
  return ProcessPool(k192);
}
uint32_t NetEndpointPool() {
  return ProcessPool(k240);
}
uint32_t PooledBufferStoragePool() {
  return ProcessPool(k1024);
}

void BuildFixedBlockPools() {
  vdk::guest::Enter<"BuildFixedBlockPools">();
  for (uint32_t index = 0; index < kPoolCount; ++index)
    ProcessPool(static_cast<PoolIndex>(index));
}

void DestroyFixedBlockPools() {
  vdk::guest::Enter<"DestroyFixedBlockPools">();
  std::lock_guard guard(g_pools_mutex);
  ProcessPools& pools = CurrentPools();
  if (pools.destroyed) return;
  pools.destroyed = true;
  for (std::atomic<uint64_t>& made : g_made) made.store(0, std::memory_order_release);
  while (pools.made_count != 0) {
    const uint32_t index = pools.made_order[--pools.made_count];
    const uint32_t record = pools.address[index];
    pools.address[index] = 0;
    FixedBlockPoolDestroy(record);
    core_runtime::FrameworkRelease(record, AllocationCategory::kObject);
  }
}

uint32_t AllocBlock20() {
  vdk::guest::Enter<"AllocBlock20">();
  return BlockPoolAlloc20(PooledBufferObjectPool());
}
uint32_t AllocBlock48() {
  vdk::guest::Enter<"AllocBlock48">();
  return BlockPoolAlloc48(Block48Pool());
}
uint32_t AllocBlock192() {
  vdk::guest::Enter<"AllocBlock192">();
  return BlockPoolAlloc192(Block192Pool());
}
uint32_t AllocBlock240() {
  vdk::guest::Enter<"AllocBlock240">();
  return BlockPoolAlloc240(NetEndpointPool());
}

}  // namespace tavo::online::collections
