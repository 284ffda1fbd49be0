// The live blocks of the engine heap's pools: their counts for the host's observers (a free-list
// pool's blocks are the chunks its free list does not hold; a linear pool keeps no record of its
// blocks, so its allocations are counted on the host side from the pool's creation or reset), and
// the allocated block that holds an address (pool_blocks_api.h), found by the same chunk walk.
#include <mutex>
#include <unordered_map>

#include <vdkruntime/kernel/threads_safe_point.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"
#include "engine/memory/pool_blocks_api.h"

namespace tavo::engine::memory {

namespace {

// A linear pool's count, with the pool's start when counted: a record that holds another pool
// since (re-created without passing through CreatePoolAt's reset) counts nothing.
struct LinearCount {
  uint32_t start;
  uint32_t blocks;
};

std::mutex& LinearCountsLock() {
  static std::mutex lock;
  return lock;
}
// Keyed by the pool record's guest address.
std::unordered_map<uint32_t, LinearCount>& LinearCounts() {
  static std::unordered_map<uint32_t, LinearCount> counts;
  return counts;
}

uint32_t LinearLiveBlocks(vdk::GuestPtr<PoolRecord> record) {
  const PoolRecord& pool = *record;
  // A pool whose top is back at its header's end holds nothing, whoever moved it there.
  const LinearPoolHeader& header = vdk::guest::At<LinearPoolHeader>(pool.start);
  if (uint32_t{pool.top} == uint32_t{pool.start} + header.length - 1u) return 0;
  const std::lock_guard lock(LinearCountsLock());
  const auto found = LinearCounts().find(record.address());
  if (found == LinearCounts().end() || found->second.start != pool.start) return 0;
  return found->second.blocks;
}

// Visits a free-list pool's chunks from its start by their sizes, in step with its (ascending)
// free list: visit(chunk, words, free) until it answers false. A chunk of size 0, one that runs
// past the pool, or a free chunk the walk stepped over (the list out of step with the chunks) ends
// the walk: nothing after it is visited. A free chunk too short for its link ends the list.
template <typename Visit>
void WalkFreeListPool(const PoolRecord& pool, Visit visit) {
  const uint64_t end = uint64_t{pool.last} + 1;
  uint64_t chunk = pool.start;
  uint32_t next_free = pool.first_free;
  while (chunk < end) {
    const FreeChunk& at = *ChunkAt(static_cast<uint32_t>(chunk));
    const uint32_t words = at.words;
    const uint64_t after = chunk + uint64_t{words} * 4;
    if (words == 0 || after > end || (next_free != 0 && next_free < chunk)) return;
    const bool free = chunk == next_free;
    if (free) {
      const uint32_t next = words >= 2 ? uint32_t{at.next} : 0;
      next_free = next > chunk ? next : 0;  // a link that does not lead upward is not followed
    }
    if (!visit(static_cast<uint32_t>(chunk), words, free)) return;
    chunk = after;
  }
}

uint32_t FreeListLiveBlocks(const PoolRecord& pool) {
  uint32_t live = 0;
  WalkFreeListPool(pool, [&live](uint32_t, uint32_t, bool free) {
    if (!free) ++live;
    return true;
  });
  return live;
}

// The caller's data of the live chunk that holds address.
AllocatedBlock FreeListBlockAt(const PoolRecord& pool, uint32_t address) {
  AllocatedBlock block;
  WalkFreeListPool(pool, [&](uint32_t chunk, uint32_t words, bool free) {
    if (uint64_t{chunk} + uint64_t{words} * 4 <= address) return true;
    if (!free && address >= chunk + kChunkHeaderBytes && words > 1)
      block = {chunk + kChunkHeaderBytes, (words - 1) * 4};
    return false;
  });
  return block;
}

// The blocks a linear pool has handed out, which follow its header up to its top.
AllocatedBlock LinearBlocksAt(const PoolRecord& pool, uint32_t address) {
  if (pool.last - pool.start < sizeof(LinearPoolHeader)) return {};  // no room for its header
  const uint32_t length = vdk::guest::At<LinearPoolHeader>(pool.start).length;
  const uint32_t first = pool.start + length;
  const uint32_t top = pool.top;
  if (length < sizeof(LinearPoolHeader) || length > pool.last - pool.start) return {};
  if (top < first || top > pool.last || address < first || address > top) return {};
  return {first, top - first + 1};
}

}  // namespace

void CountLinearBlock(vdk::GuestPtr<PoolRecord> record) {
  const uint32_t start = record->start;
  const std::lock_guard lock(LinearCountsLock());
  LinearCount& count = LinearCounts()[record.address()];
  if (count.start != start) count = {start, 0};
  ++count.blocks;
}

void ForgetLinearBlocks(vdk::GuestPtr<PoolRecord> record) {
  const std::lock_guard lock(LinearCountsLock());
  LinearCounts().erase(record.address());
}

uint32_t ChannelLiveBlocks(uint8_t channel) {
  if (channel >= kChannelCount || kChannels->created[channel] == 0) return 0;
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(EngineHeap(), channel);
  if (!record || !IsUsed(*record)) return 0;
  return IsLinear(*record) ? LinearLiveBlocks(record) : FreeListLiveBlocks(*record);
}

uint32_t LevelChannelLiveBlocks() {
  uint32_t live = 0;
  for (const uint8_t channel : kLevelChannels) live += ChannelLiveBlocks(channel);
  return live;
}

AllocatedBlock FindAllocatedBlock(uint8_t heap, uint8_t pool, uint32_t address, uint32_t lowest,
                                  uint32_t highest) {
  const vdk::GuestPtr<PoolRecord> record = PoolRecordOf(heap, pool);
  if (!record) return {};
  // Held as a pool run holds the heap lock: a thread that suspends this one and then allocates
  // must not find the engine lock kept by it.
  const vdk::kernel::NoSuspendScope no_suspend;
  const EngineLockScope lock;
  const PoolRecord held = *record;
  const uint32_t start = held.start;
  const uint32_t last = held.last;
  if (!IsUsed(held) || last < start || start < lowest || last > highest) return {};
  if (address < start || address > last) return {};
  if (IsLinear(held)) return LinearBlocksAt(held, address);
  // A free-list pool is whole words from a word boundary: every size word read lies inside it.
  if (start % 4 != 0 || (last - start + 1) % 4 != 0) return {};
  return FreeListBlockAt(held, address);
}

}  // namespace tavo::engine::memory
