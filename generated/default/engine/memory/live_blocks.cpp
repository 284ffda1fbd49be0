// Live block counts of the engine heap's channels, for the host's observers: a free-list pool's
// blocks are the chunks its free list does not hold; a linear pool keeps no record of its blocks,
// so its allocations are counted on the host side from the pool's creation or reset.
#include <mutex>
#include <unordered_map>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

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

// The pool's chunks from its start by their sizes, in step with its (ascending) free list. A
// chunk of size 0 or one that runs past the pool ends the walk: nothing after it is counted.
uint32_t FreeListLiveBlocks(const PoolRecord& pool) {
  const uint64_t end = uint64_t{pool.last} + 1;
  uint64_t chunk = pool.start;
  uint32_t next_free = pool.first_free;
  uint32_t live = 0;
  while (chunk < end) {
    const FreeChunk& at = *ChunkAt(static_cast<uint32_t>(chunk));
    const uint32_t words = at.words;
    const uint64_t after = chunk + uint64_t{words} * 4;
    if (words == 0 || after > end) break;
    if (chunk == next_free) {
      const uint32_t next = at.next;
      next_free = next > chunk ? next : 0;  // a link that does not lead upward is not followed
    } else {
      ++live;
    }
    chunk = after;
  }
  return live;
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

}  // namespace tavo::engine::memory
