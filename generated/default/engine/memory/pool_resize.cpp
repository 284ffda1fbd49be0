// Resizing blocks of free-list pools, in place where the free chunks around a block allow and
// otherwise by moving it, always preferring a lower address; and compaction built on it.
#include <algorithm>

#include <vdkruntime/crt/memory_string.h>

#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

// Where a block stands in its pool's free list.
struct Neighbours {
  uint32_t prev_free = 0;   // the last free chunk below the block, 0 when none
  uint32_t prev_link = 0;   // the free chunk before prev_free in the list, 0 when none
  uint32_t next_free = 0;   // the first free chunk above the block, 0 when none
  bool room_below = false;  // some free chunk below the block has the words needed
  bool consistent = true;   // false for a list that leaves the pool, loops, or holds the block
};

Neighbours FindNeighbours(const PoolRecord& pool, uint32_t chunk, uint64_t need) {
  Neighbours n;
  uint32_t free = pool.first_free;
  while (free != 0 && free < chunk) {
    if (!ChunkInPool(pool, free)) break;
    if (ChunkAt(free)->words >= need) n.room_below = true;
    n.prev_link = n.prev_free;
    n.prev_free = free;
    const uint32_t next = ChunkAt(free)->next;
    if (next != 0 && next <= free) {
      n.consistent = false;
      return n;
    }
    free = next;
  }
  n.consistent = free != chunk && (free == 0 || ChunkInPool(pool, free));
  n.next_free = free;
  return n;
}

// The header of the block at chunk after a change of size or place; raises the high-water mark.
uint32_t Settle(PoolRecord& pool, uint32_t chunk, uint32_t words) {
  ChunkAt(chunk)->words = words;
  const uint32_t last_byte = chunk + words * 4 - 1;
  if (last_byte >= pool.top) pool.top = last_byte;
  return chunk + kChunkHeaderBytes;
}

// Writes a free chunk of words at address, linked to next, or merged with next when it touches.
void PlaceFree(uint32_t address, uint32_t words, uint32_t next) {
  FreeChunk& free = *ChunkAt(address);
  if (next != 0 && address + words * 4 == next) {
    const uint32_t next_words = ChunkAt(next)->words;
    free.next = ChunkAt(next)->next;
    free.words = words + next_words;
  } else {
    free.words = words;
    free.next = next;
  }
}

// Moves the block to a new block of new_words data words; 0 (the block unchanged) when none.
uint32_t MoveBlock(uint32_t block, uint32_t old_words, uint32_t new_words, uint8_t slot) {
  const uint32_t fresh = PoolAlloc(new_words * 4, slot);
  if (fresh == 0) return 0;
  vdk::crt::Memcpy(fresh, block, std::min(new_words, old_words - 1) * 4);
  PoolFree(block, slot);
  return fresh;
}

}  // namespace

uint32_t PoolResize(uint32_t block, uint32_t size, uint8_t slot) {
  vdk::guest::Enter<"PoolResize">();
  const vdk::GuestPtr<PoolRecord> record = SlotPool(slot);
  if (!record || !IsUsed(*record)) return 0;
  PoolRecord& pool = *record;
  if (IsLinear(pool)) {
    RaiseHeapError(kLinearPoolOperation);
    return 0;
  }
  HeapLockScope lock;
  if (size == 0) {
    PoolFree(block, slot);
    return 0;
  }
  const uint32_t chunk = block - kChunkHeaderBytes;
  if (block < kChunkHeaderBytes || !ChunkInPool(pool, chunk)) return 0;  // not this pool's
  const uint64_t new_words = WordsFor(size);
  const uint64_t need = new_words + 1;
  if (need > (uint64_t{pool.last} - pool.start + 1) / 4) {
    ReportExhaustion();  // more than the whole pool: it must not wrap into a small request
    return 0;
  }
  const uint32_t old_words = ChunkAt(chunk)->words;
  const Neighbours n = FindNeighbours(pool, chunk, need);
  if (!n.consistent) return 0;
  const auto new_data = static_cast<uint32_t>(new_words);
  const auto want = static_cast<uint32_t>(need);
  if (n.room_below) return MoveBlock(block, old_words, new_data, slot);

  const uint32_t prev = n.prev_free;
  const uint32_t next = n.next_free;
  const uint32_t prev_words = prev != 0 ? uint32_t{ChunkAt(prev)->words} : 0;
  const uint32_t next_words = next != 0 ? uint32_t{ChunkAt(next)->words} : 0;
  const uint32_t next_next = next != 0 ? uint32_t{ChunkAt(next)->next} : 0;
  const bool below = prev != 0 && prev + prev_words * 4 == chunk;
  const bool above = next != 0 && chunk + old_words * 4 == next;
  // Slides the block down onto prev_free, header and kept data included.
  const auto slide_down = [&](uint32_t bytes) { vdk::crt::Memmove(prev, chunk, bytes); };

  if (want == old_words) {
    if (!below) return block;
    slide_down(old_words * 4);
    const uint32_t free = prev + old_words * 4;
    PlaceFree(free, prev_words, next);
    SetLinkAfter(pool, n.prev_link, free);
    return Settle(pool, prev, old_words);
  }

  if (want > old_words) {
    const uint32_t grow = want - old_words;
    if (below && prev_words >= grow) {
      slide_down(old_words * 4);
      const uint32_t rest = prev_words - grow;
      if (rest >= kMinFreeChunkWords) {
        const uint32_t free = prev + want * 4;
        PlaceFree(free, rest, next);
        SetLinkAfter(pool, n.prev_link, free);
        return Settle(pool, prev, want);
      }
      SetLinkAfter(pool, n.prev_link, next);
      return Settle(pool, prev, want + rest);
    }
    if (above && below && uint64_t{prev_words} + next_words >= grow) {
      slide_down(old_words * 4);
      const uint32_t rest = prev_words + next_words - grow;
      if (rest >= kMinFreeChunkWords) {
        const uint32_t free = prev + want * 4;
        ChunkAt(free)->words = rest;
        ChunkAt(free)->next = next_next;
        SetLinkAfter(pool, n.prev_link, free);
        return Settle(pool, prev, want);
      }
      SetLinkAfter(pool, n.prev_link, next_next);
      return Settle(pool, prev, want + rest);
    }
    if (above && next_words >= grow) {
      const uint32_t rest = next_words - grow;
      if (rest >= kMinFreeChunkWords) {
        const uint32_t free = next + grow * 4;
        ChunkAt(free)->words = rest;
        ChunkAt(free)->next = next_next;
        SetLinkAfter(pool, prev, free);
        return Settle(pool, chunk, want);
      }
      SetLinkAfter(pool, prev, next_next);
      return Settle(pool, chunk, want + rest);
    }
    return MoveBlock(block, old_words, new_data, slot);
  }

  const uint32_t shrink = old_words - want;
  if (below) {
    slide_down(want * 4);
    const uint32_t free = prev + want * 4;
    PlaceFree(free, prev_words + shrink, next);
    SetLinkAfter(pool, n.prev_link, free);
    return Settle(pool, prev, want);
  }
  const uint32_t free = chunk + want * 4;
  if (above) {
    ChunkAt(free)->words = next_words + shrink;
    ChunkAt(free)->next = next_next;
    SetLinkAfter(pool, prev, free);
    return Settle(pool, chunk, want);
  }
  if (shrink >= kMinFreeChunkWords) {
    ChunkAt(free)->words = shrink;
    ChunkAt(free)->next = next;
    SetLinkAfter(pool, prev, free);
    return Settle(pool, chunk, want);
  }
  return block;
}

void CompactPool(vdk::GuestPtr<vdk::be_u32> handles, uint16_t count, uint8_t slot) {
  vdk::guest::Enter<"CompactPool">();
  const vdk::GuestPtr<PoolRecord> record = SlotPool(slot);
  if (!record || !IsUsed(*record)) return;
  if (IsLinear(*record)) {
    RaiseHeapError(kLinearPoolOperation);
    return;
  }
  const uint32_t first_free = record->first_free;
  const auto block_of = [&](int32_t i) {
    return uint32_t{vdk::guest::At<vdk::be_u32>(handles[i])};
  };
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t j = i + 1; j < count; ++j) {
      if (block_of(j) < block_of(i)) {
        const uint32_t held = handles[i];
        handles[i] = uint32_t{handles[j]};
        handles[j] = held;
      }
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t block = block_of(i);
    if (block <= first_free) continue;
    const uint32_t words = ChunkAt(block - kChunkHeaderBytes)->words;
    // A resize that could not be done keeps the block where it is.
    if (const uint32_t moved = SlotResize(block, (words - 1) * 4, slot); moved != 0)
      vdk::guest::At<vdk::be_u32>(handles[i]) = moved;
  }
}

}  // namespace tavo::engine::memory
